// The machine a program starts in: what the hand-over leaves at the
// program's first instruction (the state a binary loader leaves after a
// start from disk), programs that depend on it, and inputs held while an
// entry is chosen.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "menu.h"

using namespace menutest;

namespace {

const uint8_t kKeyA = machine::letterKeyCode('A'), kKeyB = machine::letterKeyCode('B');

std::string program(const std::string& name) { return std::string(TEST_BUILD_DIR) + "/cc65_" + name + ".xex"; }

// The screen editor's GRAPHICS 0 display list for a screen at $BC40.
Bytes editorDisplayList() {
  Bytes dl = {0x70, 0x70, 0x70, 0x42, 0x40, 0xBC};
  dl.insert(dl.end(), 23, 0x02);
  dl.insert(dl.end(), {0x41, 0x20, 0xBC});
  return dl;
}

// A cart of `first` and a mark program; boots it, chooses entry 0 with its
// letter and runs to the program's first instruction.
// `atStart`, if given, receives the RAM as the OS left it for the menu.
// `atStart` receives the RAM as the OS left it for the menu, `whileShown`
// the RAM while the menu shows.
std::unique_ptr<machine::Machine> startFirst(const Bytes& first, machine::Config config = {},
                                             Bytes* atStart = nullptr, Bytes* whileShown = nullptr) {
  auto m = boot(buildCart({{"Under test", first}, {"Other", markProgram(2)}}), config);
  EXPECT_TRUE(m->runUntilPC(label("start")).reached());
  if (atStart) {
    atStart->clear();
    for (uint32_t a = 0; a < 0x10000; ++a) atStart->push_back(m->ram(uint16_t(a)));
  }
  EXPECT_TRUE(m->runUntilPC(label("menu_loop")).reached());
  if (whileShown) {
    whileShown->clear();
    for (uint32_t a = 0; a < 0x10000; ++a) whileShown->push_back(m->ram(uint16_t(a)));
  }
  m->holdKey(kKeyA);
  EXPECT_EQ(runToLoader(*m), 0);
  const machine::RunResult r = runToProgramStart(*m);
  EXPECT_TRUE(r.reached()) << r.text;
  return m;
}

}  // namespace

