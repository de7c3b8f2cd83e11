/*
 * Checks the kit's start, release and process exit. Whatever starts the kit or ends a process runs
 * in a child made by EXPECT_EXIT, which reports back through its exit status and its stderr text.
 */
#include "platform/gkit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "comun/h_error.h"
#include "platform/table_store.h"
#include "support/test_platform.h"

namespace {

// Asks whether both paths lead to the same file, so a different spelling of the path does not
// matter.
TEST(Gkit, ProgramFileName) {
  EXPECT_TRUE(std::filesystem::equivalent(GETPROGRAMFILENAME(), test_platform::ProgramPath()));
}

// Exit status 0 needs all three stages to hold. Release drops the application object but leaves
// the language at EN.
TEST(Gkit, StartAndRelease) {
  // The kit starts once per process; a child keeps this process's kit untouched.
  EXPECT_EXIT(
      {
        const bool before = !_GKIT_GETLANGUAGE() && _GKIT_APPOBJECT() == nullptr;
        _GKIT_SETERRORMSGS("x", "y");
        GkitStart();
        ERROR warning = RuntimeError(EG_ARG, 1);
        warning.SEVERITY = 1;
        const bool started = _GKIT_GETLANGUAGE() == "EN" && _GKIT_APPOBJECT() != nullptr &&
                             _GKIT_APPOBJECT()->EventInfoList().empty() &&
                             _GKIT_ERRORMESSAGE(warning) == "Warning BASE/1  Argument error";
        GkitRelease();
        const bool released = _GKIT_APPOBJECT() == nullptr && _GKIT_GETLANGUAGE() == "EN";
        std::_Exit(before && started && released ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(Gkit, ExitProcessEndsAtOnce) {
  // The text sits in the buffer, so seeing it proves that EXITPROCESS flushed stderr. The anchored
  // pattern also proves that the atexit function did not run.
  EXPECT_EXIT(
      {
        static char buffer[64];
        std::setvbuf(stderr, buffer, _IOFBF, sizeof buffer);  // held until flushed
        std::atexit([] { std::fputs("orderly end", stderr); });
        table_store::Open("T", {});
        std::fputs("flushed", stderr);
        GkitStart();
        EXITPROCESS(7);
      },
      testing::ExitedWithCode(7), "^flushed$");
}

}  // namespace
