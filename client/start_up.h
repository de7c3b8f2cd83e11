// The process's start: from the command line to MAIN and the exit status.
#pragma once

#include <optional>
#include <string>
#include <vector>

// The first argument after the program's name that does not begin with "//", or nothing
// when there is none.
std::optional<std::string> SettingsArgument(const std::vector<std::string>& arguments);

// Runs the process on its arguments (the program's name first) and gives its exit status.
int StartUp(const std::vector<std::string>& arguments);
