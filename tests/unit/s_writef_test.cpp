/*
 * Checks WRITEFILE, which appends texts to a file, each followed by CR LF, and takes either a name
 * or an open handle, and either one text or a list. Its result is true even when nothing could be
 * written, so the tests judge by the file's content.
 */
#include "client/s_writef.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "test_support.h"

namespace {

using test_support::ReadBytes;
using test_support::ScopedTempDir;
using test_support::WriteBytes;

// A missing entry ends the list, and an empty list still creates the file. The byte case passes
// explicit lengths because its text contains a NUL.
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
  // The handle was opened afresh on a file holding "one", yet the new line must land after it.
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

  // This handle was never opened, because its folder does not exist; both overloads must accept
  // it.
  files::File failed = files::File::Create(in_missing_folder);
  EXPECT_TRUE(WRITEFILE(failed, std::string("ABC")));
  EXPECT_TRUE(WRITEFILE(failed, TextList{"ABC"}));
  EXPECT_FALSE(std::filesystem::exists(in_missing_folder));

  if (!test_platform::ReadOnlyBinds(dir.path())) {
    GTEST_SKIP() << "a read-only file takes writes here (Wine run as root)";
  }
  std::string read_only = dir.Name("read-only.txt");
  WriteBytes(read_only, "old\r\n");
  std::filesystem::permissions(read_only, std::filesystem::perms(0444));
  // The other account must be able to reach the file through the folder, so that only the file's
  // own mode blocks the write.
  std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
  // Root ignores mode bits, so the write runs unprivileged; 0 means that WRITEFILE returned true.
  EXPECT_EQ(test_support::RunUnprivileged([&] { return WRITEFILE(read_only, "new") ? 0 : 1; }), 0);
  EXPECT_EQ(ReadBytes(read_only), "old\r\n");
}

}  // namespace
