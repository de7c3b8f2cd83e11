/*
 * Copies argv, already split, into strings the caller owns.
 */
#include "platform/command_line.h"

namespace command_line {

std::vector<std::string> Arguments(int argc, const char* const* argv) {
  return std::vector<std::string>(argv, argv + argc);
}

}  // namespace command_line
