// The soak: a few hundred randomly damaged programs, each stored in a cart
// (through the builder, or written over the stored bytes of a built image
// so that the loader meets data the normaliser would never emit), chosen
// from the menu and run bounded by frames. Every run must end in a cold
// start or in a start of program code, with no fault of the machine and no
// write outside the segments' own addresses and the loader's areas; and a
// program that calls no INIT routine must end as the format library's
// reader of its stored bytes foretells (a start at its run address, or a
// cold start). A run in which a vertical blank came after its data switched
// the OS ROM off with the vertical blank on, and loaded no NMI vector under
// the ROM, is counted apart: an Atari crashes there too, whatever loads the
// program.
//
// Replay: TARVOLIN_SOAK_SEED=<seed> (default below), TARVOLIN_SOAK_CASES=<n>
// (default 300), TARVOLIN_SOAK_CASE=<k> to run case k alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>

#include "numbers.h"
#include "soak.h"

using namespace soak;
using cartridge::bankSize;
using cartridge::endFlag;
using cartridge::entryTable;
using cartridge::slotSize;
using tests::Segment;

namespace {

constexpr uint32_t kDefaultSeed = 20240605;
constexpr int kDefaultCases = 300;

struct Rng {
  std::mt19937 g;
  Rng(uint32_t seed, uint32_t caseNo) {
    std::seed_seq s{seed, caseNo};
    g.seed(s);
  }
  uint32_t below(uint32_t n) { return n ? g() % n : 0; }
  bool coin() { return g() & 1; }
};

Bytes pattern(size_t n, uint8_t first) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(first + 3 * i);
  return b;
}

// Code that RUNAD points at (a loop), data segments, one of them under the
// cartridge window, an INIT routine that returns at once and the segment
// that calls it, a segment after it, and the run segment.
Bytes baseProgram(Rng& r) {
  std::vector<Segment> s = {
      {0x2000, {0x4C, 0x00, 0x20}},  // JMP $2000
      {0x3000, pattern(1 + r.below(48), 0x10)},
      {uint16_t(0xA000 + r.below(0x1F00)), pattern(1 + r.below(48), 0x80)},
      {0x2100, {0x60}},  // RTS
      tests::initSegment(0x2100),
      {0x3100, pattern(1 + r.below(16), 0x40)},
      {0x3200, Bytes(8 + r.below(400), uint8_t(r.below(256)))},  // packs, when the case packs
      tests::runSegment(0x2000),
  };
  return tests::xex(s);
}

uint16_t word(const Bytes& b, uint32_t at) { return uint16_t(b[at] | b[at + 1] << 8); }
void setWord(Bytes& b, uint32_t at, uint16_t v) {
  b[at] = uint8_t(v & 0xFF);
  b[at + 1] = uint8_t(v >> 8);
}

// The segment headers that lie in full within the bytes, as the loader
// reads them; damage aims at these.
std::vector<uint32_t> headers(const Bytes& b) {
  std::vector<uint32_t> at;
  for (const cartridge::Segment& s : cartridge::readStored(b.data(), uint32_t(b.size())).segments)
    at.push_back(s.header);
  return at;
}

// --- Damage. Each kind edits the bytes and says what it did. -------------

std::string cut(Bytes& b, Rng& r) {
  if (b.size() < 2) return "too short to cut";
  const auto h = headers(b);
  uint32_t at = 1;
  std::string where = "inside the $FF $FF header";
  if (!h.empty()) {
    const uint32_t k = r.below(uint32_t(h.size()));
    const uint32_t len = uint32_t(word(b, h[k] + 2) - word(b, h[k])) + 1;
    const std::string seg = " of segment " + std::to_string(k);
    switch (r.below(6)) {
      case 0: break;
      case 1: at = 2, where = "right after the header"; break;
      case 2: at = h[k] + 1 + r.below(3), where = "inside the addresses" + seg; break;
      case 3: at = h[k] + 4, where = "right after the addresses" + seg; break;
      case 4: at = h[k] + 4 + (len > 1 ? 1 + r.below(len - 1) : 0), where = "inside the data" + seg; break;
      default: at = h[k] + 4 + len, where = "right after" + seg; break;
    }
  }
  if (at >= b.size()) at = uint32_t(b.size()) - 1;
  b.resize(at);
  return "cut to " + std::to_string(at) + " bytes, " + where;
}

