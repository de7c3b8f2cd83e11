// The two service routines of the main unit; MAIN calls one of them per run. Each reads
// the run state, reports its own failures and returns true on success, having set
// CFILEXMLENVIADO.
#pragma once

#include "client/run_state.h"
#include "platform/call_chain.h"

namespace zelqrotum {

// One taxpayer's rates and groups for the request row's date range, as a line of the
// output file.
bool CONSULTAALICUOTA(RunState& run, CallSite from = CallSite::current());

// The agency's whole rate registry as a ZIP archive in the current folder.
bool BAJAPADRON(RunState& run, CallSite from = CallSite::current());

}  // namespace zelqrotum
