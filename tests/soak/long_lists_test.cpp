// The soak of long lists over the whole cartridge: random menu lists of 27
// to 300 lines, with empty lines, missing files, 8 and 16 KB cartridge ROMs and
// programs of random sizes that together pass the cartridge's room, built
// by the builder library. The entry tables must name the placed entries
// back to back in line order, at most 255, within the data limit below the
// block of ROM banks, each ROM in its bank of the block; and entries picked
// from each cartridge (the first, the last and one at random), chosen on
// the test machine by their page and letter, start with their own code and
// data, a ROM as a cartridge (the first ROM entry among them).
//
// Replay: TARVOLIN_SOAK_SEED=<seed>, TARVOLIN_SOAK_LISTS=<n> (default 40),
// TARVOLIN_SOAK_LIST=<k> to run list k alone.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

#include "build.h"
#include "menu.h"
#include "soak.h"

using namespace menutest;
using soak::Runs;
using soak::runsFromEnvironment;

namespace {

constexpr uint32_t kDefaultSeed = 20261218;
constexpr uint32_t kDefaultLists = 40;
constexpr uint16_t kId = 0x0600;    // where a program stores its line number (2 bytes)
constexpr uint16_t kData = 0x4000;  // its data

// A program that stores its line number at kId and loops, with `data`
// bytes of a pattern of its own at kData, in segments of up to 16 KB.
Bytes program(uint32_t line, uint32_t data) {
  const uint16_t code = 0x2000, loop = code + 10;
  std::vector<Segment> segments = {{code,
                                    {0xA9, uint8_t(line), 0x8D, kId & 0xFF, kId >> 8,         // LDA #lo / STA id
                                     0xA9, uint8_t(line >> 8), 0x8D, (kId + 1) & 0xFF, kId >> 8,  // LDA #hi / STA id+1
                                     0x4C, uint8_t(loop & 0xFF), uint8_t(loop >> 8)}}};       // JMP *
  for (uint32_t at = 0; at < data; at += 0x4000) {
    Bytes bytes(std::min<uint32_t>(0x4000, data - at));
    for (size_t i = 0; i < bytes.size(); i++) bytes[i] = uint8_t(line * 7 + (at + i) * 13 + 1);
    segments.push_back({uint16_t(kData + at % 0x4000), bytes});
  }
  segments.push_back(runSegment(code));
  return xex(segments);
}

// An 8 KB cartridge ROM that stores its line number at kId and loops at
// kRomLoop; its init returns.
constexpr uint16_t kRomLoop = 0xA00A;
Bytes rom(uint32_t line) {
  Bytes bytes(cartridge::romBytes8k, uint8_t(line));
  const uint8_t code[] = {0xA9, uint8_t(line), 0x8D, kId & 0xFF, kId >> 8,
                          0xA9, uint8_t(line >> 8), 0x8D, (kId + 1) & 0xFF, kId >> 8,
                          0x4C, uint8_t(kRomLoop & 0xFF), uint8_t(kRomLoop >> 8), 0x60};  // JMP *, RTS
  std::copy(std::begin(code), std::end(code), bytes.begin());
  const uint8_t trailer[] = {0x00, 0xA0, 0x00, 0x04, 0x0D, 0xA0};  // start $A000, init $A00D
  std::copy(std::begin(trailer), std::end(trailer), bytes.end() - 6);
  return bytes;
}

// A 16 KB cartridge ROM whose start, in its lower half, stores its line
// number at kId and loops at kRom16Loop; its init, in the upper half,
// returns.
constexpr uint16_t kRom16Loop = 0x800A;
Bytes rom16(uint32_t line) {
  Bytes bytes(cartridge::romBytes16k, uint8_t(line * 3));
  const uint8_t code[] = {0xA9,
                          uint8_t(line),
                          0x8D,
                          kId & 0xFF,
                          kId >> 8,
                          0xA9,
                          uint8_t(line >> 8),
                          0x8D,
                          (kId + 1) & 0xFF,
                          kId >> 8,
                          0x4C,
                          uint8_t(kRom16Loop & 0xFF),
                          uint8_t(kRom16Loop >> 8)};  // JMP *
  std::copy(std::begin(code), std::end(code), bytes.begin());
  bytes[0x2000] = 0x60;                                            // $A000: RTS
  const uint8_t trailer[] = {0x00, 0x80, 0x00, 0x04, 0x00, 0xA0};  // start $8000, init $A000
  std::copy(std::begin(trailer), std::end(trailer), bytes.end() - 6);
  return bytes;
}

struct List {
  std::string text;
  std::map<std::string, Bytes> files;
  std::vector<uint32_t> dataOf;  // by line
  std::vector<bool> isRom;       // by line
  std::vector<bool> isRom16;     // by line: of 16 KB
};

List randomList(std::mt19937& rng) {
  List list;
  const uint32_t lines = 27 + rng() % 274;
  // Sizes that add up to somewhat more than the cartridge holds, now and then.
  const uint32_t average = (1u + rng() % 5) * 1200000 / lines / 3;
  for (uint32_t k = 0; k < lines; k++) {
    list.dataOf.push_back(0);
    list.isRom.push_back(false);
    list.isRom16.push_back(false);
    const uint32_t what = rng() % 20;
    if (what == 0) {
      list.text += "\n";  // a separator
    } else if (what == 1) {
      list.text += "Missing " + std::to_string(k) + "|missing.xex\n";
    } else if (what == 2) {
      const std::string name = "r" + std::to_string(k) + ".rom";
      list.isRom.back() = true;
      list.files[name] = rom(k);
      list.text += "ROM " + std::to_string(k) + "|" + name + "\n";
    } else if (what == 3) {
      const std::string name = "r" + std::to_string(k) + ".rom";
      list.isRom.back() = list.isRom16.back() = true;
      list.files[name] = rom16(k);
      list.text += "ROM 16 " + std::to_string(k) + "|" + name + "\n";
    } else {
      const uint32_t data = 1 + rng() % (2 * average + 1);
      const std::string name = "p" + std::to_string(k) + ".xex";
      list.dataOf.back() = data;
      list.files[name] = program(k, data);
      list.text += "Line " + std::to_string(k) + "|" + name + "\n";
    }
  }
  return list;
}

}  // namespace

