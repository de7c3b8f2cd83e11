// Any text as a date, by any date format and by the five formats that SET_DATE switches
// between; and any text through STOD, which must leave the format in force as it found it.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "client/s_setcen.h"
#include "client/s_setdat.h"
#include "client/s_stod.h"
#include "platform/date.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using fuzz_support::Expect;

// The order matters: SET_DATE must answer an entry's index plus one, so "dd.mm.yy" at index 2 has
// to give 3. Moving or inserting an entry breaks that check.
constexpr const char* kKnownFormats[] = {"mm/dd/yy", "dd/mm/yy", "dd.mm.yy", "yy.mm.dd",
                                         "dd-mm-yy"};

bool IsCalendarDate(const date::Date& d) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (d.year < 0 || d.year > 9999 || d.month < 1 || d.month > 12 || d.day < 1) return false;
  const bool leap = d.year % 4 == 0 && (d.year % 100 != 0 || d.year % 400 == 0);
  // The month is already known to be 1 to 12 here, so it can index the table. February gains a day
  // in 2000, which 400 divides, but not in 1900.
  return d.day <= kDays[d.month - 1] + (d.month == 2 && leap ? 1 : 0);
}

// A date that the format in force writes with every digit it needs reads back as itself.
void CheckWrittenDateReadsBack(const date::Date& d) {
  // Years outside this range lose digits in writing and can't read back. A window starting at 1950
  // covers 1950 to 2049; with four-digit years, those below 100 are left out because they would
  // read as two-digit ones.
  const int first = date::FourDigitYears() ? 100 : date::WindowStart();
  const int last = date::FourDigitYears() ? 9999 : date::WindowStart() + 99;
  if (d.year < first || d.year > last) return;
  Expect(date::FromText(date::ToText(d)) == d, "a written date reads back");
}

void CheckStod(const std::string& text, bool known_format) {
  // Copied before the call, so that the comparison below is with the format as it stood then.
  const std::string format = date::Format();
  const date::Date d = STOD(text);
  Expect(d.IsEmpty() || IsCalendarDate(d), "STOD gives a calendar date or none");
  Expect(!known_format || date::Format() == format, "STOD puts a format of SET_DATE's back");
  Expect(STOD(text.substr(0, 8)) == d, "STOD ignores what follows the eighth character");
  const std::string digits = text.substr(0, 8);
  // Besides narrowing the check to full dates, this keeps std::stoi from throwing on text that is
  // not a number.
  if (digits.size() < 8 || digits.find_first_not_of("0123456789") != std::string::npos) return;
  const date::Date named{std::stoi(digits.substr(0, 4)), std::stoi(digits.substr(4, 2)),
                         std::stoi(digits.substr(6, 2))};
  if (named.year < 100) return;  // two-digit years fall in the window
  // "20230230" names 30 February, so the empty date is expected; "20240229" must come back as that
  // day.
  Expect(d == (IsCalendarDate(named) ? named : date::Date{}), "STOD reads year, month, day");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  // The range includes its upper end: 5, one past the last index, selects the arbitrary format
  // below.
  const size_t choice = input.ConsumeIntegralInRange<size_t>(0, std::size(kKnownFormats));
  const bool four_digits = input.ConsumeBool();
  if (choice < std::size(kKnownFormats)) {
    date::SetFormat(kKnownFormats[choice]);
    date::SetFourDigitYears(four_digits);
    Expect(SET_DATE() == static_cast<int>(choice) + 1, "SET_DATE names the format in force");
    Expect(SETCENT() == four_digits, "SETCENT tells the year digits in force");
  } else {
    date::SetFormat(input.ConsumeRandomLengthString(24));
  }
  const std::string text = input.ConsumeRemainingBytesAsString();
  const date::Date d = date::FromText(text);
  Expect(d.IsEmpty() || IsCalendarDate(d), "a text reads as a calendar date or as none");
  date::ToText(d);
  const bool known_format = choice < std::size(kKnownFormats);
  // An arbitrary format may leave out the day or the month, so only the known ones are held to the
  // round trip.
  if (!d.IsEmpty() && known_format) CheckWrittenDateReadsBack(d);
  CheckStod(text, known_format);
  return 0;
}
