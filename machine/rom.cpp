// The stand-in OS ROM's image, put together once from the layout in rom.h:
// the project's own font, handler tables, entries, interrupt handlers and
// trap slots. It is generated here rather than assembled with ca65 because
// it is mostly the host routines' addresses (the trap slots and entries
// that os.cpp switches on, named once in rom.h and atari.h) and some 30
// bytes of 6502 code; the font is the menu's, from the menu bank image the project
// already embeds, so the ROM needs no cc65 to build and no committed
// binary to keep in step.
#include "rom.h"

#include <initializer_list>

#include "atari.h"
#include "cartridge.h"

extern const unsigned char tarvolin_bin[];

namespace machine::rom {

namespace {

// 6502 opcodes the ROM's code uses.
constexpr uint8_t BIT_ABS = 0x2C, BPL = 0x10, JMP_ABS = 0x4C, JMP_IND = 0x6C, PHA = 0x48, PLA = 0x68,
                  TXA = 0x8A, TAX = 0xAA, TYA = 0x98, TAY = 0xA8, STA_ABS = 0x8D, RTI = 0x40;

constexpr uint8_t lo(uint16_t v) { return uint8_t(v & 0xFF); }
constexpr uint8_t hi(uint16_t v) { return uint8_t(v >> 8); }

constexpr DocumentedEntry kEntries[] = {
    {0xE400, "EDITRV, E:'s handler table", false},
    {0xE410, "SCRENV, S:'s handler table", false},
    {0xE420, "KEYBDV, K:'s handler table", false},
    {0xE430, "PRINTV, P:'s handler table", false},
    {0xE440, "CASETV, C:'s handler table", false},
    {0xE450, "DISKIV", false},
    {0xE453, "DSKINV", false},
    {atari::CIOV, "CIOV", true},
    {0xE459, "SIOV", false},
    {atari::SETVBV, "SETVBV", true},
    {atari::SYSVBV, "SYSVBV", true},
    {atari::XITVBV, "XITVBV", true},
    {0xE465, "SIOINV", false},
    {0xE468, "SENDEV", false},
    {0xE46B, "INTINV", false},
    {0xE46E, "CIOINV", false},
    {0xE471, "BLKBDV", false},
    {atari::WARMSV, "WARMSV", true},
    {atari::COLDSV, "COLDSV", true},
    {0xE47A, "RBLOKV", false},
    {0xE47D, "CSOPIV", false},
    {0xE480, "PUPDIV", false},
    {0xE483, "SLFTSV", false},
    {0xE486, "PHENTV", false},
    {0xE489, "PHUNLV", false},
    {0xE48C, "PHINIV", false},
    {0xE48F, "GPDVV", false},
};

class Writer {
 public:
  explicit Writer(Image& image) : image_(image) {
    image_.bytes.fill(fillByte);
    image_.kinds.fill(ByteKind::Fill);
  }
  void put(uint16_t at, ByteKind kind, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) {
      image_.bytes[uint16_t(at - first)] = b;
      image_.kinds[uint16_t(at - first)] = kind;
      at++;
    }
  }
  void word(uint16_t at, uint16_t value) { put(at, ByteKind::Data, {lo(value), hi(value)}); }
  // A trap slot: the trap byte, then the code its host routine goes on with.
  void trap(uint16_t at, std::initializer_list<uint8_t> then = {}) {
    put(at, ByteKind::Trap, {trapByte});
    put(uint16_t(at + 1), ByteKind::Code, then);
  }

 private:
  Image& image_;
};

Image build() {
  Image image;
  Writer w(image);

  for (uint16_t i = 0; i < 0x400; i++)
    w.put(uint16_t(font + i), ByteKind::Data, {tarvolin_bin[cartridge::menuFont + i]});

  // The handler tables: open, close, get, put, status, special, JMP init.
  for (int device = 0; device < 5; device++) {
    const uint16_t table = uint16_t(handlerTables + 16 * device);
    for (int routine = 0; routine < 6; routine++) {
      // E:'s put, and the get of E: and K:, which programs call through the
      // table; the other routines the stand-in lacks.
      uint16_t to = entry::deviceRoutine;
      if (device == 0 && routine == 3) to = entry::editorPutByte;
      if (device == 0 && routine == 2) to = entry::editorGetByte;
      if (device == 2 && routine == 2) to = entry::keyboardGetByte;
      w.word(uint16_t(table + 2 * routine), uint16_t(to - 1));
    }
    w.put(uint16_t(table + 12), ByteKind::Code, {JMP_ABS, lo(entry::deviceRoutine), hi(entry::deviceRoutine)});
  }

  for (const DocumentedEntry& e : kEntries) {
    if (e.address < 0xE450) continue;  // the tables above
    if (e.address == atari::XITVBV)
      w.put(e.address, ByteKind::Code, {JMP_ABS, lo(entry::xitvbv), hi(entry::xitvbv)});
    else
      w.trap(e.address);
  }

  // NMI: a display list interrupt through VDSLST; the vertical blank with
  // A, X and Y pushed (in that order, which XITVBV undoes) through VVBLKI.
  w.put(entry::nmi, ByteKind::Code,
        {BIT_ABS, lo(atari::NMIST), hi(atari::NMIST),  //
         BPL, 3,                                        //
         JMP_IND, lo(atari::VDSLST), hi(atari::VDSLST), //
         PHA, TXA, PHA, TYA, PHA,                       //
         STA_ABS, lo(atari::NMIRES), hi(atari::NMIRES), //
         JMP_IND, lo(atari::VVBLKI), hi(atari::VVBLKI)});
  w.put(entry::irq, ByteKind::Code, {JMP_IND, lo(atari::VIMIRQ), hi(atari::VIMIRQ)});
  w.put(entry::xitvbv, ByteKind::Code, {PLA, TAY, PLA, TAX, PLA, RTI});
  w.put(entry::returnFromInterrupt, ByteKind::Code, {RTI});
  w.put(entry::pullAndReturn, ByteKind::Code, {PLA, RTI});

  w.trap(entry::reset);
  w.trap(entry::cartInitReturn);
  w.trap(entry::dosiniReturn);
  w.trap(entry::casiniReturn);
  w.trap(entry::editorPutByte);
  w.trap(entry::closedPutByte);
  w.trap(entry::editorGetByte);
  w.trap(entry::keyboardGetByte);
  w.trap(entry::irqDispatch);
  w.trap(entry::keyboard, {PLA, RTI});
  w.trap(entry::brk);
  w.trap(entry::deviceRoutine);
  w.trap(entry::afterTimer1);
  w.trap(entry::afterTimer2);

  w.word(0xFFFA, entry::nmi);
  w.word(0xFFFC, entry::reset);
  w.word(0xFFFE, entry::irq);
  return image;
}

}  // namespace

const Image& image() {
  static const Image built = build();
  return built;
}

const DocumentedEntry* documentedEntry(uint16_t address) {
  for (const DocumentedEntry& e : kEntries)
    if (e.address == address) return &e;
  return nullptr;
}

}  // namespace machine::rom
