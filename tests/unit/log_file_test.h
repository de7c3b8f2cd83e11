// The error log's file tests: a log object whose entry is ready, in a folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "comun/error_log.h"
#include "test_support.h"

namespace log_file_test {

// The names in the folder, sorted.
inline std::vector<std::string> Entries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class LogFileTest : public testing::Test {
 protected:
  template <class Log>
  Log NewLog(const std::string& entry_text) {
    Log log;
    log.New("EN");
    log.Path = dir_.path().string();
    log.cBufferFile = log.PreHeader + log.Write2(entry_text) + log.PostHeader;
    return log;
  }
  std::string LogName(const char* file_name) const { return dir_.Name(file_name); }
  test_support::ScopedTempDir dir_;
};

}  // namespace log_file_test
