/*
 * Checks STOD, which reads a date from year, month and day digits whatever date format is set.
 * Besides the result, the tests watch the global format and the two-digit year window, so each one
 * restores the date settings on leaving.
 */
#include "client/s_stod.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

using date::Date;

// Text after the eighth digit is ignored; short text and impossible days such as 20150231 give an
// empty date. A year below 100 goes through the window, so 0099 becomes 1999.
TEST(Stod, EightDigitsWhateverTheFormat) {
  test_support::ScopedDateSettings restore;
  struct Case {
    const char* format_before;
    const char* text;
    Date date;
    const char* format_after;
  } cases[] = {
      {"dd/mm/yyyy", "20150701", {2015, 7, 1}, "dd/mm/yyyy"},
      {"dd/mm/yyyy", "20150701xyz", {2015, 7, 1}, "dd/mm/yyyy"},
      {"dd/mm/yyyy", "20160229", {2016, 2, 29}, "dd/mm/yyyy"},
      {"dd/mm/yyyy", "00990701", {1999, 7, 1}, "dd/mm/yyyy"},
      {"dd/mm/yyyy", "20150231", {}, "dd/mm/yyyy"},
      {"dd/mm/yyyy", "2015", {}, "dd/mm/yyyy"},
      {"dd/mm/yyyy", "201507", {}, "dd/mm/yyyy"},
      {"dd/mm/yyyy", "", {}, "dd/mm/yyyy"},
      {"mm/dd/yy", "20150701", {2015, 7, 1}, "mm/dd/yy"},
      {"yy.mm.dd", "19991231", {1999, 12, 31}, "yy.mm.dd"},
      {"DD-MM-YYYY", "20150701", {2015, 7, 1}, "dd-mm-yyyy"},
      // None of SET_DATE's five: month/day/year stays, with four-digit years as before.
      {"yyyy-mm-dd", "20150701", {2015, 7, 1}, "mm/dd/yyyy"},
      {"dd/mm", "20150701", {2015, 7, 1}, "mm/dd/yy"},
  };
  for (const Case& c : cases) {
    date::SetFormat(c.format_before);
    EXPECT_EQ(STOD(c.text), c.date) << c.format_before << " " << c.text;
    // The format is read after the call because STOD can leave it altered: "DD-MM-YYYY" comes back
    // in lower case.
    EXPECT_EQ(date::Format(), c.format_after) << c.format_before << " " << c.text;
  }
}

// With the window starting at 1950, year 49 falls before it and moves on to 2049.
TEST(Stod, WindowPlacesTwoDigitYears) {
  test_support::ScopedDateSettings restore;
  date::SetWindowStart(1950);
  EXPECT_EQ(STOD("00490101"), (Date{2049, 1, 1}));
}

TEST(Stod, NonTextRaisesArgumentError) {
  test_support::ScopedDateSettings restore;
  date::SetFormat("dd/mm/yyyy");
  test_support::ExpectArgumentErrors({{"STOD", [] { STOD(20150701); }, 1110, "SUBSTR"}});
  EXPECT_EQ(date::Format(), "dd/mm/yyyy");
}

}  // namespace
