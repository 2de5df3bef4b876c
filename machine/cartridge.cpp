// The cartridge: banking through $D500..$D5FF, and CAR files, read and
// checked by the format library. The machine takes a sound file of type 42
// or 75, or a raw image; which bank it shows at power-on is
// Config::powerOnBank's (127 as for type 42, 0 for type 75).
#include <string>

#include "cartridge.h"
#include "impl.h"

namespace machine {

bool parseCAR(const std::vector<uint8_t>& file, std::vector<uint8_t>* image, std::string* error) {
  const cartridge::CarFile car = cartridge::readCar(file.data(), file.size());
  if (!car.sound()) {
    error->clear();
    for (cartridge::CarFault fault : car.faults)
      *error += (error->empty() ? "" : "; ") + cartridge::describe(fault, car);
    return false;
  }
  image->assign(car.image, car.image + car.imageBytes);
  return true;
}

void Machine::Impl::cartAccess(uint16_t addr) {
  if (image.empty()) return;
  if ((addr & 0xFF) < 0x80) selectBank(addr & 0x7F);
  else cartOff();
}

// Only changes are logged: selecting the bank that is already on is not an
// event.
void Machine::Impl::selectBank(int b) {
  if (cartOn && bank == b) return;
  bank = b;
  if (!cartOn) {
    cartOn = true;
    remap();
  }
  log(EventKind::BankSelect, uint16_t(b));
}

void Machine::Impl::cartOff() {
  if (!cartOn) return;
  cartOn = false;
  remap();
  log(EventKind::CartOff);
}

}  // namespace machine
