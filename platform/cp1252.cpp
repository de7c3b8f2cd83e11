/*
 * Converts byte by byte: each byte is first mapped to its code point, by table for 0x80 to 0x9F
 * and by its own number otherwise, then appended as UTF-8.
 */
#include "platform/cp1252.h"

namespace cp1252 {
namespace {

// The characters of the bytes 0x80 to 0x9F; the undefined ones keep their own number.
constexpr char32_t kBlock80[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

void AppendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    // Three bytes are enough, as the table's largest value is 0x2122; 0x20AC becomes E2 82 AC.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (char byte : text) {
    // Where char is signed, bytes from 0x80 up would be negative and miss the range test below.
    unsigned char b = static_cast<unsigned char>(byte);
    AppendUtf8(b >= 0x80 && b < 0xA0 ? kBlock80[b - 0x80] : char32_t{b}, out);
  }
  return out;
}

}  // namespace cp1252
