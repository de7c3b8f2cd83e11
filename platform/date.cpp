/*
 * Converts between text and dates by a format held in one process-wide Settings object, which also
 * holds the four-digit switch and the start of the year window. The setters keep switch and format
 * in step: a new format sets the switch, and a changed switch rewrites the format. Reading and
 * writing dates then follow the format's letters alone, so a change affects every later
 * conversion.
 */
#include "platform/date.h"

#include <cstdio>

namespace date {
namespace {

struct Settings {
  std::string format = "mm/dd/yy";
  bool four_digit_years = false;
  int window_start = 1900;
};

Settings& State() {
  static Settings settings;
  return settings;
}

char Letter(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsFieldLetter(char c) {
  char l = Letter(c);
  return l == 'd' || l == 'm' || l == 'y';
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Where the first run of year letters starts and how long it is; length 0 when none.
struct Run {
  size_t start = 0;
  size_t length = 0;
};

// Without a year letter, start ends at the format's size and length stays 0, which callers must
// test before they index the format.
Run FirstYearRun(const std::string& format) {
  Run run;
  run.start = 0;
  while (run.start < format.size() && Letter(format[run.start]) != 'y') ++run.start;
  while (run.start + run.length < format.size() && Letter(format[run.start + run.length]) == 'y') {
    ++run.length;
  }
  return run;
}

bool IsLeapYear(int year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int LastDayOfMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must be 1 to 12, since it indexes the table; FromText tests it before calling.
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Big enough to tell every valid field from an invalid one, small enough not to overflow.
constexpr long long kFieldCap = 1000000;

}  // namespace

void SetFormat(std::string_view format) {
  Settings& state = State();
  state.format = std::string(format);
  // Set directly, because SetFourDigitYears would rewrite the format just given.
  state.four_digit_years = FirstYearRun(state.format).length >= 4;
}

const std::string& Format() {
  return State().format;
}

bool FourDigitYears() {
  return State().four_digit_years;
}

void SetFourDigitYears(bool on) {
  Settings& state = State();
  // Without this return, switching on again would cut a run of five year letters to four.
  if (state.four_digit_years == on) return;
  state.four_digit_years = on;
  Run run = FirstYearRun(state.format);
  if (run.length == 0) return;
  char letter = state.format[run.start];
  // Repeating the run's first letter keeps its case: "DD/MM/YY" becomes "DD/MM/YYYY".
  state.format.replace(run.start, run.length, on ? 4 : 2, letter);
}

void SetFourDigitYearsFromText(std::string_view switch_text) {
  auto begins_with = [&](std::string_view word) {
    if (switch_text.size() < word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i) {
      if (Letter(switch_text[i]) != Letter(word[i])) return false;
    }
    return true;
  };
  if (begins_with("on")) {
    SetFourDigitYears(true);
  } else if (begins_with("off")) {
    SetFourDigitYears(false);
  }
}

int WindowStart() {
  return State().window_start;
}

void SetWindowStart(int first_year) {
  State().window_start = first_year;
}

Date FromText(std::string_view text) {
  // The fields in the order in which their letters first occur in the format.
  const std::string& format = State().format;
  char order[3] = {0, 0, 0};
  int fields = 0;
  for (char c : format) {
    char l = Letter(c);
    if (!IsFieldLetter(l)) continue;
    bool seen = false;
    for (int i = 0; i < fields; ++i) seen = seen || order[i] == l;
    // Only a letter's first run counts, so "mm/dd/yy" gives the order m, d, y.
    if (!seen && fields < 3) order[fields++] = l;
  }

  long long values[3] = {0, 0, 0};
  int group = 0;
  bool in_digits = false;
  for (char c : text) {
    if (IsDigit(c)) {
      in_digits = true;
      long long& value = values[group];
      // Further digits are dropped once the cap is reached; the value is then at least 1000000 and
      // fails the range tests below.
      if (value < kFieldCap) value = value * 10 + (c - '0');
    } else if (in_digits) {
      // A group ends at the first non-digit after it, so leading or doubled separators make no
      // empty groups. Digits without separators form one group: "01022024" under "mm/dd/yy" is
      // month 1022024 and gives the empty date.
      in_digits = false;
      // Stopping after the third group keeps the index within values.
      if (++group == 3) break;
    }
  }

  long long day = 0, month = 0, year = 0;
  for (int i = 0; i < fields; ++i) {
    if (order[i] == 'd') day = values[i];
    if (order[i] == 'm') month = values[i];
    if (order[i] == 'y') year = values[i];
  }
  if (year < 100) {
    int start = State().window_start;
    // Puts the year in the window's first century, then moves it on by 100 if it falls before the
    // start. With a start of 1950, 50 gives 1950, while 49 gives 1949 and then 2049. A missing
    // year counts as 0 and is placed the same way.
    year += start - start % 100;
    if (year < start) year += 100;
  }
  if (month < 1 || month > 12 || year > 9999 || year < 0) return {};
  if (day < 1 || day > LastDayOfMonth(static_cast<int>(year), static_cast<int>(month))) return {};
  return {static_cast<int>(year), static_cast<int>(month), static_cast<int>(day)};
}

std::string ToText(const Date& date) {
  const std::string& format = State().format;
  std::string out;
  size_t i = 0;
  while (i < format.size()) {
    char l = Letter(format[i]);
    if (!IsFieldLetter(l)) {
      out += format[i++];
      continue;
    }
    size_t run = 0;
    while (i + run < format.size() && Letter(format[i + run]) == l) ++run;
    i += run;
    char digits[16];
    if (l == 'd') {
      std::snprintf(digits, sizeof digits, "%02d", date.day % 100);
    } else if (l == 'm') {
      // The run's length does not matter for day and month: "d" also gives two digits.
      std::snprintf(digits, sizeof digits, "%02d", date.month % 100);
    } else if (run >= 4) {
      // The run's length decides here, not the switch; three year letters still give two digits.
      std::snprintf(digits, sizeof digits, "%04d", date.year % 10000);
    } else {
      std::snprintf(digits, sizeof digits, "%02d", date.year % 100);
    }
    // The digits are formatted even for the empty date, because their count sets the number of
    // blanks.
    out += date.IsEmpty() ? std::string(std::string_view(digits).size(), ' ') : digits;
  }
  return out;
}

}  // namespace date
