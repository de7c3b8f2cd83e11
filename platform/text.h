// The runtime's text built-ins. Texts are byte strings in the Windows-1252 code page;
// nothing here converts a character set.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace text {

// Leading blanks, tabs, CRs and LFs and trailing blanks removed; trailing tabs, CRs and
// LFs stay.
std::string Trimmed(std::string_view s);

// True for a text that holds only blanks, tabs, CRs and LFs (the empty text included).
bool IsEmptyValue(std::string_view s);

// Only the byte 0x20 is removed from the end.
std::string WithoutTrailingBlanks(std::string_view s);

// a to z become A to Z; every other byte stays.
std::string Upper(std::string_view s);

// The number as decimal text right-aligned in exactly `width` characters, or `width`
// asterisks when it does not fit.
std::string NumberInPlaces(long long number, int width);

// The `count` characters from place `first` (0 for the first), or as many of them as the
// text has: a short text gives a shorter or empty part.
std::string Part(std::string_view s, size_t first, size_t count);

// True when `s` is a non-empty run of consecutive characters of `whole`.
bool IsRunOf(std::string_view s, std::string_view whole);

}  // namespace text
