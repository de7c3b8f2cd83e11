// The date facility: a process-wide date format and four-digit-year switch, text to date
// and date to text by the format in force, and a 100-year window for two-digit years.
// The process starts with "mm/dd/yy".
#pragma once

#include <string>
#include <string_view>

namespace date {

// A calendar date, or the empty date (all zero).
struct Date {
  int year = 0;
  int month = 0;
  int day = 0;
  bool IsEmpty() const { return year == 0 && month == 0 && day == 0; }
  friend bool operator==(const Date&, const Date&) = default;
};

// Runs of d, m and y (either case) stand for day, month and year; every other character
// is a separator. Setting the format turns the four-digit-year switch on when its first run
// of year letters has four or more letters, and off otherwise.
void SetFormat(std::string_view format);
const std::string& Format();

bool FourDigitYears();
// A change rewrites the format's first run of year letters to four letters (on) or two
// (off); setting the value in force changes nothing.
void SetFourDigitYears(bool on);
// The same from a text: one that begins with "ON" or "OFF" in any case sets it; any other
// text leaves it.
void SetFourDigitYearsFromText(std::string_view switch_text);

// The first year of the 100-year window for years below 100 (1900 unless changed).
int WindowStart();
void SetWindowStart(int first_year);

// Day, month and year in the order their letters first occur in the format; the empty
// date for a text that names no valid date.
Date FromText(std::string_view text);

// Two-digit day and month, four- or two-digit year as the format says, with its
// separators. The empty date gives the format's separators with blanks for the digits.
std::string ToText(const Date& date);

// Today's date from the local clock.
Date Today();

// The local time of day as "hh:mm:ss" on the 24-hour clock.
std::string TimeOfDayText();

}  // namespace date
