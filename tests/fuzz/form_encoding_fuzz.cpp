// Any field value through the form encoding: only the kept bytes, "+" and "%XX" come out, and
// decoding gives back the trimmed value.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/https.h"
#include "platform/text.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using fuzz_support::Expect;

// Neither "+" nor "%" is in this set, so a literal one has to arrive as "%2B" or "%25" and can't
// be mistaken for a blank or an escape.
bool IsKept(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         std::string_view("&,./;_").find(c) != std::string_view::npos;
}

int UpperHexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Decoded(std::string_view encoded) {
  std::string value;
  for (size_t i = 0; i < encoded.size(); ++i) {
    const char c = encoded[i];
    if (c == '+') {
      value += ' ';
    } else if (c == '%') {
      // Checked before both digits are read: in "%4" the index 0 + 2 is not below the size 2, so
      // the run aborts here.
      Expect(i + 2 < encoded.size(), "a percent sign is followed by two digits");
      const int high = UpperHexDigit(encoded[i + 1]);
      const int low = UpperHexDigit(encoded[i + 2]);
      Expect(high >= 0 && low >= 0, "a byte is written as two upper-case hexadecimal digits");
      const char byte = static_cast<char>(high * 16 + low);
      // Gives each byte a single spelling: "%41" is refused because "A" stands for itself, and
      // "%20" because a blank is written "+".
      Expect(!IsKept(byte) && byte != ' ', "only bytes that are not kept are written in hex");
      value += byte;
      // Lands on the second digit; the loop's own step then moves past it.
      i += 2;
    } else {
      Expect(IsKept(c), "any other byte is one that is kept");
      value += c;
    }
  }
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view value(reinterpret_cast<const char*>(data), size);
  Expect(Decoded(https::FormEncode(value)) == text::Trimmed(value),
         "decoding the encoded value gives the trimmed value");
  return 0;
}
