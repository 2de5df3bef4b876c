// Cartridge profiles: every CAR type Tarvolin writes or reads, described once
// as a row of one table. A reader takes the row from the CAR header's type
// (profileForCarType); the builder writes writtenProfile. Everything that
// depends on the cartridge's hardware rather than on the menu (how many
// banks, which bank the hardware shows at power-on, how a bank is selected
// and the cartridge switched off, which banks must keep a bank tail) is a
// field here, so that another type is another row.
//
// Every profile has banks of 8 KB seen one at a time in the window
// $A000..$BFFF (cartridge.h: bankSize, windowStart) and is controlled
// through $D500..$D5FF. The test machine switches banks behind
// machine/banking.h's interface, picking its class by `switching`; the menu
// program is assembled for one profile (menu/profiles/).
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
  // n below the bank count selects bank n and switches the cartridge on;
  // n from offFirst to offLast switches it off, so that RAM shows in the
  // window; any other n changes nothing.
  bankByAddress,
};

struct Profile {
  uint32_t carType;      // the type number of a CAR file's header
  uint32_t banks;        // 8 KB banks of the image
  uint32_t powerOnBank;  // the bank the hardware shows at power-on
  BankSwitching switching;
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
  constexpr uint32_t lastBank() const { return banks - 1; }
  // The control address the menu writes to switch the cartridge off.
  constexpr uint16_t cartridgeOff() const { return uint16_t(bankSelect + offLast); }
  constexpr bool keepsTail(uint32_t bank) const { return bank == tailBanks[0] || bank == tailBanks[1]; }
};

// The rows: the first is the type the builder writes.
// clang-format off
inline constexpr Profile profiles[] = {
    // 1 MB, 128 banks: $D500..$D57F select bank 0..127, $D580..$D5FF switch
    // it off; the hardware powers up in the last bank.
    // type banks power-on switching                     off first, last  tail banks  written  same as
    {42,    128,  127,     BankSwitching::bankByAddress, 0x80, 0xFF,      {0, 127},   true,    0},
    // The same cartridge, powering up in bank 0. Read, not written: an image
    // of type 42 is one of type 75, as its bank 127 keeps the tail too.
    {75,    128,  0,       BankSwitching::bankByAddress, 0x80, 0xFF,      {0, 0},     false,   42},
};
// clang-format on
inline constexpr size_t profileCount = sizeof profiles / sizeof profiles[0];

// The profile the builder writes.
inline constexpr const Profile &writtenProfile = profiles[0];
static_assert(writtenProfile.written, "the first row is the written type");

// The row of a CAR type; null for a type Tarvolin does not read.
constexpr const Profile *profileForCarType(uint32_t type) {
  for (const Profile &p : profiles)
    if (p.carType == type) return &p;
  return nullptr;
}

}  // namespace cartridge
