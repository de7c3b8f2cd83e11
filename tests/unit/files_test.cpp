/*
 * Checks the files layer against a real file system, each test working in a temporary folder of
 * its own. A failed call gives false or a file that is not open, and the reason is then read from
 * files::LastErrorCode. That code belongs to the latest operation and goes back to 0 on success,
 * so it has to be read before the next call. File objects own their handle: a scope's end, Close
 * or a move decides when a name can be opened again.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "test_support.h"

namespace {

using test_support::Entries;
using test_support::ReadBytes;
using test_support::ScopedTempDir;
using test_support::WriteBytes;

// Each operation must give false, so the one that succeeds is negated. It stands last on purpose:
// coming after failures, its 0 shows that a success clears the code left by the call before.
TEST(Files, ErrorCodesOfRealFailures) {
  ScopedTempDir dir;
  WriteBytes(dir.Name("plain"), "x");
  std::filesystem::create_directory(dir.path() / "folder");
  struct Case {
    const char* what;
    std::function<bool()> operation;
    // 2 is a missing name in a folder that exists, 3 a path whose folder part is missing or is a
    // plain file, 5 a refusal and 6 a file object that was not opened.
    int code;
  } cases[] = {
      {"open a missing file", [&] { return files::File::OpenRead(dir.Name("none")).IsOpen(); }, 2},
      {"open in a missing folder",
       [&] { return files::File::OpenRead(dir.Name("none/x")).IsOpen(); }, 3},
      {"a file as folder", [&] { return files::File::OpenRead(dir.Name("plain/x")).IsOpen(); }, 3},
      {"delete a missing file", [&] { return files::Delete(dir.Name("none")); }, 2},
      {"delete a folder", [&] { return files::Delete(dir.Name("folder")); }, 5},
      {"rename onto an existing name",
       [&] { return files::RenameNoReplace(dir.Name("folder"), dir.Name("plain")); }, 5},
      {"rename a missing file",
       [&] { return files::RenameNoReplace(dir.Name("none"), dir.Name("new")); }, 2},
      {"write to the failure value", [&] { return files::File().Write("x"); }, 6},
      {"open an existing file", [&] { return !files::File::OpenRead(dir.Name("plain")).IsOpen(); },
       0},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(c.operation()) << c.what;
    EXPECT_EQ(files::LastErrorCode(), c.code) << c.what;
  }
}

// Root may write anywhere, so the refusal is shown by an unprivileged child.
TEST(Files, ReadOnlyFolderRefusesWithCode5) {
  if (!test_platform::kPermissionsDenyReadAndFolderWrites) {
    GTEST_SKIP() << "a folder's read-only attribute does not stop creating or deleting in it";
  }
  ScopedTempDir dir;
  // Gives 0755 on POSIX: the unprivileged child can pass through this folder to reach the locked
  // one.
  std::filesystem::permissions(dir.path(), std::filesystem::perms::all &
                                               ~std::filesystem::perms::group_write &
                                               ~std::filesystem::perms::others_write);
  std::filesystem::create_directory(dir.path() / "locked");
  WriteBytes(dir.Name("locked/kept"), "x");
  // Locked after the file is written, since a test run by an ordinary user could no longer create
  // it afterwards.
  std::filesystem::permissions(dir.path() / "locked", std::filesystem::perms(0555));
  int code = test_support::RunUnprivileged([&] {
    files::File created = files::File::Create(dir.Name("locked/new"));
    // Kept at once because the Delete below sets the code anew.
    int create_code = files::LastErrorCode();
    bool deleted = files::Delete(dir.Name("locked/kept"));
    // The child can hand back just one number, so 100 stands for every unexpected outcome: a file
    // created, a file deleted, or two different codes.
    return created.IsOpen() || deleted || files::LastErrorCode() != create_code ? 100 : create_code;
  });
  EXPECT_EQ(code, 5);
}

TEST(Files, RenameKeepsBothFilesWhenTargetExists) {
  ScopedTempDir dir;
  WriteBytes(dir.Name("a"), "first");
  WriteBytes(dir.Name("b"), "second");
  // The refusal must come without touching either file, so both contents are read back.
  EXPECT_FALSE(files::RenameNoReplace(dir.Name("a"), dir.Name("b")));
  EXPECT_EQ(ReadBytes(dir.Name("a")), "first");
  EXPECT_EQ(ReadBytes(dir.Name("b")), "second");

  EXPECT_TRUE(files::RenameNoReplace(dir.Name("a"), dir.Name("c")));
  EXPECT_EQ(files::LastErrorCode(), 0);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "a"));
  EXPECT_EQ(ReadBytes(dir.Name("c")), "first");
}

TEST(Files, CreateUniqueNeverReusesAName) {
  ScopedTempDir dir;
  std::string first;
  std::string second;
  files::File a = files::File::CreateUnique(dir.Name("stem"), first);
  files::File b = files::File::CreateUnique(dir.Name("stem"), second);
  // Both files are still open here, so the second name was chosen while the first was in use.
  ASSERT_TRUE(a.IsOpen() && b.IsOpen());
  EXPECT_NE(first, second);
  EXPECT_TRUE(first.starts_with(dir.Name("stem.tmp-"))) << first;
  EXPECT_EQ(Entries(dir).size(), 2u);
  std::string in_missing;
  // The folder part must exist already; the failure gives the same code 3 as opening in a missing
  // folder.
  EXPECT_FALSE(files::File::CreateUnique(dir.Name("none/stem"), in_missing).IsOpen());
  EXPECT_EQ(files::LastErrorCode(), 3);
}

TEST(Files, ExistingFileTakesBareNameInCurrentFolder) {
  ScopedTempDir dir;
  // The current folder belongs to the whole process, so it is put back before the temporary folder
  // is removed and before other tests run. The checks between are EXPECT, which lets a failure
  // still reach that line.
  std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  WriteBytes("here.csv", "");
  EXPECT_TRUE(files::ExistingFile("here.csv"));
  EXPECT_EQ(files::CurrentDirectory(), std::filesystem::current_path().string());
  std::filesystem::current_path(before);
}

TEST(Files, FileWritesAppendsAndReads) {
  ScopedTempDir dir;
  std::string name = dir.Name("f");
  {
    // The inner scope closes the file before it is opened again below.
    files::File created = files::File::Create(name);
    ASSERT_TRUE(created.IsOpen());
    EXPECT_TRUE(created.Write("abc"));
  }
  files::File file = files::File::OpenReadWrite(name);
  ASSERT_TRUE(file.IsOpen());
  // Without this step the write would start at the beginning and replace abc.
  EXPECT_TRUE(file.SeekEnd());
  // The explicit length carries the NUL byte through: 3 bytes here after the 3 already there make
  // the 6 read back.
  EXPECT_TRUE(file.Write(std::string("d\0e", 3)));
  file.Close();
  EXPECT_EQ(files::LastErrorCode(), 0);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(files::ReadWhole(name), std::string("abcd\0e", 6));

  files::File reader = files::File::OpenRead(name);
  char buffer[4];
  EXPECT_EQ(reader.Read(buffer, sizeof buffer), 4u);
  EXPECT_FALSE(reader.Write("x"));
  // The system's own code: a write to a handle opened for reading is an invalid descriptor
  // on POSIX, a refused access on Windows.
  EXPECT_EQ(files::LastErrorCode(), test_platform::kWindows ? 5 : 6);

  // The read position moves along with the handle: 4 of the 6 bytes are gone, so the next read
  // gives 2 and the one after it 0, the end of the file.
  files::File moved = std::move(reader);
  EXPECT_EQ(moved.Read(buffer, sizeof buffer), 2u);
  EXPECT_EQ(moved.Read(buffer, sizeof buffer), 0u);

  {
    // Creating over an existing name empties it, even when nothing is written.
    files::File replaced = files::File::Create(name);
    EXPECT_TRUE(replaced.IsOpen());
  }
  EXPECT_EQ(files::ReadWhole(name), "");
  // A missing file gives no value, which keeps it apart from the empty file above.
  EXPECT_EQ(files::ReadWhole(dir.Name("missing")), std::nullopt);
}

}  // namespace
