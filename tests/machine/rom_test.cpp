// The stand-in OS ROM and its interrupt services on the machine: code run
// from $0600 without a power-on (the OS's RAM vectors set as its start sets
// them), watched through memory and faults.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine.h"
#include "rom.h"

extern const unsigned char tarvolin_bin[];

namespace {

using namespace machine;
using Bytes = std::vector<uint8_t>;

constexpr uint16_t kCode = 0x0600;

Bytes join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// The PIA set up as the OS does it: port B's lines outputs, both data
// registers at their ports, the OS ROM on.
const Bytes kPiaSetUp = {
    0xA9, 0xFF, 0x8D, 0x01, 0xD3,  // LDA #$FF / STA DDRB (PBCTL 0 at power-on)
    0xA9, 0x3C, 0x8D, 0x02, 0xD3,  // LDA #$3C / STA PACTL
    0x8D, 0x03, 0xD3,              // STA PBCTL
    0xA9, 0xFF, 0x8D, 0x01, 0xD3,  // LDA #$FF / STA PORTB
};
const Bytes kRomOff = {0xA9, 0xFE, 0x8D, 0x01, 0xD3};  // LDA #$FE / STA PORTB
const Bytes kBlankOn = {0xA9, 0x40, 0x8D, 0x0E, 0xD4, 0x58};  // LDA #$40 / STA NMIEN / CLI
Bytes jumpToSelf(uint16_t at) { return {0x4C, uint8_t(at), uint8_t(at >> 8)}; }
Bytes setvbv(uint8_t which, uint16_t to) {  // LDA #which / LDX #>to / LDY #<to / JSR SETVBV
  return {0xA9, which, 0xA2, uint8_t(to >> 8), 0xA0, uint8_t(to), 0x20, 0x5C, 0xE4};
}
// INC the byte / JMP there: a VVBLKD or VVBLKI routine that counts frames.
Bytes countThenJump(uint8_t counter, uint16_t to) { return {0xE6, counter, 0x4C, uint8_t(to), uint8_t(to >> 8)}; }

// The machine running `code` at $0600, the program's routines at $3000.
struct CodeRun {
  Machine m;
  CodeRun(const Bytes& code, const Bytes& routines = {}) {
    m.loadRam(kCode, code);
    m.loadRam(0x3000, routines);
    m.setCpu(Cpu{0, 0, 0, 0xFF, 0x04, kCode});
  }
};

// The ROM image copied into the RAM under it, as a program copies it.
void copyRom(Machine& m) {
  for (uint32_t a = rom::first; a <= 0xFFFF; a++)
    if (a < atari::ioFirst || a > atari::ioLast) m.pokeRam(uint16_t(a), rom::byteAt(uint16_t(a)));
}

uint32_t rtclock(const Machine& m) {
  return uint32_t(m.ram(atari::RTCLOK) << 16 | m.ram(atari::RTCLOK + 1) << 8 | m.ram(atari::RTCLOK + 2));
}

TEST(Rom, IsTheProjectsOwnLayout) {
  for (uint16_t i = 0; i < 0x400; i++)
    ASSERT_EQ(rom::byteAt(uint16_t(rom::font + i)), tarvolin_bin[0x0800 + i]) << "the menu's font at $E000";
  EXPECT_EQ(rom::byteAt(0xFFFA) | rom::byteAt(0xFFFB) << 8, entry::nmi);
  EXPECT_EQ(rom::byteAt(0xFFFC) | rom::byteAt(0xFFFD) << 8, entry::reset);
  EXPECT_EQ(rom::byteAt(0xFFFE) | rom::byteAt(0xFFFF) << 8, entry::irq);
  EXPECT_EQ(rom::byteAt(0xE406) | rom::byteAt(0xE407) << 8, entry::editorPutByte - 1) << "E:'s put-byte";
  for (uint16_t at : {atari::CIOV, atari::SETVBV, atari::SYSVBV, atari::WARMSV, atari::COLDSV, uint16_t(0xE459)})
    EXPECT_EQ(rom::kindAt(at), rom::ByteKind::Trap) << at;
  EXPECT_EQ(rom::byteAt(atari::XITVBV), 0x4C) << "XITVBV jumps to its code";
  EXPECT_EQ(rom::kindAt(0xF000), rom::ByteKind::Fill);
}

// Where a trap fires and where it does not, and what the machine says
// otherwise. Each case runs one frame.
TEST(Rom, TrapsFireOnlyAtTheRomsTrapBytesInRomOrInItsCopy) {
  const Bytes closeEditor = {0xA9, 0x0C, 0x8D, 0x42, 0x03, 0xA2, 0x00, 0x20, 0x56, 0xE4};  // CIO CLOSE
  const uint16_t loop = uint16_t(kCode + kPiaSetUp.size() + kRomOff.size() + closeEditor.size());
  struct Case {
    const char* what;
    bool copy;
    Bytes code;
    FaultCause fault;  // None: the run reaches the loop
    const char* text;
  } cases[] = {
      {"CIO in the ROM", false, join({kPiaSetUp, {0xEA, 0xEA, 0xEA, 0xEA, 0xEA}, closeEditor, jumpToSelf(loop)}),
       FaultCause::None, ""},
      {"CIO in its RAM copy", true, join({kPiaSetUp, kRomOff, closeEditor, jumpToSelf(loop)}), FaultCause::None,
       ""},
      {"CIO with the ROM off and no copy", false, join({kPiaSetUp, kRomOff, closeEditor}),
       FaultCause::UnwrittenOsRam, "execution at $E456 in the RAM under the switched-off OS ROM"},
      {"a jump to the ROM's fill", false, join({kPiaSetUp, {0x4C, 0x00, 0xF0}}), FaultCause::UndocumentedOsAddress,
       "a jump to $F000, an undocumented address of the OS ROM"},
      {"a jump to the fill of its copy", true, join({kPiaSetUp, kRomOff, {0x4C, 0x00, 0xF0}}),
       FaultCause::UndocumentedOsAddress, "a jump to $F000, an undocumented address of the OS ROM (in its copy"},
      {"a jump into a handler table", false, join({kPiaSetUp, {0x4C, 0x00, 0xE4}}),
       FaultCause::UndocumentedOsAddress, "a jump to $E400 (EDITRV, E:'s handler table), which is no code of the OS ROM"},
      // The program's own $02 at the font's place, not a trap address: a jam.
      {"a program's $02 under the ROM", false,
       join({kPiaSetUp, kRomOff, {0xA9, 0x02, 0x8D, 0x00, 0xE0, 0x4C, 0x00, 0xE0}}), FaultCause::UndocumentedOpcode,
       "undocumented opcode $02 at $E000"},
      {"SIOV, which the stand-in lacks", false, join({kPiaSetUp, {0x20, 0x59, 0xE4}}), FaultCause::OsNotProvided,
       "a call of SIOV ($E459), which the stand-in OS does not provide"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CodeRun run(c.code);
    if (c.copy) copyRom(run.m);
    run.m.pokeRam(atari::IOCB + atari::ICHID, 0x06);  // E: on IOCB 0, as the OS's start leaves it
    const RunResult r = run.m.runFrames(1);
    if (c.fault == FaultCause::None) {
      ASSERT_TRUE(r.reached()) << r.text;
      EXPECT_EQ(run.m.cpu().pc, loop);
      EXPECT_EQ(run.m.ram(atari::IOCB + atari::ICHID), 0xFF) << "IOCB 0 closed";
      continue;
    }
    ASSERT_EQ(r.reason, StopReason::Fault);
    EXPECT_EQ(run.m.events().back().cause, c.fault);
    EXPECT_NE(r.text.find(c.text), std::string::npos) << r.text;
  }
}

// The vertical blank with the ROM switched off: through the RAM copy it
// runs as from the ROM; without a copy or a vector of the program's own,
// the NMI goes through RAM that nothing wrote, a fault.
TEST(Rom, TheVerticalBlankUnderASwitchedOffRom) {
  const Bytes code = join({kPiaSetUp, kRomOff, kBlankOn});
  const uint16_t loop = uint16_t(kCode + code.size());
  {
    CodeRun run(join({code, jumpToSelf(loop)}));
    copyRom(run.m);
    ASSERT_TRUE(run.m.runFrames(10).reached());
    EXPECT_EQ(rtclock(run.m), 10u) << "the copy's vertical blank counts the frames";
  }
  {
    CodeRun run(join({code, jumpToSelf(loop)}));
    const RunResult r = run.m.runFrames(2);
    ASSERT_EQ(r.reason, StopReason::Fault);
    EXPECT_EQ(run.m.events().back().cause, FaultCause::UnwrittenOsRam);
    EXPECT_NE(r.text.find("an NMI taken through its vector at $FFFA"), std::string::npos) << r.text;
    EXPECT_EQ(run.m.scanLine(), kVblankLine);
  }
  {
    // The program's own vector and handler (INC $80 / RTI) under the ROM.
    const Bytes ownVector = {0xA9, 0x00, 0x8D, 0xFA, 0xFF, 0xA9, 0x30, 0x8D, 0xFB, 0xFF};
    CodeRun run(join({kPiaSetUp, kRomOff, ownVector, kBlankOn, jumpToSelf(uint16_t(loop + ownVector.size()))}),
            {0xE6, 0x80, 0x40});
    ASSERT_TRUE(run.m.runFrames(5).reached());
    EXPECT_EQ(run.m.ram(0x80), 5);
  }
}

// SETVBV, SYSVBV, XITVBV and the chains through VVBLKI and VVBLKD.
TEST(Rom, VerticalBlankRoutinesRunThroughTheirVectors) {
  struct Case {
    const char* what;
    Bytes setUp;      // after the PIA's set-up, before the vertical blank is on
    Bytes routines;   // at $3000
    uint8_t counter;  // its count after 10 frames
    uint32_t clock;   // RTCLOK after 10 frames
  } cases[] = {
      {"a deferred routine ending in XITVBV", setvbv(7, 0x3000), countThenJump(0x80, atari::XITVBV), 10, 10},
      {"an immediate routine ending in SYSVBV", setvbv(6, 0x3000), countThenJump(0x80, atari::SYSVBV), 10, 10},
      // The immediate part chained by hand (LDA VVBLKI / STA / LDA / STA into the JMP).
      {"an immediate routine chained to the old VVBLKI",
       {0xAD, 0x22, 0x02, 0x8D, 0x03, 0x30, 0xAD, 0x23, 0x02, 0x8D, 0x04, 0x30, 0xA9, 0x06, 0xA2, 0x30, 0xA0, 0x00,
        0x20, 0x5C, 0xE4},
       countThenJump(0x80, 0x0000), 10, 10},
      // CRITIC set: the short form skips the deferred part.
      {"a deferred routine with CRITIC set", join({setvbv(7, 0x3000), {0xA9, 0x01, 0x85, 0x42}}),
       countThenJump(0x80, atari::XITVBV), 0, 10},
      // Timer 1 runs out after 4 frames and calls CDTMA1 (INC $80 / RTS).
      {"system timer 1 and CDTMA1",
       join({{0xA9, 0x00, 0x8D, 0x26, 0x02, 0xA9, 0x30, 0x8D, 0x27, 0x02}, setvbv(1, 4)}), {0xE6, 0x80, 0x60}, 1, 10},
      // Timer 3 runs out after 3 frames and clears CDTMF3 ($80 holds it).
      {"system timer 3 and its flag", join({{0xA9, 0xFF, 0x8D, 0x2A, 0x02}, setvbv(3, 3)}), {}, 0, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes code = join({kPiaSetUp, c.setUp, kBlankOn});
    CodeRun run(join({code, jumpToSelf(uint16_t(kCode + code.size()))}), c.routines);
    run.m.pokeRam(0x80, 0);
    ASSERT_TRUE(run.m.runFrames(10).reached());
    EXPECT_EQ(run.m.ram(0x80), c.counter);
    EXPECT_EQ(rtclock(run.m), c.clock);
    if (std::string(c.what).find("timer 3") != std::string::npos) EXPECT_EQ(run.m.ram(atari::CDTMF3), 0);
  }
  CodeRun run(join({kPiaSetUp, setvbv(8, 0x3000)}));
  const RunResult r = run.m.runFrames(1);
  ASSERT_EQ(r.reason, StopReason::Fault);
  EXPECT_NE(r.text.find("SETVBV with A = $08"), std::string::npos) << r.text;
}

// A display list with a DLI on its 8th line: the NMI through VDSLST once a
// frame, with NMIST bit 7 set, on the mode line's last scan line.
TEST(Rom, DisplayListInterruptsGoThroughVdslst) {
  // Display list at $2000: 8 blank lines with DLI, a blank line, JVB.
  const Bytes dlist = {0xF0, 0x00, 0x41, 0x00, 0x20};
  // VDSLST = $3000 (LDA VCOUNT / STA $81 / INC $80 / RTI); DLISTL/H and
  // SDLSTL/H $2000, DMACTL and SDMCTL $22, NMIEN $C0.
  const Bytes setUp = {0xA9, 0x00, 0x8D, 0x00, 0x02, 0xA9, 0x30, 0x8D, 0x01, 0x02,  //
                       0xA9, 0x00, 0x8D, 0x30, 0x02, 0x8D, 0x02, 0xD4,              //
                       0xA9, 0x20, 0x8D, 0x31, 0x02, 0x8D, 0x03, 0xD4,              //
                       0xA9, 0x22, 0x8D, 0x2F, 0x02, 0x8D, 0x00, 0xD4,              //
                       0xA9, 0xC0, 0x8D, 0x0E, 0xD4, 0x58};
  const Bytes code = join({kPiaSetUp, setUp});
  CodeRun run(join({code, jumpToSelf(uint16_t(kCode + code.size()))}), {0xAD, 0x0B, 0xD4, 0x85, 0x81, 0xE6, 0x80, 0x40});
  run.m.loadRam(0x2000, dlist);
  run.m.pokeRam(0x80, 0);
  ASSERT_TRUE(run.m.runFrames(6).reached());
  EXPECT_GE(run.m.ram(0x80), 5);
  EXPECT_LE(run.m.ram(0x80), 6);
  EXPECT_EQ(run.m.ram(0x81), (kFirstDisplayLine + 7) / 2) << "VCOUNT on the mode line's last line";
}

// POKEY's timer 1 through VTIMR1: AUDF1 $FF at 64 kHz is an interrupt every
// 256 * 28 = 7,168 cycles, about 4.2 a frame of 29,868.
TEST(Rom, PokeyTimerInterruptsGoThroughTheirVectors) {
  // VTIMR1 = $3000 (INC $80 / PLA / RTI); AUDCTL 0, AUDF1 $FF; POKMSK and
  // IRQEN $01; STIMER; CLI.
  const Bytes setUp = {0xA9, 0x00, 0x8D, 0x10, 0x02, 0xA9, 0x30, 0x8D, 0x11, 0x02,  //
                       0xA9, 0x00, 0x8D, 0x08, 0xD2, 0xA9, 0xFF, 0x8D, 0x00, 0xD2,  //
                       0xA9, 0x01, 0x85, 0x10, 0x8D, 0x0E, 0xD2, 0x8D, 0x09, 0xD2, 0x58};
  const Bytes code = join({kPiaSetUp, setUp});
  CodeRun run(join({code, jumpToSelf(uint16_t(kCode + code.size()))}), {0xE6, 0x80, 0x68, 0x40});
  run.m.pokeRam(0x80, 0);
  ASSERT_TRUE(run.m.runFrames(10).reached());
  const int expected = int(10 * kCyclesPerLine * kLinesNTSC / 7168);
  EXPECT_GE(run.m.ram(0x80), expected - 1);
  EXPECT_LE(run.m.ram(0x80), expected + 1);
}

}  // namespace

namespace {

// With interrupts masked a program polls IRQST: timer 1's bit goes low
// when its count passes zero, and IRQEN cleared drops it.
TEST(Rom, IrqstShowsAPendingTimerWhileInterruptsAreMasked) {
  // SEI; AUDCTL 0, AUDF1 $FF, IRQEN $01, STIMER; poll: LDA IRQST / AND #$01 /
  // BNE poll; LDA #0 / STA IRQEN; LDA IRQST / STA $80; spin.
  const Bytes code = join({kPiaSetUp,
                           {0x78, 0xA9, 0x00, 0x8D, 0x08, 0xD2, 0xA9, 0xFF, 0x8D, 0x00, 0xD2, 0xA9, 0x01, 0x8D,
                            0x0E, 0xD2, 0x8D, 0x09, 0xD2}});
  const uint16_t poll = uint16_t(kCode + code.size());
  const Bytes rest = {0xAD, 0x0E, 0xD2, 0x29, 0x01, 0xD0, 0xF9, 0xA9, 0x00, 0x8D, 0x0E, 0xD2, 0xAD, 0x0E, 0xD2,
                      0x85, 0x80};
  CodeRun run(join({code, rest, jumpToSelf(uint16_t(poll + rest.size()))}));
  run.m.pokeRam(0x80, 0);
  ASSERT_TRUE(run.m.runUntilPC(uint16_t(poll + 7), 1).reached()) << "the poll sees the timer's bit low";
  EXPECT_GE(run.m.cycles(), 7168u);
  ASSERT_TRUE(run.m.runFrames(1).reached());
  EXPECT_EQ(run.m.ram(0x80), 0xFF) << "IRQEN cleared: nothing pending";
}

}  // namespace
