/*
 * Converts between plain characters and entities through one table that both directions share.
 * Each direction makes a single pass over its input and never looks again at what it has written.
 */
#include "platform/markup.h"

namespace markup {
namespace {

constexpr struct {
  char character;
  std::string_view reference;
} kEntities[] = {
    {'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}, {'\'', "&apos;"},
};

}  // namespace

std::string Escaped(std::string_view text, std::string_view characters) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    std::string_view replacement(&c, 1);
    if (characters.find(c) != std::string_view::npos) {
      // A requested character without a table entry stays as it is.
      for (const auto& entity : kEntities) {
        if (entity.character == c) replacement = entity.reference;
      }
    }
    escaped += replacement;
  }
  return escaped;
}

std::string Decoded(std::string_view text) {
  std::string decoded;
  decoded.reserve(text.size());
  while (!text.empty()) {
    size_t taken = 1;
    char character = text.front();
    if (character == '&') {
      for (const auto& entity : kEntities) {
        if (text.starts_with(entity.reference)) {
          character = entity.character;
          taken = entity.reference.size();
          break;
        }
      }
    }
    decoded += character;
    // Consuming the whole reference at once decodes one level only: "&amp;lt;" gives "&" for its
    // first five bytes, then "lt;" is copied, so the result is "&lt;".
    text.remove_prefix(taken);
  }
  return decoded;
}

}  // namespace markup
