// Packing through whole builds: by default programs stay plain while the
// list fits; when it does not, those saving the most are packed first until
// it fits; --pack all and --pack none; the messages that say so. The
// packing of each program is a job of its own: on any number of threads,
// or in any order a caller's runner takes them, the build is the same, and
// its progress counts up one program at a time.

#include <gtest/gtest.h>

#include <random>
#include <regex>

#include "pack.h"
#include "programs.h"
#include "carts.h"
#include "support.h"
#include "threads.h"

namespace {

// A program of `length` data bytes at $2000 of which the first `repeats`
// repeat one byte and the rest are noise: the more repeats, the more
// packing saves.
Bytes programPacking(uint32_t length, uint32_t repeats, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes data(length);
  for (uint32_t i = 0; i < length; i++) data[i] = i < repeats ? 0x55 : uint8_t(rng());
  return xex({{0x2000, data}, runSegment(0x2000)});
}

struct Listed {
  std::string menu;
  std::vector<std::pair<std::string, Bytes>> files;
};
Listed list(const std::vector<Bytes> &programs) {
  Listed l;
  for (size_t k = 0; k < programs.size(); k++) {
    const std::string name = "p" + std::to_string(k) + ".xex";
    l.menu += "P" + std::to_string(k) + "|" + name + "\n";
    l.files.push_back({name, programs[k]});
  }
  return l;
}

// Programs of 20 to 32 KB that pack each to a length of its own, more than
// fit plain, with a line naming a missing file and an empty line among
// them: the jobs that pack them take different times, and the ready
// programs are not the lines.
Listed unevenList() {
  std::vector<Bytes> programs;
  for (uint32_t k = 0; k < 44; k++) {
    const uint32_t length = 0x5000 + (k * 0x1100) % 0x3000;
    programs.push_back(programPacking(length, (k * 0x0900) % length, 100 + k));
  }
  Listed l = list(programs);
  l.menu.insert(l.menu.find("P5|"), "Gone|missing.xex\n\n");
  return l;
}
constexpr uint32_t unevenPrograms = 44;

// Which entries are stored packed, by their stored bytes.
std::vector<bool> packedEntries(const BuiltCar &cart, size_t n) {
  std::vector<bool> packed;
  for (uint32_t k = 0; k < n; k++) {
    const uint32_t start = tests::slotOffset(cart.image(), k), end = tests::slotOffset(cart.image(), k + 1);
    const Bytes stored = cart.bytes(start, end - start);
    const cartridge::StreamReading r = cartridge::readStored(stored.data(), uint32_t(stored.size()));
    bool any = false;
    for (const auto &s : r.segments) any |= s.packed;
    packed.push_back(any);
  }
  return packed;
}

std::string packedLine(const std::string &title, const Bytes &program) {
  const size_t stored = cartridge::packProgram(program.data(), program.size()).bytes.size();
  return "Packed \"" + title + "\", " + std::to_string(program.size()) + " bytes stored in " +
         std::to_string(stored) + ".";
}

TEST(Packing, AListThatFitsStaysPlainUnlessAllIsAsked) {
  const std::vector<Bytes> programs = {programPacking(0x3000, 0x2000, 1), programPacking(0x1000, 0, 2),
                                       programPacking(0x2000, 0x1800, 3)};
  const Listed l = list(programs);
  TempDir dir;
  const Build byDefault = buildCartridge(dir, l.menu, l.files);
  const Build none = buildCartridge(dir, l.menu, l.files, {"--pack", "none"});
  const Build automatic = buildCartridge(dir, l.menu, l.files, {"--pack", "auto"});
  EXPECT_EQ(messages(byDefault.output), "");
  EXPECT_EQ(byDefault.cart.car, none.cart.car);
  EXPECT_EQ(byDefault.cart.car, automatic.cart.car);
  EXPECT_EQ(packedEntries(byDefault.cart, 3), (std::vector<bool>{false, false, false}));

  const Build all = buildCartridge(dir, l.menu, l.files, {"--pack", "all"});
  EXPECT_EQ(all.status, 0);
  EXPECT_EQ(packedEntries(all.cart, 3), (std::vector<bool>{true, false, true})) << "noise does not pack";
  EXPECT_EQ(messages(all.output), packedLine("P0", programs[0]) + "\n" + packedLine("P2", programs[2]) + "\n");
  EXPECT_LT(tests::slotOffset(all.cart.image(), 3), tests::slotOffset(byDefault.cart.image(), 3));
}

// Plain, the list passes the data limit by a little: packing one program
// is enough, and the one packed is the one that saves the most.
TEST(Packing, AListThatDoesNotFitPacksThoseSavingMostUntilItFits) {
  const uint32_t size = 0x8000 - 8;
  const uint32_t n = 32;
  std::vector<Bytes> programs;
  for (uint32_t k = 0; k < n; k++) programs.push_back(programPacking(size, 0x200 * k, k));
  const Listed l = list(programs);
  TempDir dir;
  const Build none = buildCartridge(dir, l.menu, l.files, {"--pack", "none"});
  EXPECT_NE(messages(none.output).find("Error with \"P31\", need"), std::string::npos) << none.output;

  const Build automatic = buildCartridge(dir, l.menu, l.files);
  EXPECT_EQ(automatic.status, 0);
  std::vector<bool> expected(n, false);
  expected[n - 1] = true;  // the most repeats: it saves the most
  EXPECT_EQ(packedEntries(automatic.cart, n), expected);
  EXPECT_EQ(messages(automatic.output), packedLine("P31", programs[n - 1]) + "\n");

  const Build all = buildCartridge(dir, l.menu, l.files, {"--pack", "all"});
  std::vector<bool> allPacked(n, true);
  allPacked[0] = false;  // noise alone
  EXPECT_EQ(packedEntries(all.cart, n), allPacked);
}

TEST(Packing, WhenPackingEveryProgramIsNotEnoughTheLastDoNotFit) {
  std::vector<Bytes> programs;
  for (uint32_t k = 0; k < 40; k++) programs.push_back(programPacking(0x8000 - 8, 0x1000, k));
  const Listed l = list(programs);
  TempDir dir;
  const Build automatic = buildCartridge(dir, l.menu, l.files);
  const Build all = buildCartridge(dir, l.menu, l.files, {"--pack", "all"});
  EXPECT_EQ(automatic.cart.car, all.cart.car);
  EXPECT_NE(messages(automatic.output).find("Error with \"P39\", need"), std::string::npos);
  EXPECT_EQ(packedEntries(automatic.cart, 32), std::vector<bool>(32, true));
}

// A list of programs too long to pack them all in a bounded time: by
// default only the largest that hold automaticPackLimit bytes together are
// packed, on any number of threads alike; the rest stay plain, and those of
// them that fit plain are placed. The programs are zeros, which pack
// quickly, of lengths of their own in no order.
TEST(Packing, ByDefaultOnlyTheLargestProgramsUpToTheLimitArePacked) {
  const uint32_t lengths[] = {900000, 990000, 700000, 1000000, 950000, 980000, 800000, 970000};
  std::vector<Bytes> programs;
  for (uint32_t length : lengths) {
    std::vector<Segment> segments;
    for (uint32_t left = length; left > 0;) {
      const uint32_t data = std::min<uint32_t>(left, 0x4000);
      segments.push_back({0x2000, Bytes(data, 0)});
      left -= data;
    }
    segments.push_back(runSegment(0x2000));
    programs.push_back(xex(segments));
  }
  const Listed l = list(programs);
  TempDir dir;
  writeText(dir / "menu.txt", l.menu);
  for (const auto &file : l.files) writeFile(dir / file.first, file.second);
  // The four largest: 1,000,000 + 990,000 + 980,000 + 970,000 plain bytes and
  // their headers stay within 4 MiB; the next, 950,000, would pass it.
  const std::string expected = packedLine("P1", programs[1]) + "\n" + packedLine("P3", programs[3]) + "\n" +
                               packedLine("P5", programs[5]) + "\n" + packedLine("P7", programs[7]) + "\n";
  const RunResult one = runTarvolin(dir, {"menu.txt", "out.car"}, {"TARVOLIN_THREADS=1"});
  const Bytes car = readFile(dir / "out.car");
  ASSERT_EQ(one.status, 0);
  std::string packedMessages;
  for (size_t at = one.output.find("Packed "); at != std::string::npos; at = one.output.find("Packed ", at + 1))
    packedMessages += one.output.substr(at, one.output.find('\n', at) + 1 - at);
  EXPECT_EQ(packedMessages, expected) << one.output;
  // Of the rest, plain, the first fits in the room the packed ones leave.
  EXPECT_EQ(one.output.find("Error with \"P0\""), std::string::npos) << one.output;
  EXPECT_NE(one.output.find("Error with \"P2\", need"), std::string::npos) << one.output;
  const RunResult many = runTarvolin(dir, {"menu.txt", "out.car"}, {"TARVOLIN_THREADS=8"});
  EXPECT_EQ(many.output, one.output);
  EXPECT_TRUE(readFile(dir / "out.car") == car) << "the CAR files differ";
}

size_t count(const std::string &text, const std::string &part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
  return n;
}

// TARVOLIN_THREADS sets the threads; a value that is no count from 1 up is
// ignored (one thread per processor).
TEST(Packing, OnAnyNumberOfThreadsTheCartridgeIsThatOfOneThread) {
  const Listed l = unevenList();
  TempDir dir;
  writeText(dir / "menu.txt", l.menu);
  for (const auto &file : l.files) writeFile(dir / file.first, file.second);
  const RunResult plain = runTarvolin(dir, {"--pack", "none", "menu.txt", "out.car"});
  ASSERT_NE(plain.output.find("Error with"), std::string::npos) << "the list fits plain";

  for (const char *pack : {"auto", "all"}) {
    SCOPED_TRACE(pack);
    const std::vector<std::string> args = {"--pack", pack, "menu.txt", "out.car"};
    const RunResult one = runTarvolin(dir, args, {"TARVOLIN_THREADS=1"});
    const Bytes car = readFile(dir / "out.car");
    ASSERT_EQ(one.status, 0) << one.output;
    EXPECT_EQ(count(one.output, "Error with"), 0u) << one.output;
    const size_t packed = count(one.output, "Packed ");
    EXPECT_GT(packed, 2u) << one.output;
    if (std::string(pack) == "auto") EXPECT_LT(packed, unevenPrograms - 4) << one.output;
    for (const char *threads : {"2", "3", "16", "0", "several"}) {
      SCOPED_TRACE(threads);
      const RunResult run = runTarvolin(dir, args, {std::string("TARVOLIN_THREADS=") + threads});
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.output, one.output);
      EXPECT_TRUE(readFile(dir / "out.car") == car) << "the CAR files differ";
    }
  }
}

