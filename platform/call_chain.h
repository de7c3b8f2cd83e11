// The process's call chain: while a routine of the system runs it is one level, so that a
// fatal report can list the active routines innermost first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <source_location>
#include <string>
#include <vector>

struct CallLevel {
  std::string name;        // the routine's name in capitals, "(b)..." for a code block
  std::uint16_t line = 0;  // current line; for a level that waits on a call, that call's line
  std::string unit;        // the source file's name, empty for a level without source
};

using CallSite = std::source_location;

// Makes the routine that declares it a level while it runs. Every routine of the system
// takes the place it was called from as a defaulted last parameter and hands it on:
//
//   bool CONSULTAALICUOTA(RunState& run, CallSite from = CallSite::current()) {
//     CallScope level("CONSULTAALICUOTA", from);
//
// `from` becomes the caller's current line; the new level starts at the guard's own line.
class CallScope {
 public:
  CallScope(std::string name, CallSite from, CallSite here = CallSite::current());
  ~CallScope();
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;

 private:
  int uncaught_on_entry_;
};

// A level without source lines (line 0, no unit), for a service of the platform or a code
// block: pushed on construction, removed on destruction.
class ServiceLevel {
 public:
  explicit ServiceLevel(std::string name, std::uint16_t line = 0, std::string unit = {});
  ~ServiceLevel();
  ServiceLevel(const ServiceLevel&) = delete;
  ServiceLevel& operator=(const ServiceLevel&) = delete;
};

// Sets the innermost level's current line, for a statement that is about to fail. A site
// in another source file than the innermost level's (a platform helper's, or the empty
// CallSite{}) leaves the line as it is.
void NoteLine(CallSite here = CallSite::current());

// Level `depth` counted from the innermost (0), or nullptr beyond the outermost.
const CallLevel* CallLevelAt(std::size_t depth);

// The file name of a source location without its folders, as call levels record it.
std::string UnitName(const CallSite& site);

// When a C++ exception leaves routines of the system, the innermost level that it unwinds
// keeps a copy of the chain as it stood at the fault. Whoever catches the exception takes
// that copy, so that the report can show the levels the exception has already left.
std::vector<CallLevel> TakeUnwoundChain();

// Puts levels taken by TakeUnwoundChain back on top of the live chain, for a report that
// must show where a caught exception arose. Only the levels that stood above the live chain
// come back: the unwound chain holds the live chain as its outer levels (when it does not,
// as when nothing was captured, nothing comes back). They are never removed again: only the
// fatal path uses this.
void ReinstateChain(const std::vector<CallLevel>& innermost_first);

// The same for the object's lifetime, for a fault inside the handler, whose nested report
// lists the levels active where it arose (the handler's among them), then the first fault's.
class ReinstatedLevels {
 public:
  explicit ReinstatedLevels(const std::vector<CallLevel>& innermost_first);
  ~ReinstatedLevels();
  ReinstatedLevels(const ReinstatedLevels&) = delete;
  ReinstatedLevels& operator=(const ReinstatedLevels&) = delete;

 private:
  std::size_t added_;
};
