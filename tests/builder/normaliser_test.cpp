// The program file normaliser: header test, inner headers, damaged and cut
// segments, and the run segment.

#include <gtest/gtest.h>

#include "support.h"

namespace {

// Normalises `file` in a program buffer; the bytes kept, or none for 0.
Bytes repaired(const Bytes &file, uint32_t *result = nullptr) {
  static uint8_t buffer[programBufferSize];
  std::copy(file.begin(), file.end(), buffer);
  uint32_t length = repairFile(buffer, uint32_t(file.size()));
  if (result) *result = length;
  return Bytes(buffer, buffer + length);
}

Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes &part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

const Bytes ffff = {0xFF, 0xFF};
const Bytes seg2000 = {0x00, 0x20, 0x01, 0x20, 0xAA, 0xBB};  // $2000..$2001
const Bytes seg3000 = {0x00, 0x30, 0x00, 0x30, 0xCC};        // $3000..$3000
const Bytes runTo2000 = {0xE0, 0x02, 0xE1, 0x02, 0x00, 0x20};

TEST(RepairFile, Cases) {
  struct Case {
    const char *name;
    Bytes file;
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
    uint32_t result = 1;
    Bytes kept = repaired(c.file, &result);
    EXPECT_EQ(kept, c.result);
    EXPECT_EQ(result, c.result.size());
  }
}

TEST(RepairFile, ManyInnerHeadersAreAllRemoved) {
  Bytes file = ffff, expected = ffff;
  for (int i = 0; i < 2000; i++) {
    Bytes s = segmentOfLength(uint16_t(0x2000 + i * 16), 16, uint8_t(i));
    if (i) file.insert(file.end(), ffff.begin(), ffff.end());
    file.insert(file.end(), s.begin(), s.end());
    expected.insert(expected.end(), s.begin(), s.end());
  }
  expected.insert(expected.end(), runTo2000.begin(), runTo2000.end());
  EXPECT_EQ(repaired(file), expected);
}

TEST(LoadFile, ReadsUpToTheMostAndTellsTheLengthOfLongerFiles) {
  TempDir dir;
  static uint8_t buffer[programBufferSize];
  struct Case {
    uint32_t length;
    long result;
  } cases[] = {{0, 0}, {1, 1}, {maxProgram, long(maxProgram)}, {maxProgram + 1, long(maxProgram) + 1},
               {700000, 700000}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.length);
    Bytes file(c.length, 0x5A);
    writeFile(dir / "f.xex", file);
    EXPECT_EQ(loadFile((dir / "f.xex").c_str(), buffer, maxProgram), c.result);
    if (c.length <= maxProgram) EXPECT_TRUE(std::equal(file.begin(), file.end(), buffer));
  }
  EXPECT_EQ(loadFile("/dev/zero", buffer, maxProgram), long(maxProgram) + 1) << "a device that never ends";
  testing::internal::CaptureStdout();
  EXPECT_EQ(loadFile((dir / "missing.xex").c_str(), buffer, maxProgram), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Load Error \"" + (dir / "missing.xex") + "\".\n");
}

}  // namespace
