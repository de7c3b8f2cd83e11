/*
 * Converts in two calls, the first to measure and the second to write.
 */
#include <windows.h>

#include "platform/utf16.h"

namespace utf16 {

std::string ToUtf8(const wchar_t* wide) {
  if (wide == nullptr) return {};
  int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  // The size counts the terminator: 1 means an empty text, 0 a failed conversion.
  if (size <= 1) return {};
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8.data(), size, nullptr, nullptr);
  utf8.pop_back();  // the terminator
  return utf8;
}

}  // namespace utf16
