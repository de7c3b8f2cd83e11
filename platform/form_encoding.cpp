/*
 * Turns a form text into ASCII, one byte of the trimmed input at a time.
 */
#include "platform/https.h"
#include "platform/text.h"

namespace https {

std::string FormEncode(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (char c : text::Trimmed(value)) {
    // As a negative char, a byte from 0x80 up would make b >> 4 a negative index.
    unsigned char b = static_cast<unsigned char>(c);
    bool kept = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
                std::string_view("&,./;_").find(c) != std::string_view::npos;
    if (kept) {
      encoded += c;
    } else if (c == ' ') {
      encoded += '+';
    } else {
      encoded += '%';
      // High half first: 0xE9 gives "%E9".
      encoded += kHex[b >> 4];
      encoded += kHex[b & 0x0F];
    }
  }
  return encoded;
}

}  // namespace https
