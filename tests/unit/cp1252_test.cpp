/*
 * Checks the conversion of Windows-1252 bytes to UTF-8, first at the edges of the byte blocks and
 * then over all 256 values.
 */
#include "platform/cp1252.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp1252, EdgeBytesOfEachBlock) {
  struct Case {
    unsigned char byte;
    const char* utf8;
  } cases[] = {
      {0x00, "\0"},  // checked by size below
      {0x41, "A"},
      {0x7F, "\x7F"},
      {0x80, "\xE2\x82\xAC"},  // euro sign
      {0x81, "\xC2\x81"},      // undefined: its C1 control
      {0x8A, "\xC5\xA0"},      // S with caron
      {0x8D, "\xC2\x8D"},
      {0x8F, "\xC2\x8F"},
      {0x90, "\xC2\x90"},
      {0x91, "\xE2\x80\x98"},
      {0x99, "\xE2\x84\xA2"},  // trade mark sign
      {0x9D, "\xC2\x9D"},
      {0x9F, "\xC5\xB8"},  // Y with diaeresis
      {0xA0, "\xC2\xA0"},
      {0xF3, "\xC3\xB3"},  // o acute
      {0xFF, "\xC3\xBF"},
  };
  for (const Case& c : cases) {
    // A C string ends at its first zero byte, so c.utf8 would give an empty string for byte 0.
    std::string expected = c.byte == 0 ? std::string(1, '\0') : std::string(c.utf8);
    EXPECT_EQ(cp1252::ToUtf8(std::string(1, static_cast<char>(c.byte))), expected)
        << static_cast<int>(c.byte);
  }
}

TEST(Cp1252, EveryByteGivesOneCharacter) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  std::string utf8 = cp1252::ToUtf8(all);
  int characters = 0;
  // Counts the bytes that are not of the form 10xxxxxx, which start a character: E2 82 AC counts
  // once.
  for (char c : utf8) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  EXPECT_EQ(characters, 256);
  // The literals are split before "dos" because d is a hexadecimal digit and would be read into
  // the escape.
  EXPECT_EQ(cp1252::ToUtf8("Cami\xF3n, \x93"
                           "dos\x94"),
            "Cami\xC3\xB3n, \xE2\x80\x9C"
            "dos\xE2\x80\x9D");
}

}  // namespace
