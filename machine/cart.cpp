// CAR files, read and checked by the format library. The machine takes a
// sound file of type 42 or 75, or a raw image; which bank it shows at
// power-on is Config::powerOnBank's (127 as for type 42, 0 for type 75).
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

}  // namespace machine
