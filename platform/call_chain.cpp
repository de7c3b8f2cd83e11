#include "platform/call_chain.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace {

struct ChainState {
  std::vector<CallLevel> levels;   // outermost first
  std::vector<CallLevel> unwound;  // innermost first, empty when nothing was captured
  bool captured = false;
};

ChainState& State() {
  static ChainState state;
  return state;
}

std::uint16_t LineOf(const CallSite& site) {
  return static_cast<std::uint16_t>(site.line());
}

std::vector<CallLevel> InnermostFirst() {
  const auto& levels = State().levels;
  return {levels.rbegin(), levels.rend()};
}

bool SameRoutine(const CallLevel& a, const CallLevel& b) {
  return a.name == b.name && a.unit == b.unit;
}

// Pushes the levels of `innermost_first` that stood above the live chain; gives their number.
std::size_t PushAboveLiveChain(const std::vector<CallLevel>& innermost_first) {
  auto& levels = State().levels;
  const std::size_t live = levels.size();
  if (innermost_first.size() < live) return 0;
  // Outermost first, the unwound chain begins with the live one.
  const auto outermost_first = innermost_first.rbegin();
  if (!std::equal(levels.begin(), levels.end(), outermost_first, SameRoutine)) return 0;
  levels.insert(levels.end(), outermost_first + static_cast<std::ptrdiff_t>(live),
                innermost_first.rend());
  return innermost_first.size() - live;
}

}  // namespace

std::string UnitName(const CallSite& site) {
  std::string path = site.file_name();
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

CallScope::CallScope(std::string name, CallSite from, CallSite here)
    : uncaught_on_entry_(std::uncaught_exceptions()) {
  ChainState& state = State();
  // Code that runs normally again has seen the end of any earlier unwinding, whether or
  // not its catcher took the chain: the next exception must capture a chain of its own.
  if (uncaught_on_entry_ == 0) state.captured = false;
  auto& levels = state.levels;
  if (!levels.empty()) levels.back().line = LineOf(from);
  levels.push_back(CallLevel{std::move(name), LineOf(here), UnitName(here)});
}

CallScope::~CallScope() {
  ChainState& state = State();
  if (std::uncaught_exceptions() > uncaught_on_entry_ && !state.captured) {
    state.unwound = InnermostFirst();
    state.captured = true;
  }
  state.levels.pop_back();
}

ServiceLevel::ServiceLevel(std::string name, std::uint16_t line, std::string unit) {
  State().levels.push_back(CallLevel{std::move(name), line, std::move(unit)});
}

ServiceLevel::~ServiceLevel() {
  State().levels.pop_back();
}

void NoteLine(CallSite here) {
  auto& levels = State().levels;
  // A statement outside the innermost level's unit (a platform helper's, or none at all)
  // is not one of that level's lines.
  if (!levels.empty() && levels.back().unit == UnitName(here)) {
    levels.back().line = LineOf(here);
  }
}

const CallLevel* CallLevelAt(std::size_t depth) {
  const auto& levels = State().levels;
  if (depth >= levels.size()) return nullptr;
  return &levels[levels.size() - 1 - depth];
}

std::vector<CallLevel> TakeUnwoundChain() {
  ChainState& state = State();
  state.captured = false;
  return std::exchange(state.unwound, {});
}

void ReinstateChain(const std::vector<CallLevel>& innermost_first) {
  PushAboveLiveChain(innermost_first);
}

ReinstatedLevels::ReinstatedLevels(const std::vector<CallLevel>& innermost_first)
    : added_(PushAboveLiveChain(innermost_first)) {}

ReinstatedLevels::~ReinstatedLevels() {
  auto& levels = State().levels;
  levels.resize(levels.size() - added_);
}