std::string flip(Bytes& b, Rng& r) {
  if (b.empty()) return "nothing to flip";
  const auto h = headers(b);
  std::string out;
  for (uint32_t n = 1 + r.below(3); n > 0; --n) {
    uint32_t at = r.below(uint32_t(b.size()));
    if (!h.empty() && r.coin()) at = h[r.below(uint32_t(h.size()))] + r.below(4);  // a header byte
    if (r.below(8) == 0) at = r.below(2) % uint32_t(b.size());                      // $FF $FF itself
    const uint8_t x = uint8_t(1 + r.below(255));
    b[at] ^= x;
    out += (out.empty() ? "" : ", ") + std::string("byte ") + std::to_string(at) + " ^ " + hex({x});
  }
  return "flipped " + out;
}

std::string insertPairs(Bytes& b, Rng& r) {
  const auto h = headers(b);
  uint32_t at = std::min(2 + r.below(uint32_t(b.size())), uint32_t(b.size()));
  if (!h.empty() && r.coin()) at = h[r.below(uint32_t(h.size()))];
  const int pairs = r.below(3) == 0 ? 2 : 1;
  for (int i = 0; i < 2 * pairs; ++i) b.insert(b.begin() + at, 0xFF);
  return std::to_string(pairs) + " $FF $FF pair(s) inserted at " + std::to_string(at);
}

std::string endBelowStart(Bytes& b, Rng& r) {
  const auto h = headers(b);
  if (h.empty()) return "no header to put an end below its start";
  const uint32_t at = h[r.below(uint32_t(h.size()))];
  uint16_t start = word(b, at);
  if (start == 0) setWord(b, at, start = 0x2000);
  const uint16_t end = uint16_t(start - 1 - r.below(start < 64 ? start : 64));
  setWord(b, at + 2, end);
  return "segment at " + std::to_string(at) + " ends below its start (" + hex({b[at], b[at + 1], b[at + 2], b[at + 3]}) +
         ")";
}

// Moves a segment, keeping its length, to a place that matters to the
// loader: page 1, across page 1's edges, zero page, page 2, the window, the
// top of memory (or over it), or anywhere.
std::string retarget(Bytes& b, Rng& r) {
  const auto h = headers(b);
  if (h.empty()) return "no header to move";
  const uint32_t at = h[r.below(uint32_t(h.size()))];
  const uint16_t len = uint16_t(word(b, at + 2) - word(b, at) + 1);
  uint16_t start;
  switch (r.below(7)) {
    case 0: start = uint16_t(0x0100 + r.below(256)); break;
    case 1: start = uint16_t(0x0100 + r.below(256) - len + 1); break;  // ends in page 1
    case 2: start = uint16_t(r.below(256)); break;
    case 3: start = uint16_t(0x02D0 + r.below(32)); break;
    case 4: start = uint16_t(0xA000 + r.below(0x2000)); break;
    case 5: start = uint16_t(0x10000 - len + r.below(2)); break;  // to $FFFF, or one over
    default: start = uint16_t(r.below(0x10000)); break;
  }
  setWord(b, at, start);
  setWord(b, at + 2, uint16_t(start + len - 1));
  return "segment at " + std::to_string(at) + " moved to " + hex({b[at], b[at + 1], b[at + 2], b[at + 3]});
}

// A header whose start reads $FFFF, as an inner $FF $FF pair left in place.
std::string startFFFF(Bytes& b, Rng& r) {
  const auto h = headers(b);
  if (h.empty()) return "no header to overwrite";
  const uint32_t at = h[r.below(uint32_t(h.size()))];
  setWord(b, at, 0xFFFF);
  return "segment at " + std::to_string(at) + " starts at $FFFF";
}

struct Case {
  std::string damage;
  Bytes file;     // the program file given to the builder
  Image image;
  int entry = 0, entries = 1;
};

