/*
 * Checks trimming, right-aligned numbers in a fixed width, and the search for one text inside
 * another.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

namespace {

TEST(Text, TrimmedKeepsTrailingTabsCrLf) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"  ab  ", "ab"}, {"\t\r\n ab", "ab"}, {"ab\t", "ab\t"}, {"ab\r\n  ", "ab\r\n"},
      {"", ""},         {" \t ", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(text::Trimmed(c.in), c.out) << c.in;
}

TEST(Text, NumberInPlaces) {
  EXPECT_EQ(text::NumberInPlaces(5, 5), "    5");
  EXPECT_EQ(text::NumberInPlaces(32, 4), "  32");
  EXPECT_EQ(text::NumberInPlaces(12345, 4), "****");
  // The sign takes a place: -3 fits in two, -30 needs three and becomes stars.
  EXPECT_EQ(text::NumberInPlaces(-3, 2), "-3");
  EXPECT_EQ(text::NumberInPlaces(-30, 2), "**");
}

TEST(Text, IsRunOf) {
  EXPECT_TRUE(text::IsRunOf("/?", "/H|/?|AYUDA"));
  // The bars are ordinary characters, so a run may cross them; an empty text is no run.
  EXPECT_TRUE(text::IsRunOf("H|/", "/H|/?|AYUDA"));
  EXPECT_FALSE(text::IsRunOf("", "/H|/?|AYUDA"));
  EXPECT_FALSE(text::IsRunOf("/X", "/H|/?|AYUDA"));
}

}  // namespace
