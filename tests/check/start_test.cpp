// The simulated start: the menu screen as the test machine draws it, and
// each entry loaded from the menu just come up after power-on until it
// starts, cold-starts or goes where the test machine does not follow.
#include <gtest/gtest.h>
#include <png.h>

#include "binary_load.h"
#include "builds.h"
#include "carts.h"
#include "checks.h"
#include "machine.h"

using cartridge::carHeaderLength;
using namespace tests;

namespace {

// Reads a PNG in the two steps of libpng's simplified interface and returns three bytes a pixel,
// row after row without padding. On failure the result is empty and width and height keep their
// values, so callers set them to 0 and assert the size before they index the pixels.
std::vector<uint8_t> readPng(const std::string& path, int& width, int& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  // The format must be set between the two steps: the first fills the image's fields from the
  // file, and both the buffer size and the conversion in the second depend on the format chosen
  // here.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
  width = int(image.width);
  height = int(image.height);
  return rgb;
}

TEST(CheckStart, TheExampleCartridgesMenuScreenAndStarts) {
  TempDir dir;
  const Bytes car = readFile(TARVOLIN_EXAMPLE_CAR);
  const Checked run = checkFile(dir, car, true, {"--png", "menu.png"});
  ASSERT_EQ(run.status, 0) << run.output << run.errors;
  const json::Value& screen = run.report["screen"];
  EXPECT_TRUE(screen["up"].boolean);
  EXPECT_TRUE(screen["problems"].items.empty());
  EXPECT_EQ(screen["rows"][2].text, "  C. Grüße unter dem Modul");
  EXPECT_EQ(screen["rows"][4].text, "") << "an empty row shows nothing";
  for (char letter : {'A', 'B', 'C', 'D'}) {
    const json::Value& start = entry(run.report, letter)["start"];
    EXPECT_EQ(start["result"].text, "starts");
    EXPECT_EQ(start["address"].integer(), entry(run.report, letter)["run"].integer());
    EXPECT_GT(start["seconds"].number, 0);
  }
  const json::Value& b = entry(run.report, 'B')["start"];
  EXPECT_EQ(b["initCalls"].items.size(), 1u);
  EXPECT_EQ(b["text"].text.rfind("starts at $2010 after ", 0), 0u) << b["text"].text;
  EXPECT_NE(b["text"].text.find(" s, 4 segments, 1 INIT call"), std::string::npos)
      << b["text"].text;
  // Loading 8 KB takes longer than loading a hundred bytes: at least 8
  // cycles a byte more, what a copy of a byte by LDA and STA costs.
  EXPECT_GT(entry(run.report, 'C')["start"]["seconds"].number,
            entry(run.report, 'A')["start"]["seconds"].number + 8192 * 8.0 / machine::kCyclesPerSecondNTSC);

  // The picture: the menu as the test machine draws it, each pixel 2 x 2.
  int width = 0, height = 0;
  const std::vector<uint8_t> png = readPng(dir / "menu.png", width, height);
  ASSERT_EQ(width, 2 * machine::kPictureWidth);
  ASSERT_EQ(height, 2 * machine::kPictureLines);
  machine::Machine m;
  std::string error;
  ASSERT_TRUE(m.loadCARBytes(car, &error)) << error;
  m.powerOn();
  ASSERT_TRUE(m.runFrames(60).reached());
  const machine::Picture menu = m.render();
  int wrong = 0;
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) {
      const uint8_t* p = &png[(size_t(y) * width + x) * 3];
      wrong += (uint32_t(p[0]) << 16 | p[1] << 8 | p[2]) != menu.pixel(x / 2, y / 2);
    }
  EXPECT_EQ(wrong, 0);
}

