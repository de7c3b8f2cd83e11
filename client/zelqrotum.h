// The main unit: the run entry.
#pragma once

#include <optional>
#include <string>

#include "platform/call_chain.h"

// Does the whole run for one settings string; false after the usage text and after every
// failure, true after success. Expected failures are reported, never raised.
bool MAIN(const std::optional<std::string>& settings, CallSite from = CallSite::current());
