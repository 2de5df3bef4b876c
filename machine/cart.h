// The cartridge slot: the image of the cartridge in it, if any, and its
// banking (banking.h), which decides what the window $A000..$BFFF shows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "banking.h"
#include "cartridge.h"

namespace machine {

class CartridgeSlot {
 public:
  CartridgeSlot() = default;
  // The same cartridge in the same state; the two share the image until
  // either pokes it.
  CartridgeSlot(const CartridgeSlot& other);
  CartridgeSlot& operator=(const CartridgeSlot&) = delete;

  // Puts a cartridge in the slot: its image, padded with $FF or cut to
  // banking's banks, and its banking as constructed (reset() gives its
  // power-on state).
  void insert(std::vector<uint8_t> image, std::unique_ptr<Banking> banking);
  bool present() const { return banking_ != nullptr; }
  void reset();  // power-on
  // An access to $D500 + offset; true when the window changed: the
  // cartridge went on or off, or shows another bank. An empty slot ignores it.
  bool access(uint8_t offset, bool write, uint8_t value);

  bool on() const { return window_ != nullptr; }
  int bank() const { return banking_ ? banking_->bank() : 0; }
  // The byte at a window address, $A000..$BFFF, while on().
  uint8_t windowByte(uint16_t addr) const { return window_[addr - cartridge::windowStart]; }
  // A byte of the image by bank (taken modulo the banks) and offset in it;
  // $FF, and no change, for an empty slot.
  uint8_t byte(int bank, uint16_t offset) const;
  void poke(int bank, uint16_t offset, uint8_t value);

 private:
  size_t at(int bank, uint16_t offset) const;
  void showBank();  // window_ from the banking's state

  std::shared_ptr<std::vector<uint8_t>> image_;
  std::unique_ptr<Banking> banking_;
  const uint8_t* window_ = nullptr;  // the shown bank's bytes, null while off
};

// A CAR file's image and the profile of its type (null for a raw image,
// which has no type), read and checked by the format library.
bool parseCAR(const std::vector<uint8_t>& file, std::vector<uint8_t>* image,
              const cartridge::Profile** profile, std::string* error);

}  // namespace machine