TEST(CheckStart, ALoneEntryStartsAtOnceAndThereIsNoMenuScreen) {
  TempDir dir;
  const Checked run =
      checkFile(dir, buildCart({{"Solo", markProgram(1)}}), true, {"--png", "menu.png"});
  // Asking for a picture that cannot exist is no failure: the status stays 0, a message says that
  // none was written, and no file appears.
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_FALSE(run.report["screen"]["checked"].boolean);
  EXPECT_NE(run.report["screen"]["note"].text.find("only entry at once"), std::string::npos);
  EXPECT_EQ(entry(run.report, 'A')["start"]["result"].text, "starts");
  EXPECT_NE(run.errors.find("no picture written"), std::string::npos) << run.errors;
  EXPECT_FALSE(fileExists(dir / "menu.png"));
}

TEST(CheckStart, InitRoutinesRunUntilTheyLeaveWhatTheTestMachineDoes) {
  const Segment code{0x2000, {0x4C, 0x00, 0x20}};
  const Segment run{0x02E0, {0x00, 0x20}};
  const Segment init{0x02E2, {0x00, 0x2E}};
  const struct {
    const char* what;
    Bytes routine;  // at $2E00
    const char* result;
    const char* text;
    int status;
  } cases[] = {
      {"one that returns", {0x60}, "starts", "starts at $2000 after ", 0},
      {"one that asks CIO for what the stand-in lacks (a special command on IOCB 1)",
       {0xA2, 0x10, 0xA9, 0x25, 0x8D, 0x52, 0x03, 0x20, 0x56, 0xE4, 0x60},
       "not simulated further",
       "INIT at $2E00 calls the OS at $E456: not simulated further",
       0},
      {"one that calls an OS routine the stand-in lacks",
       {0x20, 0x59, 0xE4, 0x60},
       "not simulated further",
       "INIT at $2E00 calls the OS at $E459: not simulated further",
       0},
      {"one that never returns",
       {0x4C, 0x00, 0x2E},
       "not simulated further",
       "INIT at $2E00 has not returned after 10.",
       0},
      {"one that cold-starts the machine",
       {0x4C, 0x77, 0xE4},
       "cold start",
       "INIT at $2E00 cold-starts the machine",
       1},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes program = xex({code, Segment{0x2E00, c.routine}, init, run});
    const Checked checked =
        checkFile(dir, buildCart({{"One", markProgram(1)}, {"Two", program}}));
    EXPECT_EQ(checked.status, c.status) << checked.output;
    const json::Value& start = entry(checked.report, 'B')["start"];
    EXPECT_EQ(start["result"].text, c.result);
    EXPECT_NE(start["text"].text.find(c.text), std::string::npos) << start["text"].text;
    EXPECT_EQ(start["initCalls"].items.size(), 1u);
    EXPECT_EQ(entry(checked.report, 'A')["start"]["result"].text, "starts")
        << "entry A is not affected";
  }
}

TEST(CheckStart, AProgramDamagedAfterTheBuildColdStarts) {
  TempDir dir;
  Bytes car = buildCart({{"Good", markProgram(1)}, {"Bad", markProgram(2)}});
  // Entry B's first segment header: make its end lie below its start.
  const uint32_t b = uint32_t(car[carHeaderLength + 4 + 1]) * 8192 +
                     ((car[carHeaderLength + 4 + 2] << 8 | car[carHeaderLength + 4 + 3]) - 0xA000);
  // Offset b is the bank times 8192 plus the distance of the address from $A000: bank 1 and $A010
  // would give 8208. The stored program opens with two marker bytes, then the start and the end,
  // low byte first. Byte 3 is thus the high byte of the start, and finding $20 there shows that b
  // points at the right place.
  ASSERT_EQ(car[carHeaderLength + b + 3], 0x20);
  // Only the high byte of the end changes. The low byte $07 stays, which gives the range
  // $2000..$1F07 expected in the message below.
  car[carHeaderLength + b + 5] = 0x1F;
  // Without a new checksum the file would have a second fault, and status 1 would no longer show
  // that the damaged segment was found.
  fixChecksum(car);
  const Checked run = checkFile(dir, car);
  EXPECT_EQ(run.status, 1);
  const json::Value& start = entry(run.report, 'B')["start"];
  EXPECT_EQ(start["result"].text, "cold start");
  EXPECT_NE(start["text"].text.find("the menu cold-starts after"), std::string::npos)
      << start["text"].text;
  EXPECT_NE(start["text"].text.find("segment 1 ($2000..$1F07)"), std::string::npos)
      << start["text"].text;
  EXPECT_TRUE(hasProblem(run.report, "entry B: the menu cold-starts"));
  EXPECT_EQ(entry(run.report, 'A')["start"]["result"].text, "starts");
}

