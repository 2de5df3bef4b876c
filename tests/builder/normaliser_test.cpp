// The program file normaliser: header test, inner headers, damaged and cut
// segments, and the run segment.

#include <gtest/gtest.h>

#include "support.h"

namespace {

// The program `file` becomes, or none for a file that is no program.
Bytes repaired(const Bytes &file) { return builder::normaliseProgram(file.data(), file.size()); }

// Joins the parts in order. Taking them as one braced list lets a case mix the named segments with
// literal bytes such as a cut header.
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes &part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Stands for the file header, for an inner header and for the address $FFFF. Which one it is
// depends on where it lies in the file.
const Bytes ffff = {0xFF, 0xFF};
// Addresses are low byte first and the end is inclusive, so $2000..$2001 carries two data bytes.
const Bytes seg2000 = {0x00, 0x20, 0x01, 0x20, 0xAA, 0xBB};  // $2000..$2001
const Bytes seg3000 = {0x00, 0x30, 0x00, 0x30, 0xCC};        // $3000..$3000
// A segment for $02E0..$02E1 holding $2000. The added run segment names the start of the first
// segment, so this constant fits only files that begin with seg2000; the case that starts at $02D0
// spells out its own.
const Bytes runTo2000 = {0xE0, 0x02, 0xE1, 0x02, 0x00, 0x20};

// Before each segment at most one $FF $FF is dropped, and the next two bytes are then the start
// address. With four $FF before seg3000, the start is $FFFF and the end $3000, which is below it,
// so the rest is cut. With six $FF and $55, the start and end are both $FFFF and $55 is the one
// data byte.
TEST(NormaliseProgram, Cases) {
  struct Case {
    const char *name;
    Bytes file;
    // A cut keeps the segments in front of it. When the very first segment is damaged nothing is
    // left, and the result is empty.
    Bytes result;  // empty: no program
  } cases[] = {
      {"one segment gets a run segment", cat({ffff, seg2000}), cat({ffff, seg2000, runTo2000})},
      {"inner header removed", cat({ffff, seg2000, ffff, seg3000}), cat({ffff, seg2000, seg3000, runTo2000})},
      {"two headers at the start", cat({ffff, ffff, seg2000}), cat({ffff, seg2000, runTo2000})},
      {"RUNAD segment: nothing added", cat({ffff, seg2000, {0xE0, 0x02, 0xE1, 0x02, 0x34, 0x12}}),
       cat({ffff, seg2000, {0xE0, 0x02, 0xE1, 0x02, 0x34, 0x12}})},
      {"INITAD alone: no run segment", cat({ffff, seg2000, {0xE2, 0x02, 0xE3, 0x02, 0x34, 0x12}}),
       cat({ffff, seg2000, {0xE2, 0x02, 0xE3, 0x02, 0x34, 0x12}})},
      {"$02E1..$02E2 covers neither", cat({ffff, seg2000, {0xE1, 0x02, 0xE2, 0x02, 0x34, 0x12}}),
       cat({ffff, seg2000, {0xE1, 0x02, 0xE2, 0x02, 0x34, 0x12}, runTo2000})},
      {"a segment ending at $02E0 covers nothing", cat({ffff, {0xD0, 0x02, 0xE0, 0x02}, Bytes(17, 1)}),
       cat({ffff, {0xD0, 0x02, 0xE0, 0x02}, Bytes(17, 1), {0xE0, 0x02, 0xE1, 0x02, 0xD0, 0x02}})},
      {"a page-2 block over RUNAD", cat({ffff, {0x00, 0x02, 0xFF, 0x02}, Bytes(256, 2)}),
       cat({ffff, {0x00, 0x02, 0xFF, 0x02}, Bytes(256, 2)})},
      {"$FF $FF $FF $FF inside: start $FFFF cuts", cat({ffff, seg2000, ffff, ffff, seg3000}),
       cat({ffff, seg2000, runTo2000})},
      {"$FFFF..$FFFF is a segment", cat({ffff, seg2000, ffff, ffff, {0xFF, 0xFF, 0x55}}),
       cat({ffff, seg2000, {0xFF, 0xFF, 0xFF, 0xFF, 0x55}, runTo2000})},
      {"end below start cuts the rest", cat({ffff, seg2000, {0x00, 0x30, 0xFF, 0x2F}, seg3000}),
       cat({ffff, seg2000, runTo2000})},
      {"RUNAD behind a damaged header does not count",
       cat({ffff, seg2000, {0x01, 0x00, 0x00, 0x00}, {0xE0, 0x02, 0xE1, 0x02, 0x34, 0x12}}),
       cat({ffff, seg2000, runTo2000})},
      {"short data stays, run segment behind it", cat({ffff, {0x00, 0x20, 0xFF, 0x20}, {1, 2, 3}}),
       cat({ffff, {0x00, 0x20, 0xFF, 0x20}, {1, 2, 3}, runTo2000})},
      {"short RUNAD data still counts", cat({ffff, seg2000, {0xE0, 0x02, 0xE1, 0x02, 0x34}}),
       cat({ffff, seg2000, {0xE0, 0x02, 0xE1, 0x02, 0x34}})},
      {"a header of three bytes is cut", cat({ffff, seg2000, {0xE0, 0x02, 0xE1}}), cat({ffff, seg2000, runTo2000})},
      {"a single $FF at the end is cut", cat({ffff, seg2000, {0xFF}}), cat({ffff, seg2000, runTo2000})},
      {"an inner header and two bytes are cut", cat({ffff, seg2000, ffff, {0x00, 0x30}}),
       cat({ffff, seg2000, runTo2000})},
      {"an inner header at the end is removed", cat({ffff, seg2000, ffff}), cat({ffff, seg2000, runTo2000})},
      {"empty", {}, {}},
      {"one byte", {0xFF}, {}},
      {"no header", cat({{0xFF, 0xFE}, seg2000}), {}},
      {"text", {'h', 'e', 'l', 'l', 'o'}, {}},
      {"header only", ffff, {}},
      {"header and a short header", cat({ffff, {0x00, 0x20}}), {}},
      {"first header damaged", cat({ffff, {0x01, 0x20, 0x00, 0x20}, seg2000}), {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(repaired(c.file), c.result);
  }
}

// Dropping must go on through the whole file, not stop after the first inner header: 1999 of them
// lie between 2000 segments.
TEST(NormaliseProgram, ManyInnerHeadersAreAllRemoved) {
  Bytes file = ffff, expected = ffff;
  for (int i = 0; i < 2000; i++) {
    // The last start is $2000 + 1999 * 16 = $9CF0, so the cast to 16 bits loses nothing.
    Bytes s = segmentOfLength(uint16_t(0x2000 + i * 16), 16, uint8_t(i));
    // The first segment already follows the file header; a second $FF $FF there would be another
    // case.
    if (i) file.insert(file.end(), ffff.begin(), ffff.end());
    file.insert(file.end(), s.begin(), s.end());
    expected.insert(expected.end(), s.begin(), s.end());
  }
  // No segment here touches $02E0, so a run segment to the first start, $2000, is expected at the
  // end.
  expected.insert(expected.end(), runTo2000.begin(), runTo2000.end());
  EXPECT_EQ(repaired(file), expected);
}

// The program reads a file up to the largest program and one byte more:
// a longer file is not placed, and the message says by how much the whole
// file is too long, also for a device that never ends.
TEST(ProgramFiles, AreReadUpToTheLargestProgramAndLongerOnesMeasured) {
  struct Case {
    const char *name;
    std::string path;          // as the list names it; empty: f.xex of `length` bytes
    // Stays 0 where `path` is set: f.xex is still written then, but the list does not name it.
    uint32_t length;
    std::string messages;
    bool placed;
  } cases[] = {
      {"empty file: no program", "", 0, "", false},
      {"one byte: no program", "", 1, "", false},
      {"the largest program", "", programLimit, "", true},
      {"one byte more", "", programLimit + 1, "Error with \"F\", need 1 bytes.\n", false},
      {"far longer", "", 1200000, "Error with \"F\", need " + std::to_string(1200000 - programLimit) + " bytes.\n", false},
      {"a device that never ends", "/dev/zero", 0, "Error with \"F\", need 1 bytes.\n", false},
      {"a missing file", "missing.xex", 0, "Load Error \"missing.xex\".\n", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // A new directory for each case, so no file of an earlier case is found in a later one.
    TempDir dir;
    // 13 bytes is the least for a program with its own run segment: 2 of header, 4 of addresses, 1
    // of data and 6 of run segment. The shorter lengths, 0 and 1, are no program whatever they
    // hold.
    Bytes file = c.length >= 13 ? programOfLength(c.length, 1, true) : Bytes(c.length, 0xFF);
    Build build = buildCartridge(dir, "F|" + (c.path.empty() ? "f.xex" : c.path) + "\n", {{"f.xex", file}});
    EXPECT_EQ(messages(build.output), c.messages);
    // The first byte of a slot is $00 when a program starts there and $80 when the entry is
    // unused.
    EXPECT_EQ(build.cart.slot(0)[0] == 0x00, c.placed);
    // A list that fits is stored plain by default, so the bytes on the cartridge can be compared
    // with the file itself.
    if (c.placed) EXPECT_EQ(build.cart.bytes(dataStart, uint32_t(file.size())), file);
  }
}

}  // namespace
