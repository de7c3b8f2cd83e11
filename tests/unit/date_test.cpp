/*
 * Checks the date settings, the conversions between dates and text, and the clock. The format, the
 * four-digit-year switch and the start of the two-digit window are shared by the whole process,
 * and the conversions read them instead of taking parameters. Setting a format also sets the
 * switch, and changing the switch can rewrite the format, so the tests set the format first and
 * the rest after it.
 */
#include "platform/date.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "test_support.h"

namespace {

using date::Date;

class DateTest : public ::testing::Test {
 protected:
  // A new fixture is built for each test, so this is made before the body changes a setting and
  // destroyed after it.
  test_support::ScopedDateSettings restore_;
};

TEST(Date, ProcessStartsWithMonthDayTwoDigitYear) {
  // A freshly started process, whatever earlier tests of this one did.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(date::Format() == "mm/dd/yy" && !date::FourDigitYears() &&
                                 date::WindowStart() == 1900
                             ? 0
                             : 1),
              ::testing::ExitedWithCode(0), "");
}

// The first run of y, in either case, decides: four or more turn the switch on, fewer or none turn
// it off. In "dd/mm/yy yyyy" the first run has two, so the later four do not count.
TEST_F(DateTest, SetFormatSetsSwitchFromFirstYearRun) {
  struct Case {
    const char* format;
    bool four_digit;
  } cases[] = {
      {"dd/mm/yyyy", true}, {"dd/mm/yy", false},      {"YYYY-MM-DD", true}, {"yyyyy.mm.dd", true},
      {"yyy/mm/dd", false}, {"dd/mm/yy yyyy", false}, {"dd/mm", false},
  };
  for (const Case& c : cases) {
    date::SetFormat(c.format);
    EXPECT_EQ(date::Format(), c.format);
    EXPECT_EQ(date::FourDigitYears(), c.four_digit) << c.format;
  }
}

// The first year run becomes yyyy or yy only when the switch really changes. "yyy" already means
// off and "yyyyy" already means on, so setting the same value leaves them as they are. Without a
// year run the switch still changes, but the format does not.
TEST_F(DateTest, SwitchRewritesFirstYearRunOnlyWhenItChanges) {
  struct Case {
    const char* format;
    bool on;
    const char* rewritten;
  } cases[] = {
      {"dd/mm/yy", true, "dd/mm/yyyy"},  {"dd/mm/yyyy", false, "dd/mm/yy"},
      {"YY.MM.DD", true, "YYYY.MM.DD"},  {"yy/mm/yy", true, "yyyy/mm/yy"},
      {"yyy/mm/dd", false, "yyy/mm/dd"}, {"dd/mm/yyyyy", true, "dd/mm/yyyyy"},
      {"dd/mm", true, "dd/mm"},
  };
  for (const Case& c : cases) {
    date::SetFormat(c.format);
    date::SetFourDigitYears(c.on);
    EXPECT_EQ(date::Format(), c.rewritten) << c.format;
    EXPECT_EQ(date::FourDigitYears(), c.on) << c.format;
  }
}

// Only the beginning of the text counts, in either case: "Onward" turns the switch on. Leading
// blanks are not skipped, and text that begins with neither word keeps the earlier value, as "o"
// and "" do with the switch on.
TEST_F(DateTest, SwitchFromText) {
  struct Case {
    const char* text;
    bool before;
    bool after;
  } cases[] = {
      {"on", false, true},   {"ON", false, true},   {"Onward", false, true},
      {"off", true, false},  {"OfF ", true, false}, {"o", true, true},
      {" on", false, false}, {"", true, true},      {"yes", false, false},
  };
  for (const Case& c : cases) {
    // The switch is brought to its starting value through the year run of the format.
    date::SetFormat(c.before ? "dd/mm/yyyy" : "dd/mm/yy");
    date::SetFourDigitYearsFromText(c.text);
    EXPECT_EQ(date::FourDigitYears(), c.after) << '"' << c.text << '"';
  }
}

