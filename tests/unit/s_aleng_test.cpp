/*
 * Checks that counting stops at the first missing entry, so "a", missing, "b" gives 1, while empty
 * texts count.
 */
#include "client/s_aleng.h"

#include <gtest/gtest.h>

namespace {

TEST(Aleng, CountsUpToTheFirstMissingEntry) {
  struct Case {
    TextList list;
    int count;
  } cases[] = {
      {{}, 0},
      {{std::nullopt}, 0},
      {{std::nullopt, "a"}, 0},
      {{"a", "b", "c"}, 3},
      {{"a", std::nullopt, "b"}, 1},
      {{"", ""}, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(ALENG(c.list), c.count) << c.list.size();
}

}  // namespace
