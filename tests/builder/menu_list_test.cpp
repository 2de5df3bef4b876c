// Reading the menu list: lines, line ends, the bar, over-long titles and
// paths, both line by line (readLine) and through whole builds.

#include <gtest/gtest.h>

#include "support.h"

namespace {

struct Line {
  uint8_t found;
  std::string title;
  std::string path;
};

// Reads `count` lines of `text` with readLine, the first as the list's first.
std::vector<Line> readLines(const std::string &text, int count) {
  std::vector<Line> lines;
  FILE *list = text.empty() ? fopen("/dev/null", "rb")
                            : fmemopen(const_cast<char *>(text.data()), text.size(), "r");
  char title[titleFieldSize], path[pathFieldSize];
  memset(path, 0, sizeof path);
  for (int i = 0; i < count; i++) {
    uint8_t found = readLine(list, title, path, i == 0);
    EXPECT_EQ(title[titleFieldSize - 1], '\0');
    lines.push_back({found, title, found ? std::string(path) : std::string()});
  }
  fclose(list);
  return lines;
}

TEST(ReadLine, LineEndsAndBars) {
  struct Case {
    const char *name;
    std::string text;
    std::vector<Line> lines;
  } cases[] = {
      {"LF", "A|a.xex\nB|b.xex\n", {{1, "A", "a.xex"}, {1, "B", "b.xex"}, {0, "", ""}}},
      {"CR LF", "A|a.xex\r\nB|b.xex\r\n", {{1, "A", "a.xex"}, {1, "B", "b.xex"}, {0, "", ""}}},
      {"lone CR", "A|a.xex\rB|b.xex\r", {{1, "A", "a.xex"}, {1, "B", "b.xex"}, {0, "", ""}}},
      {"mixed", "A|a\r\rB\nC|c\n\r\nD|d", {{1, "A", "a"}, {0, "", ""}, {0, "B", ""}, {1, "C", "c"}, {0, "", ""}, {1, "D", "d"}}},
      {"CR in a title", "Ti\rtle|t.xex\n", {{0, "Ti", ""}, {1, "tle", "t.xex"}}},
      {"no final line end", "A|a.xex", {{1, "A", "a.xex"}, {0, "", ""}}},
      {"second bar in the path", "A|b|c d\n", {{1, "A", "b|c d"}}},
      {"blanks belong to title and path", " A | a \n", {{1, " A ", " a "}}},
      {"empty path", "A|\nB|b\n", {{1, "A", ""}, {1, "B", "b"}}},
      {"no bar", "only text\nB|b\n", {{0, "only text", ""}, {1, "B", "b"}}},
      {"empty list", "", {{0, "", ""}, {0, "", ""}}},
      {"byte-order mark before the first title", "\xEF\xBB\xBF" "A|a\r\nB|b\r\n", {{1, "A", "a"}, {1, "B", "b"}}},
      {"byte-order mark then the bar", "\xEF\xBB\xBF|a\n", {{1, "", "a"}}},
      {"byte-order mark on a later line is title", "A|a\n\xEF\xBB\xBF" "B|b\n", {{1, "A", "a"}, {1, "\xEF\xBB\xBF" "B", "b"}}},
      {"a second byte-order mark is title", "\xEF\xBB\xBF\xEF\xBB\xBF" "A|a", {{1, "\xEF\xBB\xBF" "A", "a"}}},
      {"part of a byte-order mark is title", "\xEF\xBBx|a\n\xEF|b", {{1, "\xEF\xBBx", "a"}, {1, "\xEF", "b"}}},
      {"byte-order mark alone", "\xEF\xBB\xBF", {{0, "", ""}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Line> lines = readLines(c.text, int(c.lines.size()));
    for (size_t i = 0; i < c.lines.size(); i++) {
      EXPECT_EQ(lines[i].found, c.lines[i].found) << "line " << i;
      EXPECT_EQ(lines[i].title, c.lines[i].title) << "line " << i;
      EXPECT_EQ(lines[i].path, c.lines[i].path) << "line " << i;
    }
  }
}

TEST(ReadLine, LongTitlesAreCutAndTheLineStaysOneEntry) {
  const std::string t47(47, 't');
  struct Case {
    std::string title;
    std::string kept;
  } cases[] = {{t47, t47}, {t47 + "u", t47}, {t47 + std::string(100, 'u'), t47}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.title.size());
    std::vector<Line> lines = readLines(c.title + "|p.xex\nB|b.xex\n", 2);
    EXPECT_EQ(lines[0].found, lineHasPath);
    EXPECT_EQ(lines[0].title, c.kept);
    EXPECT_EQ(lines[0].path, "p.xex");
    EXPECT_EQ(lines[1].title, "B");
  }
  std::vector<Line> marked = readLines("\xEF\xBB\xBF" + t47 + "u|p.xex\n", 1);
  EXPECT_EQ(marked[0].title, t47) << "the byte-order mark takes no room of the first title";
  std::vector<Line> lines = readLines(std::string(200, 'x') + "\nB|b\n", 2);
  EXPECT_EQ(lines[0].found, lineNoPath) << "a long line without a bar";
  EXPECT_EQ(lines[1].title, "B");
}

TEST(ReadLine, PathsOfMoreThan1023BytesAreRefused) {
  const std::string p1023(1023, 'p');
  struct Case {
    std::string path;
    uint8_t found;
  } cases[] = {{p1023, lineHasPath}, {p1023 + "q", linePathTooLong}, {p1023 + std::string(5000, 'q'), linePathTooLong}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.path.size());
    std::vector<Line> lines = readLines("A|" + c.path + "\r\nB|b\n", 2);
    EXPECT_EQ(lines[0].found, c.found);
    EXPECT_EQ(lines[0].path, p1023);
    EXPECT_EQ(lines[1].title, "B");
    EXPECT_EQ(lines[1].path, "b");
  }
}

// A line is read no further than lineLimit + 1 bytes, whichever part of it
// the limit falls in; a line within the limit is read to its end.
TEST(ReadLine, StopsReadingALineLongerThanTheLimit) {
  const std::string title(100, 't');
  struct Case {
    const char *name;
    std::string line;
    uint8_t found;
  } cases[] = {
      {"no bar, at the limit", std::string(lineLimit, 'x'), lineNoPath},
      {"no bar, over it", std::string(lineLimit + 1, 'x'), lineTooLong},
      {"path, at the limit", title + "|" + std::string(lineLimit - 101, 'p'), linePathTooLong},
      {"path, over it", title + "|" + std::string(lineLimit - 100, 'p'), lineTooLong},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = c.line + "\nB|b\n";
    FILE *list = fmemopen(const_cast<char *>(text.data()), text.size(), "r");
    char titleField[titleFieldSize], pathField[pathFieldSize];
    EXPECT_EQ(readLine(list, titleField, pathField), c.found);
    if (c.found == lineTooLong) {
      EXPECT_EQ(ftell(list), long(lineLimit) + 1) << "read no further";
    } else {
      EXPECT_EQ(readLine(list, titleField, pathField), lineHasPath);
      EXPECT_STREQ(titleField, "B");
    }
    fclose(list);
  }
}

TEST(ReadLine, AFailedReadIsNoEndOfTheList) {
  FILE *list = fopen("/proc/self/mem", "rb");  // opens; every read fails
  ASSERT_NE(list, nullptr);
  char title[titleFieldSize], path[pathFieldSize];
  EXPECT_EQ(readLine(list, title, path), lineReadError);
  fclose(list);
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
    EXPECT_EQ(build.cart.slot(2), position(true, dataStart + 300));
    if (reference.empty()) reference = build.cart.car;
    EXPECT_EQ(build.cart.car, reference);
  }
}

