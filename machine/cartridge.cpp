// The cartridge slot and CAR files, read and checked by the format library.
// The machine takes a sound file of a type in the profile table as a
// cartridge of the type's profile, and a raw image as one of the written
// type (see Machine::loadCAR and loadImage).
#include <algorithm>

#include "cart.h"

namespace machine {

bool parseCAR(const std::vector<uint8_t>& file, std::vector<uint8_t>* image,
              const cartridge::Profile** profile, std::string* error) {
  const cartridge::CarFile car = cartridge::readCar(file.data(), file.size());
  if (!car.sound()) {
    error->clear();
    for (cartridge::CarFault fault : car.faults)
      *error += (error->empty() ? "" : "; ") + cartridge::describe(fault, car);
    return false;
  }
  image->assign(car.image, car.image + car.imageBytes);
  *profile = car.raw ? nullptr : car.profile;
  return true;
}

CartridgeSlot::CartridgeSlot(const CartridgeSlot& other)
    : image_(other.image_), banking_(other.banking_ ? other.banking_->clone() : nullptr) {
  showBank();
}

void CartridgeSlot::insert(std::vector<uint8_t> image, std::unique_ptr<Banking> banking) {
  banking_ = std::move(banking);
  image.resize(size_t(banking_->banks()) * cartridge::bankSize, 0xFF);
  image_ = std::make_shared<std::vector<uint8_t>>(std::move(image));
  showBank();
}

void CartridgeSlot::reset() {
  if (!banking_) return;
  banking_->reset();
  showBank();
}

bool CartridgeSlot::access(uint8_t offset, bool write, uint8_t value) {
  if (!banking_) return false;
  const uint8_t* before = window_;
  banking_->access(offset, write, value);
  showBank();
  return window_ != before;
}

void CartridgeSlot::showBank() {
  window_ = banking_ && banking_->on() ? &(*image_)[at(banking_->bank(), 0)] : nullptr;
}

size_t CartridgeSlot::at(int bank, uint16_t offset) const {
  return size_t(unsigned(bank) % unsigned(banking_->banks())) * cartridge::bankSize +
         (offset & (cartridge::bankSize - 1));
}

uint8_t CartridgeSlot::byte(int bank, uint16_t offset) const {
  return banking_ ? (*image_)[at(bank, offset)] : 0xFF;
}

void CartridgeSlot::poke(int bank, uint16_t offset, uint8_t value) {
  if (!banking_) return;
  // A copy of the machine may share the image: this one's changes are its own.
  if (image_.use_count() > 1) {
    image_ = std::make_shared<std::vector<uint8_t>>(*image_);
    showBank();
  }
  (*image_)[at(bank, offset)] = value;
}

}  // namespace machine
