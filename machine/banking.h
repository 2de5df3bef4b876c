// How a cartridge switches its banks: which of its 8 KB banks the window
// $A000..$BFFF shows, if any, after an access to the cartridge control area
// $D500..$D5FF. One class per way of switching (cartridge::BankSwitching),
// configured by the cartridge's profile (format/profiles.h); the machine
// holds the image and asks the class which bank to show (see
// Machine::insertCartridge). makeBanking picks the class for a profile.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "cartridge.h"

namespace machine {

class Banking {
 public:
  virtual ~Banking() = default;
  // The 8 KB banks of the cartridge's image.
  virtual int banks() const = 0;
  // The state at power-on.
  virtual void reset() = 0;
  // A read (write false, value $FF) or a write of $D500 + offset.
  virtual void access(uint8_t offset, bool write, uint8_t value) = 0;
  // Whether the window shows the cartridge, and which bank (0..banks() - 1)
  // it shows or showed last.
  virtual bool on() const = 0;
  virtual int bank() const = 0;
  // Another banking in the same state (for a copy of the machine).
  virtual std::unique_ptr<Banking> clone() const = 0;
};

// Bank switching by address (cartridge::BankSwitching::bankByAddress; every
// type of the profile table): an access of either kind to $D500 + n, n up to
// the profile's selectLast, selects bank n masked to the bank count and
// switches the cartridge on; one in the profile's switch-off range switches
// it off, so that RAM shows in the window; any other n changes nothing (type
// 41's $D520..$D5FF). Until its first reset it is off, at bank 0.
class BankByAddress final : public Banking {
 public:
  BankByAddress(const cartridge::Profile& profile, uint32_t powerOnBank)
      : profile_(&profile), powerOnBank_(int(powerOnBank % profile.banks)) {}
  int banks() const override { return int(profile_->banks); }
  void reset() override {
    on_ = true;
    bank_ = powerOnBank_;
  }
  void access(uint8_t offset, bool, uint8_t) override {
    if (offset <= profile_->selectLast) {
      on_ = true;
      bank_ = int(profile_->selectedBank(offset));
    } else if (offset >= profile_->offFirst && offset <= profile_->offLast) {
      on_ = false;
    }
  }
  bool on() const override { return on_; }
  int bank() const override { return bank_; }
  std::unique_ptr<Banking> clone() const override { return std::make_unique<BankByAddress>(*this); }

 private:
  const cartridge::Profile* profile_;
  int powerOnBank_;
  bool on_ = false;
  int bank_ = 0;
};

// A standard 8 KB or 16 KB cartridge: one bank in the window, always on;
// it ignores the control area (a 16 KB one's lower half is the machine's:
// Machine::insertStandardCartridge).
class NoBanking final : public Banking {
 public:
  int banks() const override { return 1; }
  void reset() override { on_ = true; }
  void access(uint8_t, bool, uint8_t) override {}
  bool on() const override { return on_; }
  int bank() const override { return 0; }
  std::unique_ptr<Banking> clone() const override { return std::make_unique<NoBanking>(*this); }

 private:
  bool on_ = false;
};

// The banking of a cartridge of `profile`, showing `powerOnBank` at power-on
// (the profile's own unless given).
inline std::unique_ptr<Banking> makeBanking(const cartridge::Profile& profile,
                                            std::optional<uint32_t> powerOnBank = std::nullopt) {
  const uint32_t bank = powerOnBank.value_or(profile.powerOnBank);
  switch (profile.switching) {
    case cartridge::BankSwitching::bankByAddress: return std::make_unique<BankByAddress>(profile, bank);
  }
  return nullptr;
}

}  // namespace machine
