// Cartridge profiles: every CAR type Tarvolin writes or reads, described once
// as a row of one table. A reader takes the row from the CAR header's type
// (profileForCarType); the builder writes every row marked `written`
// (tarvolin --type), writtenProfile by default. Everything that
// depends on the cartridge's hardware rather than on the menu (how many
// banks, which bank the hardware shows at power-on, how a bank is selected
// and the cartridge switched off, which banks must keep a bank tail) is a
// field here, so that another type is another row.
//
// Every profile has banks of 8 KB seen one at a time in the window
// $A000..$BFFF (cartridge.h: bankSize, windowStart) and is controlled
// through $D500..$D5FF. The test machine switches banks behind
// machine/banking.h's interface, picking its class by `switching`; the menu
// program is assembled once for every written profile (menu/profiles/, the
// images listed by menu/menu_images.h).
#pragma once

#include <cstddef>
#include <cstdint>

namespace cartridge {

constexpr uint32_t bankSize = 0x2000;  // every bank, seen at $A000..$BFFF
// The control area $D500..$D5FF: an access to bankSelect + n.
constexpr uint16_t bankSelect = 0xD500;
constexpr uint16_t controlLast = 0xD5FF;

// How an access to the control area $D500 + n (a read or a write, any
// value) changes what the window shows.
enum class BankSwitching {
  // n up to selectLast selects bank n, masked to the bank count (n & (banks
  // - 1)), and switches the cartridge on; n from offFirst to offLast
  // switches it off, so that RAM shows in the window; any other n changes
  // nothing.
  bankByAddress,
};

struct Profile {
  uint32_t carType;      // the type number of a CAR file's header
  uint32_t banks;        // 8 KB banks of the image
  uint32_t powerOnBank;  // the bank the hardware shows at power-on
  BankSwitching switching;
  uint8_t selectLast;  // $D500..$D500 + selectLast select a bank
  uint8_t offFirst;  // $D500 + offFirst..offLast switch the cartridge off
  uint8_t offLast;
  // The banks whose last 19 bytes must hold the bank tail, which starts the
  // menu: the menu bank (the tail's init entry selects bank 0) and the bank
  // the hardware shows at power-on. No program covers them.
  uint32_t tailBanks[2];
  bool written;  // the builder writes this type
  // 0, or the written type whose image this is too (read as that one is).
  uint32_t sameImageAs;

  constexpr uint32_t imageLength() const { return banks * bankSize; }
  constexpr uint32_t sizeKilobytes() const { return imageLength() / 1024; }
  constexpr uint32_t lastBank() const { return banks - 1; }
  // The control address the menu writes to switch the cartridge off.
  constexpr uint16_t cartridgeOff() const { return uint16_t(bankSelect + offLast); }
  constexpr bool keepsTail(uint32_t bank) const { return bank == tailBanks[0] || bank == tailBanks[1]; }
  // The last address of the control area whose access selects a bank: one
  // a running program makes switches the cartridge under it.
  constexpr uint16_t selectionLast() const { return uint16_t(bankSelect + selectLast); }
  // The last address of the control area whose access changes the window:
  // selects a bank or switches the cartridge off.
  constexpr uint16_t switchingLast() const {
    return uint16_t(bankSelect + (offLast > selectLast ? offLast : selectLast));
  }
  // The bank an access to $D500 + n (n up to selectLast) selects.
  constexpr uint32_t selectedBank(uint32_t n) const { return n & (banks - 1); }
  // Whether the menu can decode a packed segment under the window
  // ($A000..$BFFF): its decoder keeps a flag with bit 7 set in the byte of
  // the switch-off address it writes there ($D580 or $D5C0), so only a type
  // whose $D580..$D5FF all switch the cartridge off takes one. On another
  // type such a segment is stored plain.
  constexpr bool packsUnderWindow() const { return offFirst <= 0x80 && offLast == 0xFF; }
};

// The rows: the first is the type the builder writes by default.
// clang-format off
inline constexpr Profile profiles[] = {
    // 1 MB, 128 banks: $D500..$D57F select bank 0..127, $D580..$D5FF switch
    // it off; the hardware powers up in the last bank, which keeps a tail.
    // type banks power-on switching                     select off first, last  tail banks  written  same as
    {42,    128,  127,     BankSwitching::bankByAddress, 0x7F,  0x80, 0xFF,      {0, 127},   true,    0},
    // The same cartridge, powering up in bank 0. An image of type 42 is one
    // of type 75, as its bank 127 keeps the tail too.
    {75,    128,  0,       BankSwitching::bankByAddress, 0x7F,  0x80, 0xFF,      {0, 0},     true,    42},
    // 128 KB, 16 banks: $D500..$D50F select bank 0..15, $D510..$D51F
    // switch it off, $D520..$D5FF change nothing.
    {41,    16,   0,       BankSwitching::bankByAddress, 0x0F,  0x10, 0x1F,      {0, 0},     true,    0},
    // 32 KB to 1 MB: $D500..$D57F select bank n masked to the bank count,
    // $D580..$D5FF switch it off.
    {106,   4,    0,       BankSwitching::bankByAddress, 0x7F,  0x80, 0xFF,      {0, 0},     true,    0},
    {107,   8,    0,       BankSwitching::bankByAddress, 0x7F,  0x80, 0xFF,      {0, 0},     true,    0},
    {108,   16,   0,       BankSwitching::bankByAddress, 0x7F,  0x80, 0xFF,      {0, 0},     true,    0},
    {109,   32,   0,       BankSwitching::bankByAddress, 0x7F,  0x80, 0xFF,      {0, 0},     true,    0},
    {110,   64,   0,       BankSwitching::bankByAddress, 0x7F,  0x80, 0xFF,      {0, 0},     true,    0},
    {111,   128,  0,       BankSwitching::bankByAddress, 0x7F,  0x80, 0xFF,      {0, 0},     true,    0},
};
// clang-format on
inline constexpr size_t profileCount = sizeof profiles / sizeof profiles[0];

// The profile the builder writes.
inline constexpr const Profile &writtenProfile = profiles[0];
static_assert(writtenProfile.written, "the first row is the written type");

// Every row's banks are a power of two, which selectedBank masks to, and
// every bank the row selects or keeps a tail in is one of its banks.
constexpr bool profilesAreSound() {
  for (const Profile &p : profiles) {
    if (p.banks == 0 || (p.banks & (p.banks - 1)) != 0) return false;
    if (p.selectLast >= p.offFirst || p.offFirst > p.offLast) return false;
    if (p.powerOnBank >= p.banks || p.tailBanks[0] >= p.banks || p.tailBanks[1] >= p.banks) return false;
    if (!p.keepsTail(0) || !p.keepsTail(p.powerOnBank)) return false;
  }
  return true;
}
static_assert(profilesAreSound(), "a profile's banks, selection and tails agree");

// The row of a CAR type; null for a type Tarvolin does not read.
constexpr const Profile *profileForCarType(uint32_t type) {
  for (const Profile &p : profiles)
    if (p.carType == type) return &p;
  return nullptr;
}

}  // namespace cartridge
