// Windows-1252 text to UTF-8, for showing the system's texts where UTF-8 is expected.
#pragma once

#include <string>
#include <string_view>

namespace cp1252 {

// Every byte becomes its character's UTF-8 form. The five bytes that Windows-1252 leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the C1 control of the same number, as
// Windows' own conversion does, so that no byte is lost.
std::string ToUtf8(std::string_view text);

}  // namespace cp1252
