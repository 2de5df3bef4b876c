/*
 * Reads and changes entry positions in a cartridge image, and wraps an image as a CAR file. The
 * image's own layout mark decides where a position is kept, so the slot functions look it up on
 * every call. Some functions take the bare image and others the whole CAR file, whose header they
 * skip.
 */
#include "carts.h"

#include <stdexcept>
#include <string>

namespace tests {

// The image as its layout mark says, of the written type; the layout before
// pages for a mark of none.
static cartridge::Cartridge described(const uint8_t *image) {
  const cartridge::Layout *layout = cartridge::layoutForVersion(image[cartridge::layoutMarkOffset]);
  return {&cartridge::writtenProfile, layout ? layout : &cartridge::beforePagesLayout};
}

uint32_t slotOffset(const uint8_t *image, uint32_t k) {
  const cartridge::Cartridge c = described(image);
  if (c.layout->hasPositionTables()) return c.readPosition(image, k);
  const std::optional<cartridge::Slot> slot =
      cartridge::decodeSlot(image + cartridge::slotAt(k), cartridge::writtenProfile.banks);
  if (!slot) throw std::runtime_error("slot " + std::to_string(k) + " names no place in the image");
  return slot->offset;
}

void setSlot(uint8_t *image, uint32_t k, uint32_t offset, bool flagged) {
  const cartridge::Cartridge c = described(image);
  // Both places are written when the layout has both, so they agree. The flag goes only into the
  // slot, and slotOffset prefers the tables.
  if (k < c.layout->slotCount()) cartridge::encodeSlot(image + cartridge::slotAt(k), offset, flagged);
  if (c.layout->hasPositionTables()) c.writePosition(image, k, offset);
}

uint32_t carSlotOffset(const Bytes &car, uint32_t k) {
  return slotOffset(car.data() + cartridge::carHeaderLength, k);
}

uint8_t &imageByte(Bytes &car, uint32_t imageOffset) {
  return car.at(cartridge::carHeaderLength + imageOffset);
}

Bytes carFile(const Bytes &image, uint32_t type) {
  Bytes car(cartridge::carHeaderLength);
  cartridge::writeCarHeader(car.data(), cartridge::imageChecksum(image.data(), image.size()), type);
  car.insert(car.end(), image.begin(), image.end());
  return car;
}

void fixChecksum(Bytes &car) {
  // The sum covers the image without its header, so call this after changing bytes through
  // imageByte or setSlot.
  const size_t header = cartridge::carHeaderLength;
  const uint32_t sum = cartridge::imageChecksum(car.data() + header, car.size() - header);
  // High byte first, in header bytes 8 to 11: $01020304 is stored as 01 02 03 04.
  for (int i = 0; i < 4; i++) car.at(8 + i) = uint8_t(sum >> (24 - 8 * i));
}

}  // namespace tests
