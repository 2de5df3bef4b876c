// Cartridge images and CAR files for the tests, through the format library.
#pragma once

#include <cstdint>

#include "cartridge.h"
#include "files.h"

namespace tests {

// The image offset where entry k starts (or entry k - 1 ends): position k
// in an image of the paged layout, else slot k; throws std::runtime_error
// when a slot's bytes name no place in the image.
uint32_t slotOffset(const uint8_t *image, uint32_t k);
// Writes `offset` into slot k (k < 27), with the end flag as given, and in
// an image of the paged layout into position k too: the menu's loader
// then reads it.
void setSlot(uint8_t *image, uint32_t k, uint32_t offset, bool flagged);

// The same of a CAR file's image, and a byte of it.
uint32_t carSlotOffset(const Bytes &car, uint32_t k);
uint8_t &imageByte(Bytes &car, uint32_t imageOffset);

// A CAR file holding `image`, with the right checksum.
Bytes carFile(const Bytes &image, uint32_t type = cartridge::writtenProfile.carType);
// Puts the right checksum into a CAR file's header after its image was edited.
void fixChecksum(Bytes &car);

}  // namespace tests
