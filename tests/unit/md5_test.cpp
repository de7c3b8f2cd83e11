/*
 * Compares the digests of files written to a temporary folder with known values, and checks what a
 * failed open gives.
 */
#include "platform/md5.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

TEST(Md5, DigestsOfWholeFiles) {
  test_support::ScopedTempDir dir;
  struct Case {
    std::string content;
    const char* digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21"},  // several blocks
  };
  for (const Case& c : cases) {
    // Each case reuses the name, so the write must replace the earlier content.
    test_support::WriteBytes(dir.Name("f"), c.content);
    EXPECT_EQ(md5::FileDigest(dir.Name("f")), c.digest) << c.content.size();
  }
}

// A folder counts as unopenable, just like a missing name.
TEST(Md5, UnopenableFileGivesEmptyText) {
  test_support::ScopedTempDir dir;
  EXPECT_EQ(md5::FileDigest(dir.Name("missing")), "");
  EXPECT_EQ(md5::FileDigest(dir.path().string()), "");
}

}  // namespace