// Packing that takes more than a second shows how far it is on standard
// error, a line a second; on two threads too, each line further on. A quick
// build shows none. The programs are text of a few letters, which packs
// slowly: some 50 ms for each on one thread here.
TEST(Packing, ALongPackingShowsItsProgressOnStandardError) {
  constexpr uint32_t n = 100;
  std::vector<Bytes> programs;
  for (uint32_t k = 0; k < n; k++) {
    std::mt19937 rng(k);
    Bytes text(0x7FF0);
    for (uint8_t &b : text) b = uint8_t("abcdefgh  "[rng() % 10]);
    programs.push_back(xex({{0x2000, text}, runSegment(0x2000)}));
  }
  const Listed l = list(programs);
  TempDir dir;
  writeText(dir / "menu.txt", l.menu);
  for (const auto &file : l.files) writeFile(dir / file.first, file.second);
  RunOptions options;
  options.workingDir = dir.path();
  options.environment = {"TARVOLIN_THREADS=2"};
  options.cpuSeconds = 120;  // some 5 s here, three times that under the sanitizers
  const RunResult run = runProgram(tarvolinProgram(), {"--pack", "all", "menu.txt", "out.car"}, options);
  ASSERT_EQ(run.status, 0) << run.output;

  // Standard error holds these lines and nothing else.
  const std::regex line("Packing: ([0-9]+) of 100 programs\n");
  uint32_t lines = 0, last = 0;
  size_t at = 0;
  for (std::sregex_iterator it(run.errors.begin(), run.errors.end(), line), end; it != end; ++it) {
    EXPECT_EQ(size_t(it->position()), at) << run.errors;
    at = size_t(it->position() + it->length());
    const uint32_t done = uint32_t(std::stoul((*it)[1]));
    EXPECT_GT(done, last);
    EXPECT_LE(done, n);
    last = done;
    lines++;
  }
  EXPECT_EQ(at, run.errors.size()) << run.errors;
  EXPECT_GE(lines, 1u) << run.errors;

  const Listed quick = list({programPacking(0x1000, 0x800, 1)});
  TempDir other;
  writeText(other / "menu.txt", quick.menu);
  writeFile(other / quick.files[0].first, quick.files[0].second);
  const RunResult fast = runTarvolin(other, {"--pack", "all", "menu.txt", "out.car"});
  EXPECT_EQ(fast.status, 0);
  EXPECT_EQ(fast.errors, "");
}

