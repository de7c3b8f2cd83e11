// Helpers shared by the unit tests.
#pragma once

#include <optional>
#include <ostream>
#include <string>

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

}  // namespace test_support

namespace date {
// Lets test failures show a date as year-month-day.
inline void PrintTo(const Date& d, std::ostream* out) {
  *out << d.year << '-' << d.month << '-' << d.day;
}
}  // namespace date
