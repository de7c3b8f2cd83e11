/*
 * Splits the raw process command line, so both parameters stay unnamed.
 */
#include <windows.h>

#include "platform/command_line.h"

namespace command_line {

std::vector<std::string> Arguments(int, const char* const*) {
  return SplitWindowsLine(GetCommandLineA());
}

}  // namespace command_line
