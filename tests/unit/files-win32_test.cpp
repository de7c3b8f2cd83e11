// Without wingdi.h, whose macro ERROR would hide the runtime's record of that name.
#define NOGDI
#include <windows.h>
// After windows.h.
#include <gtest/gtest.h>

#include "platform/files.h"
#include "test_support.h"

namespace {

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

}  // namespace
