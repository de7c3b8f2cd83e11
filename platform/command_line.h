// The program's command line, split into arguments as the system splits it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace command_line {

// The arguments, the program's own name first: argv as the POSIX system hands it; on
// Windows the process's command line (GetCommandLineA) split by SplitWindowsLine, since
// the C runtime's rule takes a backslash before a double quote as an escape and so cuts a
// settings string such as "C:\in dir\",C:\out wrongly.
std::vector<std::string> Arguments(int argc, const char* const* argv);

// Windows' own rule: blanks (spaces and tabs) outside double quotes end an argument;
// double quotes only group blanks and are removed; every other byte, the backslash
// included, stays as it is.
std::vector<std::string> SplitWindowsLine(std::string_view line);

}  // namespace command_line