TEST(MenuListBuild, AnEmptyListGivesTwentySixEmptyEntries) {
  TempDir dir;
  Build build = buildCartridge(dir, "");
  for (uint32_t k = 0; k <= 26; k++) EXPECT_EQ(build.cart.slot(k), (Bytes{0x80, 0x01, 0xA0, 0x00})) << k;
  for (uint32_t k = 0; k < 26; k++) EXPECT_EQ(build.cart.row(k), Bytes(32, 0)) << k;
}

TEST(MenuListBuild, LinesAfterTheTwentySixthAreNeverRead) {
  TempDir dir;
  std::string menu;
  for (int k = 0; k < 26; k++) menu += "\n";
  for (int k = 0; k < 4; k++) menu += "Late|late" + std::to_string(k) + ".xex\n";
  Build build = buildCartridge(dir, menu);
  EXPECT_EQ(messages(build.output), "");
}

TEST(MenuListBuild, AnOverlongTitleStillPlacesItsEntry) {
  TempDir dir;
  std::string title(60, 'T');
  Build build = buildCartridge(dir, title + "|a.xex\nB|b.xex\n",
                               {{"a.xex", programOfLength(100, 1)}, {"b.xex", programOfLength(50, 2)}});
  EXPECT_EQ(build.cart.slot(1), position(false, dataStart + 100));
  EXPECT_EQ(build.cart.slot(2), position(true, dataStart + 150));
  EXPECT_EQ(build.cart.row(0)[rowTitle + 23], 0x34);  // T, the field is full
  EXPECT_EQ(build.cart.row(1)[rowTitle], 0x22);       // B on entry B
}

TEST(MenuListBuild, AnOverlongPathIsNeverOpenedCutShort) {
  TempDir dir;
  // A file whose name is the first 1,023 bytes of the path, which must not
  // be taken for it: folders of 200 bytes, then the rest.
  std::string cut;
  for (int i = 0; i < 4; i++) {
    cut += std::string(200, char('a' + i));
    mkdir((dir / cut).c_str(), 0755);
    cut += "/";
  }
  cut += std::string(1023 - cut.size(), 'z');
  ASSERT_EQ(cut.size(), 1023u);
  writeFile(dir / cut, programOfLength(100));
  Build build = buildCartridge(dir, "Long|" + cut + "zzzz\nFits|" + cut + "\n");
  EXPECT_EQ(messages(build.output), "Load Error \"" + cut + "\".\n");
  EXPECT_EQ(build.cart.slot(0), position(true, dataStart));
  EXPECT_EQ(build.cart.slot(1), position(false, dataStart)) << "a path of 1,023 bytes is opened";
  EXPECT_EQ(build.cart.slot(2), position(true, dataStart + 100));
}

}  // namespace
