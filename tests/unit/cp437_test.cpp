#include "platform/cp437.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp437, FromUtf8) {
  struct Case {
    const char* utf8;
    const char* cp437;
  } cases[] = {
      {"PC-01 user_2", "PC-01 user_2"},
      {"Jos\xC3\xA9 Mu\xC3\xB1oz", "Jos\x82 Mu\xA4oz"},
      {"\xC3\x87\xC3\xBF\xC2\xA0", "\x80\x98\xFF"},
      {"\xCE\xA9\xE2\x96\x88", "\xEA\xDB"},                 // Greek omega, full block
      {"\xE2\x82\xAC\xE6\x97\xA5\xF0\x9F\x98\x80", "???"},  // euro, a CJK letter, an emoji
      {"a\xC3", "a?"},                                      // cut short
      {"\xC0\x80\xE0\x80\x80", "?????"},                    // overlong forms
      {"\xA9x", "?x"},                                      // a continuation byte alone
  };
  for (const Case& c : cases) EXPECT_EQ(cp437::FromUtf8(c.utf8), c.cp437) << c.utf8;
}

}  // namespace
