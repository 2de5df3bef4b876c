// The checker's findings in its JSON report: for each finding it makes, its
// kind and exactly the fields of that kind (as the README lists them), with
// their values, beside the words the text report prints.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

#include "binary_load.h"
#include "builds.h"
#include "carts.h"
#include "checks.h"
#include "old_cartridges.h"

using namespace tests;

namespace {

// A value of the report as the expectations write it: numbers as integers
// where they are whole, true/false, strings as they stand.
std::string shown(const json::Value& v) {
  // Scalars become the text that the expectation strings hold, so a field is compared as a string
  // whatever its JSON type. A list or object has no such text and yields the placeholder at the
  // end, which is why expectFinding joins the `entries` list itself.
  switch (v.kind) {
    case json::Value::Number: {
      std::ostringstream out;
      // A whole double is printed through an integer because the stream's default of six digits
      // would turn 1048576 into 1.04858e+06, which no expected count would match.
      if (v.number == double(int64_t(v.number)))
        out << int64_t(v.number);
      else
        out << v.number;
      return out.str();
    }
    case json::Value::Bool: return v.boolean ? "true" : "false";
    case json::Value::String: return v.text;
    case json::Value::Null: return "null";
    default: return "(list or object)";
  }
}

// The finding has kind `kind` and exactly the fields of `fields`, "name=value"
// separated by blanks ("*" for any value); its words are not empty. A
// `cause` is checked apart.
void expectFinding(const json::Value& f, const std::string& kind, const std::string& fields) {
  // A fatal assertion in a helper returns from the helper alone: the calling test goes on with its
  // next check, so one missing finding does not hide the others.
  ASSERT_EQ(f.kind, json::Value::Object);
  EXPECT_EQ(f["kind"].text, kind);
  EXPECT_FALSE(f["text"].text.empty()) << kind;
  std::map<std::string, std::string> expected;
  std::istringstream in(fields);
  for (std::string item; in >> item;) {
    // A bare name, without an equals sign, counts as "*". With the sign the text after it is the
    // value and may be empty: "entries=" expects an empty list. As blanks separate the items, a
    // value cannot contain one.
    const size_t equals = item.find('=');
    expected[item.substr(0, equals)] = equals == std::string::npos ? "*" : item.substr(equals + 1);
  }
  // The fields are compared in both directions: the loop over the finding reports a field that was
  // not expected, and `seen` lets the loop at the end report an expected field that is absent. A
  // "*" field is noted as seen before its value is skipped, so it still has to be there.
  std::set<std::string> seen;
  for (const auto& [name, value] : f.fields) {
    if (name == "kind" || name == "text" || name == "cause") continue;
    seen.insert(name);
    const auto it = expected.find(name);
    if (it == expected.end()) {
      ADD_FAILURE() << kind << " has the field " << name << " = " << shown(value);
      continue;
    }
    if (it->second == "*") continue;
    if (name == "entries") {
      // The list is flattened with commas and no blanks, the one form that survives the splitting
      // of `fields`: entries 1 and 4 would be written "entries=1,4".
      std::string list;
      for (const json::Value& e : value.items) list += (list.empty() ? "" : ",") + shown(e);
      EXPECT_EQ(list, it->second) << kind << " " << name;
      continue;
    }
    EXPECT_EQ(shown(value), it->second) << kind << " " << name;
  }
  for (const auto& [name, value] : expected)
    EXPECT_TRUE(seen.count(name)) << kind << " lacks the field " << name;
}

// Gives the first warning of the kind. The reference points into the report, so the Checked it
// came from has to outlive it. A missing warning throws, which googletest counts as a failure and
// which ends the test, since there is nothing to return.
const json::Value& warning(const json::Value& report, char letter, const std::string& kind) {
  for (const json::Value& w : entry(report, letter)["warnings"].items)
    if (w["kind"].text == kind) return w;
  throw std::runtime_error(std::string("entry ") + letter + " has no warning " + kind);
}

// A negative `entry` takes the first problem of the kind, whichever entry it concerns; otherwise
// the problem's own `entry` field must match, counted from 0. Inside this function the parameter
// hides the helper `entry()`. A missing problem throws, as in warning().
const json::Value& problem(const json::Value& report, const std::string& kind, int entry = -1) {
  for (const json::Value& p : report["problemFindings"].items)
    if (p["kind"].text == kind && (entry < 0 || p["entry"].integer() == entry)) return p;
  throw std::runtime_error("no problem " + kind);
}

// The jump goes to itself, so a program started here keeps running its own code. It has no run
// address of its own, which the entry "No run" relies on.
const Segment code{0x2000, {0x4C, 0x00, 0x20}};  // JMP $2000

// A program that loops at $2000 and calls an INIT routine at $2E00 first.
Bytes withInit(const Bytes& routine) {
  // The order matters: a loader calls an INIT routine as soon as the segment that sets its address
  // is in, so the routine has to precede initSegment. The expectations give $2E00 in decimal, as
  // init=11776.
  return xex({code, Segment{0x2E00, routine}, initSegment(0x2E00), runSegment(0x2000)});
}

// One cartridge carries a program for each case, so a single run of the checker yields the
// findings. The report numbers entries from 0 and gives addresses in decimal: entry C is entry=2,
// and its segment at $E000 appears as first=57344.
TEST(CheckFindings, EveryFindingOfTheEntriesHasItsKindAndFields) {
  // The position in this list sets both an entry's letter and its number, so an insertion in the
  // middle shifts the letters and the entry= values expected below. New cases belong at the end.
  const std::vector<ListEntry> entries = {
      {"Starts", markProgram(1)},                                    // A
      {"Chips", markProgram(2, {Segment{0xD000, {0x00}}})},           // B
      {"Rom", markProgram(3, {Segment{0xE000, {0x00, 0x00}}})},       // C
      {"No run", xex({code})},                                       // D
      {"Only INIT", xex({Segment{0x2E00, {0x60}}, initSegment(0x2E00)})},  // E
      {"OS call", withInit({0x20, 0x5C, 0xE4, 0x60})},               // F
      {"Jam", withInit({0x02})},                                     // G
      {"Cold", withInit({0x4C, 0x77, 0xE4})},                        // H
      {"Forever", withInit({0x4C, 0x00, 0x2E})},                     // I
      {"Selects", xex({Segment{0x2000, {0xAD, 0x00, 0xD5, 0x4C, 0x03, 0x20}}, runSegment(0x2000)})},  // J
      {"Calls", xex({Segment{0x2000, {0x20, 0x5C, 0xE4, 0x4C, 0x03, 0x20}}, runSegment(0x2000)})},   // K
      {"Breaks", withInit({0x00, 0x00})},                            // L
  };
  TempDir dir;
  const Checked run = checkFile(dir, buildCart(entries));
  const json::Value& r = run.report;
  // The status is 1 because four of these entries fail to start. Without a finished report the
  // lookups below would make no sense, hence the fatal form.
  ASSERT_EQ(run.status, 1) << run.output;

  // Starts, and the watch after them.
  const json::Value& a = entry(r, 'A')["start"]["finding"];
  expectFinding(a, "starts", "address=8192 seconds=* segments=2 count=0");
  EXPECT_EQ(a["text"].text, entry(r, 'A')["start"]["text"].text);
  EXPECT_FALSE(a.has("cause"));
  const json::Value& k = entry(r, 'K')["start"]["finding"];
  // The run segment is counted too: K has one segment of code and one for its run address, which
  // makes segments=2.
  expectFinding(k, "starts", "address=8192 seconds=* segments=2 count=0");
  // Causes are nested, the outermost being the result and the innermost the reason: the watch was
  // cut, because the program faulted, because it called the OS at $E45C (58460). expectFinding
  // leaves `cause` out of its comparison, so each level is checked by a call of its own.
  expectFinding(k["cause"], "watch-cut", "seconds=* limit=2 address=54655");
  expectFinding(k["cause"]["cause"], "program-fault", "");
  expectFinding(k["cause"]["cause"]["cause"], "os-call", "address=58460");
  EXPECT_EQ(entry(r, 'K')["start"]["watch"]["stopFinding"]["kind"].text, "program-fault");

  // Warnings.
  expectFinding(warning(r, 'B', "hardware"), "hardware", "entry=1 segment=2 first=53248 last=53248");
  expectFinding(warning(r, 'C', "os-rom"), "os-rom",
                "entry=2 segment=2 first=57344 last=57345 afterInit=false");
  // The program has no run segment, so the address reported is the start of its single segment,
  // $2000.
  expectFinding(warning(r, 'D', "added-run"), "added-run", "entry=3 address=8192");
  const json::Value& onlyInit = warning(r, 'E', "init-only");
  expectFinding(onlyInit, "init-only", "entry=4");
  expectFinding(onlyInit["cause"], "inits-only", "");
  const json::Value& selects = warning(r, 'J', "cartridge-on");
  // The access is found twice: pc and address come from following the code, seenPc and seenAddress
  // from watching the program run. Both name the LDA at $2000 (8192) reading $D500 (54528). The
  // entry "Hidden" of the next test is the case where the two differ.
  expectFinding(selects, "cartridge-on",
                "entry=9 count=1 pc=8192 address=54528 seen=true seenPc=8192 seenAddress=54528");
  EXPECT_FALSE(selects.has("cause")) << "the watch saw the access";

  // Starts that end otherwise.
  const json::Value& e = entry(r, 'E')["start"]["finding"];
  expectFinding(e, "menu-cold-starts", "seconds=*");
  expectFinding(e["cause"], "inits-only", "");
  const json::Value& f = entry(r, 'F')["start"]["finding"];
  // The same OS call as in K, but made during INIT, so the program is not seen to start. That is
  // reported as beyond the test machine and not as a failure: F is absent from the problems below.
  expectFinding(f, "init-beyond-machine", "init=11776 seconds=*");
  expectFinding(f["cause"], "os-call", "address=58460");
  const json::Value& g = entry(r, 'G')["start"]["finding"];
  expectFinding(g, "init-fault", "init=11776 seconds=*");
  // The opcode at $2E00 is $02, which halts the 6502. It is the INIT routine's first byte, so the
  // address equals init.
  expectFinding(g["cause"], "jam", "address=11776 value=2");
  expectFinding(entry(r, 'H')["start"]["finding"], "init-cold-starts", "init=11776 seconds=*");
  // An INIT routine that loops in its own code is not among the failures either. pc and the times
  // depend on the moment the run was stopped, so they are left open, while the budget is pinned.
  expectFinding(entry(r, 'I')["start"]["finding"], "init-own-code",
                "init=11776 pc=* seconds=* initSeconds=* count=1 budgetEnded=false budget=3600");
  const json::Value& l = entry(r, 'L')["start"]["finding"];
  expectFinding(l, "init-fault", "init=11776 seconds=*");
  expectFinding(l["cause"], "brk", "address=11776");

  // The problems: each failed start, as the entry's start.
  for (const auto& [letter, cause] : {std::pair{'E', "menu-cold-starts"}, {'G', "init-fault"},
                                      {'H', "init-cold-starts"}, {'L', "init-fault"}}) {
    // Subtracting 'A' turns the letter into the number the report uses: 'G' gives 6. The problem
    // wraps the start's finding as its cause, so the kinds listed here are those checked on the
    // starts above.
    const json::Value& p = problem(r, "entry-fails", letter - 'A');
    expectFinding(p, "entry-fails", "entry=" + std::to_string(letter - 'A'));
    EXPECT_EQ(p["cause"]["kind"].text, cause);
  }
  // Words and findings are parallel lists, matched by index. The lengths have to agree before the
  // loop, which takes its bound from one list and indexes both.
  ASSERT_EQ(r["problemFindings"].items.size(), r["problems"].items.size());
  for (size_t i = 0; i < r["problems"].items.size(); i++)
    EXPECT_EQ(r["problemFindings"][i]["text"].text, r["problems"][i].text);
  expectFinding(r["verdictFinding"], "problems-found", "count=4");
  EXPECT_EQ(r["verdictFinding"]["text"].text, r["verdict"].text);
  EXPECT_EQ(r["screen"]["noteFinding"].kind, json::Value::Null);
}

// More of the entries' findings: a segment refused, the watch of a started
// program (complete, never begun, ended by the program), an opcode beyond
// the test machine, a program that fails after its start.
TEST(CheckFindings, MoreFindingsOfTheEntriesHaveTheirKindsAndFields) {
  // BCC over an LDA $D500 that never runs, then a loop: following the code
  // finds it, the watch sees none.
  const Bytes hidden = xex({Segment{0x2000, {0x18, 0x90, 0x03, 0xAD, 0x00, 0xD5, 0x4C, 0x06, 0x20}},
                            runSegment(0x2000)});
  // LDA $D500 in its run code, but its INIT routine cold-starts the machine.
  const Bytes neverStarts = xex({Segment{0x2000, {0xAD, 0x00, 0xD5, 0x4C, 0x03, 0x20}},
                                 Segment{0x2E00, {0x4C, 0x77, 0xE4}}, initSegment(0x2E00),
                                 runSegment(0x2000)});
  // Switches the OS ROM off and jumps into the RAM beneath it, never written.
  const Bytes underRom = xex({Segment{0x2000, {0xA9, 0xFE, 0x8D, 0x01, 0xD3, 0x4C, 0x00, 0xC0}},
                              runSegment(0x2000)});
  // The letters follow the order here, as in the test before. "Stack page" adds 16 bytes at $01F0,
  // so its range is $01F0 to $01FF, expected below as 496 to 511.
  const std::vector<ListEntry> entries = {
      {"Stack page", markProgram(1, {Segment{0x01F0, Bytes(16, 0x00)}})},  // A
      {"Hidden", hidden},                                                  // B
      {"Never", neverStarts},                                              // C
      {"Unstable", withInit({0x8B, 0x00, 0x60})},                          // D
      {"Under ROM", underRom},                                             // E
      {"Restarts", xex({Segment{0x2000, {0x4C, 0x77, 0xE4}}, runSegment(0x2000)})},  // F
  };
  TempDir dir;
  const Checked run = checkFile(dir, buildCart(entries));
  const json::Value& r = run.report;

  const json::Value& refused = warning(r, 'A', "refused");
  expectFinding(refused, "refused", "entry=0");
  expectFinding(refused["cause"], "reaches-loader", "segment=2 first=496 last=511");
  const json::Value& a = entry(r, 'A')["start"]["finding"];
  expectFinding(a, "menu-cold-starts", "seconds=*");
  expectFinding(a["cause"], "reaches-loader", "segment=2 first=496 last=511");

  const json::Value& b = warning(r, 'B', "cartridge-on");
  // The LDA stands at $2003 (8195): CLC at $2000 and the two bytes of BCC come first, and the
  // taken branch goes from $2003 plus 3 to $2006. Following the code sees the LDA, the run steps
  // over it, so seen is false and its two addresses are 0.
  expectFinding(b, "cartridge-on", "entry=1 count=1 pc=8195 address=54528 seen=false seenPc=0 seenAddress=0");
  expectFinding(b["cause"], "watch-complete", "seconds=2 address=54655");

  const json::Value& c = warning(r, 'C', "cartridge-on");
  expectFinding(c, "cartridge-on", "entry=2 count=1 pc=8192 address=54528 seen=false seenPc=0 seenAddress=0");
  // The INIT routine cold-starts before the run address is reached, so there was no watch that
  // could confirm or miss the access. "Hidden" differs in its cause: there the watch ran its whole
  // two seconds.
  expectFinding(c["cause"], "not-watched", "");

  const json::Value& d = entry(r, 'D')["start"]["finding"];
  expectFinding(d, "init-beyond-machine", "init=11776 seconds=*");
  // Opcode $8B (139) is undocumented, and the INIT is reported as beyond the machine, where the
  // jam of the test before was a fault.
  expectFinding(d["cause"], "undocumented-opcode", "address=11776 value=139");

  const json::Value& e = entry(r, 'E')["start"]["finding"];
  expectFinding(e, "starts", "address=8192 seconds=* segments=2 count=0");
  expectFinding(e["cause"], "fails-after-start", "seconds=*");
  expectFinding(e["cause"]["cause"], "program-fault", "");
  // The program clears bit 0 at $D301, which puts RAM in place of the OS ROM, and then jumps to
  // $C000 (49152), where it has written nothing.
  expectFinding(e["cause"]["cause"]["cause"], "unwritten-os-ram", "address=49152 detail=*");
  // The finding's kind stays "starts" because the run address was reached; the later failure shows
  // in its cause and in this result. For that reason the problem's cause below is "starts" too,
  // and reading the kind alone would miss the failure.
  EXPECT_EQ(entry(r, 'E')["start"]["result"].text, "fault");
  EXPECT_EQ(problem(r, "entry-fails", 4)["cause"]["kind"].text, "starts");

  const json::Value& f = entry(r, 'F')["start"]["finding"];
  expectFinding(f, "starts", "address=8192 seconds=* segments=2 count=0");
  expectFinding(f["cause"], "watch-cut", "seconds=* limit=2 address=54655");
  // The same jump to $E477 made by an INIT routine is a failed start, "init-cold-starts". Made by
  // the run code it comes after the start, so it just cuts the watch short.
  expectFinding(f["cause"]["cause"], "watched-cold-start", "");
}

// Programs damaged after the build, and programs that leave the watch by
// the machine's own ways: a warm start, the menu's reset hook, a wait for a
// key that no one presses.
TEST(CheckFindings, DamagedProgramsAndTheWatchsEndsHaveTheirKindsAndFields) {
  // GET RECORD on IOCB 0, the screen editor: it waits for a line typed.
  const Bytes getsLine = withInit({0xA2, 0x00, 0xA9, 0x05, 0x9D, 0x42, 0x03, 0x20, 0x56, 0xE4, 0x60});
  Bytes car = buildCart({{"Good", markProgram(1)},
                         {"No header", markProgram(2)},
                         {"Below", markProgram(3)},
                         {"Warm", xex({Segment{0x2000, {0x4C, 0x74, 0xE4}}, runSegment(0x2000)})},
                         {"Hook", xex({Segment{0x2000, {0x4C, 0x00, 0x01}}, runSegment(0x2000)})},
                         {"Key", getsLine},
                         {"Far below", markProgram(7)}});
  // These are the image offsets of the programs' first bytes. From there a file has $FF $FF at 0,
  // the first segment's start at 2 and 3 and its end at 4 and 5, low byte first. Writing $1F at c
  // + 5 therefore moves the end to $1Fxx, below the start at $2000.
  const uint32_t b = carSlotOffset(car, 1), c = carSlotOffset(car, 2), g = carSlotOffset(car, 6);
  imageByte(car, b) = 0x00;      // no $FF $FF
  // Segment 1 ends below its start: at $1Fxx, as a packed segment's header
  // has it (whose stream is then damaged), and at $01xx, which is none.
  imageByte(car, c + 5) = 0x1F;
  imageByte(car, g + 5) = 0x01;
  // The checksum is brought in line after the last edit; otherwise the report would also hold a
  // "bad-checksum" problem that has nothing to do with these entries.
  fixChecksum(car);
  TempDir dir;
  const Checked run = checkFile(dir, car);
  const json::Value& r = run.report;

  const json::Value& noHeader = warning(r, 'B', "damaged");
  expectFinding(noHeader, "damaged", "entry=1");
  expectFinding(noHeader["cause"], "no-header", "");
  // The offsets are the segment header's, after the $FF $FF.
  const json::Value& packed = warning(r, 'C', "damaged");
  expectFinding(packed, "damaged", "entry=2");
  // The end's low byte is the one the builder wrote, so `last` is left open. The start, $2000, was
  // not touched and is checked as 8192.
  expectFinding(packed["cause"], "packed-damaged", "segment=1 first=8192 last=* offset=" + std::to_string(c + 2));
  const json::Value& below = warning(r, 'G', "refused");
  expectFinding(below, "refused", "entry=6");
  expectFinding(below["cause"], "ends-below-start", "segment=1 first=8192 last=* offset=" + std::to_string(g + 2));

  const json::Value& warm = entry(r, 'D')["start"]["finding"]["cause"];
  expectFinding(warm, "watch-cut", "seconds=* limit=2 address=54655");
  expectFinding(warm["cause"], "watched-warm-start", "");
  const json::Value& hook = entry(r, 'E')["start"]["finding"]["cause"];
  expectFinding(hook, "watch-cut", "seconds=* limit=2 address=54655");
  // The program jumped to $0100 (256), the address given with the finding. The warm start above
  // goes through $E474 instead and is told apart by its cause, though both cut the watch in the
  // same way.
  expectFinding(hook["cause"], "watched-reset-hook", "address=256");
  const json::Value& key = entry(r, 'F')["start"]["finding"];
  expectFinding(key, "init-beyond-machine", "init=11776 seconds=*");
  expectFinding(key["cause"], "waits-for-key", "address=*");
}

// The menu bank's findings that the screen and the kind table make.
TEST(CheckFindings, TheScreensAndTheKindTablesFindingsHaveTheirKindsAndFields) {
  TempDir dir;
  // Two entries are used because a lone one makes the screen's note "only-entry", as the verdict
  // test below shows.
  Bytes broken = buildCart({{"A", markProgram(1)}, {"B", markProgram(2)}});
  // menuStart is an address as the machine sees it, so the window's start is subtracted to get an
  // offset into the image.
  imageByte(broken, cartridge::menuStart - cartridge::windowStart) = 0x00;  // a BRK where the menu starts
  fixChecksum(broken);
  const Checked notUp = checkFile(dir, broken);
  const json::Value& p = problem(notUp.report, "menu-screen");
  expectFinding(p, "menu-screen", "");
  expectFinding(p["cause"], "menu-not-up", "detail=*");
  // The screen's own list carries the finding directly; the report's problem list carries it as
  // the cause of "menu-screen".
  EXPECT_EQ(notUp.report["screen"]["problemFindings"][0]["kind"].text, "menu-not-up");

  Bytes unknown = buildCart({{"A", markProgram(1)}, {"B", markProgram(2)}});
  // kindTable is already an image offset, unlike menuStart above. Adding 1 picks the second entry,
  // and $55 is the value=85 expected.
  imageByte(unknown, cartridge::kindTable + 1) = 0x55;
  fixChecksum(unknown);
  const Checked kinds = checkFile(dir, unknown);
  expectFinding(problem(kinds.report, "unknown-entry-kind"), "unknown-entry-kind", "entry=1 value=85");
}

// A verdict separates three outcomes: entries that start, entries that could be followed only part
// of the way, and problems. In the second case B calls the OS in its INIT, so two are offered, one
// starts, and entries=1 names B by its number.
TEST(CheckFindings, TheVerdictAndTheScreensNoteHaveTheirKindsAndFields) {
  TempDir dir;
  const struct {
    const char* what;
    std::vector<ListEntry> entries;
    const char* verdict;
    const char* fields;
    const char* note;  // the screen's, or null
  } cases[] = {
      {"every entry starts", {{"A", markProgram(1)}, {"B", markProgram(2)}}, "sound",
       "offered=2 starts=2 entries=", nullptr},
      {"one followed part of the way",
       {{"A", markProgram(1)}, {"B", withInit({0x20, 0x5C, 0xE4, 0x60})}}, "sound-in-part",
       "offered=2 starts=1 entries=1", nullptr},
      {"a lone entry", {{"A", markProgram(1)}}, "sound", "offered=1 starts=1 entries=", "only-entry"},
      {"nothing", {}, "problems-found", "count=1", "nothing-to-offer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Checked run = checkFile(dir, buildCart(c.entries));
    expectFinding(run.report["verdictFinding"], c.verdict, c.fields);
    EXPECT_EQ(run.report["verdictFinding"]["text"].text, run.report["verdict"].text);
    const json::Value& note = run.report["screen"]["noteFinding"];
    // A null `note` means that the screen must have none, which is checked as firmly as a note
    // that is expected.
    if (c.note) {
      expectFinding(note, c.note, "");
      EXPECT_EQ(note["text"].text, run.report["screen"]["note"].text);
    } else {
      EXPECT_EQ(note.kind, json::Value::Null);
    }
  }
  // The empty cartridge's verdict above gives just the number of its problems, count=1; here that
  // problem is identified.
  const Checked none = checkFile(dir, buildCart({}));
  expectFinding(problem(none.report, "no-program"), "no-program", "");
}

// The container's and the menu bank's findings, on cartridges changed after
// the build.
TEST(CheckFindings, TheContainersAndTheMenuBanksFindingsHaveTheirKindsAndFields) {
  const Bytes built = buildCart({{"A", markProgram(1)}, {"B", markProgram(2)}});
  // The image without its header, so that carFile can put another type in front of it, or so that
  // it can be checked bare as a raw image.
  const Bytes image(built.begin() + cartridge::carHeaderLength, built.end());
  // Edits go to a fresh copy and the checksum is renewed once, after the last of them, so the
  // report concerns the edited bytes. Several at once are needed where a position is spread over
  // tables for bank, high byte and low byte: moving one beyond the data limit changes all three.
  auto editedAll = [&](std::vector<std::pair<uint32_t, uint8_t>> bytes) {
    Bytes car = built;
    for (auto [offset, value] : bytes) imageByte(car, offset) = value;
    fixChecksum(car);
    return car;
  };
  auto edited = [&](uint32_t offset, uint8_t value) { return editedAll({{offset, value}}); };
  // The header is changed as it stands and the checksum is left alone: at 8 the checksum itself is
  // replaced, at 12 the unused bytes. Both fields are read high byte first, so {0, 0, 1, 0} is
  // reported as value=256.
  auto withHeader = [&](uint32_t at, std::vector<uint8_t> bytes) {
    Bytes car = built;
    std::copy(bytes.begin(), bytes.end(), car.begin() + at);
    return car;
  };
  // The cartridge before pages, which carries no identification, changed.
  auto unidentified = [](uint32_t offset, uint8_t value) {
    // The base matters: slot 2 changed on the identified cartridge is reported as "slot-differs",
    // while on this older one the slots are judged by their own values, as "slot-no-place" or
    // "slot-before".
    Bytes car = cartridgeBeforePages();
    imageByte(car, offset) = value;
    fixChecksum(car);
    return car;
  };
  // One byte more than the image should have gives two findings, a note that 1048576 bytes were
  // checked and a problem with the length 1048577. It therefore appears twice in the table.
  Bytes longer = built;
  longer.push_back(0);
  // The checksum is stored high byte first. The first byte is widened before the shift because a
  // value of $80 or more moved up by 24 bits would not fit a signed int.
  const uint32_t sum = uint32_t(built[8]) << 24 | built[9] << 16 | built[10] << 8 | built[11];
  // A row without a `cause` leaves that check out, so a null there does not claim that the finding
  // has none. `note` chooses which pair of lists in the report is searched.
  const struct {
    const char* what;
    Bytes file;
    bool note;  // a note, else a problem
    const char* kind;
    std::string fields;
    const char* cause = nullptr;
    std::string causeFields = "";
  } cases[] = {
      {"type 75", carFile(image, 75), true, "same-cartridge", "type=75 sameAs=42 bank=0"},
      {"a raw image", image, true, "raw-image", "count=1048576 type=42"},
      {"a longer image", longer, true, "image-checked-in-part", "count=1048576"},
      {"a longer image", longer, false, "wrong-length", "count=1048577"},
      {"no signature", Bytes(100, 0x55), false, "no-signature", ""},
      {"another type", carFile(image, 43), false, "unknown-type", "type=43"},
      {"a type of another size", carFile(image, 41), false, "wrong-length", "count=1048576"},
      {"a header cut short", Bytes(built.begin(), built.begin() + 10), false, "header-cut-short", ""},
      {"a wrong checksum", withHeader(8, {0, 0, 0, 1}), false, "bad-checksum",
       "checksum=1 imageSum=" + std::to_string(sum)},
      {"unused bytes set", withHeader(12, {0, 0, 1, 0}), false, "unused-header-bytes", "value=256"},
      {"another layout mark", edited(cartridge::layoutMarkOffset, 0x07), false, "layout-mark-differs",
       "address=41068 value=7 version=3"},
      {"a layout version unknown", edited(cartridge::layoutVersionOffset, 0x09), false,
       "unknown-layout-version", "version=9"},
      {"an unidentified cartridge of another bank tail", unidentified(cartridge::tailStart, 0x00), false,
       "not-this-menu", "", "no-menu-tail"},
      {"an unidentified cartridge of another layout mark", unidentified(cartridge::layoutMarkOffset, 0x07),
       false, "not-this-menu", "", "unknown-layout", "address=41068 value=7"},
      {"a slot changed", edited(cartridge::slotAt(2) + 3, 0x01), false, "not-this-menu", "",
       "slot-differs", "index=2"},
      {"a slot of no place", unidentified(cartridge::slotAt(1) + 1, 0xF0), false, "not-this-menu", "",
       "slot-no-place", "index=1"},
      {"slot 0 elsewhere", unidentified(cartridge::slotAt(0) + 3, 0x10), false, "not-this-menu", "",
       "slot-not-data-start", "index=0"},
      {"a slot before the one before it", unidentified(cartridge::slotAt(2) + 1, 0x00), false,
       "not-this-menu", "", "slot-before", "index=2"},
      {"a slot beyond the data banks", unidentified(cartridge::slotAt(26) + 1, 0x50), false,
       "not-this-menu", "", "slot-beyond", "index=26"},
      {"a position of no place", edited(cartridge::writtenLayout.positionHighOffset + 1, 0x10), false,
       "not-this-menu", "", "position-no-place", "index=1"},
      {"position 0 elsewhere", edited(cartridge::writtenLayout.positionLowOffset, 0x10), false,
       "not-this-menu", "", "position-not-data-start", "index=0"},
      {"a position beyond the data limit", editedAll({{cartridge::writtenLayout.positionBankOffset + 2, 0x7F},
                 {cartridge::writtenLayout.positionHighOffset + 2, 0xBF},
                 {cartridge::writtenLayout.positionLowOffset + 2, 0xFF}}),
       false, "not-this-menu", "", "position-beyond",
       "index=2 offset=" + std::to_string(cartridge::writtenCartridge.dataLimit({2}))},
      {"the further titles elsewhere", edited(cartridge::writtenLayout.furtherTitlesOffset, 0x01), false,
       "not-this-menu", "", "further-titles-address", "address=0"},
      {"a cartridge before the identification", cartridgeBeforeIdentification("examples.car"), true,
       "unidentified", "version=1"},
      {"a position before the one before it", edited(cartridge::writtenLayout.positionBankOffset + 1, 0x00), false,
       "not-this-menu", "", "position-before", "index=1"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Checked run = checkFile(dir, c.file);
    const json::Value& list = run.report[c.note ? "noteFindings" : "problemFindings"];
    // The report may hold other findings beside the expected one, so the list is searched by kind;
    // if a kind occurs twice, the last one is checked. The pointer refers into `run`, which lives
    // as long as this pass of the loop.
    const json::Value* found = nullptr;
    for (const json::Value& f : list.items)
      if (f["kind"].text == c.kind) found = &f;
    // Being in the test's own body, this ends the whole test, later rows included; the lines below
    // dereference the pointer.
    ASSERT_TRUE(found) << run.output;
    expectFinding(*found, c.kind, c.fields);
    if (c.cause) expectFinding((*found)["cause"], c.cause, c.causeFields);
    const json::Value& words = run.report[c.note ? "notes" : "problems"];
    ASSERT_EQ(words.items.size(), list.items.size());
    for (size_t i = 0; i < list.items.size(); i++) EXPECT_EQ(list[i]["text"].text, words[i].text);
  }
}

// The older menu stops at the first empty entry. C, number 2, is empty, so D, number 3, is stored
// but out of reach: the problem names entry=3 and its cause entry=2.
TEST(CheckFindings, ACartridgeBeforePagesHasItsNoteAndItsEntryThatCannotBeChosen) {
  TempDir dir;
  const Checked run = checkFile(dir, cartridgeBeforePages());
  expectFinding(run.report["noteFindings"][0], "before-pages", "");
  const json::Value& p = problem(run.report, "cannot-be-chosen");
  expectFinding(p, "cannot-be-chosen", "entry=3");
  expectFinding(p["cause"], "after-first-empty", "entry=2");
  EXPECT_EQ(p["text"].text,
            "entry D is stored but cannot be chosen: entry C is empty, and the menu offers only the "
            "entries before the first empty one");
}

// Entries are named as the report names them: their letter, with the page
// in front when the menu has more than one.
TEST(CheckFindings, EntriesAreNamedAsTheReportNamesThem) {
  TempDir dir;
  std::vector<ListEntry> entries;
  // A page holds 26 letters, so 28 entries reach a second page: number 27 is 26 + 1, the B of page
  // 2. That entry is then given an INIT that cold-starts, so that a problem's words have to name
  // it.
  for (int k = 0; k < 28; k++) entries.push_back({"P", markProgram(uint8_t(k + 1))});
  entries[27].program = withInit({0x4C, 0x77, 0xE4});
  const Checked run = checkFile(dir, buildCart(entries));
  EXPECT_EQ(entry(run.report, 'A')["name"].text, "1A");
  EXPECT_EQ(entry(run.report, 'B', 2)["name"].text, "2B");
  // rfind with position 0 can match at the start alone, so this tests how the text begins and
  // leaves the rest of the wording free.
  EXPECT_EQ(problem(run.report, "entry-fails", 27)["text"].text.rfind("entry 2B: INIT at $2E00", 0), 0u);
  // The counterpart with a single page: the same letter B stands without a page number.
  const Checked one = checkFile(dir, buildCart({{"A", markProgram(1)}, {"B", markProgram(2)}}));
  EXPECT_EQ(entry(one.report, 'B')["name"].text, "B");
}

}  // namespace