// A case is damage to the program file that the builder then stores, or
// damage to the stored bytes of a built image, which nothing repairs; with
// a padding entry in front half of the time, so that the bank boundary
// falls somewhere inside the program under test.
Case makeCase(uint32_t seed, uint32_t caseNo) {
  Rng r(seed, caseNo);
  Case c;
  c.file = baseProgram(r);
  const bool imageStage = r.below(5) >= 2;
  std::ostringstream damage;
  damage << (imageStage ? "stored bytes: " : "program file: ");
  for (uint32_t n = 1 + (r.below(3) == 0); n > 0; --n) {
    if (!imageStage) {
      switch (r.below(5)) {
        case 0: damage << cut(c.file, r); break;
        case 1: damage << flip(c.file, r); break;
        case 2: damage << insertPairs(c.file, r); break;
        case 3: damage << endBelowStart(c.file, r); break;
        default: damage << retarget(c.file, r); break;
      }
      damage << "; ";
    }
  }
  uint32_t padding = 0;
  if (r.coin()) padding = bankSize - 1 - r.below(uint32_t(c.file.size()));
  const bool packed = r.below(3) == 0;
  BuiltCart built = buildWithBuilder(c.file, padding, packed ? builder::Packing::all : builder::Packing::none);
  c.image = std::move(built.image);
  c.entry = built.entry;
  c.entries = built.entries;
  if (padding) damage << "padding " << padding << " bytes; ";
  if (packed) damage << "packed; ";

  if (imageStage) {
    Bytes stored = storedBytes(c.image, c.entry);
    const uint32_t from = tests::slotOffset(c.image.data(), uint32_t(c.entry));
    bool movedEnd = false;
    for (uint32_t n = 1 + (r.below(3) == 0); n > 0; --n) {
      switch (r.below(5)) {
        case 0: damage << flip(stored, r) << "; "; break;
        case 1: damage << endBelowStart(stored, r) << "; "; break;
        case 2: damage << retarget(stored, r) << "; "; break;
        case 3: damage << startFFFF(stored, r) << "; "; break;
        default: movedEnd = true; break;
      }
    }
    std::copy(stored.begin(), stored.end(), c.image.begin() + from);
    if (movedEnd) {
      const uint32_t n = uint32_t(stored.size());
      const uint32_t length = r.coin() && n > 1 ? 1 + r.below(n - 1) : n + 1 + r.below(64);
      setEndSlot(c.image, c.entry, from + length);
      damage << "end slot moved from " << n << " to " << length << " bytes; ";
    }
  }
  c.damage = damage.str();
  return c;
}

// The segments as the loader reads them, and how the stored bytes end.
std::string segmentsRead(const Bytes& stored) {
  static const char* ends[] = {"ends cleanly", "has a bad header", "is cut short in a header",
                               "is cut short in data", "has an end below its start"};
  const cartridge::StreamReading w = cartridge::readStored(stored.data(), uint32_t(stored.size()));
  std::string out;
  char s[16];
  for (const cartridge::Segment& seg : w.segments) {
    std::snprintf(s, sizeof s, "$%04X-$%04X ", seg.first, seg.last);
    out += s;
  }
  if (w.refused) out += "(segment " + std::to_string(*w.refused) + " refused) ";
  return out + "and " + ends[int(w.end)];
}

// Whether the format library's reading of the stored bytes foretells the
// run: a program that makes no INIT call (what an INIT routine does is the
// program's).
bool foretold(const Bytes& stored) {
  return cartridge::readStored(stored.data(), uint32_t(stored.size())).initCalls().empty();
}

// Where the reader and the loader on the machine disagree about a foretold
// run: the program starts at its run address when the reader finds it whole
// to its end, nothing refused and RUNAD set, and cold-starts otherwise.
// Empty when they agree.
std::string disagreement(const Bytes& stored, const Verdict& v) {
  const cartridge::StreamReading r = cartridge::readStored(stored.data(), uint32_t(stored.size()));
  const bool starts = r.end == cartridge::StreamEnd::clean && !r.refused && r.run;
  if (starts && (v.coldStart || v.started != *r.run))
    return "the reader has it start at " + numbers::hex4(*r.run) + ", the loader " +
           (v.coldStart ? std::string("cold-starts") : "starts " + numbers::hex4(v.started));
  if (!starts && !v.coldStart)
    return "the reader has it cold-start, the loader starts " + numbers::hex4(v.started);
  return "";
}

std::string report(uint32_t seed, uint32_t caseNo, const Case& c, const Verdict& v) {
  std::ostringstream out;
  out << "seed " << seed << " case " << caseNo << ": " << v.why << "\n  damage: " << c.damage
      << "\n  program file: " << hex(c.file) << "\n  stored bytes (from image offset "
      << tests::slotOffset(c.image.data(), uint32_t(c.entry)) << "): " << hex(storedBytes(c.image, c.entry))
      << "\n  segments read: " << segmentsRead(storedBytes(c.image, c.entry))
      << "\n  replay: TARVOLIN_SOAK_SEED=" << seed << " TARVOLIN_SOAK_CASE=" << caseNo << "\n";
  return out.str();
}

}  // namespace

