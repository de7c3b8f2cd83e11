/*
 * Checks how https::FormEncode turns a value into form text, byte by byte and with its ends
 * trimmed first.
 */
#include <gtest/gtest.h>

#include "platform/https.h"

namespace {

TEST(FormEncoding, EncodesByteByByte) {
  struct Case {
    // A std::string with a length, so that a value can hold a NUL byte.
    std::string value;
    std::string encoded;
  } cases[] = {
      {"20123456789", "20123456789"},
      {"AZaz09", "AZaz09"},
      {"&,./;_", "&,./;_"},
      {"mi clave", "mi+clave"},
      {"a+b=c%d", "a%2Bb%3Dc%25d"},
      {"-!~*'()\"<>?:@#[]", "%2D%21%7E%2A%27%28%29%22%3C%3E%3F%3A%40%23%5B%5D"},
      {"a\tb\rc\nd", "a%09b%0Dc%0Ad"},
      {std::string("\0\x7F\x80\xF3\xFF", 5), "%00%7F%80%F3%FF"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(https::FormEncode(c.value), c.encoded) << c.value;
}

// The two ends differ: a tab or line end is dropped in front but encoded at the back. "x\r\n "
// loses just its last blank and becomes x%0D%0A.
TEST(FormEncoding, TrimsLeadingBlanksTabsCrLfAndTrailingBlanks) {
  struct Case {
    std::string value;
    std::string encoded;
  } cases[] = {
      {"  583917  ", "583917"}, {"\t\r\n x", "x"}, {"x\t", "x%09"},
      {"x\r\n ", "x%0D%0A"},    {" a b ", "a+b"},  {" \t ", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(https::FormEncode(c.value), c.encoded) << c.value;
}

}  // namespace
