#include "platform/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <set>

#include "test_support.h"

namespace {

using test_support::ReadBytes;
using test_support::ScopedTempDir;
using test_support::WriteBytes;

TEST(Files, ErrorCodesOfRealFailures) {
  ScopedTempDir dir;
  WriteBytes(dir.Name("plain"), "x");
  std::filesystem::create_directory(dir.path() / "folder");
  struct Case {
    const char* what;
    std::function<bool()> operation;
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
  ScopedTempDir dir;
  std::filesystem::permissions(dir.path(), std::filesystem::perms::all &
                                               ~std::filesystem::perms::group_write &
                                               ~std::filesystem::perms::others_write);
  std::filesystem::create_directory(dir.path() / "locked");
  WriteBytes(dir.Name("locked/kept"), "x");
  chmod(dir.Name("locked").c_str(), 0555);
  int code = test_support::RunUnprivileged([&] {
    files::File created = files::File::Create(dir.Name("locked/new"));
    int create_code = files::LastErrorCode();
    bool deleted = files::Delete(dir.Name("locked/kept"));
    return created.IsOpen() || deleted || files::LastErrorCode() != create_code ? 100 : create_code;
  });
  EXPECT_EQ(code, 5);
}

TEST(Files, RenameKeepsBothFilesWhenTargetExists) {
  ScopedTempDir dir;
  WriteBytes(dir.Name("a"), "first");
  WriteBytes(dir.Name("b"), "second");
  EXPECT_FALSE(files::RenameNoReplace(dir.Name("a"), dir.Name("b")));
  EXPECT_EQ(ReadBytes(dir.Name("a")), "first");
  EXPECT_EQ(ReadBytes(dir.Name("b")), "second");

  EXPECT_TRUE(files::RenameNoReplace(dir.Name("a"), dir.Name("c")));
  EXPECT_EQ(files::LastErrorCode(), 0);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "a"));
  EXPECT_EQ(ReadBytes(dir.Name("c")), "first");
}

