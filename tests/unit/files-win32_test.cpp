// Without wingdi.h, whose macro ERROR would hide the runtime's record of that name.
#define NOGDI
#include <windows.h>
// After windows.h.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <thread>

#include "platform/files.h"
#include "test_support.h"

namespace {

using test_support::Entries;
using test_support::ReadBytes;
using test_support::ScopedTempDir;
using test_support::WriteBytes;

// The attributes make a file hidden on Windows. (A name that begins with "." is no hidden
// file there, but Wine marks such names hidden, so the case is not in the table.)
TEST(FilesWindows, HiddenAndSystemAttributesAreNoExistingFile) {
  ScopedTempDir dir;
  struct Case {
    const char* name;
    DWORD attributes;
    bool existing;
  } cases[] = {
      {"plain", FILE_ATTRIBUTE_NORMAL, true},
      {"read-only", FILE_ATTRIBUTE_READONLY, true},
      {"hidden", FILE_ATTRIBUTE_HIDDEN, false},
      {"system", FILE_ATTRIBUTE_SYSTEM, false},
  };
  for (const Case& c : cases) {
    WriteBytes(dir.Name(c.name), "x");
    ASSERT_TRUE(SetFileAttributesA(dir.Name(c.name).c_str(), c.attributes)) << c.name;
    EXPECT_EQ(files::ExistingFile(dir.Name(c.name)), c.existing) << c.name;
    EXPECT_EQ(files::LastErrorCode(), 0) << c.name;
    SetFileAttributesA(dir.Name(c.name).c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

// Another program that holds a file without sharing it makes every open fail with 32;
// one that shares it for reading lets this program read it too.
TEST(FilesWindows, FileHeldByAnotherProgram) {
  ScopedTempDir dir;
  std::string name = dir.Name("held.txt");
  WriteBytes(name, "abc");
  struct Case {
    const char* what;
    DWORD sharing;
    bool readable;
  } cases[] = {
      {"held without sharing", 0, false},
      {"held, shared for reading", FILE_SHARE_READ, true},
  };
  for (const Case& c : cases) {
    HANDLE held = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, c.sharing, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE) << c.what;
    EXPECT_EQ(files::ReadWhole(name).has_value(), c.readable) << c.what;
    EXPECT_EQ(files::LastErrorCode(), c.readable ? 0 : 32) << c.what;
    EXPECT_FALSE(files::File::OpenReadWrite(name).IsOpen()) << c.what;
    EXPECT_EQ(files::LastErrorCode(), 32) << c.what;
    CloseHandle(held);
  }
}

// The C runtime that std::filesystem uses on Windows sets times in whole seconds only.
void SetTime(const std::string& name, const FILETIME& time) {
  HANDLE file = CreateFileA(name.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &time));
  CloseHandle(file);
}

std::uint64_t ModificationTime(const std::string& name) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(name.c_str(), GetFileExInfoStandard, &data)) return 0;
  return (std::uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) |
         data.ftLastWriteTime.dwLowDateTime;
}

