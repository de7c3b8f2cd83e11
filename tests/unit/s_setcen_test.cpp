/*
 * Checks that SETCENT returns whether years had four digits before the call, and then switches the
 * date format's year part.
 */
#include "client/s_setcen.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

// Logicals and the words on and off switch, with letter case and a trailing blank ignored. An
// empty value only asks, and the number 1 does not switch years on.
TEST(SetCent, GivesOldStateAndSwitches) {
  test_support::ScopedDateSettings restore;
  struct Case {
    const char* before;
    Value on;
    bool was_on;
    const char* after;
  } cases[] = {
      {"dd/mm/yyyy", Value(), true, "dd/mm/yyyy"},
      {"dd-mm-yy", Value(), false, "dd-mm-yy"},
      {"dd/mm/yyyy", false, true, "dd/mm/yy"},
      {"dd/mm/yy", true, false, "dd/mm/yyyy"},
      {"dd/mm/yy", "on", false, "dd/mm/yyyy"},
      {"dd/mm/yy", "ON ", false, "dd/mm/yyyy"},
      {"dd/mm/yyyy", "Off", true, "dd/mm/yy"},
      {"dd/mm/yyyy", "yes", true, "dd/mm/yyyy"},
      {"dd/mm/yy", "no", false, "dd/mm/yy"},
      {"dd/mm/yy", 1, false, "dd/mm/yy"},
      // Only the date's written length counts: a ten-character format shows four-digit years.
      {"yy/mm/dd  ", Value(), true, "yy/mm/dd  "},
  };
  for (const Case& c : cases) {
    date::SetFormat(c.before);
    EXPECT_EQ(SETCENT(c.on), c.was_on) << c.before;
    EXPECT_EQ(date::Format(), c.after) << c.before;
  }
}

}  // namespace
