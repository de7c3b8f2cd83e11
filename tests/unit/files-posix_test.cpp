/*
 * Runs the files functions against real entries in a temporary folder: copies that keep the time,
 * the test for an existing file, opens, reads and the folder lock. Most tests walk a table of
 * cases and check the result, then the code from LastErrorCode, then that the folder holds just
 * what it should. In these tables 2 goes with a missing file, 3 with a missing folder, 5 with an
 * entry of the wrong kind and 38 with a source that is too short. FolderIsFree looks at the lock
 * from outside with a second descriptor.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <set>

#include "platform/files.h"
#include "test_support.h"

namespace {

using test_support::Entries;
using test_support::ReadBytes;
using test_support::ScopedTempDir;
using test_support::WriteBytes;

TEST(Files, CopyIsWholeWithTheSourceTime) {
  ScopedTempDir dir;
  std::string bytes(200000, '\0');
  // The values run through all 256 bytes, zero, CR and LF among them, so a copy that treats the
  // data as text would show.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  WriteBytes(dir.Name("from"), bytes);
  // Two days back, so the time of the copying itself cannot pass for the source's time. It is set
  // after the write, which would change it.
  auto past = std::filesystem::last_write_time(dir.path() / "from") - std::chrono::hours(50);
  std::filesystem::last_write_time(dir.path() / "from", past);
  WriteBytes(dir.Name("victim"), "victim");
  std::filesystem::create_symlink(dir.path() / "victim", dir.path() / "link");
  // Longer than the source: if the old file were overwritten without being cut, 100000 bytes of
  // "o" would remain.
  WriteBytes(dir.Name("to"), std::string(300000, 'o'));
  // "prefix" is created empty by the first of its rows and replaced by the later ones. The lengths
  // cover nothing, one byte, all but the last byte and exactly the whole source, which still
  // counts as long enough.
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
  // Also shows that no temporary file stays behind.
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
  // The link is refused although it leads to a regular file. "source" has 6 bytes, so a length of
  // 7 is one too many. A FIFO could block the copy and /dev/zero never ends, so both must be
  // refused before any reading.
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
    // Checked right after the copy, before another files call can change the code.
    EXPECT_EQ(files::LastErrorCode(), c.code) << c.what;
    EXPECT_EQ(ReadBytes(dir.Name("kept")), "earlier") << c.what;
    // A copy given up halfway must leave no partial or temporary file under any name.
    EXPECT_EQ(Entries(dir), before) << c.what;
  }
  // The set above compares names only, so a regular file put in the FIFO's place would pass there.
  EXPECT_TRUE(std::filesystem::is_fifo(dir.path() / "fifo"));
}

// The entries that other software may plant at a name: "victim" and a "link" to it, a
// "dangling" link to "created", a link "to-device" (/dev/zero), a "folder" and a "fifo".
void PlantEntries(const ScopedTempDir& dir) {
  WriteBytes(dir.Name("victim"), "victim");
  std::filesystem::create_symlink(dir.path() / "victim", dir.path() / "link");
  // "created" is never made here; if it exists later, something was written through the link.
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
  // The code belongs to the last row, the missing name, so that row has to stay last.
  EXPECT_EQ(files::LastErrorCode(), 2);
  EXPECT_TRUE(files::Delete(dir.Name("dangling")));
  EXPECT_TRUE(files::Delete(dir.Name("to-device")));
  // Delete removed the link and left alone the device it led to.
  EXPECT_TRUE(std::filesystem::exists("/dev/zero"));
}

// No link at the name is opened, for writing or reading, and nothing but a regular file,
// without waiting for a FIFO's other end.
TEST(Files, OpensRefuseLinksAndEveryOtherKindOfEntry) {
  ScopedTempDir dir;
  PlantEntries(dir);
  using Open = files::File (*)(const std::string&);
  // Each row has to end in code 5, whichever open is used. An open that waited for a FIFO's other
  // end would hang the test rather than fail it.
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
  // No value, as distinct from the empty string that an empty file could give.
  EXPECT_EQ(files::ReadWhole(dir.Name("fifo")), std::nullopt);
  EXPECT_EQ(files::ReadWhole(dir.Name("to-device")), std::nullopt);
  // Had Create followed the link, the file behind it would have been emptied.
  EXPECT_EQ(ReadBytes(dir.Name("victim")), "victim");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "created"));
  EXPECT_TRUE(std::filesystem::is_fifo(dir.path() / "fifo"));
}

// flock locks of two open descriptions conflict even in one process, so a probe of our own
// shows whether the folder is held.
bool FolderIsFree(const std::string& folder) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // LOCK_NB makes a held folder answer at once instead of blocking the test. If the folder could
  // not be opened, flock fails on the bad descriptor and the folder counts as held.
  bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
  // Closing the descriptor also gives up the lock that a successful probe has just taken.
  close(fd);
  return free;
}

TEST(Files, FolderLockHoldsTheFileFolderAndLeavesNoFile) {
  ScopedTempDir dir;
  std::filesystem::create_directory(dir.path() / "out");
  {
    // The lock is on the folder that the name lies in; the file itself need not exist and is not
    // created.
    files::FolderLock lock(dir.Name("out/zelqrotk.csv"));
    EXPECT_TRUE(lock.Held());
    EXPECT_FALSE(FolderIsFree(dir.Name("out")));
    // The folder above is not locked along with it.
    EXPECT_TRUE(FolderIsFree(dir.path().string()));
    {
      // A nested lock on the same folder, by another name of it, neither waits nor frees it.
      files::FolderLock nested(dir.Name("out/../out/ErrorLog.htm"));
      EXPECT_TRUE(nested.Held());
    }
    // The nested lock has ended here, and the outer one must still hold.
    EXPECT_FALSE(FolderIsFree(dir.Name("out")));
  }
  EXPECT_TRUE(FolderIsFree(dir.Name("out")));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "out"));

  std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  {
    // A name without a folder part locks the current folder.
    files::FolderLock lock("zelqrotk.csv");
    EXPECT_TRUE(lock.Held());
    EXPECT_FALSE(FolderIsFree(dir.path().string()));
  }
  // Restored so that later tests do not run in this test's temporary folder.
  std::filesystem::current_path(before);

  // A missing folder is not created for the lock: Held reports the failure and no exception is
  // thrown.
  files::FolderLock missing(dir.Name("none/zelqrotk.csv"));
  EXPECT_FALSE(missing.Held());
  EXPECT_EQ(files::LastErrorCode(), 3);
}

}  // namespace
