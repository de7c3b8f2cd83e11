// Environment variables: the settings of the system and DEBUG.
#pragma once

#include <optional>
#include <string>

namespace environment {

// The variable's value, or nothing when it is not set.
std::optional<std::string> Variable(const char* name);

// The variable's value, or `fallback` when it is not set or empty.
std::string Setting(const char* name, const std::string& fallback);

// The variable's value as a whole number of seconds above 0, or `fallback` when it is not
// set or is anything else.
long Seconds(const char* name, long fallback);

}  // namespace environment