// Wherever a stack-page segment lies, the warning and the simulation agree:
// the menu refuses exactly the segments that the report says it refuses.
TEST(CheckStart, StackPageSegmentsAreRefusedWhereTheReportSaysSo) {
  // Both ends are inclusive, so $01A0..$01AF is 16 bytes and $0100..$0100 is one. The position in
  // this list gives the letter of the entry, from A to H.
  const std::pair<uint16_t, uint16_t> ranges[] = {
      {0x00F0, 0x0100}, {0x0100, 0x0100}, {0x0114, 0x0180}, {0x01A0, 0x01AF},
      {0x01B0, 0x01B0}, {0x01EA, 0x01EA}, {0x01F0, 0x01FF}, {0x01FF, 0x0210}};
  TempDir dir;
  std::vector<ListEntry> entries;
  for (auto [first, last] : ranges)
    entries.push_back(
        {"Page one", markProgram(1, {Segment{first, Bytes(last - first + 1, 0x00)}})});
  const Checked run = checkFile(dir, buildCart(entries));
  for (size_t k = 0; k < std::size(ranges); k++) {
    const json::Value& e = entry(run.report, char('A' + k));
    SCOPED_TRACE(e["start"]["text"].text);
    const std::vector<std::string> kinds = warningKinds(e);
    // The test does not say which ranges are refused. It takes the report's own warning as the
    // forecast and holds the simulated start to it, so a change in either one alone shows up here.
    const bool refused = std::find(kinds.begin(), kinds.end(), "refused") != kinds.end();
    EXPECT_EQ(e["start"]["result"].text, refused ? "cold start" : "starts")
        << std::hex << ranges[k].first << ".." << ranges[k].second;
  }
  // G is the seventh range. Requiring some warning for it keeps the test from passing when the
  // report warns of nothing and every entry starts.
  EXPECT_NE(warningKinds(entry(run.report, 'G')), std::vector<std::string>{}) << "$01F0..$01FF";
}

// The closing sentence says what the simulation showed: an entry that the
// test machine follows only part of the way is no failure, but neither is it
// said to start. The JSON report's verdict is the text report's last line.
TEST(CheckStart, TheVerdictSaysWhichEntriesWereFollowedOnlyPartOfTheWay) {
  const Segment code{0x2000, {0x4C, 0x00, 0x20}};
  const Segment run{0x02E0, {0x00, 0x20}};
  const Segment init{0x02E2, {0x00, 0x2E}};
  // Its INIT routine calls an OS routine that the stand-in lacks.
  const Bytes beyond = xex({code, Segment{0x2E00, {0x20, 0x59, 0xE4, 0x60}}, init, run});
  const Bytes starts = markProgram(1);
  const Bytes coldStart = xex({code, Segment{0x2E00, {0x4C, 0x77, 0xE4}}, init, run});
  const std::string sound = "No problems: the cartridge is sound";
  const std::string asFar =
      " only as far as the test machine goes (not simulated further), with no failure up to "
      "there.";
  const struct {
    const char* what;
    std::vector<Bytes> programs;
    int status;
    std::string verdict;
  } cases[] = {
      {"all start", {starts, starts}, 0, sound + " and every entry the menu offers starts."},
      {"a lone entry that starts", {starts}, 0, sound + " and every entry the menu offers starts."},
      {"one of two followed part of the way",
       {starts, beyond},
       0,
       sound + "; 1 of the 2 entries the menu offers starts, and 1 (B) was followed" + asFar},
      {"two of three",
       {beyond, starts, beyond},
       0,
       sound + "; 1 of the 3 entries the menu offers starts, and 2 (A, C) were followed" + asFar},
      {"none of two starts", {beyond, beyond}, 0,
       sound + "; 0 of the 2 entries the menu offers start, and 2 (A, B) were followed" + asFar},
      {"a lone entry followed part of the way", {beyond}, 0,
       sound + "; its one entry (A) was followed" + asFar},
      {"a failure besides", {beyond, coldStart}, 1, "1 problem found"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<ListEntry> entries;
    for (const Bytes& program : c.programs) entries.push_back({"Entry", program});
    const Bytes car = buildCart(entries);
    const Checked json = checkFile(dir, car);
    EXPECT_EQ(json.status, c.status) << json.output;
    EXPECT_EQ(json.report["verdict"].text, c.verdict);
    const Checked text = checkFile(dir, car, false);
    EXPECT_EQ(text.status, c.status);
    if (c.status == 0) EXPECT_TRUE(contains(text.output, "\n\n" + c.verdict + "\n")) << text.output;
  }
}

}  // namespace

