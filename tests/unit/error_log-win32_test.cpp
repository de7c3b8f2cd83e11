// The error log's file where the scene needs Windows: a log that another program holds,
// and processes that fault at once.
// Without wingdi.h, whose macro ERROR would hide the runtime's record of that name.
#define NOGDI
#include <process.h>
#include <windows.h>
// After windows.h.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "comun/error_log.h"
#include "log_file_test.h"
#include "test_support.h"

namespace {

using log_file_test::Entries;
using log_file_test::LogFileTest;
using test_support::ReadBytes;
using test_support::WriteBytes;

constexpr char kEntrySetting[] = "ZELQROTUM_TEST_LOG_ENTRY";
constexpr char kFolderSetting[] = "ZELQROTUM_TEST_LOG_FOLDER";

// The log entry of a child started by ProcessesFaultingAtOnceKeepEveryEntry.
GKIT_TErrorHtml ChildLog(const std::string& folder, const std::string& entry_text) {
  GKIT_TErrorHtml log;
  log.New("EN");
  log.Path = folder;
  log.cBufferFile = log.PreHeader + log.Write2(entry_text) + log.PostHeader;
  return log;
}

// A child writes its entry before any test runs and ends.
[[maybe_unused]] const bool kIsLogChild = [] {
  const char* entry = std::getenv(kEntrySetting);
  const char* folder = std::getenv(kFolderSetting);
  if (entry == nullptr || folder == nullptr) return false;
  ChildLog(folder, entry).CreateLog();
  std::_Exit(0);
}();

std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// A log that another program holds without sharing is neither read nor written, and the
// run goes on.
TEST_F(LogFileTest, LogHeldByAnotherProgramStaysAsItWas) {
  const std::string name = LogName("ErrorLog.htm");
  WriteBytes(name, "<html>mine</html>");
  HANDLE held = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  NewLog<GKIT_TErrorHtml>("new").CreateLog();
  CloseHandle(held);
  EXPECT_EQ(ReadBytes(name), "<html>mine</html>");
  EXPECT_EQ(Entries(dir_.path()), std::vector<std::string>{"ErrorLog.htm"});
}

TEST_F(LogFileTest, ProcessesFaultingAtOnceKeepEveryEntry) {
  constexpr int kProcesses = 8;
  const std::string head = GKIT_TErrorHtml().FileHeader("GKit Errors Log");
  const std::string folder = dir_.path().string();
  const std::string program = test_platform::ProgramPath().string();
  std::vector<intptr_t> children;
  test_platform::SetVariable(kFolderSetting, folder);
  for (int i = 0; i < kProcesses; ++i) {
    test_platform::SetVariable(kEntrySetting, "entry " + std::to_string(i));
    children.push_back(_spawnl(_P_NOWAIT, program.c_str(), "unit_tests", nullptr));
  }
  test_platform::UnsetVariable(kEntrySetting);
  test_platform::UnsetVariable(kFolderSetting);
  for (intptr_t child : children) {
    ASSERT_NE(child, -1);
    int status = -1;
    _cwait(&status, child, 0);
    EXPECT_EQ(status, 0);
  }
  const std::string content = ReadBytes(LogName("ErrorLog.htm"));
  EXPECT_EQ(content.substr(0, head.size()), head);
  EXPECT_EQ(Occurrences(content, head), 1u);
  std::size_t entries_size = 0;
  for (int i = 0; i < kProcesses; ++i) {
    const std::string entry = ChildLog(folder, "entry " + std::to_string(i)).cBufferFile;
    EXPECT_EQ(Occurrences(content, entry), 1u) << i;
    entries_size += entry.size();
  }
  EXPECT_EQ(content.size(), head.size() + entries_size);
  EXPECT_EQ(Entries(dir_.path()), std::vector<std::string>{"ErrorLog.htm"});
}

}  // namespace
