// Helpers shared by the unit tests: date settings restored, raised records caught, a
// temporary folder that removes itself, whole-file reads and writes, the lines of source
// files, and running a step without root's privileges
// (support/test_platform.h).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "platform/date.h"
#include "platform/runtime_error.h"
#include "support/test_platform.h"

namespace test_support {

// Puts the process-wide date format, four-digit-year switch and window back as they were.
class ScopedDateSettings {
 public:
  ScopedDateSettings()
      : format_(date::Format()),
        four_digit_(date::FourDigitYears()),
        window_(date::WindowStart()) {}
  ~ScopedDateSettings() {
    date::SetFormat(format_);
    date::SetFourDigitYears(four_digit_);
    date::SetWindowStart(window_);
  }
  ScopedDateSettings(const ScopedDateSettings&) = delete;
  ScopedDateSettings& operator=(const ScopedDateSettings&) = delete;

 private:
  std::string format_;
  bool four_digit_;
  int window_;
};

// A runtime error of `gencode` with the operating-system code and the permissions given.
inline ERROR Allowing(int gencode, int oscode, bool retry, bool substitute, bool fail_quietly) {
  ERROR record = RuntimeError(gencode, 0);
  record.OSCODE = oscode;
  record.CANRETRY = retry;
  record.CANSUBSTITUTE = substitute;
  record.CANDEFAULT = fail_quietly;
  return record;
}

// The record that `step` raises, caught by an ErrorGuard before it reaches the handler;
// nothing when it raises none.
template <class Step>
std::optional<ERROR> RaisedBy(Step step) {
  ErrorGuard guard;
  try {
    step();
  } catch (const GuardedError& raised) {
    return raised.record;
  }
  return std::nullopt;
}

// One call with a value of the wrong kind and the runtime argument error it must raise.
struct WrongKind {
  const char* routine;
  void (*call)();
  int subcode;
  const char* operation;
};

inline void ExpectArgumentErrors(const std::vector<WrongKind>& cases) {
  for (const WrongKind& c : cases) {
    std::optional<ERROR> raised = RaisedBy(c.call);
    ASSERT_TRUE(raised) << c.routine;
    EXPECT_EQ(raised->GENCODE, EG_ARG) << c.routine;
    EXPECT_EQ(raised->SUBSYSTEM, "BASE") << c.routine;
    EXPECT_EQ(raised->SUBCODE, c.subcode) << c.routine;
    EXPECT_EQ(raised->DESCRIPTION, "Argument error") << c.routine;
    EXPECT_EQ(raised->OPERATION, c.operation) << c.routine;
    EXPECT_EQ(raised->SEVERITY, 2) << c.routine;
    EXPECT_FALSE(raised->CANRETRY || raised->CANSUBSTITUTE || raised->CANDEFAULT) << c.routine;
  }
}

// A fresh folder under the system's temporary folder, removed with all it holds.
class ScopedTempDir {
 public:
  ScopedTempDir() : path_(test_platform::MakeTempDir()) {}
  ~ScopedTempDir() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The name of an entry inside the folder, as the system's routines take it.
  std::string Name(const std::string& entry) const { return (path_ / entry).string(); }

 private:
  std::filesystem::path path_;
};

// The names of the folder's entries: a file operation must leave no temporary file behind.
inline std::set<std::string> Entries(const ScopedTempDir& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

inline void WriteBytes(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string ReadBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The number of the first line of the project's source file `relative` (to the project's
// root) that holds `text`, 0 when none does: call levels of other units carry such lines.
inline int SourceLine(const std::string& relative, const std::string& text) {
  const std::filesystem::path root = std::filesystem::path(__FILE__).parent_path() / "../..";
  std::ifstream source(root / relative);
  int number = 0;
  for (std::string line; std::getline(source, line);) {
    ++number;
    if (line.find(text) != std::string::npos) return number;
  }
  return 0;
}

using test_platform::RunUnprivileged;

}  // namespace test_support

namespace date {
// Lets test failures show a date as year-month-day.
inline void PrintTo(const Date& d, std::ostream* out) {
  *out << d.year << '-' << d.month << '-' << d.day;
}
}  // namespace date