TEST(Soak, DamagedProgramsEndInAColdStartOrAStartAndWriteOnlyWhereTheyMay) {
  const Runs runs = runsFromEnvironment(kDefaultSeed, "TARVOLIN_SOAK_CASES", kDefaultCases, "TARVOLIN_SOAK_CASE");
  const uint32_t seed = runs.seed, first = runs.first, last = runs.last;

  int coldStarts = 0, starts = 0, stored = 0, failures = 0, packed = 0, checkedByReader = 0, dataCrashes = 0;
  for (uint32_t k = first; k < last; ++k) {
    const Case c = makeCase(seed, k);
    if (storedBytes(c.image, c.entry).empty() || (c.image[entryTable + slotSize * c.entry] & endFlag)) {
      continue;  // the builder found no program in the file: nothing to choose
    }
    ++stored;
    const Bytes bytes = storedBytes(c.image, c.entry);
    for (const cartridge::Segment& s : cartridge::readStored(bytes.data(), uint32_t(bytes.size())).segments)
      if (s.packed) {
        ++packed;
        break;
      }
    Verdict v = chooseAndRun(c.image, c.entry, c.entries);
    if (v.pass && v.crashedByItsData) {
      ++dataCrashes;
      continue;
    }
    if (v.pass && foretold(bytes)) {
      ++checkedByReader;
      v.why = disagreement(bytes, v);
      v.pass = v.why.empty();
    }
    if (!v.pass) {
      if (++failures <= 10) ADD_FAILURE() << report(seed, k, c, v);
      else std::printf("also failing: seed %u case %u: %s; segments read: %s\n", seed, k, v.why.c_str(),
                       segmentsRead(storedBytes(c.image, c.entry)).c_str());
      continue;
    }
    (v.coldStart ? coldStarts : starts)++;
  }
  EXPECT_EQ(failures, 0) << "of " << stored << " stored programs (seed " << seed << ")";
  std::printf("soak: seed %u, %u cases, %d stored (%d with a sound packed segment), %d cold starts, %d starts, "
              "%d crashed by their own data, %d failures, %d foretold by the format library's reader\n",
              seed, last - first, stored, packed, coldStarts, starts, dataCrashes, failures, checkedByReader);
  if (!runs.alone && last - first >= 100) {
    // A soak in which every program fails the same way tests little.
    EXPECT_GT(coldStarts, int(stored / 10));
    EXPECT_GT(starts, int(stored / 10));
  }
}

