// What tarvolin-check writes and prints is as safe as the builder's output:
// the picture never goes over the cartridge and is written whole or not at
// all; names reach the terminal and JSON readers escaped; lengths of any
// size are told right; a FIFO without a writer does not hang it; --jobs
// bounds its threads.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "binary_load.h"
#include "builds.h"
#include "carts.h"
#include "checks.h"

using namespace tests;

namespace {

// Read at the first call and kept, so that the tests write and compare the same bytes.
const Bytes& exampleCar() {
  static const Bytes car = readFile(TARVOLIN_EXAMPLE_CAR);
  return car;
}

bool validUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = text[i];
    const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // A byte of $80 to $BF or above $F7 cannot begin a character, and $C0 and $C1 would only spell
    // ASCII in two bytes. $C3 before "(" fails in the loop below, as $28 is no continuation byte.
    if (n == 0 || i + n > text.size() || (n > 1 && c < 0xC2)) return false;
    for (size_t k = 1; k < n; k++)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

// What is left in the folder under a name that begins with "tarvolin-"; rfind from 0 matches at
// the start of the name only.
std::vector<std::string> temporaries(const TempDir& dir) {
  std::vector<std::string> found;
  for (const std::string& name : dir.list())
    if (name.rfind("tarvolin-", 0) == 0) found.push_back(name);
  return found;
}

// Each case runs in a folder of its own with the same files, then looks at what must not have
// changed: the cartridge, the earlier picture unless it was to be replaced, and no temporary or
// new folder left behind.
TEST(CheckOutput, ThePictureNeverGoesOverTheCartridgeAndIsWrittenWholeOrNotAtAll) {
  const Bytes earlier = {'o', 'l', 'd', ' ', 'p', 'n', 'g'};
  const struct {
    const char* what;
    const char* png;
    long long fileSizeLimit;
    int status;
    // Null where standard error must stay empty.
    const char* error;
  } cases[] = {
      {"the cartridge by its name", "cart.car", -1, 2, "is the cartridge"},
      {"the cartridge by another spelling", "./cart.car", -1, 2, "is the cartridge"},
      {"the cartridge through a symbolic link", "link.png", -1, 2, "is the cartridge"},
      {"the cartridge through a hard link", "hard.png", -1, 2, "is the cartridge"},
      {"an earlier picture under a file size limit", "old.png", 4096, 2, "cannot write \"old.png\""},
      {"a full device", "/dev/full", -1, 2, "cannot write \"/dev/full\""},
      {"a link that names nothing", "dangling.png", -1, 2, "cannot write \"dangling.png\""},
      {"a folder", "folder", -1, 2, "cannot write \"folder\""},
      {"a device written in place", "/dev/null", -1, 0, nullptr},
      {"an earlier picture replaced", "old.png", -1, 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    writeFile(dir / "cart.car", exampleCar());
    writeFile(dir / "old.png", earlier);
    ASSERT_EQ(symlink("cart.car", (dir / "link.png").c_str()), 0);
    // A hard link is a second name with a path of its own, so resolving paths does not show that
    // it is the cartridge; the file's identity does.
    ASSERT_EQ(link((dir / "cart.car").c_str(), (dir / "hard.png").c_str()), 0);
    // The folder "nowhere" does not exist, so no file can be created through this link.
    ASSERT_EQ(symlink("nowhere/new.png", (dir / "dangling.png").c_str()), 0);
    ASSERT_EQ(mkdir((dir / "folder").c_str(), 0755), 0);
    RunOptions options = checkOptions();
    options.fileSizeLimit = c.fileSizeLimit;
    const Checked run = runCheck(dir, {"--png", c.png, "cart.car"}, options);
    EXPECT_EQ(run.status, c.status) << run.errors;
    EXPECT_EQ(run.errors.empty(), c.error == nullptr) << run.errors;
    if (c.error) EXPECT_TRUE(contains(run.errors, c.error)) << run.errors;
    EXPECT_EQ(readFile(dir / "cart.car"), exampleCar()) << "the cartridge stays as it was";
    EXPECT_TRUE(temporaries(dir).empty());
    EXPECT_FALSE(fileExists(dir / "nowhere"));
    const Bytes old = readFile(dir / "old.png");
    if (std::string(c.png) == "old.png" && c.status == 0) {
      // A PNG begins with the byte $89 and then these three letters.
      EXPECT_EQ(std::string(old.begin() + 1, old.begin() + 4), "PNG");
    } else {
      EXPECT_EQ(old, earlier) << "an earlier picture stays as it was";
    }
    // error is null in the cases with status 0, so the status must be tested first. Where the
    // picture would go over the cartridge, the report is not asked for.
    if (c.status == 2 && !contains(c.error, "is the cartridge"))
      EXPECT_TRUE(contains(run.output, "tarvolin-check cart.car")) << "the report is printed";
  }
}

TEST(CheckOutput, NamesAreShownEscapedInTextAndJson) {
  TempDir dir;
  // A terminal escape sequence, then $FF, which UTF-8 never has, and $C3, which begins a two-byte
  // character that "(" does not complete.
  const std::string name = "bad\x1B[31m\xFF\xC3(.car";
  const std::string shown = "bad\\x1B[31m\\xFF\\xC3(.car";
  writeFile(dir / name, exampleCar());
  const Checked text = runCheck(dir, {name});
  EXPECT_EQ(text.status, 0);
  EXPECT_TRUE(contains(text.output, "tarvolin-check " + shown)) << text.output;
  EXPECT_FALSE(contains(text.output, "\x1B"));
  EXPECT_TRUE(validUtf8(text.output));
  const Checked json = runCheck(dir, {"--json", name});
  EXPECT_TRUE(validUtf8(json.output));
  // The parsed text still has the backslashes: they are part of the string itself, so JSON readers
  // get the same form as the terminal.
  EXPECT_EQ(json::parse(json.output)["file"].text, shown);
  // The messages on standard error too.
  const Checked missing = runCheck(dir, {"--png", name + ".png", "x" + name});
  EXPECT_EQ(missing.status, 2);
  EXPECT_TRUE(contains(missing.errors, "cannot read \"x" + shown + "\"")) << missing.errors;
  EXPECT_FALSE(contains(missing.errors, "\x1B"));
  const Checked over = runCheck(dir, {"--png", name, name});
  EXPECT_EQ(over.status, 2);
  EXPECT_TRUE(contains(over.errors, "\"" + shown + "\" is the cartridge")) << over.errors;
}

TEST(CheckOutput, LengthsOfAnySizeAreToldRight) {
  TempDir dir;
  // A sparse file of 2 GB that starts as the example cartridge does.
  writeFile(dir / "huge.car", exampleCar());
  // 2^31 image bytes after the 16 of the CAR header, 2,147,483,664 in all. Both numbers are above
  // 2,147,483,647, the largest a signed 32-bit integer holds.
  const long long huge = 2147483648LL + 16;
  ASSERT_EQ(truncate((dir / "huge.car").c_str(), off_t(huge)), 0);
  const Checked run = runCheck(dir, {"--json", "huge.car"});
  // The file was read and found wrong, which gives 1; the cases here that cannot read or write a
  // file give 2.
  EXPECT_EQ(run.status, 1);
  const json::Value report = json::parse(run.output);
  EXPECT_EQ(report["container"]["bytes"].number, double(huge));
  EXPECT_TRUE(report["container"]["car"].boolean);
  EXPECT_TRUE(hasProblem(report, "followed by 2,147,483,648 image bytes, not 1,048,576"));
  const Checked text = runCheck(dir, {"huge.car"});
  EXPECT_TRUE(contains(text.output, "CAR type 42 (1 MB, 128 banks, power-on bank 127), 2,147,483,664 bytes")) << text.output;
}

TEST(CheckOutput, AFifoWithoutWriterReadsAsEmpty) {
  TempDir dir;
  // Opening a FIFO to read normally waits until a process opens it to write, and none does here.
  ASSERT_EQ(mkfifo((dir / "pipe.car").c_str(), 0600), 0);
  RunOptions options;
  options.cpuSeconds = 5;
  const Checked run = runCheck(dir, {"pipe.car"}, options);
  EXPECT_EQ(run.status, 1) << run.errors;
  EXPECT_TRUE(contains(run.output, "Container: 0 bytes, neither a CAR file nor a raw image"))
      << run.output;
}

TEST(CheckOutput, JobsBoundTheThreadsAndLeaveTheReportAsItIs) {
  TempDir dir;
  std::vector<ListEntry> entries;
  for (int k = 0; k < 6; k++) entries.push_back({"P", markProgram(uint8_t(k))});
  writeFile(dir / "cart.car", buildCart(entries));
  // Run without --jobs: the output that each bound below must give byte for byte.
  const Checked all = runCheck(dir, {"--json", "cart.car"});
  EXPECT_EQ(all.status, 0) << all.output;
  for (const char* jobs : {"1", "2", "5"}) {
    SCOPED_TRACE(jobs);
    EXPECT_EQ(runCheck(dir, {"--jobs", jobs, "--json", "cart.car"}).output, all.output);
  }
  // The comparison above has already run; only the counting is skipped.
  if (!tracingAvailable()) GTEST_SKIP() << "threads are counted by tracing, which is not allowed here";
  for (int jobs : {1, 2, 4}) {
    SCOPED_TRACE(jobs);
    int threads = 0;
    RunOptions options = checkOptions();
    options.atSystemCall = [&](const SystemCall& call) {
      // A thread may be started by either call, according to the C library; each call adds 1.
      threads += call.number == SYS_clone || call.number == SYS_clone3;
      return true;
    };
    EXPECT_EQ(runCheck(dir, {"--jobs", std::to_string(jobs), "cart.car"}, options).status, 0);
    // The main thread is one of them.
    EXPECT_EQ(threads, jobs - 1);
  }
}

}  // namespace