TEST(Soak, LongListsOverTheWholeCartridge) {
  const Runs runs = runsFromEnvironment(kDefaultSeed, "TARVOLIN_SOAK_LISTS", kDefaultLists, "TARVOLIN_SOAK_LIST");
  const uint32_t seed = runs.seed, first = runs.first, last = runs.last;
  for (uint32_t n = first; n < last; n++) {
    SCOPED_TRACE("seed " + std::to_string(seed) + " list " + std::to_string(n) + " (replay: TARVOLIN_SOAK_SEED=" +
                 std::to_string(seed) + " TARVOLIN_SOAK_LIST=" + std::to_string(n) + ")");
    std::seed_seq s{seed, n};
    std::mt19937 rng(s);
    const List list = randomList(rng);
    builder::BuildInput input;
    input.listName = "menu.txt";
    input.list.bytes.assign(list.text.begin(), list.text.end());
    input.packing = builder::Packing::none;
    input.loadProgram = [&list](const std::string& path, uint32_t limit) {
      auto it = list.files.find(path);
      if (it == list.files.end()) return builder::ProgramFile::cannotLoad();
      if (it->second.size() > limit) return builder::ProgramFile::tooLong(it->second.size());
      return builder::ProgramFile::loaded(it->second);
    };
    const builder::BuildResult result = builder::buildCartridge(input);
    ASSERT_TRUE(result.writable());
    const uint8_t* image = result.image();

    // The entries: the placed lines in order, back to back, within the limit
    // below the ROMs, each ROM in the next bank of the block.
    std::vector<uint32_t> lineOf;
    uint32_t position = cartridge::dataStart, roms = 0;
    // Every line that names a file keeps room for its title, placed or not.
    uint32_t named = 0;
    for (char c : list.text) named += c == '|';
    named = std::min(named, cartridge::writtenLayout.maxEntries);
    for (uint32_t k = 0; k < result.entries.size(); k++) {
      const builder::Entry& e = result.entries[k];
      if (e.outcome != builder::EntryOutcome::placed) continue;
      ASSERT_EQ(e.index, lineOf.size());
      ASSERT_EQ(cartridge::writtenCartridge.readPosition(image, e.index), position);
      ASSERT_EQ(e.start, position);
      ASSERT_EQ(e.kind == cartridge::EntryKind::rom, bool(list.isRom[k])) << "line " << k;
      if (list.isRom[k]) {
        const uint32_t bank = cartridge::writtenCartridge.firstRomBank({named, 0}) - roms++;
        ASSERT_EQ(e.romBank, bank);
        const Bytes& file = list.files.at("r" + std::to_string(k) + ".rom");
        if (list.isRom16[k]) {
          const auto stream = cartridge::readRom16kEntry(image + e.start, e.end - e.start, image,
                                                         cartridge::writtenProfile.banks);
          ASSERT_TRUE(stream.has_value()) << "line " << k;
          ASSERT_EQ(stream->bank, bank);
          ASSERT_TRUE(stream->rom == file) << "line " << k;
        } else {
          ASSERT_EQ(cartridge::romStartBank(image + e.start, e.end - e.start), bank);
          ASSERT_TRUE(std::equal(image + bank * cartridge::bankSize, image + (bank + 1) * cartridge::bankSize,
                                 file.begin()));
        }
      }
      position = e.end;
      lineOf.push_back(k);
    }
    const uint32_t count = uint32_t(lineOf.size());
    ASSERT_LE(count, cartridge::writtenLayout.maxEntries);
    ASSERT_EQ(image[cartridge::writtenLayout.entryCountOffset], count);
    ASSERT_EQ(cartridge::writtenCartridge.readPosition(image, count), position);
    ASSERT_LE(position, cartridge::writtenCartridge.dataLimit({named, roms}));
    if (count == 0) continue;

    const Bytes car(result.car.begin(), result.car.end());
    // And the first ROM entry, where there is one.
    uint32_t firstRom = 0;
    while (firstRom + 1 < count && !list.isRom[lineOf[firstRom]]) firstRom++;
    for (uint32_t entry : {0u, count - 1, uint32_t(rng() % count), firstRom}) {
      SCOPED_TRACE("entry " + std::to_string(entry) + " of " + std::to_string(count) + ", line " +
                   std::to_string(lineOf[entry]));
      auto m = boot(car);
      if (count > 1) {
        ASSERT_TRUE(m->runUntilPC(label("menu_loop")).reached());
        chooseOnItsPage(*m, int(entry), int(count));
        ASSERT_EQ(runToLoader(*m), int(entry));
      }
      ASSERT_TRUE(runToProgramStart(*m, 3000).reached());
      const uint32_t line = lineOf[entry];
      if (list.isRom[line]) {
        // Its ROM start, then the OS's cold start with its bank selected
        // (8 KB), or the start code's set-up and its init (16 KB).
        ASSERT_TRUE(m->runUntilPC(list.isRom16[line] ? kRom16Loop : kRomLoop, 60).reached());
        EXPECT_EQ(m->ram(kId) | m->ram(kId + 1) << 8, int(line)) << "the ROM's own code";
        continue;
      }
      ASSERT_TRUE(m->runUntilPC(0x200A, 2).reached());
      EXPECT_EQ(m->ram(kId) | m->ram(kId + 1) << 8, int(line)) << "its own code";
      const uint32_t data = list.dataOf[line];
      const uint32_t lastAt = (data - 1) / 0x4000 * 0x4000;  // the last segment's bytes stay
      for (uint32_t i : {0u, (data - 1 - lastAt) / 2, data - 1 - lastAt})
        EXPECT_EQ(m->ram(uint16_t(kData + i)), uint8_t(line * 7 + (lastAt + i) * 13 + 1)) << "its data at +" << i;
    }
  }
}