// The library's packing through a caller's runner: one that takes the jobs
// backwards, and the program's, on threads. The build is the serial
// default's, and the progress counts up 1 .. total all the same.
TEST(Packing, ACallersJobRunnerGivesTheBuildOfTheSerialDefault) {
  const Listed l = unevenList();
  struct Built {
    builder::BuildResult result;
    std::vector<std::pair<uint32_t, uint32_t>> progress;
  };
  const auto build = [&l](builder::Packing packing, const builder::JobRunner &runner) {
    Built b;
    builder::BuildInput input;
    input.listName = "menu.txt";
    input.list.bytes = Bytes(l.menu.begin(), l.menu.end());
    input.loadProgram = [&l](const std::string &path, uint32_t) {
      for (const auto &file : l.files)
        if (file.first == path) return builder::ProgramFile::loaded(file.second);
      return builder::ProgramFile::cannotLoad();
    };
    input.packing = packing;
    input.packProgress = [&b](uint32_t done, uint32_t total) { b.progress.push_back({done, total}); };
    input.runJobs = runner;
    b.result = builder::buildCartridge(input);
    return b;
  };
  const auto texts = [](const builder::BuildResult &r) {
    std::string t;
    for (const builder::Message &m : r.messages) t += builder::messageText(m) + "\n";
    for (const builder::Entry &e : r.entries)
      t += std::to_string(int(e.outcome)) + " " + std::to_string(e.index) + " " + std::to_string(e.start) +
           ".." + std::to_string(e.end) + (e.packed ? " packed " : " plain ") + std::to_string(e.plainBytes) + "\n";
    return t;
  };
  std::vector<std::pair<uint32_t, uint32_t>> counting;
  for (uint32_t done = 1; done <= unevenPrograms; done++) counting.push_back({done, unevenPrograms});

  std::vector<size_t> asked;
  const builder::JobRunner backwards = [&asked](size_t count, const std::function<void(size_t)> &work,
                                                const std::function<void()> &finished) {
    asked.push_back(count);
    for (size_t i = count; i-- > 0;) {
      work(i);
      finished();
    }
  };
  const builder::JobRunner onThreads = [](size_t count, const std::function<void(size_t)> &work,
                                          const std::function<void()> &finished) {
    runOnThreads(4, count, work, finished);
  };
  for (builder::Packing packing : {builder::Packing::automatic, builder::Packing::all}) {
    SCOPED_TRACE(int(packing));
    const Built serial = build(packing, nullptr);
    EXPECT_EQ(serial.progress, counting);
    EXPECT_NE(texts(serial.result).find(" packed "), std::string::npos);
    for (const builder::JobRunner &runner : {backwards, onThreads}) {
      const Built b = build(packing, runner);
      EXPECT_TRUE(b.result.car == serial.result.car) << "the CAR files differ";
      EXPECT_EQ(texts(b.result), texts(serial.result));
      EXPECT_EQ(b.progress, counting);
    }
  }
  EXPECT_EQ(asked, (std::vector<size_t>{unevenPrograms, unevenPrograms}));
}

