// UTF-16 texts of the Windows API's wide functions (Windows only).
#pragma once

#include <string>

namespace utf16 {

// The NUL-terminated wide text in UTF-8; empty for nullptr.
std::string ToUtf8(const wchar_t* wide);

}  // namespace utf16
