/*
 * Checks that SET_DATE returns the code of the format in force before the call and then installs
 * the format of the new code.
 */
#include "client/s_setdat.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

// The year keeps its width: code 1 turns "dd/mm/yyyy" into "mm/dd/yyyy". Codes 0, 6 and 1.5 change
// nothing, while 1.0 counts as 1. A format outside the five reports 0.
TEST(SetDate, GivesOldCodeAndSwitchesKeepingYearDigits) {
  test_support::ScopedDateSettings restore;
  struct Case {
    const char* before;
    Value code;
    int old_code;
    const char* after;
  } cases[] = {
      {"dd/mm/yyyy", Value(), 2, "dd/mm/yyyy"},
      {"dd.mm.yy", 1, 3, "mm/dd/yy"},
      {"dd/mm/yyyy", 1, 2, "mm/dd/yyyy"},
      {"mm/dd/yy", 4, 1, "yy.mm.dd"},
      {"mm/dd/yyyy", 4, 1, "yyyy.mm.dd"},
      {"YY.MM.DD", 5, 4, "dd-mm-yy"},
      {"dd-mm-yyyy", 3, 5, "dd.mm.yyyy"},
      {"dd/mm/yyyy", 6, 2, "dd/mm/yyyy"},
      {"dd/mm/yyyy", 0, 2, "dd/mm/yyyy"},
      {"dd/mm/yyyy", Number{1.5, 1}, 2, "dd/mm/yyyy"},
      {"dd/mm/yyyy", Number{1.0, 1}, 2, "mm/dd/yyyy"},
      {"yyyy-mm-dd", Value(), 0, "yyyy-mm-dd"},
      {"yyyy-mm-dd", 2, 0, "dd/mm/yyyy"},
      {"dd/mm", 2, 0, "dd/mm/yy"},
  };
  for (const Case& c : cases) {
    date::SetFormat(c.before);
    EXPECT_EQ(SET_DATE(c.code), c.old_code) << c.before;
    EXPECT_EQ(date::Format(), c.after) << c.before;
  }
}

// The error comes before any change, so the format must still be the old one.
TEST(SetDate, NonNumberRaisesArgumentError) {
  test_support::ScopedDateSettings restore;
  date::SetFormat("dd/mm/yyyy");
  test_support::ExpectArgumentErrors({{"SET_DATE", [] { SET_DATE("1"); }, 1076, ">="}});
  EXPECT_EQ(date::Format(), "dd/mm/yyyy");
}

}  // namespace