TEST(StartState, AtTheFirstInstructionTheMachineIsAsAfterAStartFromDisk) {
  Bytes osLeft, shown;
  auto m = startFirst(markProgram(1), {}, &osLeft, &shown);
  ASSERT_EQ(m->cpu().pc, kMarkCode);
  const machine::Cpu cpu = m->cpu();
  const uint16_t back = uint16_t(ramWord(*m, uint16_t(0x0100 + uint8_t(cpu.s + 1))) + 1);
  const struct {
    const char* what;
    int value, expected;
  } rows[] = {
      // The screen editor opened again at the top of RAM.
      {"RAMTOP", m->ram(atari::RAMTOP), 0xC0},
      // The OS's record of the RAM and the cartridge it found at power-on.
      {"RAMSIZ", m->ram(atari::RAMSIZ), 0xC0},
      {"TRAMSZ", m->ram(atari::TRAMSZ), 0},
      {"MEMTOP", ramWord(*m, atari::MEMTOP), 0xBC1F},
      {"SDLSTL/H", ramWord(*m, atari::SDLSTL), 0xBC20},
      {"SAVMSC", ramWord(*m, atari::SAVMSC), 0xBC40},
      {"ROWCRS", m->ram(atari::ROWCRS), 0},
      {"COLCRS", ramWord(*m, atari::COLCRS), 2},
      {"LMARGN", m->ram(atari::LMARGN), 2},
      {"RMARGN", m->ram(atari::RMARGN), 39},
      {"IOCB 0 open for E:", m->ram(atari::IOCB + atari::ICHID), 0x06},
      {"IOCB 0 for reading and writing", m->ram(atari::IOCB + atari::ICAX1), 0x0C},
      // The display live: the hardware holds what the shadows say.
      {"DMACTL", m->dmactl(), m->ram(atari::SDMCTL)},
      {"SDMCTL", m->ram(atari::SDMCTL), 0x22},
      {"DLISTL/H", m->dlist(), 0xBC20},
      {"CHBASE", m->chbase(), m->ram(atari::CHBAS)},
      {"CHBAS", m->ram(atari::CHBAS), 0xE0},
      {"COLPF0", m->hardwareColour(atari::COLPF0), m->ram(atari::COLOR0)},
      {"COLPF1", m->hardwareColour(atari::COLPF1), m->ram(atari::COLOR1)},
      {"COLPF2", m->hardwareColour(atari::COLPF2), m->ram(atari::COLOR2)},
      {"COLPF3", m->hardwareColour(atari::COLPF3), m->ram(atari::COLOR0 + 3)},
      {"COLBK", m->hardwareColour(atari::COLBK), m->ram(atari::COLOR4)},
      {"COLOR2 (the OS's blue)", m->ram(atari::COLOR2), 0x94},
      // No input pending or held.
      {"CH", m->ram(atari::CH), 0xFF},
      {"SKSTAT: no key", m->peek(atari::SKSTAT) & 0x04, 0x04},
      {"CONSOL: no console key", m->peek(atari::CONSOL) & 0x07, 0x07},
      {"TRIG0", m->peek(atari::TRIG0), 1},
      {"TRIG1", m->peek(atari::TRIG1), 1},
      // The way back to the menu.
      {"DOSVEC", ramWord(*m, atari::DOSVEC), 0x0100},
      {"DOSINI", ramWord(*m, atari::DOSINI), 0x0100},
      {"CASINI", ramWord(*m, atari::CASINI), 0x0100},
      {"BOOT?", m->ram(atari::BOOTQ), 3},
      {"COLDST", m->ram(atari::COLDST), 0},
      {"a return leads to the launch stub's cold start", back, 0x01F9},
      // Memory and interrupts.
      {"PORTB: BASIC off", m->portB() & 0x02, 0x02},
      {"PORTB: the OS ROM on", m->portB() & 0x01, 0x01},
      {"BASICF", m->ram(atari::BASICF), 1},
      {"cartridge", m->cartridgeOn(), 0},
      {"GINTLK = TRIG3", m->ram(atari::GINTLK), m->peek(atari::TRIG3)},
      {"I flag", cpu.p & 0x04, 0},
      {"CRITIC", m->ram(atari::CRITIC), 0},
      {"NMIEN: vertical blank on", m->nmien() & 0x40, 0x40},
  };
  for (const auto& r : rows) EXPECT_EQ(r.value, r.expected) << r.what;

  for (uint16_t i = 0; i < 6; ++i)
    EXPECT_EQ(m->ram(0x0100 + i), m->cartByte(0, 0x1FED + i)) << "reset hook byte " << i;
  const Bytes dl = editorDisplayList();
  for (size_t i = 0; i < dl.size(); ++i) EXPECT_EQ(m->ram(uint16_t(0xBC20 + i)), dl[i]) << "display list byte " << i;
  for (uint16_t i = 0; i < 960; ++i)
    ASSERT_EQ(m->ram(uint16_t(0xBC40 + i)), i == 2 ? 0x80 : 0x00) << "screen byte " << i << ", the cursor at 2";
  for (uint32_t a = 0xA000; a < 0xBC20; ++a)
    ASSERT_EQ(m->ram(uint16_t(a)), 0) << std::hex << "RAM under the window at $" << a;
  // The program's RAM below the window is as the OS left it, but for the
  // program's own bytes and the RAM of the menu's screen, which is clear.
  const uint32_t menuRam = label("MENU_RAM"), menuRamEnd = label("MENU_RAM_END");
  int patterned = 0;
  for (uint32_t a = 0x0480; a < 0xA000; ++a) {
    if (a >= kMarkCode && a < kMarkCode + 8u) continue;
    const bool menus = a >= menuRam && a < menuRamEnd;
    patterned += menus && shown[a] != 0;
    ASSERT_EQ(m->ram(uint16_t(a)), menus ? 0 : osLeft[a]) << std::hex << "RAM at $" << a;
  }
  EXPECT_GT(patterned, 0) << "the menu's screen is zero while it shows";
  // The display shows the screen editor's screen: 24 text rows, the OS's
  // colours, from the RAM under the window.
  ASSERT_TRUE(m->runFrames(2).reached());
  const machine::Picture picture = m->render();
  EXPECT_EQ(picture.pixel(100, 30), machine::paletteRGB(0x94)) << "a text row's background";
  EXPECT_EQ(picture.pixel(100, 10), machine::paletteRGB(0x00)) << "the blank lines above the text";
}

