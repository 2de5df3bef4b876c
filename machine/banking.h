// How a cartridge switches its banks: which of its 8 KB banks the window
// $A000..$BFFF shows, if any, after an access to the cartridge control area
// $D500..$D5FF. One class per cartridge type; the machine holds the image
// and asks the class which bank to show (see Machine::insertCartridge).
#pragma once

#include <cstdint>
#include <memory>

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

// Type 42 (and 75, the same cartridge powering up in bank 0): 128 banks. An
// access of either kind to $D500 + n, n = 0..127, selects bank n and switches
// the cartridge on; $D580..$D5FF switch it off, so that RAM shows in the
// window. Until its first reset it is off, at bank 0.
class Type42Banking final : public Banking {
 public:
  explicit Type42Banking(uint8_t powerOnBank = 127) : powerOnBank_(powerOnBank % cartridge::bankCount) {}
  int banks() const override { return cartridge::bankCount; }
  void reset() override {
    on_ = true;
    bank_ = powerOnBank_;
  }
  void access(uint8_t offset, bool, uint8_t) override {
    on_ = offset < cartridge::bankCount;
    if (on_) bank_ = offset;
  }
  bool on() const override { return on_; }
  int bank() const override { return bank_; }
  std::unique_ptr<Banking> clone() const override { return std::make_unique<Type42Banking>(*this); }

 private:
  int powerOnBank_;
  bool on_ = false;
  int bank_ = 0;
};

}  // namespace machine
