// Reading a whole file: all of it, or one byte past a limit; the reason
// when it cannot be read.
#include <gtest/gtest.h>

#include "files.h"
#include "system.h"

namespace {

using tests::Bytes;

TEST(ReadFileBytes, ReadsAllOrOneBytePastTheLimit) {
  const tests::TempDir dir;
  Bytes big(200000);
  // The i * 13 part repeats every 256 bytes; i >> 9 shifts the pattern by one every 512, so a
  // 4096-byte block read twice or skipped shows up.
  for (size_t i = 0; i < big.size(); i++) big[i] = uint8_t(i * 13 + (i >> 9));
  tests::writeFile(dir / "big", big);
  tests::writeFile(dir / "empty", {});
  const struct {
    const char *file;
    size_t limit;
    // The extra byte tells a cut file from one that just fits: limit 70000 gives 70001, limit
    // 200000 gives 200000. At SIZE_MAX, limit + 1 would wrap to 0, yet the whole file must come.
    size_t expected;
  } cases[] = {
      {"big", SIZE_MAX, 200000}, {"big", 200000, 200000}, {"big", 199999, 200000},
      {"big", 70000, 70001},     {"big", 0, 1},           {"empty", SIZE_MAX, 0},
      {"empty", 0, 0},
  };
  for (const auto &c : cases) {
    // Old contents must be replaced, not appended to: the empty file has to leave size 0.
    Bytes bytes{1, 2, 3};
    std::string why;
    ASSERT_TRUE(readFileBytes((dir / c.file).c_str(), bytes, why, c.limit)) << c.file << " " << why;
    EXPECT_EQ(bytes.size(), c.expected) << c.file << " limit " << c.limit;
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), big.begin())) << c.file << " limit " << c.limit;
  }
}

TEST(ReadFileBytes, SaysWhyAFileCannotBeRead) {
  const tests::TempDir dir;
  const struct {
    std::string path;
    // The C library's text for a folder is "Is a directory", so this wording is readFileBytes'
    // own.
    const char *why;
  } cases[] = {
      {dir / "missing", "No such file or directory"},
      {dir.path(), "it is a folder"},
  };
  for (const auto &c : cases) {
    // Starts non-empty to show that a failed read clears the buffer.
    Bytes bytes{1};
    std::string why;
    EXPECT_FALSE(readFileBytes(c.path.c_str(), bytes, why)) << c.path;
    EXPECT_EQ(why, c.why) << c.path;
    EXPECT_TRUE(bytes.empty()) << c.path;
  }
}

}  // namespace
