/*
 * Splits a line in one pass, with one flag for open quotes and one for an argument that has begun.
 * For example, a "b c"d gives a and b cd.
 */
#include "platform/command_line.h"

namespace command_line {

std::vector<std::string> SplitWindowsLine(std::string_view line) {
  std::vector<std::string> arguments;
  std::string argument;
  bool in_argument = false;
  bool quoted = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      in_argument = true;  // "" is an empty argument of its own
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (in_argument) arguments.push_back(argument);
      argument.clear();
      in_argument = false;
    } else {
      argument += c;
      in_argument = true;
    }
  }
  // The last argument has no blank after it; one with an unclosed quote also ends here.
  if (in_argument) arguments.push_back(argument);
  return arguments;
}

}  // namespace command_line
