#include "client/s_writef.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>

#include "test_support.h"

namespace {

using test_support::ReadBytes;
using test_support::ScopedTempDir;
using test_support::WriteBytes;

TEST(Writefile, AppendsEachTextWithCrLf) {
  struct Case {
    const char* name;
    std::optional<std::string> before;  // nothing: the file does not exist
    TextList data;
    std::string after;
  } cases[] = {
      {"new file", std::nullopt, {"ABC"}, "ABC\r\n"},
      {"appends", "ABC\r\n", {"ABC"}, "ABC\r\nABC\r\n"},
      {"empty text", std::nullopt, {""}, "\r\n"},
      {"stops at a missing entry", std::nullopt, {"a", std::nullopt, "b"}, "a\r\n"},
      {"empty list still creates", std::nullopt, {}, ""},
      {"bytes kept", "x", {std::string("\xF3\0\x1A", 3)}, std::string("x\xF3\0\x1A\r\n", 6)},
  };
  for (const Case& c : cases) {
    ScopedTempDir dir;
    std::string name = dir.Name("out.txt");
    if (c.before) WriteBytes(name, *c.before);
    EXPECT_TRUE(WRITEFILE(name, c.data)) << c.name;
    EXPECT_EQ(ReadBytes(name), c.after) << c.name;
  }
}

TEST(Writefile, SingleTextByNameAndByHandle) {
  ScopedTempDir dir;
  std::string name = dir.Name("out.txt");
  EXPECT_TRUE(WRITEFILE(name, std::string("one")));
  files::File handle = files::File::OpenReadWrite(name);
  ASSERT_TRUE(handle.IsOpen());
  EXPECT_TRUE(WRITEFILE(handle, std::string("two")));
  EXPECT_TRUE(WRITEFILE(handle, TextList{"three", "four"}));
  EXPECT_TRUE(handle.IsOpen()) << "a caller's handle stays open";
  handle.Close();
  EXPECT_EQ(ReadBytes(name), "one\r\ntwo\r\nthree\r\nfour\r\n");
}

TEST(Writefile, FailuresChangeNothingAndReturnTrue) {
  ScopedTempDir dir;
  std::string in_missing_folder = dir.Name("missing/out.txt");
  EXPECT_TRUE(WRITEFILE(in_missing_folder, std::string("ABC")));
  EXPECT_FALSE(std::filesystem::exists(in_missing_folder));

  files::File failed = files::File::Create(in_missing_folder);
  EXPECT_TRUE(WRITEFILE(failed, std::string("ABC")));
  EXPECT_TRUE(WRITEFILE(failed, TextList{"ABC"}));
  EXPECT_FALSE(std::filesystem::exists(in_missing_folder));

  std::string read_only = dir.Name("read-only.txt");
  WriteBytes(read_only, "old\r\n");
  chmod(read_only.c_str(), 0444);
  chmod(dir.path().c_str(), 0777);
  EXPECT_EQ(test_support::RunUnprivileged([&] { return WRITEFILE(read_only, "new") ? 0 : 1; }), 0);
  EXPECT_EQ(ReadBytes(read_only), "old\r\n");
}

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
