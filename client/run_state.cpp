#include "client/run_state.h"

namespace {
const RunState* active_run = nullptr;
}  // namespace

const RunState* ActiveRunState() { return active_run; }

ActiveRunScope::ActiveRunScope(const RunState& run) : previous_(active_run) { active_run = &run; }

ActiveRunScope::~ActiveRunScope() { active_run = previous_; }
