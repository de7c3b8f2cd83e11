/*
 * Works byte by byte without consulting the locale, and returns new strings, so no result depends
 * on the argument's lifetime.
 */
#include "platform/text.h"

#include <cstdio>

namespace text {
namespace {

bool IsBlankTabCrLf(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

std::string Trimmed(std::string_view s) {
  size_t begin = 0;
  while (begin < s.size() && IsBlankTabCrLf(s[begin])) ++begin;
  // Stopping at `begin` keeps the length from going below zero when the text is all blanks.
  size_t end = s.size();
  while (end > begin && s[end - 1] == ' ') --end;
  return std::string(s.substr(begin, end - begin));
}

bool IsEmptyValue(std::string_view s) {
  for (char c : s) {
    if (!IsBlankTabCrLf(c)) return false;
  }
  return true;
}

std::string WithoutTrailingBlanks(std::string_view s) {
  size_t end = s.size();
  while (end > 0 && s[end - 1] == ' ') --end;
  return std::string(s.substr(0, end));
}

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// The sign takes a place too: 42 in 5 places gets three leading blanks, -42 in 2 places gives
// "**". The buffer holds any 64-bit number.
std::string NumberInPlaces(long long number, int width) {
  if (width <= 0) return {};
  char digits[32];
  int length = std::snprintf(digits, sizeof digits, "%lld", number);
  if (length > width) return std::string(static_cast<size_t>(width), '*');
  return std::string(static_cast<size_t>(width - length), ' ') + digits;
}

std::string Part(std::string_view s, size_t first, size_t count) {
  // substr throws when the start lies past the end, so that case is answered here.
  if (first >= s.size()) return {};
  return std::string(s.substr(first, count));
}

bool IsRunOf(std::string_view s, std::string_view whole) {
  return !s.empty() && whole.find(s) != std::string_view::npos;
}

}  // namespace text
