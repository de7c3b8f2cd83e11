#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>

#include "client/s_writef.h"
#include "test_support.h"

namespace {

using test_support::ReadBytes;
using test_support::ScopedTempDir;
using test_support::WriteBytes;

// The caller that must know learns whether the line reached the file whole; a link at the
// name is never written through, and a FIFO never waited for.
TEST(Writefile, AppendLineWholeTellsWhetherTheLineWasWritten) {
  ScopedTempDir dir;
  WriteBytes(dir.Name("earlier"), "old\r\n");
  WriteBytes(dir.Name("victim"), "victim");
  std::filesystem::create_symlink(dir.path() / "victim", dir.path() / "link");
  std::filesystem::create_directory(dir.path() / "folder");
  mkfifo(dir.Name("fifo").c_str(), 0666);
  struct Case {
    std::string name;
    bool whole;
    std::optional<std::string> after;  // nothing: no file of that name
  } cases[] = {
      {dir.Name("new"), true, "line\r\n"},
      {dir.Name("earlier"), true, "old\r\nline\r\n"},
      {dir.Name("missing/new"), false, std::nullopt},
      {dir.Name("link"), false, "victim"},
      {dir.Name("folder"), false, std::nullopt},
      {dir.Name("fifo"), false, std::nullopt},
      {"/dev/full", false, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AppendLineWhole(c.name, "line"), c.whole) << c.name;
    if (c.after) {
      EXPECT_EQ(ReadBytes(c.name), *c.after) << c.name;
    }
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing"));
  EXPECT_TRUE(std::filesystem::is_fifo(dir.path() / "fifo"));
}

}  // namespace