// Every entry of the folder but those given: a copy must leave no temporary file behind.
std::set<std::string> Entries(const ScopedTempDir& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

TEST(Files, CopyIsWholeWithTheSourceTime) {
  ScopedTempDir dir;
  std::string bytes(200000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  WriteBytes(dir.Name("from"), bytes);
  auto past = std::filesystem::last_write_time(dir.path() / "from") - std::chrono::hours(50);
  std::filesystem::last_write_time(dir.path() / "from", past);
  WriteBytes(dir.Name("victim"), "victim");
  std::filesystem::create_symlink(dir.path() / "victim", dir.path() / "link");
  WriteBytes(dir.Name("to"), std::string(300000, 'o'));
  struct Case {
    const char* to;
    std::optional<std::uint64_t> length;  // nothing: the whole source
  } cases[] = {{"to", std::nullopt}, {"new", std::nullopt}, {"link", std::nullopt}, {"prefix", 0},
               {"prefix", 1},        {"prefix", 199999},    {"prefix", 200000}};
  for (const Case& c : cases) {
    bool copied = c.length
                      ? files::CopyPrefixKeepingTime(dir.Name("from"), dir.Name(c.to), *c.length)
                      : files::CopyKeepingTime(dir.Name("from"), dir.Name(c.to));
    EXPECT_TRUE(copied) << c.to;
    EXPECT_EQ(files::LastErrorCode(), 0) << c.to;
    EXPECT_EQ(ReadBytes(dir.Name(c.to)), bytes.substr(0, c.length.value_or(bytes.size()))) << c.to;
    EXPECT_EQ(std::filesystem::last_write_time(dir.path() / c.to), past) << c.to;
  }
  // A link in the target's place is replaced, not written through.
  EXPECT_FALSE(std::filesystem::is_symlink(dir.path() / "link"));
  EXPECT_EQ(ReadBytes(dir.Name("victim")), "victim");
  EXPECT_EQ(Entries(dir), (std::set<std::string>{"from", "link", "new", "prefix", "to", "victim"}));
}

TEST(Files, CopyThatCannotBeWholeTouchesNothing) {
  ScopedTempDir dir;
  WriteBytes(dir.Name("from"), "source");
  WriteBytes(dir.Name("kept"), "earlier");
  std::filesystem::create_directory(dir.path() / "folder");
  mkfifo(dir.Name("fifo").c_str(), 0666);
  std::filesystem::create_symlink(dir.path() / "from", dir.path() / "link");
  std::set<std::string> before = Entries(dir);
  struct Case {
    const char* what;
    std::string from;
    std::string to;
    std::optional<std::uint64_t> length;
    int code;
  } cases[] = {
      {"missing source", dir.Name("missing"), dir.Name("kept"), std::nullopt, 2},
      {"link as source", dir.Name("link"), dir.Name("kept"), std::nullopt, 5},
      {"folder as source", dir.Name("folder"), dir.Name("kept"), std::nullopt, 5},
      {"FIFO as source", dir.Name("fifo"), dir.Name("kept"), std::nullopt, 5},
      {"device as source", "/dev/zero", dir.Name("kept"), std::nullopt, 5},
      {"source shorter than the length", dir.Name("from"), dir.Name("kept"), 7, 38},
      {"folder as target", dir.Name("from"), dir.Name("folder"), std::nullopt, 5},
      {"FIFO as target", dir.Name("from"), dir.Name("fifo"), std::nullopt, 5},
      {"target in a missing folder", dir.Name("from"), dir.Name("none/x"), std::nullopt, 3},
  };
  for (const Case& c : cases) {
    bool copied = c.length ? files::CopyPrefixKeepingTime(c.from, c.to, *c.length)
                           : files::CopyKeepingTime(c.from, c.to);
    EXPECT_FALSE(copied) << c.what;
    EXPECT_EQ(files::LastErrorCode(), c.code) << c.what;
    EXPECT_EQ(ReadBytes(dir.Name("kept")), "earlier") << c.what;
    EXPECT_EQ(Entries(dir), before) << c.what;
  }
  EXPECT_TRUE(std::filesystem::is_fifo(dir.path() / "fifo"));
}

// The entries that other software may plant at a name: "victim" and a "link" to it, a
// "dangling" link to "created", a link "to-device" (/dev/zero), a "folder" and a "fifo".
void PlantEntries(const ScopedTempDir& dir) {
  WriteBytes(dir.Name("victim"), "victim");
  std::filesystem::create_symlink(dir.path() / "victim", dir.path() / "link");
  std::filesystem::create_symlink(dir.path() / "created", dir.path() / "dangling");
  std::filesystem::create_symlink("/dev/zero", dir.path() / "to-device");
  std::filesystem::create_directory(dir.path() / "folder");
  mkfifo(dir.Name("fifo").c_str(), 0666);
}

// A link counts as a file whatever it leads to (it may be deleted, never written through);
// a folder, FIFO or device is no file, and a name that begins with "." is one like any other.
TEST(Files, ExistingFileIsARegularFileOrALink) {
  ScopedTempDir dir;
  PlantEntries(dir);
  WriteBytes(dir.Name(".zelqrotk.csv"), "");
  struct Case {
    std::string name;
    bool exists;
  } cases[] = {{dir.Name("victim"), true},    {dir.Name(".zelqrotk.csv"), true},
               {dir.Name("to-device"), true}, {dir.Name("dangling"), true},
               {dir.Name("folder"), false},   {dir.Name("fifo"), false},
               {"/dev/null", false},          {dir.Name("missing"), false}};
  for (const Case& c : cases) EXPECT_EQ(files::ExistingFile(c.name), c.exists) << c.name;
  EXPECT_EQ(files::LastErrorCode(), 2);
  EXPECT_TRUE(files::Delete(dir.Name("dangling")));
  EXPECT_TRUE(files::Delete(dir.Name("to-device")));
  EXPECT_TRUE(std::filesystem::exists("/dev/zero"));
}

// No link at the name is opened, for writing or reading, and nothing but a regular file,
// without waiting for a FIFO's other end.
TEST(Files, OpensRefuseLinksAndEveryOtherKindOfEntry) {
  ScopedTempDir dir;
  PlantEntries(dir);
  using Open = files::File (*)(const std::string&);
  struct Case {
    const char* what;
    Open open;
    std::string name;
  } cases[] = {
      {"create through a link", files::File::Create, dir.Name("link")},
      {"create through a dangling link", files::File::Create, dir.Name("dangling")},
      {"append through a link", files::File::OpenReadWrite, dir.Name("link")},
      {"read through a link", files::File::OpenRead, dir.Name("link")},
      {"create a folder", files::File::Create, dir.Name("folder")},
      {"create a FIFO", files::File::Create, dir.Name("fifo")},
      {"append to a FIFO", files::File::OpenReadWrite, dir.Name("fifo")},
      {"read a FIFO", files::File::OpenRead, dir.Name("fifo")},
      {"read a folder", files::File::OpenRead, dir.Name("folder")},
      {"read a device through a link", files::File::OpenRead, dir.Name("to-device")},
      {"append to a device", files::File::OpenReadWrite, "/dev/null"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(c.open(c.name).IsOpen()) << c.what;
    EXPECT_EQ(files::LastErrorCode(), 5) << c.what;
  }
  EXPECT_EQ(files::ReadWhole(dir.Name("fifo")), std::nullopt);
  EXPECT_EQ(files::ReadWhole(dir.Name("to-device")), std::nullopt);
  EXPECT_EQ(ReadBytes(dir.Name("victim")), "victim");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "created"));
  EXPECT_TRUE(std::filesystem::is_fifo(dir.path() / "fifo"));
}

TEST(Files, CreateUniqueNeverReusesAName) {
  ScopedTempDir dir;
  std::string first;
  std::string second;
  files::File a = files::File::CreateUnique(dir.Name("stem"), first);
  files::File b = files::File::CreateUnique(dir.Name("stem"), second);
  ASSERT_TRUE(a.IsOpen() && b.IsOpen());
  EXPECT_NE(first, second);
  EXPECT_TRUE(first.starts_with(dir.Name("stem.tmp-"))) << first;
  EXPECT_EQ(Entries(dir).size(), 2u);
  std::string in_missing;
  EXPECT_FALSE(files::File::CreateUnique(dir.Name("none/stem"), in_missing).IsOpen());
  EXPECT_EQ(files::LastErrorCode(), 3);
}

// flock locks of two open descriptions conflict even in one process, so a probe of our own
// shows whether the folder is held.
bool FolderIsFree(const std::string& folder) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
  close(fd);
  return free;
}

