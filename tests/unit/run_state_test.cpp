#include "client/run_state.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

namespace {

void RunWithVersion(const char* version, bool fault) {
  RunState run;
  run.CVERSION = version;
  run.CPATHOUT = "out/";
  ActiveRunScope active(run);
  if (fault) throw std::runtime_error("fault");
}

TEST(RunState, ActiveForTheScopeOnly) {
  EXPECT_EQ(ActiveRunState(), nullptr);
  RunWithVersion("ZELQROTUM 2.1", false);
  EXPECT_EQ(ActiveRunState(), nullptr);
}

TEST(RunState, RunLeftByAFaultKeepsItsVersionText) {
  // The run stays active for the rest of the process, so a child process looks at it.
  EXPECT_EXIT(
      {
        try {
          RunWithVersion("ZELQROTUM 2.1", true);
        } catch (const std::runtime_error&) {
        }
        const RunState* left = ActiveRunState();
        std::_Exit(
            left != nullptr && left->CVERSION == "ZELQROTUM 2.1" && left->CPATHOUT.empty() ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