// Programs whose data reach up to MEMTOP and that print 30 lines: an
// assembly one that fills $2000..MEMTOP and uses CIO itself, and a C one
// with 30,000 bytes of static data printing with printf.
TEST(StartState, ProgramsUsingAllTheirRamFindItUnchangedByTheirOwnPrinting) {
  for (const char* name : {"fillprint", "bigdata"}) {
    SCOPED_TRACE(name);
    auto m = startFirst(readFile(program(name)));
    for (int frames = 0; frames < 600 && m->ram(0x0602) != 1; frames += 10) ASSERT_TRUE(m->runFrames(10).reached());
    ASSERT_EQ(m->ram(0x0602), 1) << "the program did not finish";
    EXPECT_EQ(ramWord(*m, 0x0600), 0) << "bytes of its data changed by printing";
    // 30 lines scrolled the screen: rows 0..22 hold lines 8..30, from the
    // left margin (cc65's start-up sets it to 0).
    auto row = [&m](int r) {
      std::string s;
      for (int c = m->ram(atari::LMARGN); c < m->ram(atari::LMARGN) + 7; ++c)
        s += char(m->ram(uint16_t(0xBC40 + 40 * r + c)) + 0x20);
      return s;
    };
    EXPECT_EQ(row(0), "LINE 08");
    EXPECT_EQ(row(22), "LINE 30");
    if (std::string(name) == "fillprint") {
      EXPECT_EQ(m->ram(0x0603), 1) << "CIO status";
      EXPECT_EQ(row(23).substr(0, 3), "END");
    }
  }
}

TEST(StartState, AProgramThatSwitchesTheOsOffAtOnceKeepsALiveDisplay) {
  auto m = startFirst(readFile(program("osoff")));
  ASSERT_TRUE(m->runFrames(3).reached());
  ASSERT_EQ(m->ram(0x0600), 1) << "the program did not finish";
  EXPECT_EQ(m->nmien(), 0);
  EXPECT_EQ(m->dmactl(), 0x22);
  EXPECT_EQ(m->chbase(), 0xE0);
  // Every cell of the screen shows the lit blank glyph, in COLOR1's
  // luminance on COLOR2's hue, but for the cursor's cell, inverted; the
  // lines above the text stay the border.
  const machine::Picture picture = m->render();
  const uint32_t lit = machine::paletteRGB(0x9A), border = machine::paletteRGB(0x00);
  int litPixels = 0;
  for (int y = 24; y < 24 + 192; ++y)
    for (int x = 32; x < 32 + 320; ++x) litPixels += picture.pixel(x, y) == lit;
  EXPECT_EQ(litPixels, 320 * 192 - 8 * 8) << "the text area is not all lit";
  EXPECT_EQ(picture.pixel(100, 10), border);
  EXPECT_EQ(picture.pixel(10, 100), border);
}

TEST(StartState, TheKeyThatChoseIsNoLongerPendingInCh) {
  // LDA CH / STA $0600 / JMP *
  const Bytes reader = xex({{0x2000, {0xAD, 0xFC, 0x02, 0x8D, 0x00, 0x06, 0x4C, 0x06, 0x20}}, runSegment(0x2000)});
  auto m = boot(buildCart({{"Reads CH", reader}, {"Other", markProgram(2)}}));
  ASSERT_TRUE(m->runUntilPC(label("menu_loop")).reached());
  m->holdKey(kKeyA);
  ASSERT_TRUE(m->runUntilPC(label("handover")).reached());
  EXPECT_EQ(m->ram(atari::CH), kKeyA) << "the OS's keyboard interrupt took the key";
  releaseInputs(*m);
  ASSERT_TRUE(runToProgramStart(*m).reached());
  ASSERT_TRUE(m->runUntilPC(0x2006, 1).reached());
  EXPECT_EQ(m->ram(0x0600), 0xFF);
}

// A program whose data switch the vertical blank off (NMIEN $00, as a
// program does before it switches the OS off) gets no vertical blank to
// start after: it starts when the start wait gives up, a little more than a
// frame later, on NTSC and PAL alike, instead of never.
TEST(StartState, AProgramWhoseDataSwitchTheVerticalBlankOffStartsAFrameLater) {
  const Bytes program = xex({{0xD40E, {0x00}}, {0x2000, {0x4C, 0x00, 0x20}}, runSegment(0x2000)});
  for (const bool pal : {false, true}) {
    SCOPED_TRACE(pal ? "PAL" : "NTSC");
    machine::Config config;
    config.pal = pal;
    auto m = boot(buildCart({{"No blank", program}, {"Other", markProgram(2)}}), config);
    ASSERT_TRUE(m->runUntilPC(label("menu_loop")).reached());
    m->holdKey(kKeyA);
    ASSERT_EQ(runToLoader(*m), 0);
    ASSERT_TRUE(m->runUntilPC(label("start_wait"), 60).reached());
    const int frameCycles = 114 * (pal ? 312 : 262);
    auto now = [&] { return int64_t(m->frame()) * frameCycles + m->scanLine() * 114 + m->lineCycle(); };
    const int64_t waitFrom = now();
    const machine::RunResult r = m->runUntilPC(0x2000, 4);
    ASSERT_TRUE(r.reached()) << r.text;
    EXPECT_GT(now() - waitFrom, frameCycles) << "it waited a whole frame for a vertical blank";
    EXPECT_LT(now() - waitFrom, 2 * frameCycles);
    EXPECT_EQ(m->nmien() & 0x40, 0) << "the program's NMIEN kept";
  }
}