TEST(Files, FolderLockHoldsTheFileFolderAndLeavesNoFile) {
  ScopedTempDir dir;
  std::filesystem::create_directory(dir.path() / "out");
  {
    files::FolderLock lock(dir.Name("out/zelqrotk.csv"));
    EXPECT_TRUE(lock.Held());
    EXPECT_FALSE(FolderIsFree(dir.Name("out")));
    EXPECT_TRUE(FolderIsFree(dir.path().string()));
    {
      // A nested lock on the same folder, by another name of it, neither waits nor frees it.
      files::FolderLock nested(dir.Name("out/../out/ErrorLog.htm"));
      EXPECT_TRUE(nested.Held());
    }
    EXPECT_FALSE(FolderIsFree(dir.Name("out")));
  }
  EXPECT_TRUE(FolderIsFree(dir.Name("out")));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "out"));

  std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  {
    files::FolderLock lock("zelqrotk.csv");
    EXPECT_TRUE(lock.Held());
    EXPECT_FALSE(FolderIsFree(dir.path().string()));
  }
  std::filesystem::current_path(before);

  files::FolderLock missing(dir.Name("none/zelqrotk.csv"));
  EXPECT_FALSE(missing.Held());
  EXPECT_EQ(files::LastErrorCode(), 3);
}

TEST(Files, ExistingFileTakesBareNameInCurrentFolder) {
  ScopedTempDir dir;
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
    files::File created = files::File::Create(name);
    ASSERT_TRUE(created.IsOpen());
    EXPECT_TRUE(created.Write("abc"));
  }
  files::File file = files::File::OpenReadWrite(name);
  ASSERT_TRUE(file.IsOpen());
  EXPECT_TRUE(file.SeekEnd());
  EXPECT_TRUE(file.Write(std::string("d\0e", 3)));
  file.Close();
  EXPECT_EQ(files::LastErrorCode(), 0);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(files::ReadWhole(name), std::string("abcd\0e", 6));

  files::File reader = files::File::OpenRead(name);
  char buffer[4];
  EXPECT_EQ(reader.Read(buffer, sizeof buffer), 4u);
  EXPECT_FALSE(reader.Write("x"));
  EXPECT_EQ(files::LastErrorCode(), 6);

  files::File moved = std::move(reader);
  EXPECT_EQ(moved.Read(buffer, sizeof buffer), 2u);
  EXPECT_EQ(moved.Read(buffer, sizeof buffer), 0u);

  {
    files::File replaced = files::File::Create(name);
    EXPECT_TRUE(replaced.IsOpen());
  }
  EXPECT_EQ(files::ReadWhole(name), "");
  EXPECT_EQ(files::ReadWhole(dir.Name("missing")), std::nullopt);
}

}  // namespace