TEST(Packing, AnUnknownChoiceIsAUsageError) {
  TempDir dir;
  writeText(dir / "menu.txt", "A|a.xex\n");
  writeFile(dir / "a.xex", programPacking(0x100, 0x80, 1));
  const RunResult run = runTarvolin(dir, {"--pack", "some", "menu.txt", "out.car"});
  EXPECT_NE(run.output.find("use:"), std::string::npos);
  EXPECT_FALSE(fileExists(dir / "out.car"));
}

}  // namespace

// Packed programs kept by content across builds: a build with the cache is
// the build without it, after moves and removals too; it packs a program it
// finds there no more (the kept packed form is what the cartridge stores),
// and it forgets the programs no build used since.
TEST(Packing, APackCacheKeepsTheProgramsBuildsUse) {
  const Listed l = unevenList();
  const auto build = [&l](const std::string &menu, builder::PackCache *cache) {
    builder::BuildInput input;
    input.listName = "menu.txt";
    input.list.bytes = Bytes(menu.begin(), menu.end());
    input.loadProgram = [&l](const std::string &path, uint32_t) {
      for (const auto &file : l.files)
        if (file.first == path) return builder::ProgramFile::loaded(file.second);
      return builder::ProgramFile::cannotLoad();
    };
    input.packing = builder::Packing::all;
    input.packCache = cache;
    return builder::buildCartridge(input).car;
  };
  builder::PackCache cache;
  EXPECT_TRUE(build(l.menu, &cache) == build(l.menu, nullptr));
  EXPECT_EQ(cache.size(), unevenPrograms);

  // The first two lines swapped, then the third removed.
  std::string moved = l.menu;
  const size_t second = moved.find('\n') + 1, third = moved.find('\n', second) + 1;
  moved = moved.substr(second, third - second) + moved.substr(0, second) + moved.substr(third);
  EXPECT_TRUE(build(moved, &cache) == build(moved, nullptr));
  EXPECT_EQ(cache.size(), unevenPrograms);
  std::string removed = moved;
  const size_t end = removed.find('\n', removed.find('\n', removed.find('\n') + 1) + 1) + 1;
  removed.erase(removed.find('\n', removed.find('\n') + 1) + 1, end - removed.find('\n', removed.find('\n') + 1) - 1);
  EXPECT_TRUE(build(removed, &cache) == build(removed, nullptr));
  EXPECT_EQ(cache.size(), unevenPrograms - 1);

  // Another packed form kept for a program, its densest one, is what the
  // build stores.
  size_t k = 0;
  Bytes densest;
  for (; k < l.files.size(); k++) {
    const Bytes &file = l.files[k].second;
    densest = cartridge::packProgram(file.data(), file.size(), cartridge::PackCosts::densest()).bytes;
    if (densest != cartridge::packProgram(file.data(), file.size()).bytes) break;
  }
  ASSERT_LT(k, l.files.size()) << "no program whose densest packing differs";
  builder::PackCache planted;
  planted.keep(l.files[k].second, densest);
  BuiltCar cart;
  cart.car = build(l.menu, &planted);
  // Entry k is the program of file k: the missing file and the empty line
  // take no entry.
  const uint32_t start = tests::slotOffset(cart.image(), uint32_t(k));
  EXPECT_EQ(cart.bytes(start, uint32_t(densest.size())), densest);
}