// The format gives just the order of the parts; the separators in the text need not match it, and
// numbers after the third are ignored. A year below 100 is placed by its value and not by its
// digits, so 0099 gives 1999 with the window at 1900. A format without a year reads it as 0, which
// gives 1900.
TEST_F(DateTest, FromTextByFormatInForce) {
  struct Case {
    const char* format;
    const char* text;
    Date date;
  } cases[] = {
      {"mm/dd/yyyy", "07/01/2015", {2015, 7, 1}},
      {"dd/mm/yyyy", "01/07/2015", {2015, 7, 1}},
      {"yyyy-mm-dd", "2015-07-01", {2015, 7, 1}},
      {"dd.mm.yy", "1.7.15", {1915, 7, 1}},
      {"mm/dd/yy", "12/31/99", {1999, 12, 31}},
      {"mm/dd/yyyy", "12/31/0099", {1999, 12, 31}},
      {"mm/dd/yyyy", "01/02/0000", {1900, 1, 2}},
      {"mm/dd/yyyy", "  x07--01 abc 2015", {2015, 7, 1}},
      {"mm/dd/yyyy", "07/01/2015/99", {2015, 7, 1}},
      {"mm/dd/yyyy", "07/01/2015 12", {2015, 7, 1}},
      {"mm/dd/yyyy", "0000007/01/2015", {2015, 7, 1}},
      {"mm/dd/yyyy", "02/29/2016", {2016, 2, 29}},
      {"mm/dd/yyyy", "02/29/2000", {2000, 2, 29}},
      {"mm/dd/yyyy", "12/31/9999", {9999, 12, 31}},
      // No such date: the empty date.
      {"mm/dd/yyyy", "02/29/2015", {}},
      {"mm/dd/yyyy", "02/29/1900", {}},
      {"mm/dd/yyyy", "02/31/2015", {}},
      {"mm/dd/yyyy", "13/01/2015", {}},
      {"mm/dd/yyyy", "00/01/2015", {}},
      {"mm/dd/yyyy", "01/00/2015", {}},
      {"mm/dd/yyyy", "01/01/10000", {}},
      {"mm/dd/yyyy", "01/01/99999999999999999999", {}},
      {"mm/dd/yyyy", "//2015", {}},
      {"mm/dd/yyyy", "", {}},
      {"dd/mm", "01/07", {1900, 7, 1}},
  };
  for (const Case& c : cases) {
    date::SetFormat(c.format);
    EXPECT_EQ(date::FromText(c.text), c.date) << c.format << " " << c.text;
  }
}

TEST_F(DateTest, WindowPlacesYearsBelowHundred) {
  date::SetFormat("dd/mm/yy");
  // The window now runs from 1950 to 2049: 49 would be 1949, before its start, and so becomes
  // 2049, while 50 is 1950. From 100 on, a year is taken as written.
  date::SetWindowStart(1950);
  EXPECT_EQ(date::FromText("01/01/49"), (Date{2049, 1, 1}));
  EXPECT_EQ(date::FromText("01/01/50"), (Date{1950, 1, 1}));
  EXPECT_EQ(date::FromText("01/01/99"), (Date{1999, 1, 1}));
  EXPECT_EQ(date::FromText("01/01/100"), (Date{100, 1, 1}));
}

// Day and month take two digits even for a single letter, and a short year run gives the last two
// digits of the year: 2015 under "d/m/y" ends in 15. The empty date keeps the separators and has
// blanks for digits.
TEST_F(DateTest, ToTextByFormatInForce) {
  struct Case {
    const char* format;
    Date date;
    const char* text;
  } cases[] = {
      {"mm/dd/yy", {2026, 12, 19}, "12/19/26"},   {"dd/mm/yyyy", {2026, 12, 19}, "19/12/2026"},
      {"yyyy.mm.dd", {2015, 7, 1}, "2015.07.01"}, {"DD-MM-YY", {1905, 3, 4}, "04-03-05"},
      {"yyyy/mm/dd", {99, 1, 2}, "0099/01/02"},   {"d/m/y", {2015, 7, 1}, "01/07/15"},
      {"dd/mm/yyyy", {}, "  /  /    "},
  };
  for (const Case& c : cases) {
    date::SetFormat(c.format);
    EXPECT_EQ(date::ToText(c.date), c.text) << c.format;
  }
}

TEST_F(DateTest, TextRoundTripsThroughToday) {
  date::SetFormat("dd/mm/yyyy");
  // Read once and kept, so that midnight passing during the test cannot change the expected date.
  Date today = date::Today();
  EXPECT_FALSE(today.IsEmpty());
  EXPECT_EQ(date::FromText(date::ToText(today)), today);
}

TEST(Clock, TimeOfDayText) {
  std::string time = date::TimeOfDayText();
  // Stops the test on any other length, since the positions read below would not be there.
  ASSERT_EQ(time.size(), 8u);
  EXPECT_EQ(time[2], ':');
  EXPECT_EQ(time[5], ':');
  EXPECT_LE(std::stoi(time.substr(0, 2)), 23);
  EXPECT_LE(std::stoi(time.substr(3, 2)), 59);
  // Clocks may report 60 in a leap second.
  EXPECT_LE(std::stoi(time.substr(6, 2)), 60);
}

}  // namespace
