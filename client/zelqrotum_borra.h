// The main unit's own deletion routine (the common library has a public one of the same
// name that reports differently).
#pragma once

#include <string>

#include "client/run_state.h"
#include "platform/call_chain.h"

namespace zelqrotum {

// True when no file of that name exists afterwards; a file that is still there is reported
// (box unless silent, error-file line) and gives false.
bool BORRA(const RunState& run, const std::string& path, CallSite from = CallSite::current());

}  // namespace zelqrotum
