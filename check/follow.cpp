// Where a program's code touches the cartridge's bank selection. Any access
// to $D500 up to the profile's selection end ($D57F; $D50F on type 41), a
// read as much as a write, selects a bank and shows it at $A000..$BFFF, so
// a program that does so while it runs (a timing filler, a sound chip
// expected there) switches the cartridge back on under itself. The rest of
// $D5xx only switches the cartridge off or does nothing, which is harmless
// once the program runs.
//
// Two ways to find such an access: following the program's code from its
// run and INIT addresses through the bytes it loads (branches both ways,
// JSR and JMP), and watching the started program on the test machine
// (simulate.cpp). Code that is packed, made at run time or reached through
// a computed jump is beyond the first; the second sees only what the
// program does in the time watched, as far as the test machine runs it.
#include <algorithm>

#include "cartridge.h"
#include "report.h"

namespace check {

namespace {

// The NMOS 6502's addressing modes by opcode, the documented opcodes and
// the stable undocumented ones that the test machine's CPU executes
// (machine/cpu6502.h): '.' a JAM or an unstable opcode, where following
// stops; 'i' implied or accumulator, '#' immediate, 'z' zero page, 'x' and
// 'y' zero page indexed, 'X' (zp,X), 'Y' (zp),Y, 'r' relative, 'a'
// absolute, 'b' absolute,X, 'c' absolute,Y, 'n' (indirect).
const char modes[16][17] = {
    "iX.Xzzzzi#i#aaaa", "rY.Yxxxxicicbbbb", "aX.Xzzzzi#i#aaaa", "rY.Yxxxxicicbbbb",
    "iX.Xzzzzi#i#aaaa", "rY.Yxxxxicicbbbb", "iX.Xzzzzi#i#naaa", "rY.Yxxxxicicbbbb",
    "#X#Xzzzzi#i.aaaa", "rY..xxyyici..b..", "#X#Xzzzzi#i.aaaa", "rY.Yxxyyici.bbcc",
    "#X#Xzzzzi#i#aaaa", "rY.Yxxxxicicbbbb", "#X#Xzzzzi#i#aaaa", "rY.Yxxxxicicbbbb",
};

char modeOf(uint8_t opcode) { return modes[opcode >> 4][opcode & 15]; }

int lengthOf(char mode) {
  switch (mode) {
    case 'i': return 1;
    case 'a': case 'b': case 'c': case 'n': return 3;
    default: return 2;
  }
}

constexpr uint8_t JSR = 0x20, JMP = 0x4C, JMPIND = 0x6C, BRK = 0x00, RTI = 0x40, RTS = 0x60;
constexpr uint16_t selectionFirst = cartridge::bankSelect;

}  // namespace

std::vector<CartAccess> followCode(const uint8_t* memory, const std::vector<bool>& loaded,
                                   const std::vector<uint16_t>& starts, uint16_t last) {
  std::vector<CartAccess> found;
  std::vector<bool> seen(0x10000, false);
  std::vector<uint16_t> work(starts.rbegin(), starts.rend());
  while (!work.empty()) {
    uint32_t pc = work.back();
    work.pop_back();
    for (;;) {
      if (pc > 0xFFFF || seen[pc] || !loaded[pc]) break;
      const uint8_t opcode = memory[pc];
      const char mode = modeOf(opcode);
      const int length = lengthOf(mode);
      if (mode == '.' || pc + length > 0x10000 || !loaded[pc + length - 1]) break;
      seen[pc] = true;
      const uint16_t operand = uint16_t(memory[(pc + 1) & 0xFFFF] |
                                        (length == 3 ? memory[(pc + 2) & 0xFFFF] << 8 : 0));
      if ((mode == 'a' || mode == 'b' || mode == 'c') && opcode != JSR && opcode != JMP &&
          operand >= selectionFirst && operand <= last)
        found.push_back({uint16_t(pc), operand});
      const uint32_t next = pc + uint32_t(length);
      if (opcode == JMP) {
        pc = operand;
        continue;
      }
      if (opcode == JSR) work.push_back(operand);
      if (mode == 'r') work.push_back(uint16_t(next + int8_t(operand & 0xFF)));
      if (opcode == JMPIND || opcode == BRK || opcode == RTI || opcode == RTS) break;
      pc = next;
    }
  }
  std::sort(found.begin(), found.end(),
            [](const CartAccess& a, const CartAccess& b) { return a.pc < b.pc; });
  return found;
}

void warnCartridgeOn(Entry& e, const Limits& limits) {
  const Start& start = e.simulated;
  const Watch& w = start.watch;
  if (e.cartAccesses.empty() && !w.access) return;
  // A ROM runs from its bank: any access to $D500..$D5FF takes it away.
  Finding f(e.rom ? FindingKind::romCartridgeOn : FindingKind::cartridgeOn, e.index);
  f.count = e.cartAccessCount;
  if (!e.cartAccesses.empty()) {
    f.pc = e.cartAccesses.front().pc;
    f.address = e.cartAccesses.front().address;
  }
  if (w.access) {
    f.seen = true;
    f.seenPc = w.access->pc;
    f.seenAddress = w.access->address;
  }
  // How far the watch went, where it saw no access.
  if (start.outcome != Outcome::starts) {
    f.because(Finding(FindingKind::notWatched));
  } else if (w.complete) {
    Finding complete(FindingKind::watchComplete);
    complete.address = w.last;
    complete.seconds = w.seconds;
    f.because(complete);
  } else if (!w.access) {
    f.because(watchCut(w, limits));
  }
  addWarning(e, limits, f);
}

}  // namespace check
