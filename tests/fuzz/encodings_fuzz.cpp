// Any bytes through the text conversions that carry the service's and the machine's texts to
// the screen and into the documents: Windows-1252 to UTF-8 (the boxes), UTF-8 to code page 437
// (the names in the error log) and the predefined entities (the documents).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/cp1252.h"
#include "platform/cp437.h"
#include "platform/markup.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using fuzz_support::Expect;

bool IsAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// The number of characters of well-formed UTF-8 (shortest forms, no surrogates, at most
// U+10FFFF), or nothing for any other bytes.
std::optional<size_t> Utf8Characters(std::string_view text) {
  size_t characters = 0;
  for (size_t at = 0; at < text.size(); ++characters) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    const size_t length = lead < 0x80                   ? 1
                          : lead >= 0xC2 && lead < 0xE0 ? 2
                          : lead >= 0xE0 && lead < 0xF0 ? 3
                          : lead >= 0xF0 && lead < 0xF5 ? 4
                                                        : 0;
    if (length == 0 || at + length > text.size()) return std::nullopt;
    std::uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
      const unsigned char next = static_cast<unsigned char>(text[at + i]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      code = code << 6 | (next & 0x3F);
    }
    const std::uint32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < shortest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      return std::nullopt;
    }
    at += length;
  }
  return characters;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const bool ascii = IsAscii(bytes);

  const std::string utf8 = cp1252::ToUtf8(bytes);
  Expect(Utf8Characters(utf8) == bytes.size(), "every byte becomes one UTF-8 character");
  Expect(!ascii || utf8 == bytes, "ASCII stays as it is in UTF-8");

  const std::string oem = cp437::FromUtf8(bytes);
  Expect(oem.size() <= bytes.size(), "code page 437 takes no more bytes than UTF-8");
  Expect(!ascii || oem == bytes, "ASCII stays as it is in code page 437");
  if (const std::optional<size_t> characters = Utf8Characters(bytes)) {
    Expect(oem.size() == *characters, "each character becomes one byte of code page 437");
  }

  Expect(markup::Decoded(markup::Escaped(bytes)) == bytes, "escaped text decodes to itself");
  return 0;
}
