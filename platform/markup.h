// The five predefined entities of XML (amp, lt, gt, quot, apos), written and read.
#pragma once

#include <string>
#include <string_view>

namespace markup {

// Each byte of `text` that is one of `characters` (a choice among & < > " ') written as its
// predefined entity, so that a value stays text and never becomes markup.
std::string Escaped(std::string_view text, std::string_view characters = "&<>\"'");

// The five predefined entities decoded; every other reference stays as written.
std::string Decoded(std::string_view text);

}  // namespace markup