// Programs the soak found, as their stored bytes at their image offsets:
// before the loader refused such segments, each wrote outside its segments,
// faulted or hung. Each must now end in a cold start.
TEST(Soak, FoundProgramsColdStart) {
  const struct {
    const char* name;
    uint32_t at;
    const char* stored;
  } cases[] = {
      {"end below start, headers across the bank end (wrote from $7F00 on)", 16300,
       "FF FF 00 20 02 20 4C 00 20 00 30 10 30 10 13 16 19 1C 1F 22 25 28 2B 2E 31 34 37 3A 3D 40 55 AD "
       "6A AD 80 83 86 89 8C 8F 92 95 98 9B 9E A1 A4 A7 AA AD B0 B3 B6 B9 BC BF 00 21 00 21 60 E2 02 E3 "
       "02 00 21 00 7F 07 31 40 43 46 49 4C 4F 52 55 E0 02 E1 02 00 20"},
      {"$FFFC..$0000 after an INIT call (wrote on into zero page)", 16305,
       "FF FF 00 20 02 20 4C 00 20 00 30 2F 30 10 13 16 19 1C 1F 22 25 28 2B 2E 31 34 37 3A 3D 40 43 46 "
       "49 4C 4F 52 55 58 5B 5E 61 64 67 6A 6D 70 73 76 79 7C 7F 82 85 88 8B 8E 91 94 97 9A 9D E2 A2 EC "
       "A2 80 83 86 89 8C 8F 92 95 98 9B 9E 00 21 00 21 60 E2 02 E3 02 00 21 FC FF 00 00 40 43 46 49 4C "
       "E0 02 E1 02 00 20 EA EA EA EA EA EA EA EA EA"},
      {"$01E8..$01EF over the read stub (undocumented opcode)", 16374,
       "FF FF 00 20 02 20 4C 00 20 00 30 11 30 10 13 16 19 1C 1F 22 25 28 2B 2E 31 34 37 3A 3D 40 43 01 "
       "B0 23 B0 80 83 86 89 8C 8F 92 95 98 9B 9E A1 A4 A7 AA AD B0 B3 B6 B9 BC BF C2 C5 C8 CB CE D1 D4 "
       "D7 DA DD E0 E3 E6 00 21 00 21 60 E2 02 E3 02 00 21 E8 01 EF 01 40 43 46 49 4C 4F 52 55 E0 02 E1 "
       "02 00 20 EA EA EA EA EA EA EA EA EA EA EA EA EA EA EA EA EA EA EA EA EA EA EA EA EA EA EA EA EA EA "
       "EA EA EA EA EA EA EA EA EA EA EA EA EA EA EA EA EA EA EA EA EA EA EA EA EA EA EA EA EA EA EA EA"},
      {"$01C5..$01F3 over the stack and the stubs (hang)", 8192,
       "FF FF 00 20 02 20 4C 00 20 00 30 1F 30 10 13 16 19 1C 1F 22 25 28 2B 2E 31 34 37 3A 3D 40 43 46 "
       "49 4C 4F 52 55 58 5B 5E 61 64 67 6A 6D C5 01 F3 01 80 83 86 89 8C 8F 92 95 98 9B 9E A1 A4 A7 AA "
       "AD B0 B3 B6 B9 BC BF C2 C5 C8 CB CE D1 D4 D7 DA DD E0 E3 E6 E9 EC EF F2 F5 F8 FB FE 01 04 07 0A "
       "00 21 00 21 60 E2 02 E3 02 00 21 00 31 0F 31 40 43 46 49 4C 4F 52 55 58 5B 5E 61 64 67 6A 6D E0 "
       "02 E1 02 00 20"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes stored;
    for (const char* p = c.stored; *p; p += p[2] ? 3 : 2)
      stored.push_back(uint8_t(std::strtoul(std::string(p, 2).c_str(), nullptr, 16)));
    const Verdict v = chooseAndRun(storedCart(stored, c.at), 0, 1);
    EXPECT_TRUE(v.pass) << v.why << "\n  stored bytes: " << hex(stored);
    EXPECT_TRUE(v.coldStart);
  }
}

// The data switch the OS ROM off and load 16 KB, over several vertical
// blanks: with the vertical blank on and no NMI vector of theirs the run is
// crashed by its data; with it off, or with a vector and a handler of
// their own under the ROM, the program starts.
TEST(Soak, AVerticalBlankThatTheDataLeftWithoutAHandlerIsToldApart) {
  const Segment romOff = {0xD301, {0xFE}}, data = {0x3000, Bytes(0x4000, 0xEA)};
  const Segment noBlank = {0xD40E, {0x00}}, vector = {0xFFFA, {0x00, 0x2F}}, handler = {0x2F00, {0x40}};
  const struct {
    const char* name;
    std::vector<Segment> segments;
    bool crashed;
  } cases[] = {
      {"no handler", {romOff, data}, true},
      {"the vertical blank off", {noBlank, romOff, data}, false},
      {"a handler of their own", {handler, romOff, vector, data}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Segment> segments = c.segments;
    segments.push_back(tests::runSegment(0x3000));
    const Verdict v = chooseAndRun(storedCart(menutest::xex(segments)), 0, 1);
    EXPECT_TRUE(v.pass) << v.why;
    EXPECT_EQ(v.crashedByItsData, c.crashed);
    if (!c.crashed) EXPECT_EQ(v.started, 0x3000);
  }
}

// A run that never reaches the loader is a verdict with a reason, and its
// RAM is there to look at like any other's.
TEST(Soak, ARunThatNeverLoadsFailsWithAReason) {
  Image image = storedCart(menutest::xex({{0x2000, {0x4C, 0x00, 0x20}}}));
  image[cartridge::writtenLayout.entryCountOffset] =
      0;  // no entry: the cartridge starts the machine without itself
  const Verdict v = chooseAndRun(image, 0, 1);
  EXPECT_FALSE(v.pass);
  EXPECT_EQ(v.why, "the loader was not called");
  EXPECT_EQ(v.ram.size(), 0x10000u);
}