// A cartridge of three pages: every entry with its page and letter, started
// through the page keys; every page's screen as the cartridge holds it; the
// picture of all three, one below the other.
TEST(CheckStart, APagedCartridgeIsCheckedPageByPage) {
  TempDir dir;
  std::vector<ListEntry> entries;
  for (int k = 0; k < 60; k++) entries.push_back({"P" + std::to_string(k), markProgram(uint8_t(k + 1))});
  const Bytes car = buildCart(entries);
  const Checked run = checkFile(dir, car, true, {"--png", "menu.png"});
  ASSERT_EQ(run.status, 0) << run.output << run.errors;
  const json::Value& r = run.report;
  EXPECT_EQ(r["layout"].text, "wide pages");
  EXPECT_EQ(r["pages"].integer(), 3);
  EXPECT_EQ(r["menuSize"].integer(), 60);
  ASSERT_EQ(r["entries"].items.size(), 60u);
  for (int k = 0; k < 60; k++) {
    const json::Value& e = r["entries"][size_t(k)];
    EXPECT_EQ(e["page"].integer(), k / 26 + 1);
    EXPECT_EQ(e["letter"].text, std::string(1, char('A' + k % 26)));
    EXPECT_EQ(e["title"].text, "P" + std::to_string(k));
    EXPECT_EQ(e["start"]["result"].text, "starts") << k << ": " << e["start"]["text"].text;
  }
  const json::Value& screen = r["screen"];
  EXPECT_TRUE(screen["problems"].items.empty());
  ASSERT_EQ(screen["pages"].items.size(), 3u);
  EXPECT_EQ(screen["pages"][1][2].text, "  C. P28");
  EXPECT_EQ(screen["pages"][2][7].text, "  H. P59");
  EXPECT_EQ(screen["pages"][2][8].text, "") << "the short last page";
  EXPECT_EQ(screen["rows"][0].text, "  A. P0");

  int width = 0, height = 0;
  const std::vector<uint8_t> png = readPng(dir / "menu.png", width, height);
  ASSERT_EQ(width, 2 * machine::kPictureWidth);
  ASSERT_EQ(height, 3 * 2 * machine::kPictureLines) << "the three pages, one below the other";
  const size_t page = size_t(width) * 2 * machine::kPictureLines * 3;
  EXPECT_FALSE(std::equal(png.begin(), png.begin() + page, png.begin() + page)) << "page 2 is not page 1";

  const Checked text = checkFile(dir, car, false);
  EXPECT_TRUE(contains(text.output, "Entries (the menu offers 60 on 3 pages, page and letter):")) << text.output;
  EXPECT_TRUE(contains(text.output, "\n2C  P28 ")) << text.output;
  EXPECT_TRUE(contains(text.output, "\n3H  starts at $2000")) << text.output;
}

