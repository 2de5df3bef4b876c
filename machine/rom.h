// The stand-in OS ROM: the 16 KB at $C000..$FFFF (the part under the I/O
// area, $D000..$D7FF, never shows) as this project writes it. It holds no
// byte of any Atari OS: the test machine's OS runs on the host (os.cpp), and
// the image gives it a body that programs can read, copy into the RAM under
// the ROM and run from there:
//
//   $E000..$E3FF  the font (the menu's own, menu/font.s), as CHBAS $E0 finds it
//   $E400..$E44F  the device handler tables of E:, S:, K:, P: and C: (16
//                 bytes each: open, close, get, put, status, special, each an
//                 address less one, then JMP to the initialisation); E:'s put
//                 is entry::editorPutByte, E:'s and K:'s get entry::editorGetByte
//                 and entry::keyboardGetByte, every other routine
//                 entry::deviceRoutine
//   $E450..$E491  the documented entries, three bytes apart: a trap where
//                 the stand-in provides the entry on the host (CIOV, SETVBV,
//                 SYSVBV, WARMSV, COLDSV), JMP entry::xitvbv at XITVBV, and
//                 at every other entry a trap that names it as not provided
//   $E7A0..$E807  the interrupt handlers in 6502 code (entry::nmi,
//                 entry::irq, entry::xitvbv, an RTI and a PLA, RTI) and the
//                 trap slots, four bytes apart: a trap byte, then the code
//                 the host routine goes on with, if any
//   $FFFA..$FFFF  the NMI, RESET and IRQ vectors: entry::nmi, entry::reset,
//                 entry::irq
//   elsewhere     the fill byte
//
// A trap is the trap byte at a trap slot (or at a documented entry that is
// not provided): where the CPU is about to execute it, in the ROM or in a
// RAM copy of it at the same address under the switched-off ROM, the
// machine runs the host routine instead. The trap byte and the fill byte
// are $02, an opcode on which an NMOS 6502 jams: executed anywhere else, a
// program's own $02 is the jam it is, and the ROM's fill is a jump to an
// undocumented address of the OS ROM, which the machine names as such.
#pragma once

#include <array>
#include <cstdint>

namespace machine {

namespace entry {
// 6502 code of the ROM.
constexpr uint16_t nmi = 0xE7A0;     // BIT NMIST, then JMP (VDSLST) or A, X, Y pushed, JMP (VVBLKI)
constexpr uint16_t irq = 0xE7B4;     // JMP (VIMIRQ)
constexpr uint16_t xitvbv = 0xE7B8;  // PLA, TAY, PLA, TAX, PLA, RTI
constexpr uint16_t returnFromInterrupt = 0xE7BE;  // RTI: VDSLST's, VPRCED's and VINTER's default
constexpr uint16_t pullAndReturn = 0xE7BF;        // PLA, RTI: the defaults of the A-pushed vectors
// Trap slots.
constexpr uint16_t reset = 0xE7C4;           // the RESET vector: the warm start
constexpr uint16_t cartInitReturn = 0xE7C8;  // CARTAD returns here
constexpr uint16_t dosiniReturn = 0xE7CC;    // DOSINI returns here
constexpr uint16_t casiniReturn = 0xE7D0;    // CASINI returns here
constexpr uint16_t editorPutByte = 0xE7D4;   // E:'s put-byte routine (ICPTL/H + 1)
constexpr uint16_t closedPutByte = 0xE7D8;   // a closed IOCB's put-byte routine: a fault
constexpr uint16_t editorGetByte = 0xE7DC;   // E:'s get routine in its handler table: waits for a key
constexpr uint16_t keyboardGetByte = 0xE7E0; // K:'s get routine in its handler table: waits for a key
constexpr uint16_t irqDispatch = 0xE7F0;     // VIMIRQ's default: BRK or POKEY's interrupts
constexpr uint16_t keyboard = 0xE7F4;        // VKEYBD's default: CH = KBCODE; then PLA, RTI
constexpr uint16_t brk = 0xE7F8;             // VBREAK's default: a BRK is a fault
constexpr uint16_t deviceRoutine = 0xE7FC;   // a handler table's routine the stand-in lacks
constexpr uint16_t afterTimer1 = 0xE800;     // CDTMA1's routine returns here, in the vertical blank
constexpr uint16_t afterTimer2 = 0xE804;     // CDTMA2's routine returns here
}  // namespace entry

namespace rom {

constexpr uint16_t first = 0xC000;
constexpr uint32_t size = 0x4000;
constexpr uint8_t trapByte = 0x02;
constexpr uint8_t fillByte = 0x02;
constexpr uint16_t font = 0xE000;
constexpr uint16_t handlerTables = 0xE400;

// What a byte of the image is, for the machine to tell a trap and a jump
// to an undocumented address from code.
enum class ByteKind : uint8_t { Fill, Data, Code, Trap };

struct Image {
  std::array<uint8_t, size> bytes{};
  std::array<ByteKind, size> kinds{};
};

const Image& image();
inline uint8_t byteAt(uint16_t addr) { return image().bytes[uint16_t(addr - first)]; }
inline ByteKind kindAt(uint16_t addr) { return image().kinds[uint16_t(addr - first)]; }

// A documented entry of the OS ROM ($E400..$E491): its name, and whether
// the stand-in provides it. Null for any other address.
struct DocumentedEntry {
  uint16_t address;
  const char* name;
  bool provided;
};
const DocumentedEntry* documentedEntry(uint16_t address);

}  // namespace rom
}  // namespace machine
