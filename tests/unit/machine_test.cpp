#include "platform/machine.h"

#include <gtest/gtest.h>

#include "support/test_platform.h"

namespace {

TEST(Machine, ComputerNameIsTheHostName) {
  EXPECT_EQ(machine::ComputerName(), test_platform::HostName());  // ASCII names stay as they are
}

}  // namespace