// A cartridge of the narrower screen's pages, as the tarvolin before the
// wide screen built it (fixtures/pages-layout.txt, the example programs
// over and over): read by its own layout, its room that layout's, its own
// menu's screen checked page by page, and every entry started.
TEST(CheckStart, ACartridgeOfTheNarrowerPagesIsReadAndCheckedByItsLayout) {
  TempDir dir;
  const Checked run = checkFile(dir, readFile(PAGES_LAYOUT_CAR));
  ASSERT_EQ(run.status, 0) << run.output;
  const json::Value& r = run.report;
  EXPECT_EQ(r["layout"].text, "pages");
  bool noted = false;
  for (const json::Value& n : r["notes"].items) noted |= contains(n.text, "read by its layout mark ($01, pages)");
  EXPECT_TRUE(noted);
  EXPECT_EQ(r["room"]["capacity"].integer(), 1040365);
  EXPECT_EQ(r["pages"].integer(), 2);
  ASSERT_EQ(r["entries"].items.size(), 30u);
  EXPECT_EQ(r["entries"][1]["title"].text, "Zażółć gęślą jaźń 1");
  EXPECT_EQ(r["entries"][28]["title"].text, "Witaj → Hello 28");
  for (const json::Value& e : r["entries"].items)
    EXPECT_EQ(e["start"]["result"].text, "starts") << e["title"].text << ": " << e["start"]["text"].text;
  const json::Value& screen = r["screen"];
  EXPECT_TRUE(screen["up"].boolean);
  EXPECT_TRUE(screen["problems"].items.empty());
  EXPECT_EQ(screen["rows"][2].text, "   C. Grüße unter dem Modul 2") << "the narrower rows, letter in column 3";
  EXPECT_EQ(screen["pages"][1][3].text, "   D. Zażółć gęślą jaźń 29");
}

// A cartridge of the first wide layout, as the release before the search's
// tables built it (fixtures/first-wide-layout.tar.xz, with its list: the
// example programs over three pages, an 8 KB ROM, and a last program that
// fills the room to that layout's data limit): read by its own layout, its
// menu extension of 1,558 bytes and its further titles above where this
// release's stand, the room full but not overfull, its screen and every
// entry sound.
TEST(CheckStart, ACartridgeOfTheFirstWideLayoutIsReadAndCheckedByItsLayout) {
  TempDir dir;
  const Checked run = checkFile(dir, readFile(FIRST_WIDE_LAYOUT_CAR));
  ASSERT_EQ(run.status, 0) << run.output;
  const json::Value& r = run.report;
  EXPECT_EQ(r["layout"].text, "wide pages, first menu extension");
  EXPECT_TRUE(r["identified"].boolean);
  EXPECT_TRUE(r["problems"].items.empty()) << run.output;
  EXPECT_EQ(r["room"]["capacity"].integer(), 1038807);
  EXPECT_EQ(r["room"]["free"].integer(), 0);
  EXPECT_EQ(r["pages"].integer(), 3);
  ASSERT_EQ(r["entries"].items.size(), 62u);
  EXPECT_EQ(r["entries"][40]["entryKind"].text, "rom");
  EXPECT_EQ(r["entries"][60]["title"].text, "Regenbogen ↑↓ 59 ąęłńóśźż ÄÖÜß");
  EXPECT_EQ(r["entries"][61]["title"].text, "Bis zur Grenze gefüllt");
  for (const json::Value& e : r["entries"].items)
    EXPECT_EQ(e["start"]["result"].text, "starts") << e["title"].text << ": " << e["start"]["text"].text;
  const json::Value& screen = r["screen"];
  EXPECT_TRUE(screen["up"].boolean);
  EXPECT_TRUE(screen["problems"].items.empty());
  EXPECT_EQ(screen["pages"][2][9].text, "  J. Bis zur Grenze gefüllt");
}
