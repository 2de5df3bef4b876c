// Reading the menu list: lines, line ends, the bar, over-long titles and
// paths, how far a reader of the list must go, both line by line
// (readMenuList, MenuListReadLimit) and through whole builds.

#include <gtest/gtest.h>

#include "support.h"

namespace {

using builder::LineKind;
using builder::ListLine;

// LineKind::empty covers more than blank lines: a line with text but no bar has this kind too and
// keeps its text as the title, with an empty path.
const LineKind P = LineKind::program, E = LineKind::empty;

// The bytes are copied by the string's length, so a NUL inside the text reaches the reader;
// readFailed stands for a source whose read broke off right after these bytes.
builder::MenuList listOf(const std::string &text, bool readFailed = false) {
  return {Bytes(text.begin(), text.end()), readFailed};
}

// The first `count` lines of `text` as a build reads them; past the lines
// read, empty ones.
std::vector<ListLine> readLines(const std::string &text, int count) {
  builder::ReadList read = builder::readMenuList(listOf(text));
  EXPECT_FALSE(read.isCartridge);
  std::vector<ListLine> lines = read.lines;
  // Pads a short list with default ListLines, which the tables below expect as kind empty with no
  // title or path; the next resize then drops what lies past count. A line read as empty and a
  // line never read therefore look the same to the callers, and surplus lines go unnoticed, so
  // tests that care about the number of lines call readMenuList themselves.
  lines.resize(std::max(lines.size(), size_t(count)));
  lines.resize(size_t(count));
  // These bounds must hold whatever the input, so they are checked here for each test that reads
  // through this helper.
  for (const ListLine &line : lines) {
    EXPECT_LE(line.title.size(), titleLimit);
    EXPECT_LE(line.path.size(), pathLimit);
  }
  return lines;
}

// How many bytes of `text` a reader gives before MenuListReadLimit says
// the build has them all; its whole length when it never says so.
size_t bytesNeeded(const std::string &text) {
  builder::MenuListReadLimit limit;
  for (size_t i = 0; i < text.size(); i++) {
    limit.add(uint8_t(text[i]));
    // Asked after each byte, so the byte that completes the list is counted in the result.
    if (limit.complete()) return i + 1;
  }
  return text.size();
}

TEST(ReadMenuList, LineEndsAndBars) {
  // In "mixed" the first CR ends A|a, the second ends an empty line, and CR LF after C|c counts as
  // one line end, not two. Literals such as "\xBF" "A" are split because a hex escape would
  // otherwise take the following A or B as a further digit. The NUL case passes its length of 8,
  // or the string would stop at the first NUL.
  struct Case {
    const char *name;
    std::string text;
    std::vector<ListLine> lines;
  } cases[] = {
      {"LF", "A|a.xex\nB|b.xex\n", {{P, "A", "a.xex"}, {P, "B", "b.xex"}, {E, "", ""}}},
      {"CR LF", "A|a.xex\r\nB|b.xex\r\n", {{P, "A", "a.xex"}, {P, "B", "b.xex"}, {E, "", ""}}},
      {"lone CR", "A|a.xex\rB|b.xex\r", {{P, "A", "a.xex"}, {P, "B", "b.xex"}, {E, "", ""}}},
      {"mixed", "A|a\r\rB\nC|c\n\r\nD|d", {{P, "A", "a"}, {E, "", ""}, {E, "B", ""}, {P, "C", "c"}, {E, "", ""}, {P, "D", "d"}}},
      {"CR in a title", "Ti\rtle|t.xex\n", {{E, "Ti", ""}, {P, "tle", "t.xex"}}},
      {"no final line end", "A|a.xex", {{P, "A", "a.xex"}, {E, "", ""}}},
      {"second bar in the path", "A|b|c d\n", {{P, "A", "b|c d"}}},
      {"blanks belong to title and path", " A | a \n", {{P, " A ", " a "}}},
      {"empty path", "A|\nB|b\n", {{P, "A", ""}, {P, "B", "b"}}},
      {"no bar", "only text\nB|b\n", {{E, "only text", ""}, {P, "B", "b"}}},
      {"no bar, no final line end", "A|a\nonly text", {{P, "A", "a"}, {E, "only text", ""}}},
      {"empty list", "", {{E, "", ""}, {E, "", ""}}},
      {"a NUL ends title and path", std::string("T\0x|p\0q\n", 8), {{P, "T", "p"}}},
      {"byte-order mark before the first title", "\xEF\xBB\xBF" "A|a\r\nB|b\r\n", {{P, "A", "a"}, {P, "B", "b"}}},
      {"byte-order mark then the bar", "\xEF\xBB\xBF|a\n", {{P, "", "a"}}},
      {"byte-order mark on a later line is title", "A|a\n\xEF\xBB\xBF" "B|b\n", {{P, "A", "a"}, {P, "\xEF\xBB\xBF" "B", "b"}}},
      {"a second byte-order mark is title", "\xEF\xBB\xBF\xEF\xBB\xBF" "A|a", {{P, "\xEF\xBB\xBF" "A", "a"}}},
      {"part of a byte-order mark is title", "\xEF\xBBx|a\n\xEF|b", {{P, "\xEF\xBBx", "a"}, {P, "\xEF", "b"}}},
      {"byte-order mark alone", "\xEF\xBB\xBF", {{E, "", ""}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Asking for as many lines as the case lists makes a trailing {E, "", ""} check that nothing
    // but emptiness follows the last line end.
    std::vector<ListLine> lines = readLines(c.text, int(c.lines.size()));
    for (size_t i = 0; i < c.lines.size(); i++) {
      EXPECT_EQ(lines[i].kind, c.lines[i].kind) << "line " << i;
      EXPECT_EQ(lines[i].title, c.lines[i].title) << "line " << i;
      EXPECT_EQ(lines[i].path, c.lines[i].path) << "line " << i;
    }
  }
}

TEST(ReadMenuList, LongTitlesAreCutAndTheLineStaysOneEntry) {
  const std::string kept(titleLimit, 't');
  struct Case {
    std::string title;
    std::string kept;
  } cases[] = {{kept, kept}, {kept + "u", kept}, {kept + std::string(100, 'u'), kept}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.title.size());
    std::vector<ListLine> lines = readLines(c.title + "|p.xex\nB|b.xex\n", 2);
    EXPECT_EQ(lines[0].kind, P);
    EXPECT_EQ(lines[0].title, c.kept);
    EXPECT_EQ(lines[0].path, "p.xex");
    EXPECT_EQ(lines[1].title, "B");
  }
  std::vector<ListLine> marked = readLines("\xEF\xBB\xBF" + kept + "u|p.xex\n", 1);
  EXPECT_EQ(marked[0].title, kept) << "the byte-order mark takes no room of the first title";
  std::vector<ListLine> lines = readLines(std::string(200, 'x') + "\nB|b\n", 2);
  EXPECT_EQ(lines[0].kind, E) << "a long line without a bar";
  EXPECT_EQ(lines[1].title, "B");
}

// A byte-order mark is no part of the first line's lineLimit bytes, for the
// build and for a reader of the list; bytes that only start as one are.
TEST(ReadMenuList, AByteOrderMarkTakesNoneOfTheFirstLinesBytes) {
  const std::string mark = "\xEF\xBB\xBF";
  const struct {
    const char *name;
    std::string line;
    LineKind kind;
    size_t needed;  // bytes a reader takes of the line and "\nB|b\n" after it
  } cases[] = {
      {"a mark and a line at the limit", mark + std::string(lineLimit, 'x'), E, 3 + lineLimit + 5},
      {"a mark and a line over it", mark + std::string(lineLimit + 1, 'x'), LineKind::tooLong, 3 + lineLimit + 1},
      {"a mark, a bar and a path at the limit", mark + "T|" + std::string(lineLimit - 2, 'p'), LineKind::pathTooLong,
       3 + lineLimit + 5},
      {"two bytes of a mark count", "\xEF\xBB" + std::string(lineLimit - 1, 'x'), LineKind::tooLong, lineLimit + 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = c.line + "\nB|b\n";
    const builder::ReadList read = builder::readMenuList(listOf(text));
    EXPECT_EQ(read.lines[0].kind, c.kind);
    EXPECT_EQ(bytesNeeded(text), c.needed);
    if (c.kind != LineKind::tooLong) EXPECT_EQ(read.lines[1].title, "B");
  }
}

TEST(ReadMenuList, PathsOfMoreThan1023BytesAreRefused) {
  const std::string p1023(1023, 'p');
  struct Case {
    std::string path;
    LineKind kind;
  } cases[] = {{p1023, P}, {p1023 + "q", LineKind::pathTooLong}, {p1023 + std::string(5000, 'q'), LineKind::pathTooLong}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.path.size());
    // The CR LF matters at the edge: 1,023 bytes followed by CR are still a path that fits, so the
    // line end must not count towards the path.
    std::vector<ListLine> lines = readLines("A|" + c.path + "\r\nB|b\n", 2);
    EXPECT_EQ(lines[0].kind, c.kind);
    // A refused path still keeps its first 1,023 bytes, which the load error message shows; only
    // the kind tells it from a path that really has that length.
    EXPECT_EQ(lines[0].path, p1023);
    EXPECT_EQ(lines[1].title, "B");
    EXPECT_EQ(lines[1].path, "b");
  }
}

// A line longer than lineLimit ends the list, whichever part of it the
// limit falls in, and a reader of the list stops right after its
// lineLimit + 1st byte; a line within the limit is read to its end.
TEST(ReadMenuList, StopsAtALineLongerThanTheLimit) {
  // Title and bar take 101 bytes, so a path of lineLimit - 101 fills the line exactly. All 100
  // title bytes count towards the line although fewer are kept.
  const std::string title(100, 't');
  struct Case {
    const char *name;
    std::string line;
    LineKind kind;
  } cases[] = {
      {"no bar, at the limit", std::string(lineLimit, 'x'), E},
      {"no bar, over it", std::string(lineLimit + 1, 'x'), LineKind::tooLong},
      {"path, at the limit", title + "|" + std::string(lineLimit - 101, 'p'), LineKind::pathTooLong},
      {"path, over it", title + "|" + std::string(lineLimit - 100, 'p'), LineKind::tooLong},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = "A|a\n" + c.line + "\nB|b\n";
    builder::ReadList read = builder::readMenuList(listOf(text));
    EXPECT_EQ(read.lines[0].kind, P);
    EXPECT_EQ(read.lines[1].kind, c.kind);
    if (c.kind == LineKind::tooLong) {
      // The 4 bytes are "A|a" and its LF, which come before the long line.
      EXPECT_EQ(bytesNeeded(text), 4 + lineLimit + 1) << "read no further";
      EXPECT_EQ(read.lines.size(), 2u) << "the list ends there";
      // Cutting the text where the reader stops must give the same verdict as the whole text;
      // otherwise a program that reads only that far would build something else.
      EXPECT_EQ(builder::readMenuList(listOf(text.substr(0, bytesNeeded(text)))).lines[1].kind, c.kind)
          << "what a reader stops at is enough";
    } else {
      EXPECT_EQ(bytesNeeded(text), text.size());
      EXPECT_EQ(read.lines[2].kind, P);
      EXPECT_EQ(read.lines[2].title, "B");
    }
  }
}

// A list is read to its end, up to listLineLimit lines whatever line ends
// they have and a byte of the next, which tells that the list goes on: a
// reader stops there.
TEST(MenuListReadLimit, AListIsReadToItsEndOrTheLineLimit) {
  for (const std::string end : {"\n", "\r\n", "\r"}) {
    SCOPED_TRACE(end.size() == 2 ? "CR LF" : end == "\n" ? "LF" : "CR");
    std::string list;
    for (int k = 0; k < 300; k++) list += "T" + std::to_string(k) + "|p" + std::to_string(k) + end;
    EXPECT_EQ(bytesNeeded(list), list.size()) << "300 lines, all read";
    EXPECT_EQ(builder::readMenuList(listOf(list)).lines.size(), 300u);
    std::string full;
    for (uint32_t k = 0; k < builder::listLineLimit; k++) full += "|" + end;
    EXPECT_EQ(bytesNeeded(full + "Late|late.xex\n"), full.size() + 1);
    builder::ReadList whole = builder::readMenuList(listOf(full + "Late|late.xex\n"));
    EXPECT_EQ(whole.lines.size(), builder::listLineLimit);
    EXPECT_EQ(whole.lines.back().kind, P);
    EXPECT_EQ(whole.lines.back().path, "");
    EXPECT_TRUE(whole.goesOn);
    EXPECT_EQ(bytesNeeded(full), full.size());
    EXPECT_FALSE(builder::readMenuList(listOf(full)).goesOn) << "a list of exactly as many lines ends";
  }
  EXPECT_EQ(bytesNeeded(std::string(builder::listLineLimit - 1, '\n') + "x"), size_t(builder::listLineLimit))
      << "an unfinished last line is read on";
}

// A read that fails is no end of the list: the build stops where it is.
TEST(ReadMenuList, AFailedReadEndsTheBuildAtItsLine) {
  EXPECT_EQ(builder::readMenuList(listOf("", true)).lines[0].kind, LineKind::unreadable);
  // B|b looks whole, but without a line end its path might have gone on, so after a failed read it
  // must not be taken as a program.
  builder::ReadList read = builder::readMenuList(listOf("A|a\nB|b", true));
  EXPECT_EQ(read.lines[0].kind, P);
  EXPECT_EQ(read.lines[1].kind, LineKind::unreadable);
  EXPECT_EQ(builder::readMenuList(listOf("A|a\r", true)).lines[0].kind, LineKind::unreadable)
      << "the byte after a CR is read too";

  builder::BuildInput input;
  input.listName = "menu.txt";
  input.list = listOf("A|a.xex\nB|b", true);
  // Records each path the build asks for, which shows that a.xex is tried before the failure is
  // met and b is never tried.
  std::vector<std::string> asked;
  input.loadProgram = [&asked](const std::string &path, uint32_t) {
    asked.push_back(path);
    return builder::ProgramFile::cannotLoad();
  };
  builder::BuildResult result = builder::buildCartridge(input);
  EXPECT_FALSE(result.listRead);
  EXPECT_TRUE(result.car.empty());
  EXPECT_EQ(asked, std::vector<std::string>{"a.xex"});
  // An ASSERT, because the lines below index both messages.
  ASSERT_EQ(result.messages.size(), 2u);
  EXPECT_EQ(builder::messageText(result.messages[0]), "Load Error \"a.xex\".");
  EXPECT_EQ(builder::messageText(result.messages[1]), "Open Error \"menu.txt\".");
}

TEST(ReadMenuList, AListThatStartsAsACarFileIsNoList) {
  // The length is given because the text holds NULs. The CARTOON list below shows that the four
  // letters alone do not make a cartridge file.
  builder::ReadList read = builder::readMenuList(listOf(std::string("CART\0\0\0*", 8)));
  EXPECT_TRUE(read.isCartridge);
  EXPECT_FALSE(builder::readMenuList(listOf("CARTOON|demo.xex\n")).isCartridge);
}

// Through the program: line ends and the final line end change nothing.
TEST(MenuListBuild, LineEndsGiveTheSameCartridge) {
  const char *variants[] = {"One|1.xex\nTwo|2.xex\n", "One|1.xex\nTwo|2.xex", "One|1.xex\r\nTwo|2.xex\r\n",
                            "One|1.xex\rTwo|2.xex\r", "\xEF\xBB\xBFOne|1.xex\r\nTwo|2.xex\r\n"};
  Bytes reference;
  for (const char *menu : variants) {
    SCOPED_TRACE(menu);
    TempDir dir;
    Build build = buildCartridge(dir, menu, {{"1.xex", programOfLength(100, 1)}, {"2.xex", programOfLength(200, 2)}});
    EXPECT_EQ(messages(build.output), "");
    // slot(k) holds where entry k starts, so slot(2) is the end of the second program: 100 + 200
    // bytes after dataStart. The flag is true on the slot that closes the last entry.
    EXPECT_EQ(build.cart.slot(2), position(true, dataStart + 300));
    // The first variant sets the reference, and the later ones must match it byte for byte.
    if (reference.empty()) reference = build.cart.car;
    EXPECT_EQ(build.cart.car, reference);
  }
}

TEST(MenuListBuild, AnEmptyListGivesNoEntry) {
  TempDir dir;
  Build build = buildCartridge(dir, "");
  for (uint32_t k = 0; k <= 26; k++) EXPECT_EQ(build.cart.slot(k), (Bytes{0x80, 0x01, 0xA0, 0x00})) << k;
  for (uint32_t k = 0; k < 26; k++) EXPECT_EQ(build.cart.title(k), Bytes(titleCells, 0)) << k;
}

// Lines after the 26th are read as any other: these become entries A to D.
TEST(MenuListBuild, LinesAfterTheTwentySixthAreRead) {
  TempDir dir;
  std::string menu;
  for (int k = 0; k < 26; k++) menu += "\n";
  for (int k = 0; k < 4; k++) menu += "Late|late" + std::to_string(k) + ".xex\n";
  Build build = buildCartridge(dir, menu, {{"late0.xex", programOfLength(100)}, {"late2.xex", programOfLength(30)}});
  // A program that cannot be loaded takes no slot, so late0 and late2 end up side by side: the
  // first ends at 100, the second at 100 + 30 = 130.
  EXPECT_EQ(messages(build.output), "Load Error \"late1.xex\".\nLoad Error \"late3.xex\".\n");
  EXPECT_EQ(build.cart.slot(1), position(false, dataStart + 100));
  EXPECT_EQ(build.cart.slot(2), position(true, dataStart + 130));
}

TEST(MenuListBuild, AnOverlongTitleStillPlacesItsEntry) {
  TempDir dir;
  std::string title(60, 'T');
  Build build = buildCartridge(dir, title + "|a.xex\nB|b.xex\n",
                               {{"a.xex", programOfLength(100, 1)}, {"b.xex", programOfLength(50, 2)}});
  EXPECT_EQ(build.cart.slot(1), position(false, dataStart + 100));
  EXPECT_EQ(build.cart.slot(2), position(true, dataStart + 150));
  EXPECT_EQ(build.cart.title(0)[titleCells - 1], 0x34);  // T, the field is full
  EXPECT_EQ(build.cart.title(1)[0], 0x22);               // B on entry B
}

TEST(MenuListBuild, AnOverlongPathIsNeverOpenedCutShort) {
  TempDir dir;
  // A file whose name is the first 1,023 bytes of the path, which must not
  // be taken for it: folders of 200 bytes, then the rest.
  std::string cut;
  // Folders are needed because common file systems allow no name of 1,023 bytes. Each is made
  // before the next one inside it. Four times 201 bytes make 804, which leaves 219 z's for the
  // file name.
  for (int i = 0; i < 4; i++) {
    cut += std::string(200, char('a' + i));
    mkdir((dir / cut).c_str(), 0755);
    cut += "/";
  }
  cut += std::string(1023 - cut.size(), 'z');
  ASSERT_EQ(cut.size(), 1023u);
  writeFile(dir / cut, programOfLength(100));
  // The first path has 1,027 bytes and the second is exactly its first 1,023, so only the second
  // may load the file.
  Build build = buildCartridge(dir, "Long|" + cut + "zzzz\nFits|" + cut + "\n");
  EXPECT_EQ(messages(build.output), "Load Error \"" + cut + "\".\n");
  EXPECT_EQ(build.cart.slot(0), position(false, dataStart)) << "a path of 1,023 bytes is opened";
  // The closing flag on slot 1 proves that there is one entry; had the long path loaded the file
  // as well, a second entry would follow here.
  EXPECT_EQ(build.cart.slot(1), position(true, dataStart + 100));
}

}  // namespace