TEST(FilesWindows, CopyIsWholeWithTheSourceTime) {
  ScopedTempDir dir;
  std::string bytes(200000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  WriteBytes(dir.Name("from"), bytes);
  // Windows keeps times in units of 100 ns; one that is not a whole second shows that they
  // are copied as they are.
  FILETIME past{0x12345677, 0x01D00000};
  SetTime(dir.Name("from"), past);
  WriteBytes(dir.Name("to"), std::string(300000, 'o'));
  struct Case {
    const char* to;
    std::optional<std::uint64_t> length;  // nothing: the whole source
  } cases[] = {{"to", std::nullopt}, {"new", std::nullopt}, {"prefix", 0},
               {"prefix", 1},        {"prefix", 199999},    {"prefix", 200000}};
  ASSERT_EQ(ModificationTime(dir.Name("from")), (std::uint64_t{0x01D00000} << 32) | 0x12345677);
  for (const Case& c : cases) {
    bool copied = c.length
                      ? files::CopyPrefixKeepingTime(dir.Name("from"), dir.Name(c.to), *c.length)
                      : files::CopyKeepingTime(dir.Name("from"), dir.Name(c.to));
    EXPECT_TRUE(copied) << c.to;
    EXPECT_EQ(files::LastErrorCode(), 0) << c.to;
    EXPECT_EQ(ReadBytes(dir.Name(c.to)), bytes.substr(0, c.length.value_or(bytes.size()))) << c.to;
    EXPECT_EQ(ModificationTime(dir.Name(c.to)), ModificationTime(dir.Name("from"))) << c.to;
  }
  EXPECT_EQ(Entries(dir), (std::set<std::string>{"from", "new", "prefix", "to"}));
}

TEST(FilesWindows, CopyThatCannotBeWholeTouchesNothing) {
  ScopedTempDir dir;
  WriteBytes(dir.Name("from"), "source");
  WriteBytes(dir.Name("kept"), "earlier");
  std::filesystem::create_directory(dir.path() / "folder");
  std::set<std::string> before = Entries(dir);
  struct Case {
    const char* what;
    std::string from;
    std::string to;
    std::optional<std::uint64_t> length;
    int code;
  } cases[] = {
      {"missing source", dir.Name("missing"), dir.Name("kept"), std::nullopt, 2},
      {"folder as source", dir.Name("folder"), dir.Name("kept"), std::nullopt, 5},
      {"device as source", "NUL", dir.Name("kept"), std::nullopt, 5},
      {"source shorter than the length", dir.Name("from"), dir.Name("kept"), 7, 38},
      {"folder as target", dir.Name("from"), dir.Name("folder"), std::nullopt, 5},
      {"target in a missing folder", dir.Name("from"), dir.Name("none\\x"), std::nullopt, 3},
  };
  for (const Case& c : cases) {
    bool copied = c.length ? files::CopyPrefixKeepingTime(c.from, c.to, *c.length)
                           : files::CopyKeepingTime(c.from, c.to);
    EXPECT_FALSE(copied) << c.what;
    EXPECT_EQ(files::LastErrorCode(), c.code) << c.what;
    EXPECT_EQ(ReadBytes(dir.Name("kept")), "earlier") << c.what;
    EXPECT_EQ(Entries(dir), before) << c.what;
  }
}

// A folder or a device at the name is no file to open, nor to create in place of.
TEST(FilesWindows, OpensRefuseEveryEntryButARegularFile) {
  ScopedTempDir dir;
  std::filesystem::create_directory(dir.path() / "folder");
  using Open = files::File (*)(const std::string&);
  struct Case {
    const char* what;
    Open open;
    std::string name;
  } cases[] = {
      {"create a folder", files::File::Create, dir.Name("folder")},
      {"append to a folder", files::File::OpenReadWrite, dir.Name("folder")},
      {"read a folder", files::File::OpenRead, dir.Name("folder")},
      {"create a device", files::File::Create, "NUL"},
      {"append to a device", files::File::OpenReadWrite, "NUL"},
      {"read a device", files::File::OpenRead, "NUL"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(c.open(c.name).IsOpen()) << c.what;
    EXPECT_EQ(files::LastErrorCode(), 5) << c.what;
  }
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "folder"));
}

TEST(FilesWindows, FolderLockLeavesNoFileAndNoStaleStateWhenItsHolderDies) {
  ScopedTempDir dir;
  std::filesystem::create_directory(dir.path() / "out");
  {
    files::FolderLock lock(dir.Name("out\\zelqrotk.csv"));
    EXPECT_TRUE(lock.Held());
    // A nested lock on the same folder, by another name of it, neither waits nor frees it.
    files::FolderLock nested(dir.Name("out\\..\\out\\ErrorLog.htm"));
    EXPECT_TRUE(nested.Held());
    EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "out"));
  }
  // A holder that ends without releasing the lock (a thread here, as a run that dies)
  // leaves it to the next one.
  std::thread([&] { new files::FolderLock(dir.Name("out\\zelqrotk.csv")); }).join();
  files::FolderLock after_death(dir.Name("out/zelqrotum.csv"));
  EXPECT_TRUE(after_death.Held());

  files::FolderLock missing(dir.Name("none\\zelqrotk.csv"));
  EXPECT_FALSE(missing.Held());
  EXPECT_EQ(files::LastErrorCode(), 2);  // the system's code: the folder is the entry missing
}

}  // namespace
