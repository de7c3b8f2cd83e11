// Code page 437, the OEM code page in which the error log records the computer's and the
// user's names.
#pragma once

#include <string>
#include <string_view>

namespace cp437 {

// The UTF-8 text in code page 437: ASCII stays as it is, every other character that the
// code page holds becomes its byte, and each character it lacks (or each byte of a broken
// UTF-8 sequence) becomes "?".
std::string FromUtf8(std::string_view utf8);

}  // namespace cp437