TEST(StartState, ExitThroughDosvecReturnsToTheMenuUnlessTheProgramLoadedOverTheHook) {
  // JMP (DOSVEC)
  const Segment exit = {0x2000, {0x6C, 0x0A, 0x00}};
  // Its own code at $0100: STA $0600 (A = $77 from the code before) / JMP *
  const Segment hook = {0x0100, {0x8D, 0x00, 0x06, 0x4C, 0x03, 0x01}};
  const Segment loadA = {0x1F00, {0xA9, 0x77, 0x4C, 0x00, 0x20}};  // LDA #$77 / JMP $2000
  struct Case {
    const char* name;
    Bytes program;
    bool menu;
  };
  const Case cases[] = {
      {"JMP (DOSVEC)", xex({exit, runSegment(0x2000)}), true},
      {"JMP (DOSVEC) after loading over $0100", xex({hook, loadA, exit, runSegment(0x1F00)}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = startFirst(c.program);
    const size_t from = m->events().size();
    if (c.menu) {
      ASSERT_TRUE(m->runUntilPC(label("menu_loop"), 300).reached());
      EXPECT_TRUE(happenedSince(*m, from, machine::EventKind::ColdStart));
    } else {
      ASSERT_TRUE(m->runUntilPC(0x0103, 2).reached()) << "the program's own code at $0100 ran";
      EXPECT_EQ(m->ram(0x0600), 0x77);
    }
  }
}

// Whatever chose the entry may still be held when the hand-over begins: it
// waits until it is let go, 2 seconds at most, before the program starts.
TEST(StartState, InputsHeldWhileChoosingAreLetGoBeforeTheProgramStarts) {
  struct Case {
    const char* name;
    std::function<void(machine::Machine&, bool)> hold;  // the input that chooses entry 0
    int heldFor;       // frames after the hand-over begins; -1: never let go
    bool pal = false;
  };
  const Case cases[] = {
      {"the letter key", [](machine::Machine& m, bool on) { on ? m.holdKey(kKeyA) : m.releaseKey(); }, 20},
      {"START", [](machine::Machine& m, bool on) { m.setConsole(on, false, false); }, 20},
      {"fire 1", [](machine::Machine& m, bool on) { m.setFire(0, on); }, 20},
      {"fire 2", [](machine::Machine& m, bool on) { m.setFire(1, on); }, 20},
      {"the letter key, never let go", [](machine::Machine& m, bool on) { if (on) m.holdKey(kKeyA); }, -1},
      {"START, never let go, PAL", [](machine::Machine& m, bool on) { m.setConsole(on, false, false); }, -1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    machine::Config config;
    config.pal = c.pal;
    auto m = boot(buildCart({{"First", markProgram(1)}, {"Second", markProgram(2)}}), config);
    ASSERT_TRUE(m->runUntilPC(label("menu_loop")).reached());
    tap(*m, [&m](bool on) { m->setConsole(false, on, false); });  // SELECT: row A, for START and fire
    c.hold(*m, true);
    ASSERT_TRUE(m->runUntilPC(label("handover"), 20).reached());
    const uint64_t handover = m->frame();
    m->pokeRam(kMarkAddr, 0);
    if (c.heldFor >= 0) {
      ASSERT_TRUE(m->runFrames(c.heldFor).reached());
      EXPECT_EQ(m->ram(kMarkAddr), 0) << "started while the input was held";
      c.hold(*m, false);
    }
    const uint64_t letGo = m->frame();
    ASSERT_TRUE(runToProgramStart(*m).reached());
    ASSERT_EQ(m->cpu().pc, kMarkCode);
    ASSERT_TRUE(m->runUntilPC(kMarkCode + 5, 1).reached());
    EXPECT_EQ(m->ram(kMarkAddr), 1) << "entry 0 started";
    EXPECT_EQ(m->ram(atari::CH), 0xFF);
    const uint64_t started = m->frame();
    if (c.heldFor >= 0) {
      EXPECT_LE(started - letGo, 5u) << "the start waited on after the release";
    } else {
      // 2 seconds of frames, then the load and the start wait.
      const uint64_t twoSeconds = c.pal ? 100 : 120;
      EXPECT_GE(started - handover, twoSeconds);
      EXPECT_LE(started - handover, twoSeconds + 5);
    }
  }
}
