// Helpers shared by the unit tests.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/date.h"
#include "platform/runtime_error.h"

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

}  // namespace test_support

namespace date {
// Lets test failures show a date as year-month-day.
inline void PrintTo(const Date& d, std::ostream* out) {
  *out << d.year << '-' << d.month << '-' << d.day;
}
}  // namespace date
