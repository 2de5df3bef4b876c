// Reading a program's input unless it is the program's output: by any name
// of the output it is refused and never opened (a FIFO that is the output
// does not block); anything else reads as readFileBytes reads it, with the
// whole length of a regular file beside the bytes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>

#include "files.h"
#include "system.h"

namespace {

using tests::Bytes;

Bytes patterned(size_t length) {
  Bytes bytes(length);
  for (size_t i = 0; i < length; i++) bytes[i] = uint8_t(i * 13 + (i >> 9));
  return bytes;
}

TEST(ReadInputFile, ReadsAFileThatIsNotTheOutputAsReadFileBytesDoes) {
  const tests::TempDir dir;
  const Bytes big = patterned(200000);
  tests::writeFile(dir / "big", big);
  tests::writeFile(dir / "empty", {});
  tests::writeFile(dir / "out.car", {1});
  const FileIdentity output = identifyPath((dir / "out.car").c_str());
  ASSERT_TRUE(output.known);
  const struct {
    std::string path;
    size_t limit;
    InputFileRead outcome;
    size_t bytes;     // read, the first of `big`'s (or zeros from /dev/zero)
    uint64_t length;  // the whole length told
  } cases[] = {
      {dir / "big", SIZE_MAX, InputFileRead::read, 200000, 200000},
      {dir / "big", 200000, InputFileRead::read, 200000, 200000},
      {dir / "big", 199999, InputFileRead::read, 200000, 200000},
      {dir / "big", 70000, InputFileRead::read, 70001, 200000},
      {dir / "big", 0, InputFileRead::read, 1, 200000},
      {dir / "empty", 100, InputFileRead::read, 0, 0},
      {"/dev/zero", 100, InputFileRead::read, 101, 0},  // a device: its length is not known
      {"/dev/null", 100, InputFileRead::cannotRead, 0, 0},  // a device that gives nothing
      {dir / "fifo", 100, InputFileRead::cannotRead, 0, 0},  // a FIFO no one writes: at once
      {dir / "missing", 100, InputFileRead::cannotRead, 0, 0},
      {dir.path(), 100, InputFileRead::cannotRead, 0, 0},
      {"/proc/self/mem", 100, InputFileRead::cannotRead, 0, 0},  // regular, but its read fails
      {dir / "out.car", 100, InputFileRead::isOutput, 0, 0},
      {dir / "sub/../out.car", 100, InputFileRead::isOutput, 0, 0},
      {dir / "hard", 100, InputFileRead::isOutput, 0, 0},
      {dir / "soft", 100, InputFileRead::isOutput, 0, 0},
  };
  ASSERT_EQ(mkdir((dir / "sub").c_str(), 0755), 0);
  ASSERT_EQ(link((dir / "out.car").c_str(), (dir / "hard").c_str()), 0);
  ASSERT_EQ(symlink("out.car", (dir / "soft").c_str()), 0);
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
  for (const auto &c : cases) {
    Bytes bytes{1, 2, 3};
    uint64_t length = 99;
    EXPECT_EQ(readInputFile(c.path.c_str(), output, bytes, c.limit, length), c.outcome) << c.path;
    EXPECT_EQ(bytes.size(), c.bytes) << c.path << " limit " << c.limit;
    EXPECT_EQ(length, c.length) << c.path << " limit " << c.limit;
    const Bytes &like = c.path == "/dev/zero" ? Bytes(c.bytes) : big;
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), like.begin())) << c.path << " limit " << c.limit;
  }
}

// A regular file that tells no length (as files under /proc) is read whole.
TEST(ReadInputFile, ReadsAFileLongerThanItsStatedLength) {
  Bytes expected;
  std::string why;
  ASSERT_TRUE(readFileBytes("/proc/self/maps", expected, why));
  ASSERT_GT(expected.size(), 1000u);
  Bytes bytes;
  uint64_t length = 99;
  ASSERT_EQ(readInputFile("/proc/self/maps", FileIdentity(), bytes, SIZE_MAX, length), InputFileRead::read);
  // The maps of the same process, read a moment apart: the same lines but
  // for the heap's and stack's ends.
  EXPECT_GT(bytes.size(), expected.size() / 2);
  EXPECT_EQ(length, 0u);
}

TEST(ReadInputFile, AFifoThatIsTheOutputIsNeverOpenedAndAnotherIsRead) {
  const tests::TempDir dir;
  ASSERT_EQ(mkfifo((dir / "out.car").c_str(), 0644), 0);
  ASSERT_EQ(mkfifo((dir / "in.xex").c_str(), 0644), 0);
  const FileIdentity output = identifyPath((dir / "out.car").c_str());

  // Opening the output FIFO for reading would wait for a writer.
  auto refused = std::async(std::launch::async, [&] {
    Bytes bytes;
    uint64_t length = 0;
    return readInputFile((dir / "out.car").c_str(), output, bytes, 100, length);
  });
  if (refused.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    ADD_FAILURE() << "the output FIFO was opened";
    close(open((dir / "out.car").c_str(), O_WRONLY));  // let it go
  }
  EXPECT_EQ(refused.get(), InputFileRead::isOutput);

  // A writer that is there when the input is opened, so that it is waited
  // for (a FIFO without one reads as empty at once).
  const Bytes data = patterned(100000);  // more than a pipe holds at once
  const int fd = open((dir / "in.xex").c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(fcntl(fd, F_SETFL, 0), 0);
  std::thread writer([&] {
    for (size_t done = 0; done < data.size();) {
      ssize_t n = write(fd, data.data() + done, data.size() - done);
      if (n <= 0) break;
      done += size_t(n);
    }
    close(fd);
  });
  Bytes bytes;
  uint64_t length = 99;
  EXPECT_EQ(readInputFile((dir / "in.xex").c_str(), output, bytes, SIZE_MAX, length), InputFileRead::read);
  writer.join();
  EXPECT_TRUE(bytes == data);
  EXPECT_EQ(length, 0u);
}

}  // namespace
