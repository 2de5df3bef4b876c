// Binary-load streams read in both forms: segments, where and why reading
// stops, the headers a file drops, the segment the loader refuses and the
// vectors' outcome.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "programs.h"

namespace {

using namespace cartridge;
using Bytes = std::vector<uint8_t>;

// These names open the expected readings in the table below, so changing one means changing those
// rows too. A value outside the listed ones drops through to "?".
const char *endName(StreamEnd end) {
  switch (end) {
    case StreamEnd::clean: return "clean";
    case StreamEnd::noHeader: return "no header";
    case StreamEnd::cutInHeader: return "cut in a header";
    case StreamEnd::cutInData: return "cut in data";
    case StreamEnd::endBelowStart: return "end below start";
  }
  return "?";
}

// A reading in one line: how it ends and what it kept, each segment as
// [first-last bytes, its INIT call], the dropped headers, the refused
// segment, the run address and the vectors covered.
std::string describe(const StreamReading &r) {
  // One buffer serves every formatted piece, so each must be appended to the result before the
  // next is printed. The longest, a segment with a ten-digit byte count, takes 24 characters.
  char text[64];
  std::string out = endName(r.end);
  out += ", kept " + std::to_string(r.kept);
  for (const Segment &s : r.segments) {
    std::snprintf(text, sizeof text, " [$%04X-$%04X %u", s.first, s.last, s.bytes);
    out += text;
    // Both branches close the bracket opened above. The address appears only if the segment led to
    // an INIT call.
    if (s.init) std::snprintf(text, sizeof text, ", init $%04X]", *s.init);
    else std::snprintf(text, sizeof text, "]");
    out += text;
  }
  // A dropped header is given as its byte offset in the stream, while the refused segment below is
  // an index counted from 0: "refused 1" is the second segment.
  for (uint32_t at : r.droppedHeaders) out += ", dropped " + std::to_string(at);
  if (r.refused) out += ", refused " + std::to_string(*r.refused);
  if (r.run) {
    std::snprintf(text, sizeof text, ", run $%04X", *r.run);
    out += text;
  }
  // Covering a vector is told apart from the outcome. A run segment behind a refused one still
  // covers RUNAD but gives no run address, and a segment cut after RUNAD's low byte covers INITAD
  // without causing a call.
  if (r.coversRun) out += ", covers RUNAD";
  if (r.coversInit) out += ", covers INITAD";
  return out;
}

// Selects the reader a row goes through; `both` means the two must give the same reading.
enum class Form { file, stored, both };

TEST(BinaryLoadStream, ReadInFileAndStoredForm) {
  // A segment is its start, its inclusive end, both low byte first, then the data: $2000 to $2001
  // is two bytes, so the whole takes six.
  const Bytes code = {0x00, 0x20, 0x01, 0x20, 1, 2};  // $2000..$2001
  const Bytes run = {0xE0, 0x02, 0xE1, 0x02, 0x00, 0x20};
  // Puts the stream's leading $FF $FF in front of the parts, so offsets in the readings count
  // those two bytes. With `code` first, the next header is at 2 + 6 = 8, hence "dropped 8" and
  // "kept 8".
  auto cat = [](std::initializer_list<Bytes> parts) {
    Bytes out{0xFF, 0xFF};
    for (const Bytes &p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  // The kept length depends on where reading stops. A cut in the data keeps the partial segment: a
  // header without data after `code` gives 8 + 4 = 12. A cut header, or an end below its start,
  // falls back to the end of the segment before it. A dropped pair counts once a segment follows,
  // so 8 + 2 + 5 = 15, but not when the file ends behind it.
  const struct {
    const char *what;
    Form form;
    Bytes stream;
    // Vector bytes that no segment has loaded count as $FF here, so storing $34 in a low byte
    // alone gives $FF34, and an INITAD of $FFFF means no call.
    const char *reading;
  } cases[] = {
      {"a segment and a run segment", Form::both, cat({code, run}),
       "clean, kept 14 [$2000-$2001 2] [$02E0-$02E1 2], run $2000, covers RUNAD"},
      {"a one-byte segment at $FFFF", Form::stored, cat({{0xFF, 0xFF, 0xFF, 0xFF, 7}}),
       "clean, kept 7 [$FFFF-$FFFF 1]"},
      {"a pair, then a header cut short", Form::file, cat({{0xFF, 0xFF, 0xFF, 0xFF, 7}}),
       "cut in a header, kept 2, dropped 2"},
      {"no header", Form::both, {0xFF, 0xFE, 0x00, 0x20, 0x00, 0x20, 1}, "no header, kept 0"},
      {"one byte", Form::both, {0xFF}, "no header, kept 0"},
      {"nothing", Form::both, {}, "no header, kept 0"},
      {"the header alone", Form::both, {0xFF, 0xFF}, "cut in a header, kept 2"},
      {"cut inside the second header", Form::both, cat({code, {0x00, 0x30, 0x00}}),
       "cut in a header, kept 8 [$2000-$2001 2]"},
      {"cut inside the data", Form::both, cat({{0x00, 0x20, 0x03, 0x20, 1, 2}}),
       "cut in data, kept 8 [$2000-$2003 2]"},
      {"a header and no data", Form::both, cat({code, {0x00, 0x30, 0x00, 0x30}}),
       "cut in data, kept 12 [$2000-$2001 2] [$3000-$3000 0]"},
      {"the first segment ends below its start", Form::stored, cat({{0x01, 0x20, 0x00, 0x20, 1}}),
       "end below start, kept 2 [$2001-$2000 0], refused 0"},
      {"the first segment ends below its start", Form::file, cat({{0x01, 0x20, 0x00, 0x20, 1}}),
       "end below start, kept 2 [$2001-$2000 0]"},
      {"an inner $FF $FF: a start of $FFFF to the loader", Form::stored,
       cat({code, {0xFF, 0xFF, 0x00, 0x30, 0x00, 0x30, 2}}),
       "end below start, kept 8 [$2000-$2001 2] [$FFFF-$3000 0], refused 1"},
      {"an inner $FF $FF: dropped from a file", Form::file,
       cat({code, {0xFF, 0xFF, 0x00, 0x30, 0x00, 0x30, 2}}),
       "clean, kept 15 [$2000-$2001 2] [$3000-$3000 1], dropped 8"},
      {"two inner pairs: the second is a start of $FFFF", Form::file,
       cat({code, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x30, 2}}),
       "end below start, kept 8 [$2000-$2001 2] [$FFFF-$3000 0], dropped 8"},
      {"a pair in front of the first segment", Form::file, cat({{0xFF, 0xFF}, code}),
       "clean, kept 10 [$2000-$2001 2], dropped 2"},
      {"a file ending in a pair", Form::file, cat({code, {0xFF, 0xFF}}),
       "cut in a header, kept 8 [$2000-$2001 2], dropped 8"},
      {"a file ending in a pair and a byte", Form::file, cat({code, {0xFF, 0xFF, 0x00}}),
       "cut in a header, kept 8 [$2000-$2001 2], dropped 8"},
      {"a file ending in one $FF", Form::file, cat({code, {0xFF}}),
       "cut in a header, kept 8 [$2000-$2001 2]"},
      {"into the loader's area: refused, the vectors stop there", Form::stored,
       cat({code, {0xF0, 0x01, 0xF1, 0x01, 9, 9}, run}),
       "clean, kept 20 [$2000-$2001 2] [$01F0-$01F1 2] [$02E0-$02E1 2], refused 1, covers RUNAD"},
      {"into the loader's area: a DOS loads it", Form::file,
       cat({code, {0xF0, 0x01, 0xF1, 0x01, 9, 9}, run}),
       "clean, kept 20 [$2000-$2001 2] [$01F0-$01F1 2] [$02E0-$02E1 2], run $2000, covers RUNAD"},
      {"two INIT segments, each called once", Form::both,
       cat({code, {0xE2, 0x02, 0xE3, 0x02, 0x00, 0x21}, {0x00, 0x30, 0x00, 0x30, 5},
            {0xE2, 0x02, 0xE3, 0x02, 0x00, 0x22}}),
       "clean, kept 25 [$2000-$2001 2] [$02E2-$02E3 2, init $2100] [$3000-$3000 1] "
       "[$02E2-$02E3 2, init $2200], covers INITAD"},
      {"RUNAD and INITAD in one segment", Form::both,
       cat({code, {0xE0, 0x02, 0xE3, 0x02, 0x00, 0x20, 0x00, 0x21}}),
       "clean, kept 16 [$2000-$2001 2] [$02E0-$02E3 4, init $2100], run $2000, covers RUNAD, "
       "covers INITAD"},
      {"INITAD's low byte alone: a call to $FF34", Form::both,
       cat({code, {0xE2, 0x02, 0xE2, 0x02, 0x34}}),
       "clean, kept 13 [$2000-$2001 2] [$02E2-$02E2 1, init $FF34]"},
      {"INITAD set to $FFFF: no call", Form::both, cat({code, {0xE2, 0x02, 0xE3, 0x02, 0xFF, 0xFF}}),
       "clean, kept 14 [$2000-$2001 2] [$02E2-$02E3 2], covers INITAD"},
      {"RUNAD cut short: its low byte stored, no INIT call", Form::both,
       cat({code, {0xE0, 0x02, 0xE3, 0x02, 0x34}}),
       "cut in data, kept 13 [$2000-$2001 2] [$02E0-$02E3 1], run $FF34, covers RUNAD, covers INITAD"},
      {"a later RUNAD wins", Form::both, cat({run, code, {0xE0, 0x02, 0xE1, 0x02, 0x00, 0x30}}),
       "clean, kept 20 [$02E0-$02E1 2] [$2000-$2001 2] [$02E0-$02E1 2], run $3000, covers RUNAD"},
      {"a page-2 block over both vectors", Form::both,
       cat({{0x00, 0x02, 0xFF, 0x02}, Bytes(256, 0x21)}),
       "clean, kept 262 [$0200-$02FF 256, init $2121], run $2121, covers RUNAD, covers INITAD"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // The length is 0 in the empty row, where data() may be null, so a reader has to test the
    // length before it looks for the leading pair.
    const uint32_t length = uint32_t(c.stream.size());
    // The two conditions exclude the opposite form instead of naming their own, which lets a
    // `both` row pass through both readers.
    if (c.form != Form::stored)
      EXPECT_EQ(describe(readFile(c.stream.data(), length)), c.reading) << "file form";
    if (c.form != Form::file)
      EXPECT_EQ(describe(readStored(c.stream.data(), length)), c.reading) << "stored form";
  }
}

// What the normaliser asks of a file's reading: is it a program, and does
// it need a run segment.
TEST(BinaryLoadStream, AFileIsAProgramAndNeedsARunSegment) {
  // A program needs a first segment with a valid range, though its data may be cut short. A run
  // segment is wanted when neither vector is set whole: $02E1 to $02E2 touches one byte of each
  // and so sets neither.
  const struct {
    const char *what;
    Bytes file;
    // The second answer is false in every row that is not a program, so it can be asked without
    // checking the first.
    bool program, needsRun;
  } cases[] = {
      {"one segment", {0xFF, 0xFF, 0x00, 0x20, 0x00, 0x20, 1}, true, true},
      {"one segment cut short", {0xFF, 0xFF, 0x00, 0x20, 0x05, 0x20, 1}, true, true},
      {"a run segment", {0xFF, 0xFF, 0xE0, 0x02, 0xE1, 0x02, 0x00, 0x20}, true, false},
      {"an INIT segment alone", {0xFF, 0xFF, 0xE2, 0x02, 0xE3, 0x02, 0x00, 0x20}, true, false},
      {"over $02E1..$02E2 only", {0xFF, 0xFF, 0xE1, 0x02, 0xE2, 0x02, 0x00, 0x20}, true, true},
      {"the header alone", {0xFF, 0xFF}, false, false},
      {"a header cut short", {0xFF, 0xFF, 0x00, 0x20, 0x00}, false, false},
      {"the first segment ends below its start", {0xFF, 0xFF, 0x01, 0x20, 0x00, 0x20, 1}, false,
       false},
      {"no $FF $FF", {0xFE, 0xFF, 0x00, 0x20, 0x00, 0x20, 1}, false, false},
  };
  for (const auto &c : cases) {
    const StreamReading r = readFile(c.file.data(), uint32_t(c.file.size()));
    EXPECT_EQ(r.isProgram(), c.program) << c.what;
    EXPECT_EQ(r.needsRunSegment(), c.needsRun) << c.what;
  }
}

TEST(BinaryLoadStream, InitCallsAreListedInOrder) {
  // Two INIT segments back to back. The second starts directly with its own address, as the
  // leading $FF $FF is needed just once.
  const Bytes stream = {0xFF, 0xFF, 0xE2, 0x02, 0xE3, 0x02, 0x00, 0x21,
                        0xE2, 0x02, 0xE3, 0x02, 0x00, 0x22};
  // The parentheses around the expected vector keep the macro from splitting its braced list at
  // the comma.
  EXPECT_EQ(readStored(stream.data(), uint32_t(stream.size())).initCalls(),
            (std::vector<uint16_t>{0x2100, 0x2200}));
}

// Both ends of the range are inclusive, so a single byte on either edge of the area is enough to
// refuse a segment, and a range that stops one byte short of it or starts one byte after it
// passes.
TEST(BinaryLoadStream, SegmentsReachingTheLoadersAreaAreRefused) {
  EXPECT_TRUE(reachesLoaderArea(loaderAreaEnd, loaderAreaEnd));
  EXPECT_TRUE(reachesLoaderArea(loaderAreaStart, loaderAreaStart));
  // Neither end lies inside the area here, so a check of the two end points alone would miss this
  // overlap.
  EXPECT_TRUE(reachesLoaderArea(0x0000, 0xFFFF));
  EXPECT_FALSE(reachesLoaderArea(0x0000, loaderAreaStart - 1));
  EXPECT_FALSE(reachesLoaderArea(loaderAreaEnd + 1, 0xFFFF));
}

}  // namespace
