/*
 * Checks that the reported user name follows the effective account and falls back to the USER
 * variable when that account has no entry.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/machine.h"

namespace {

TEST(Machine, UserNameOfTheEffectiveAccountElseUser) {
  constexpr uid_t kNobody = 65534;
  constexpr uid_t kWithoutAccount = 54321;
  if (geteuid() != 0) GTEST_SKIP() << "needs root to take on other accounts";
  if (getpwuid(kWithoutAccount) != nullptr) GTEST_SKIP() << "user number in use";
  setenv("USER", "from-environment", 1);
  // Root cannot return after setuid, so each switch happens in a child process.
  EXPECT_EXIT(std::_Exit(setuid(kNobody) == 0 && machine::UserName() == "nobody" ? 0 : 1),
              testing::ExitedWithCode(0), "");
  EXPECT_EXIT(
      std::_Exit(setuid(kWithoutAccount) == 0 && machine::UserName() == "from-environment" ? 0 : 1),
      testing::ExitedWithCode(0), "");
  EXPECT_EQ(machine::UserName(), "root");
}

}  // namespace
