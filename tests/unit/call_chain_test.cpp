/*
 * Checks the chain of call levels that is kept while functions run, and the copy of it that an
 * exception leaves for its catcher. Small functions open a CallScope and then return the chain,
 * call each other or throw, and the tests read the levels by depth, 0 being the innermost. The
 * chain is reached through free functions with no object passed, so a level left behind by one
 * test would show in the next. An unwound chain is taken once with TakeUnwoundChain and can then
 * be put back, for a scope or for good.
 */
#include "platform/call_chain.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Chain() {
  std::vector<std::string> names;
  // CallLevelAt gives null past the outermost level, which is what ends the loop.
  for (std::size_t depth = 0; const CallLevel* level = CallLevelAt(depth); ++depth) {
    names.push_back(level->name + " " + std::to_string(level->line) + " " + level->unit);
  }
  return names;
}

// Counted from this line, so nothing may be inserted before the CallScope line two below. INNER
// calls no function that notes a line in its level, so the level keeps the line of its own scope.
constexpr int kInnerScopeLine = __LINE__ + 2;
std::vector<std::string> INNER(CallSite from = CallSite::current()) {
  CallScope level("INNER", from);
  return Chain();
}

// The default argument of INNER is evaluated where OUTER calls it, three lines below this one. Its
// scope passes that site on, so OUTER's level shows the line of the call and not that of its own
// CallScope.
constexpr int kOuterCallLine = __LINE__ + 3;
std::vector<std::string> OUTER(CallSite from = CallSite::current()) {
  CallScope level("OUTER", from);
  return INNER();
}

TEST(CallChain, LevelsInnermostFirstWithTheLineOfEachCall) {
  EXPECT_EQ(CallLevelAt(0), nullptr);
  EXPECT_EQ(OUTER(), (std::vector<std::string>{
                         "INNER " + std::to_string(kInnerScopeLine) + " call_chain_test.cpp",
                         "OUTER " + std::to_string(kOuterCallLine) + " call_chain_test.cpp"}));
  EXPECT_EQ(CallLevelAt(0), nullptr);
}

TEST(CallChain, NoteLineKeepsToTheLevelsOwnUnit) {
  CallScope level("TEST", CallSite::current());
  const CallSite here = CallSite::current();
  NoteLine(here);
  EXPECT_EQ(CallLevelAt(0)->line, here.line());
  // A default CallSite does not name this file, so it must not replace the line noted before.
  NoteLine(CallSite{});
  EXPECT_EQ(CallLevelAt(0)->line, here.line());
}

TEST(CallChain, ServiceLevelHasNoSource) {
  ServiceLevel service("STRTRAN");
  EXPECT_EQ(Chain(), std::vector<std::string>{"STRTRAN 0 "});
}

void THROWER(CallSite from = CallSite::current()) {
  CallScope level("THROWER", from);
  throw std::runtime_error("fault");
}

void CALLER(CallSite from = CallSite::current()) {
  CallScope level("CALLER", from);
  THROWER();
}

std::vector<std::string> Names(const std::vector<CallLevel>& levels) {
  std::vector<std::string> names;
  for (const CallLevel& level : levels) names.push_back(level.name);
  return names;
}

TEST(CallChain, UnwoundChainIsTakenByTheCatcher) {
  EXPECT_THROW(CALLER(), std::runtime_error);
  const std::vector<CallLevel> unwound = TakeUnwoundChain();
  // The scopes close from the inside out as the exception passes, which gives the same
  // innermost-first order as the live chain.
  EXPECT_EQ(Names(unwound), (std::vector<std::string>{"THROWER", "CALLER"}));
  // Taking the chain empties it, so a second catcher cannot get the same levels again.
  EXPECT_TRUE(TakeUnwoundChain().empty());
}

TEST(CallChain, ExceptionCaughtWithoutTakingLeavesNoStaleChain) {
  EXPECT_THROW(CALLER(), std::runtime_error);  // caught here, chain not taken
  EXPECT_THROW(THROWER(), std::runtime_error);
  // The levels of the first exception are dropped once the second one unwinds; otherwise THROWER
  // and CALLER would still be listed here.
  EXPECT_EQ(Names(TakeUnwoundChain()), std::vector<std::string>{"THROWER"});
}

// Names of the live levels, innermost first.
std::vector<std::string> LiveNames() {
  std::vector<std::string> names;
  for (std::size_t depth = 0; const CallLevel* level = CallLevelAt(depth); ++depth) {
    names.push_back(level->name);
  }
  return names;
}

TEST(CallChain, ReinstatedLevelsStandAboveTheLiveChainWhileTheyLast) {
  using Names = std::vector<std::string>;
  CallScope level("CATCHER", CallSite::current());
  std::vector<CallLevel> unwound;
  try {
    CALLER();
  } catch (const std::runtime_error&) {
    unwound = TakeUnwoundChain();
  }
  // Only the chain that the last fault left is shown again; one with other levels changes nothing,
  // and CATCHER stays innermost.
  struct Case {
    const char* what;
    std::vector<CallLevel> chain;
    Names live;
  } cases[] = {
      {"the levels the fault left", unwound, {"THROWER", "CALLER", "CATCHER"}},
      {"nothing captured", {}, {"CATCHER"}},
      {"another chain", {CallLevel{"ELSEWHERE", 1, "x.cpp"}}, {"CATCHER"}},
  };
  for (const Case& c : cases) {
    {
      // The inner block ends the object's life before the second check, which expects the live
      // chain alone again.
      ReinstatedLevels reinstated(c.chain);
      EXPECT_EQ(LiveNames(), c.live) << c.what;
    }
    EXPECT_EQ(LiveNames(), Names{"CATCHER"}) << c.what;
  }
}

TEST(CallChain, ReinstatedChainIsTheLiveChain) {
  // The reinstated levels are never removed (only the fatal path, which never returns,
  // reinstates), so the check runs in a child process.
  EXPECT_EXIT(
      {
        try {
          CALLER();
        } catch (const std::runtime_error&) {
          ReinstateChain(TakeUnwoundChain());
        }
        const bool reinstated = CallLevelAt(0)->name == "THROWER" &&
                                CallLevelAt(1)->name == "CALLER" && CallLevelAt(2) == nullptr;
        std::exit(reinstated ? 0 : 2);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
