// The process's start: from the command line to MAIN and the exit status.
#pragma once

#include <optional>
#include <string>

// The first argument that does not begin with "//", or nothing when there is none.
std::optional<std::string> SettingsArgument(int argc, const char* const* argv);

// Runs the process and gives its exit status.
int StartUp(int argc, const char* const* argv);
