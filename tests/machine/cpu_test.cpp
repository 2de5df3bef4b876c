// The 6502 core on a flat 64 KB bus: the standard functional test, cycle
// counts, decimal mode, flags, interrupts and the undocumented opcodes.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "cpu6502.h"
#include "files.h"

namespace {

using machine::Cpu6502;
namespace flag = machine::flag;

// The memory that the core is instantiated with. The array has one byte for each 16-bit address,
// so the accessors need no bounds check. It starts zeroed, which the tests rely on: an operand,
// pointer or vector that a case doesn't set reads as 0.
struct FlatBus {
  std::array<uint8_t, 0x10000> mem{};
  uint8_t read(uint16_t a) { return mem[a]; }
  void write(uint16_t a, uint8_t v) { mem[a] = v; }
  // Takes two addresses and ignores them. The tests judge calls by registers, memory and cycles
  // alone.
  void jsr(uint16_t, uint16_t) {}
};

// Steps the image until an instruction leaves pc where it was, then checks that this happened at
// the success address and not at the trap of a failed case.
TEST(CpuFunctionalTest, ReachesTheSuccessTrap) {
  const std::string path = std::string(CPU_TESTS_DIR) + "/6502_functional_test.bin";
  const std::vector<uint8_t> image = tests::readFile(path);
  // An empty result counts as a missing image, so the test is skipped instead of failing on a tree
  // without it.
  if (image.empty())
    GTEST_SKIP() << "the 6502 functional test image is not here (" << path
                 << "): shared/ is not beside this source tree";
  // The image is copied over the bus from address 0, so it must fill it exactly. The assertion
  // also stops a longer image from running past the end of the array.
  ASSERT_EQ(image.size(), 0x10000u);
  FlatBus bus;
  std::copy(image.begin(), image.end(), bus.mem.begin());
  Cpu6502<FlatBus> cpu(bus);
  // Execution begins at $0400 by setting pc directly; no reset is run here.
  cpu.pc = 0x0400;
  uint64_t instructions = 0;
  // The limit only ends a run that never traps. It is well above the 30,646,177 instructions
  // expected, so a run that reaches it fails the count check below.
  for (; instructions < 100000000; instructions++) {
    // Kept from before the step, both to recognise an instruction that jumps to itself and to name
    // the address if the opcode isn't executed.
    const uint16_t at = cpu.pc;
    // A return of 0 means that the core did not execute the opcode; any other value is the cycle
    // count.
    ASSERT_NE(cpu.step(), 0) << "undocumented opcode at $" << std::hex << at;
    if (cpu.pc == at) break;  // JMP * or Bxx *: trapped
  }
  // On failure the message gives the trap address and the byte at $0200 that numbers the test
  // case. The cast to int matters, since a uint8_t would be streamed as a character.
  EXPECT_EQ(cpu.pc, 0x3469) << "trapped at $" << std::hex << cpu.pc << ", test case $"
                            << int(bus.mem[0x0200]);
  EXPECT_EQ(bus.mem[0x0200], 0xF0);
  // The break leaves the loop before the increment, so the trapping instruction isn't in the
  // counter yet and is added here.
  EXPECT_EQ(instructions + 1, 30646177u);
}

// One instruction at $1000 (or where the case puts it) on prepared memory.
struct CycleCase {
  const char* name;
  // Opcode first, then the operand with its low byte first, as it lies in memory.
  std::vector<uint8_t> code;
  uint8_t x, y;
  // Flags before the instruction. The test adds the unused bit, so the rows leave it out.
  uint8_t p;
  int cycles;
  // Last and with a default, so most rows can omit it. Only the branch cases whose page crossing
  // depends on their own address set it.
  uint16_t at = 0x1000;
};

class CycleCount : public ::testing::TestWithParam<CycleCase> {};

// Places the code, sets the registers and runs exactly one step. Only the cycles are compared, so
// it doesn't matter where an RTS or a BRK ends up.
TEST_P(CycleCount, MatchesTheNmosTable) {
  const CycleCase& c = GetParam();
  FlatBus bus;
  for (size_t i = 0; i < c.code.size(); i++) bus.mem[c.at + i] = c.code[i];
  // Y = 1 moves this pointer from $20FF to $2100 and crosses a page, while the one at $90 stays in
  // page $20 with Y = $10. The (zp,X) row also ends at the second pointer: $80 + X of $10 is $90.
  bus.mem[0x0080] = 0xFF;  // pointer $80/$81 = $20FF for (zp),Y
  bus.mem[0x0081] = 0x20;
  bus.mem[0x0090] = 0x00;  // pointer $90/$91 = $2000
  bus.mem[0x0091] = 0x20;
  Cpu6502<FlatBus> cpu(bus);
  cpu.pc = c.at;
  cpu.x = c.x;
  cpu.y = c.y;
  cpu.p = c.p | flag::U;
  cpu.s = 0xFD;
  EXPECT_EQ(cpu.step(), c.cycles) << c.name;
}

constexpr uint8_t kNone = 0;
// A read pays a cycle for crossing a page: $20F8 + $10 is $2108, so 5 instead of 4. Stores and
// read-modify-writes have a fixed count, crossing or not. A branch costs 2, one more if taken and
// another if the target is in a different page from the next instruction: from $10F0 that is $10F2
// + $10 = $1102, and from $1010 it is $1012 - $80 = $0F92, so both take 4.
INSTANTIATE_TEST_SUITE_P(
    Instructions, CycleCount,
    ::testing::Values(
        CycleCase{"LDA abs,X same page", {0xBD, 0x00, 0x20}, 0x10, 0, kNone, 4},
        CycleCase{"LDA abs,X crossing", {0xBD, 0xF8, 0x20}, 0x10, 0, kNone, 5},
        CycleCase{"LDX abs,Y crossing", {0xBE, 0xF8, 0x20}, 0, 0x10, kNone, 5},
        CycleCase{"LDA (zp),Y same page", {0xB1, 0x90}, 0, 0x10, kNone, 5},
        CycleCase{"LDA (zp),Y crossing", {0xB1, 0x80}, 0, 0x01, kNone, 6},
        CycleCase{"STA abs,X never extra", {0x9D, 0x00, 0x20}, 0x10, 0, kNone, 5},
        CycleCase{"STA (zp),Y never extra", {0x91, 0x90}, 0, 0x10, kNone, 6},
        CycleCase{"STA (zp,X)", {0x81, 0x80}, 0x10, 0, kNone, 6},
        CycleCase{"ASL abs,X", {0x1E, 0x00, 0x20}, 0, 0, kNone, 7},
        CycleCase{"INC zp,X", {0xF6, 0x80}, 1, 0, kNone, 6},
        CycleCase{"LSR A", {0x4A}, 0, 0, kNone, 2},
        CycleCase{"BNE not taken", {0xD0, 0x10}, 0, 0, flag::Z, 2},
        CycleCase{"BNE taken same page", {0xD0, 0x10}, 0, 0, kNone, 3},
        CycleCase{"BNE taken crossing", {0xD0, 0x10}, 0, 0, kNone, 4, 0x10F0},
        CycleCase{"BCS taken backward crossing", {0xB0, 0x80}, 0, 0, flag::C, 4, 0x1010},
        CycleCase{"JMP abs", {0x4C, 0x00, 0x30}, 0, 0, kNone, 3},
        CycleCase{"JMP (ind)", {0x6C, 0x00, 0x30}, 0, 0, kNone, 5},
        CycleCase{"JSR", {0x20, 0x00, 0x30}, 0, 0, kNone, 6},
        CycleCase{"RTS", {0x60}, 0, 0, kNone, 6},
        CycleCase{"RTI", {0x40}, 0, 0, kNone, 6},
        CycleCase{"BRK", {0x00}, 0, 0, kNone, 7},
        CycleCase{"PHA", {0x48}, 0, 0, kNone, 3},
        CycleCase{"PLP", {0x28}, 0, 0, kNone, 4},
        CycleCase{"CMP zp,X", {0xD5, 0x10}, 1, 0, kNone, 4},
        CycleCase{"BIT abs", {0x2C, 0x00, 0x20}, 0, 0, kNone, 4},
        CycleCase{"NOP", {0xEA}, 0, 0, kNone, 2}),
    [](const ::testing::TestParamInfo<CycleCase>& i) {
      // GoogleTest accepts only letters, digits and underscores in a parameter name, so "LDA abs,X
      // same page" becomes LDA_abs_X_same_page. Names must still differ after this replacement,
      // because duplicates are rejected.
      std::string n = i.param.name;
      // By reference, so the string is edited in place. The cast below is needed because isalnum
      // is undefined for a negative char.
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

// ADC or SBC of an immediate operand.
struct ArithCase {
  // Chooses between the two immediate opcodes, SBC ($E9) and ADC ($69).
  bool subtract;
  bool decimal;
  uint8_t a, m;
  // For a subtraction the carry is an inverted borrow: set means that nothing more is taken away,
  // clear takes away one more.
  bool carryIn;
  uint8_t result;
  // After a subtraction, false means that a borrow was needed.
  bool carry;
  bool overflow;  // checked in binary mode only
};

class Arithmetic : public ::testing::TestWithParam<ArithCase> {};

// Runs one immediate ADC or SBC and compares the accumulator and carry in both modes, the other
// arithmetic flags in binary only.
TEST_P(Arithmetic, GivesResultAndCarry) {
  const ArithCase& c = GetParam();
  FlatBus bus;
  bus.mem[0x1000] = c.subtract ? 0xE9 : 0x69;
  bus.mem[0x1001] = c.m;
  Cpu6502<FlatBus> cpu(bus);
  cpu.pc = 0x1000;
  cpu.a = c.a;
  cpu.p = flag::U | (c.decimal ? flag::D : 0) | (c.carryIn ? flag::C : 0);
  cpu.step();
  EXPECT_EQ(cpu.a, c.result);
  EXPECT_EQ(bool(cpu.p & flag::C), c.carry);
  // On the NMOS part N, V and Z don't follow the decimal result. For $99 + $01 the accumulator
  // becomes $00, yet Z comes from the binary sum $9A and stays clear. The rows therefore carry no
  // expectation for them.
  if (!c.decimal) {
    // The masked value is the flag's bit and not 1, so it is reduced to bool before comparing.
    EXPECT_EQ(bool(cpu.p & flag::V), c.overflow);
    EXPECT_EQ(bool(cpu.p & flag::N), bool(c.result & 0x80));
    EXPECT_EQ(bool(cpu.p & flag::Z), c.result == 0);
  }
}

// Binary: $50 - $B0 is 80 - (-80) = 160, too large for a signed byte, so the result $A0 comes with
// overflow, and with carry clear for the unsigned borrow. $10 - $10 with carry clear takes one
// more away and gives $FF. Decimal: 58 + 46 + 1 = 105 leaves $05 and a carry; 21 - 34 = -13 wraps
// to $87 with a borrow; 32 - 2 - 1 = 29 uses the incoming borrow.
INSTANTIATE_TEST_SUITE_P(
    BinaryAndDecimal, Arithmetic,
    ::testing::Values(
        ArithCase{false, false, 0x50, 0x50, false, 0xA0, false, true},
        ArithCase{false, false, 0xFF, 0x01, false, 0x00, true, false},
        ArithCase{false, false, 0x7F, 0x00, true, 0x80, false, true},
        ArithCase{true, false, 0x50, 0xB0, true, 0xA0, false, true},
        ArithCase{true, false, 0x00, 0x01, true, 0xFF, false, false},
        ArithCase{true, false, 0x10, 0x10, false, 0xFF, false, false},
        ArithCase{false, true, 0x09, 0x01, false, 0x10, false, false},
        ArithCase{false, true, 0x99, 0x01, false, 0x00, true, false},
        ArithCase{false, true, 0x58, 0x46, true, 0x05, true, false},
        ArithCase{false, true, 0x12, 0x34, false, 0x46, false, false},
        ArithCase{true, true, 0x00, 0x01, true, 0x99, false, false},
        ArithCase{true, true, 0x46, 0x12, true, 0x34, true, false},
        ArithCase{true, true, 0x40, 0x13, true, 0x27, true, false},
        ArithCase{true, true, 0x21, 0x34, true, 0x87, false, false},
        ArithCase{true, true, 0x32, 0x02, false, 0x29, true, false}));

// JMP ($30FF) has its pointer on the last byte of a page. The low byte comes from $30FF and the
// high byte from $3000, the start of the same page, which gives $1234.
TEST(Cpu, IndirectJumpDoesNotCarryIntoThePointerHighByte) {
  FlatBus bus;
  bus.mem[0x1000] = 0x6C;
  bus.mem[0x1001] = 0xFF;
  bus.mem[0x1002] = 0x30;
  bus.mem[0x30FF] = 0x34;
  bus.mem[0x3000] = 0x12;  // the NMOS part reads the high byte here
  // A decoy: a core that carried into the next page would take its high byte here and land at
  // $5634.
  bus.mem[0x3100] = 0x56;
  Cpu6502<FlatBus> cpu(bus);
  cpu.pc = 0x1000;
  cpu.step();
  EXPECT_EQ(cpu.pc, 0x1234);
}

// Enters an interrupt directly from a known state, checks the stack frame, then runs the RTI at
// the handler's address and expects the whole state back.
TEST(Cpu, InterruptPushesStateWithBreakClearAndRtiRestoresIt) {
  FlatBus bus;
  // The vector is stored low byte first and points at $4000.
  bus.mem[0xFFFA] = 0x00;
  bus.mem[0xFFFB] = 0x40;
  bus.mem[0x4000] = 0x40;  // RTI
  Cpu6502<FlatBus> cpu(bus);
  cpu.pc = 0x1234;
  // With the stack pointer at the top, the three pushes land at $01FF, $01FE and $01FD, and the
  // pointer ends at $FC.
  cpu.s = 0xFF;
  cpu.p = flag::U | flag::C | flag::D;
  // The argument is the address of the vector, not of the handler; the return value is the cycle
  // count.
  EXPECT_EQ(cpu.interrupt(0xFFFA), 7);
  EXPECT_EQ(cpu.pc, 0x4000);
  EXPECT_EQ(cpu.s, 0xFC);
  EXPECT_EQ(bus.mem[0x01FF], 0x12);
  EXPECT_EQ(bus.mem[0x01FE], 0x34);
  // A clear B in the pushed flags is how a handler tells an interrupt from a BRK, which sets it.
  EXPECT_EQ(bus.mem[0x01FD] & flag::B, 0);
  EXPECT_TRUE(cpu.p & flag::I);
  cpu.step();
  EXPECT_EQ(cpu.pc, 0x1234);
  EXPECT_EQ(cpu.p, flag::U | flag::C | flag::D);
  EXPECT_EQ(cpu.s, 0xFF);
}

// BRK is one byte long but skips the byte after it: at $1000 it pushes $1002, high byte first, so
// an RTI resumes past the padding.
TEST(Cpu, BrkPushesTheAddressPastItsPaddingWithBreakSet) {
  FlatBus bus;
  bus.mem[0x1000] = 0x00;
  // BRK goes through the vector at $FFFE, here $5000.
  bus.mem[0xFFFE] = 0x00;
  bus.mem[0xFFFF] = 0x50;
  Cpu6502<FlatBus> cpu(bus);
  cpu.pc = 0x1000;
  cpu.s = 0xFF;
  cpu.step();
  EXPECT_EQ(cpu.pc, 0x5000);
  EXPECT_EQ(bus.mem[0x01FF], 0x10);
  EXPECT_EQ(bus.mem[0x01FE], 0x02);
  EXPECT_TRUE(bus.mem[0x01FD] & flag::B);
}

TEST(Cpu, ReadModifyWriteWritesTheOldValueFirst) {
  // Its write hides the base's, which isn't virtual. The log works only because the core below is
  // instantiated with LoggingBus itself, so that its calls bind to this version.
  struct LoggingBus : FlatBus {
    std::vector<std::pair<uint16_t, uint8_t>> writes;
    void write(uint16_t a, uint8_t v) {
      writes.push_back({a, v});
      mem[a] = v;
    }
  } bus;
  bus.mem[0x1000] = 0xEE;  // INC $2000
  bus.mem[0x1001] = 0x00;
  bus.mem[0x1002] = 0x20;
  bus.mem[0x2000] = 0x41;
  Cpu6502<LoggingBus> cpu(bus);
  cpu.pc = 0x1000;
  cpu.step();
  ASSERT_EQ(bus.writes.size(), 2u);
  // The casts give the pair the same element types as the log. The old value $41 must come before
  // the incremented $42, since a hardware register would notice both writes.
  EXPECT_EQ(bus.writes[0], std::make_pair(uint16_t(0x2000), uint8_t(0x41)));
  EXPECT_EQ(bus.writes[1], std::make_pair(uint16_t(0x2000), uint8_t(0x42)));
}

// The first twelve opcodes are the JAMs, the other eight the unstable ones. For each the core must
// return 0 and leave pc on the opcode, so that a caller can see where it stopped.
TEST(Cpu, JamsAndUnstableOpcodesAreNotExecuted) {
  for (uint8_t op : {0x02, 0x12, 0x22, 0x32, 0x42, 0x52, 0x62, 0x72, 0x92, 0xB2, 0xD2, 0xF2,
                     0x8B, 0xAB, 0x93, 0x9F, 0x9B, 0x9C, 0x9E, 0xBB}) {
    FlatBus bus;
    bus.mem[0x1000] = op;
    Cpu6502<FlatBus> cpu(bus);
    cpu.pc = 0x1000;
    EXPECT_EQ(cpu.step(), 0) << "opcode " << int(op);
    EXPECT_EQ(cpu.pc, 0x1000);
  }
}

// One stable undocumented instruction at $1000 on prepared memory: the
// operand's byte at `ea` before and after, the registers and the flags
// after, and the cycles. Pointers: $80/$81 = $20FF, $90/$91 = $2000.
struct UndocumentedCase {
  const char* name;
  std::vector<uint8_t> code;
  uint8_t a, x, y, p;
  // Effective address of the memory operand. 0 means that there is none, so a case can't use
  // address 0 as its operand.
  uint16_t ea;
  uint8_t before;
  // Y has no field here because no case may change it. The expected flags leave out the unused
  // bit, which the test adds.
  uint8_t wantA, wantX, wantP, after;
  int cycles;
};

class Undocumented : public ::testing::TestWithParam<UndocumentedCase> {};

// Runs one instruction and compares every register, so a case also fails on a side effect such as
// a disturbed flag, Y or stack pointer.
TEST_P(Undocumented, GivesTheNmosResultFlagsAndCycles) {
  const UndocumentedCase& c = GetParam();
  FlatBus bus;
  std::copy(c.code.begin(), c.code.end(), bus.mem.begin() + 0x1000);
  bus.mem[0x0080] = 0xFF;
  bus.mem[0x0081] = 0x20;
  bus.mem[0x0090] = 0x00;
  bus.mem[0x0091] = 0x20;
  // Written after the code and the pointers, so an operand address must not overlap them.
  if (c.ea) bus.mem[c.ea] = c.before;
  Cpu6502<FlatBus> cpu(bus);
  cpu.pc = 0x1000;
  cpu.a = c.a;
  cpu.x = c.x;
  cpu.y = c.y;
  cpu.p = c.p | flag::U;
  cpu.s = 0xFD;
  EXPECT_EQ(cpu.step(), c.cycles);
  // None of these instructions jumps, so pc must advance by exactly the length of the code.
  EXPECT_EQ(cpu.pc, 0x1000 + c.code.size());
  // The casts make a failure print numbers instead of characters.
  EXPECT_EQ(int(cpu.a), int(c.wantA));
  EXPECT_EQ(int(cpu.x), int(c.wantX));
  EXPECT_EQ(int(cpu.y), int(c.y));
  EXPECT_EQ(int(cpu.p), int(c.wantP | flag::U));
  EXPECT_EQ(cpu.s, 0xFD);
  // For loads and NOPs the two bytes in the row are equal, so this checks that memory was left
  // alone.
  if (c.ea) EXPECT_EQ(int(bus.mem[c.ea]), int(c.after));
}

// Short forms of the masks, so that each row of the table fits on a line.
constexpr uint8_t N = flag::N, V = flag::V, D = flag::D, Z = flag::Z, C = flag::C, I = flag::I;
// SLO zp: $C1 shifts to $82 with bit 7 into C, and $01 | $82 = $83 sets N. RRA zp: $02 with C set
// rotates to $81 and C clear, so $01 + $81 = $82. SBX: ($0F & $F3) - 1 = $02, ignoring the
// incoming carry. ARR: $C0 with C set becomes $E0; C is its bit 6, and V is bit 6 XOR bit 5, here
// 0. Decimal ARR: $FF rotates to $7F, then the low digit becomes 5 and the high digit D, giving
// $D5 with C set.
INSTANTIATE_TEST_SUITE_P(
    StableOpcodes, Undocumented,
    ::testing::Values(
        // SLO: ASL memory, then ORA.
        UndocumentedCase{"SLO zp", {0x07, 0x40}, 0x01, 0, 0, kNone, 0x40, 0xC1, 0x83, 0, N | C, 0x82, 5},
        UndocumentedCase{"SLO zp,X zero", {0x17, 0x40}, 0x00, 1, 0, C, 0x41, 0x00, 0x00, 1, Z, 0x00, 6},
        UndocumentedCase{"SLO abs", {0x0F, 0x00, 0x20}, 0x10, 0, 0, kNone, 0x2000, 0x01, 0x12, 0, kNone, 0x02, 6},
        UndocumentedCase{"SLO abs,X", {0x1F, 0xF8, 0x20}, 0x00, 0x10, 0, kNone, 0x2108, 0x40, 0x80, 0x10, N, 0x80, 7},
        UndocumentedCase{"SLO abs,Y", {0x1B, 0x00, 0x20}, 0x00, 0, 0x05, kNone, 0x2005, 0x80, 0x00, 0, Z | C, 0x00, 7},
        UndocumentedCase{"SLO (zp,X)", {0x03, 0x80}, 0x00, 0x10, 0, kNone, 0x2000, 0x03, 0x06, 0x10, kNone, 0x06, 8},
        UndocumentedCase{"SLO (zp),Y crossing", {0x13, 0x80}, 0x00, 0, 0x01, kNone, 0x2100, 0x03, 0x06, 0, kNone, 0x06, 8},
        // RLA: ROL memory, then AND.
        UndocumentedCase{"RLA zp", {0x27, 0x40}, 0xFF, 0, 0, C, 0x40, 0x80, 0x01, 0, C, 0x01, 5},
        UndocumentedCase{"RLA abs,Y", {0x3B, 0x00, 0x20}, 0x0F, 0, 0x02, kNone, 0x2002, 0x48, 0x00, 0, Z, 0x90, 7},
        UndocumentedCase{"RLA (zp),Y", {0x33, 0x90}, 0xF0, 0, 0x01, kNone, 0x2001, 0x7F, 0xF0, 0, N, 0xFE, 8},
        // SRE: LSR memory, then EOR.
        UndocumentedCase{"SRE zp", {0x47, 0x40}, 0xFF, 0, 0, kNone, 0x40, 0x03, 0xFE, 0, N | C, 0x01, 5},
        UndocumentedCase{"SRE abs,X", {0x5F, 0x00, 0x20}, 0x01, 0x01, 0, kNone, 0x2001, 0x02, 0x00, 0x01, Z, 0x01, 7},
        UndocumentedCase{"SRE (zp,X)", {0x43, 0x80}, 0x00, 0x10, 0, kNone, 0x2000, 0x80, 0x40, 0x10, kNone, 0x40, 8},
        // RRA: ROR memory, then ADC with the carry the rotate left.
        UndocumentedCase{"RRA zp", {0x67, 0x40}, 0x01, 0, 0, C, 0x40, 0x02, 0x82, 0, N, 0x81, 5},
        UndocumentedCase{"RRA zp carry from the rotate", {0x67, 0x40}, 0x10, 0, 0, kNone, 0x40, 0x01, 0x11, 0, kNone, 0x00, 5},
        UndocumentedCase{"RRA abs overflow", {0x6F, 0x00, 0x20}, 0x7F, 0, 0, kNone, 0x2000, 0x02, 0x80, 0, N | V, 0x01, 6},
        UndocumentedCase{"RRA zp decimal", {0x67, 0x40}, 0x09, 0, 0, D, 0x40, 0x02, 0x10, 0, D, 0x01, 5},
        UndocumentedCase{"RRA (zp),Y", {0x73, 0x90}, 0x00, 0, 0x00, kNone, 0x2000, 0x00, 0x00, 0, Z, 0x00, 8},
        // DCP: DEC memory, then CMP.
        UndocumentedCase{"DCP zp equal", {0xC7, 0x40}, 0x00, 0, 0, kNone, 0x40, 0x01, 0x00, 0, Z | C, 0x00, 5},
        UndocumentedCase{"DCP zp,X below", {0xD7, 0x40}, 0x10, 0x02, 0, C, 0x42, 0x00, 0x10, 0x02, kNone, 0xFF, 6},
        UndocumentedCase{"DCP abs,Y above", {0xDB, 0xFF, 0x20}, 0x80, 0, 0x01, kNone, 0x2100, 0x11, 0x80, 0, C, 0x10, 7},
        UndocumentedCase{"DCP (zp,X)", {0xC3, 0x80}, 0x05, 0x10, 0, kNone, 0x2000, 0x06, 0x05, 0x10, Z | C, 0x05, 8},
        // ISC: INC memory, then SBC.
        UndocumentedCase{"ISC zp", {0xE7, 0x40}, 0x05, 0, 0, C, 0x40, 0xFF, 0x05, 0, C, 0x00, 5},
        UndocumentedCase{"ISC abs borrow", {0xEF, 0x00, 0x20}, 0x05, 0, 0, C, 0x2000, 0x05, 0xFF, 0, N, 0x06, 6},
        UndocumentedCase{"ISC zp decimal", {0xE7, 0x40}, 0x10, 0, 0, D | C, 0x40, 0x08, 0x01, 0, D | C, 0x09, 5},
        UndocumentedCase{"ISC (zp),Y", {0xF3, 0x80}, 0x80, 0, 0x01, C, 0x2100, 0x00, 0x7F, 0, V | C, 0x01, 8},
        UndocumentedCase{"ISC abs,X", {0xFF, 0x00, 0x20}, 0x03, 0x04, 0, C, 0x2004, 0x02, 0x00, 0x04, Z | C, 0x03, 7},
        // LAX: LDA and LDX.
        UndocumentedCase{"LAX zp", {0xA7, 0x40}, 0x00, 0x00, 0, Z, 0x40, 0x80, 0x80, 0x80, N, 0x80, 3},
        UndocumentedCase{"LAX zp,Y", {0xB7, 0x40}, 0x11, 0x22, 0x01, N, 0x41, 0x00, 0x00, 0x00, Z, 0x00, 4},
        UndocumentedCase{"LAX abs", {0xAF, 0x00, 0x20}, 0, 0, 0, kNone, 0x2000, 0x42, 0x42, 0x42, kNone, 0x42, 4},
        UndocumentedCase{"LAX abs,Y", {0xBF, 0x00, 0x20}, 0, 0, 0x10, kNone, 0x2010, 0x42, 0x42, 0x42, kNone, 0x42, 4},
        UndocumentedCase{"LAX abs,Y crossing", {0xBF, 0xF8, 0x20}, 0, 0, 0x10, kNone, 0x2108, 0x42, 0x42, 0x42, kNone, 0x42, 5},
        UndocumentedCase{"LAX (zp,X)", {0xA3, 0x80}, 0, 0x10, 0, kNone, 0x2000, 0x42, 0x42, 0x42, kNone, 0x42, 6},
        UndocumentedCase{"LAX (zp),Y", {0xB3, 0x90}, 0, 0, 0x01, kNone, 0x2001, 0x42, 0x42, 0x42, kNone, 0x42, 5},
        UndocumentedCase{"LAX (zp),Y crossing", {0xB3, 0x80}, 0, 0, 0x01, kNone, 0x2100, 0xFF, 0xFF, 0xFF, N, 0xFF, 6},
        // SAX: stores A AND X and changes no flag.
        UndocumentedCase{"SAX zp", {0x87, 0x40}, 0xF0, 0x3C, 0, Z | C, 0x40, 0x00, 0xF0, 0x3C, Z | C, 0x30, 3},
        UndocumentedCase{"SAX zp,Y", {0x97, 0x40}, 0xFF, 0x80, 0x02, kNone, 0x42, 0x00, 0xFF, 0x80, kNone, 0x80, 4},
        UndocumentedCase{"SAX abs", {0x8F, 0x00, 0x20}, 0x0F, 0xF0, 0, N, 0x2000, 0x55, 0x0F, 0xF0, N, 0x00, 4},
        UndocumentedCase{"SAX (zp,X)", {0x83, 0x80}, 0x33, 0x10, 0, kNone, 0x2000, 0x00, 0x33, 0x10, kNone, 0x10, 6},
        // The immediate ones.
        UndocumentedCase{"ANC # sets C from N", {0x0B, 0x80}, 0xFF, 0, 0, kNone, 0, 0, 0x80, 0, N | C, 0, 2},
        UndocumentedCase{"ANC # at $2B", {0x2B, 0x01}, 0x03, 0, 0, C, 0, 0, 0x01, 0, kNone, 0, 2},
        UndocumentedCase{"ALR #", {0x4B, 0x03}, 0xFF, 0, 0, kNone, 0, 0, 0x01, 0, C, 0, 2},
        UndocumentedCase{"ALR # to zero", {0x4B, 0x01}, 0x01, 0, 0, N, 0, 0, 0x00, 0, Z | C, 0, 2},
        UndocumentedCase{"ARR # C from bit 6", {0x6B, 0xFF}, 0xC0, 0, 0, C, 0, 0, 0xE0, 0, N | C, 0, 2},
        UndocumentedCase{"ARR # V from bits 6 and 5", {0x6B, 0xFF}, 0x40, 0, 0, kNone, 0, 0, 0x20, 0, V, 0, 2},
        UndocumentedCase{"ARR # zero", {0x6B, 0x00}, 0xFF, 0, 0, N, 0, 0, 0x00, 0, Z, 0, 2},
        UndocumentedCase{"ARR # the carry into bit 7", {0x6B, 0x00}, 0xFF, 0, 0, C, 0, 0, 0x80, 0, N, 0, 2},
        // With D set: each digit adjusted, N the carry in, V from the AND's
        // bit 6 against the result's.
        UndocumentedCase{"ARR # decimal, both digits", {0x6B, 0xFF}, 0xFF, 0, 0, D, 0, 0, 0xD5, 0, D | C, 0, 2},
        UndocumentedCase{"ARR # decimal, the low digit", {0x6B, 0xFF}, 0x45, 0, 0, D | C, 0, 0, 0xA8, 0, D | N | V, 0, 2},
        UndocumentedCase{"ARR # decimal, none", {0x6B, 0x22}, 0x22, 0, 0, D, 0, 0, 0x11, 0, D, 0, 2},
        UndocumentedCase{"SBX #", {0xCB, 0x01}, 0x0F, 0xF3, 0, kNone, 0, 0, 0x0F, 0x02, C, 0, 2},
        UndocumentedCase{"SBX # borrow", {0xCB, 0x05}, 0x0F, 0xF3, 0, C | V, 0, 0, 0x0F, 0xFE, N | V, 0, 2},
        UndocumentedCase{"SBX # equal", {0xCB, 0x03}, 0x0F, 0xF3, 0, kNone, 0, 0, 0x0F, 0x00, Z | C, 0, 2},
        UndocumentedCase{"SBC # at $EB", {0xEB, 0x01}, 0x05, 0, 0, C, 0, 0, 0x04, 0, C, 0, 2},
        UndocumentedCase{"SBC # at $EB decimal", {0xEB, 0x01}, 0x10, 0, 0, D | C, 0, 0, 0x09, 0, D | C, 0, 2},
        // NOPs: nothing but time and their operand's length.
        UndocumentedCase{"NOP implied", {0x1A}, 1, 2, 3, N | I, 0, 0, 1, 2, N | I, 0, 2},
        UndocumentedCase{"NOP #", {0x80, 0xFF}, 1, 2, 3, kNone, 0, 0, 1, 2, kNone, 0, 2},
        UndocumentedCase{"NOP zp", {0x04, 0x40}, 1, 2, 3, C, 0x40, 0x77, 1, 2, C, 0x77, 3},
        UndocumentedCase{"NOP zp,X", {0x14, 0x40}, 1, 2, 3, kNone, 0x42, 0x77, 1, 2, kNone, 0x77, 4},
        UndocumentedCase{"NOP abs", {0x0C, 0x00, 0x20}, 1, 2, 3, kNone, 0x2000, 0x77, 1, 2, kNone, 0x77, 4},
        UndocumentedCase{"NOP abs,X", {0x1C, 0x00, 0x20}, 1, 2, 3, kNone, 0x2002, 0x77, 1, 2, kNone, 0x77, 4},
        UndocumentedCase{"NOP abs,X crossing", {0x1C, 0xFF, 0x20}, 1, 2, 3, kNone, 0x2101, 0x77, 1, 2, kNone, 0x77, 5}),
    [](const ::testing::TestParamInfo<UndocumentedCase>& i) {
      // The same replacement as for the cycle cases: "ANC # at $2B" becomes ANC___at__2B. Rows
      // that differ only in punctuation would collide.
      std::string n = i.param.name;
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

// Every stable undocumented opcode executes, with its length and its
// cycles (operands that cross no page: pointers and indexes 0).
TEST(Cpu, EveryStableUndocumentedOpcodeTakesItsLengthAndCycles) {
  // Opcodes that share a length and a cycle count, so that one pair of numbers serves them all.
  struct Group {
    std::vector<uint8_t> opcodes;
    int length, cycles;
  } groups[] = {
      {{0x07, 0x27, 0x47, 0x67, 0xC7, 0xE7}, 2, 5},
      {{0x17, 0x37, 0x57, 0x77, 0xD7, 0xF7}, 2, 6},
      {{0x0F, 0x2F, 0x4F, 0x6F, 0xCF, 0xEF}, 3, 6},
      {{0x1F, 0x3F, 0x5F, 0x7F, 0xDF, 0xFF, 0x1B, 0x3B, 0x5B, 0x7B, 0xDB, 0xFB}, 3, 7},
      {{0x03, 0x23, 0x43, 0x63, 0xC3, 0xE3, 0x13, 0x33, 0x53, 0x73, 0xD3, 0xF3}, 2, 8},
      {{0xA7, 0x87}, 2, 3},
      {{0xB7, 0x97}, 2, 4},
      {{0xAF, 0xBF, 0x8F}, 3, 4},
      {{0xA3, 0x83}, 2, 6},
      {{0xB3}, 2, 5},
      {{0x0B, 0x2B, 0x4B, 0x6B, 0xCB, 0xEB, 0x80, 0x82, 0x89, 0xC2, 0xE2}, 2, 2},
      {{0x1A, 0x3A, 0x5A, 0x7A, 0xDA, 0xFA}, 1, 2},
      {{0x04, 0x44, 0x64}, 2, 3},
      {{0x14, 0x34, 0x54, 0x74, 0xD4, 0xF4}, 2, 4},
      {{0x0C, 0x1C, 0x3C, 0x5C, 0x7C, 0xDC, 0xFC}, 3, 4},
  };
  // Counts the opcodes actually run, to be checked against the size of the set at the end.
  int count = 0;
  for (const Group& g : groups)
    for (uint8_t op : g.opcodes) {
      // A fresh bus for each opcode, since the read-modify-write ones change memory. The zeroed
      // bytes after the opcode serve as its operand.
      FlatBus bus;
      bus.mem[0x1000] = op;
      Cpu6502<FlatBus> cpu(bus);
      cpu.pc = 0x1000;
      EXPECT_EQ(cpu.step(), g.cycles) << "opcode " << int(op);
      EXPECT_EQ(cpu.pc, 0x1000 + g.length) << "opcode " << int(op);
      count++;
    }
  // That is 85, the sum of the groups above. An opcode dropped from the table would otherwise go
  // unnoticed.
  EXPECT_EQ(count, 256 - 151 - 12 - 8);  // all but the documented, the JAMs and the unstable
}

// The I/O registers see what the part does: a NOP with a memory operand
// reads it, and a read-modify-write pair writes the old value first.
TEST(Cpu, UndocumentedOpcodesAccessMemoryAsThePartDoes) {
  // Hides both accessors of the base to record the order of accesses. As with any such bus, the
  // core must be instantiated with this type for the log to fill.
  struct LoggingBus : FlatBus {
    std::vector<uint16_t> reads;
    std::vector<std::pair<uint16_t, uint8_t>> writes;
    uint8_t read(uint16_t a) {
      reads.push_back(a);
      return mem[a];
    }
    void write(uint16_t a, uint8_t v) {
      writes.push_back({a, v});
      mem[a] = v;
    }
  };
  {
    LoggingBus bus;
    const std::vector<uint8_t> code = {0x0C, 0x00, 0xD5};  // NOP $D500
    std::copy(code.begin(), code.end(), bus.mem.begin() + 0x1000);
    Cpu6502<LoggingBus> cpu(bus);
    cpu.pc = 0x1000;
    cpu.step();
    // Only the last read is compared, so reads made earlier in the instruction don't matter. The
    // NOP discards the value, but the access itself must reach the bus.
    EXPECT_EQ(bus.reads.back(), 0xD500);
    EXPECT_TRUE(bus.writes.empty());
  }
  {
    LoggingBus bus;
    const std::vector<uint8_t> code = {0xCF, 0x00, 0x20};  // DCP $2000
    std::copy(code.begin(), code.end(), bus.mem.begin() + 0x1000);
    bus.mem[0x2000] = 0x41;
    Cpu6502<LoggingBus> cpu(bus);
    cpu.pc = 0x1000;
    cpu.step();
    // An assertion and not an expectation, because the lines below index the log and would run
    // past its end if a write were missing.
    ASSERT_EQ(bus.writes.size(), 2u);
    EXPECT_EQ(bus.writes[0], std::make_pair(uint16_t(0x2000), uint8_t(0x41)));
    // The decremented value comes second. The compare that follows in DCP uses it but writes
    // nothing, so there are exactly two writes.
    EXPECT_EQ(bus.writes[1], std::make_pair(uint16_t(0x2000), uint8_t(0x40)));
  }
}

// Checks only that the core accepts each documented opcode. The effects and timing are left to the
// other tests.
TEST(Cpu, EveryDocumentedOpcodeExecutes) {
  // The 151 documented opcodes, by row of the opcode matrix.
  const std::vector<uint8_t> documented = {
      0x00, 0x01, 0x05, 0x06, 0x08, 0x09, 0x0A, 0x0D, 0x0E, 0x10, 0x11, 0x15, 0x16, 0x18, 0x19,
      0x1D, 0x1E, 0x20, 0x21, 0x24, 0x25, 0x26, 0x28, 0x29, 0x2A, 0x2C, 0x2D, 0x2E, 0x30, 0x31,
      0x35, 0x36, 0x38, 0x39, 0x3D, 0x3E, 0x40, 0x41, 0x45, 0x46, 0x48, 0x49, 0x4A, 0x4C, 0x4D,
      0x4E, 0x50, 0x51, 0x55, 0x56, 0x58, 0x59, 0x5D, 0x5E, 0x60, 0x61, 0x65, 0x66, 0x68, 0x69,
      0x6A, 0x6C, 0x6D, 0x6E, 0x70, 0x71, 0x75, 0x76, 0x78, 0x79, 0x7D, 0x7E, 0x81, 0x84, 0x85,
      0x86, 0x88, 0x8A, 0x8C, 0x8D, 0x8E, 0x90, 0x91, 0x94, 0x95, 0x96, 0x98, 0x99, 0x9A, 0x9D,
      0xA0, 0xA1, 0xA2, 0xA4, 0xA5, 0xA6, 0xA8, 0xA9, 0xAA, 0xAC, 0xAD, 0xAE, 0xB0, 0xB1, 0xB4,
      0xB5, 0xB6, 0xB8, 0xB9, 0xBA, 0xBC, 0xBD, 0xBE, 0xC0, 0xC1, 0xC4, 0xC5, 0xC6, 0xC8, 0xC9,
      0xCA, 0xCC, 0xCD, 0xCE, 0xD0, 0xD1, 0xD5, 0xD6, 0xD8, 0xD9, 0xDD, 0xDE, 0xE0, 0xE1, 0xE4,
      0xE5, 0xE6, 0xE8, 0xE9, 0xEA, 0xEC, 0xED, 0xEE, 0xF0, 0xF1, 0xF5, 0xF6, 0xF8, 0xF9, 0xFD,
      0xFE};
  // Guards the hand-written list against a lost or extra entry before it is used.
  ASSERT_EQ(documented.size(), 151u);
  // The list turned into a lookup by opcode, all false until marked.
  std::array<bool, 256> isDocumented{};
  for (uint8_t op : documented) isDocumented[op] = true;
  // An int counter, because a uint8_t would wrap from 255 to 0 and the loop would never end.
  for (int op = 0; op < 256; op++) {
    FlatBus bus;
    bus.mem[0x1000] = uint8_t(op);
    Cpu6502<FlatBus> cpu(bus);
    cpu.pc = 0x1000;
    // Opcodes outside the list are not stepped here; the undocumented ones have their own tests
    // above.
    if (isDocumented[op]) EXPECT_NE(cpu.step(), 0) << "opcode " << op;
  }
}

}  // namespace
