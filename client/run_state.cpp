#include "client/run_state.h"

#include <exception>

namespace {

const RunState* active_run = nullptr;

// What stays of a run that a fault has left: its version text, which the fatal report reads
// once the exception has left MAIN.
RunState& LeftByFault() {
  static RunState left;
  return left;
}

}  // namespace

const RunState* ActiveRunState() {
  return active_run;
}

ActiveRunScope::ActiveRunScope(const RunState& run)
    : previous_(active_run), uncaught_on_entry_(std::uncaught_exceptions()) {
  active_run = &run;
}

ActiveRunScope::~ActiveRunScope() {
  if (std::uncaught_exceptions() > uncaught_on_entry_) {
    try {
      LeftByFault().CVERSION = active_run->CVERSION;
      active_run = &LeftByFault();
      return;
    } catch (...) {
      // Without memory for the copy the report goes without the version text.
    }
  }
  active_run = previous_;
}
