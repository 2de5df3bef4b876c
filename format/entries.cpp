// The entry tables of a layout: the position tables, the entry table of the
// first page, the layout mark and where each title lies.
#include "cartridge.h"

namespace cartridge {

// The bank byte is taken modulo the profile's banks, so a table byte beyond them still gives a
// bank the cartridge has.
uint32_t Cartridge::readPosition(const uint8_t *image, uint32_t i) const {
  const uint16_t address =
      uint16_t(image[layout->positionHighOffset + i] << 8 | image[layout->positionLowOffset + i]);
  return imageOffset(image[layout->positionBankOffset + i] % profile->banks, address);
}

void Cartridge::writePosition(uint8_t *image, uint32_t i, uint32_t offset) const {
  image[layout->positionLowOffset + i] = uint8_t(offset);
  image[layout->positionHighOffset + i] = uint8_t(cpuAddress(offset) >> 8);
  image[layout->positionBankOffset + i] = uint8_t(bankOf(offset));
}

// `positions` must hold count + 1 elements: positions[count] is read as the filler for what lies
// past the last entry.
void Cartridge::writeEntries(uint8_t *image, const uint32_t *positions, uint32_t count) const {
  const Layout &l = *layout;
  image[layoutMarkOffset] = l.version;
  image[l.entryCountOffset] = uint8_t(count);
  // Runs to maxEntries inclusive; with count 3, elements 3 and up all repeat positions[3].
  for (uint32_t i = 0; i <= l.maxEntries; i++) writePosition(image, i, positions[i < count ? i : count]);
  for (uint32_t k = 0; k < l.slotCount(); k++)
    encodeSlot(image + slotAt(k), positions[k < count ? k : count], k >= count);
  // A layout without row letters ends this loop before its first pass.
  for (uint32_t k = 0; l.rowLetters && k < l.pageRows; k++) {
    image[l.rowAt(k) + l.rowLetter] = k < count ? letterCode(k) : blankCode;
    image[l.rowAt(k) + l.rowStop] = k < count ? stopCode : blankCode;
  }
  const uint16_t further = furtherTitlesAddress(count);
  image[l.furtherTitlesOffset] = uint8_t(further);
  image[l.furtherTitlesOffset + 1] = uint8_t(further >> 8);
}

// Gives 0 when the first page holds every title. Otherwise an area starting $100 bytes below the
// last bank gives $9F00, outside the $A000 window.
uint16_t Cartridge::furtherTitlesAddress(uint32_t count) const {
  if (count <= layout->pageRows) return 0;
  // Counted from the last bank's window: below it, the bank before.
  return uint16_t(windowStart + topStart(TopPart::furtherTitles, {count}) - profile->lastBank() * bankSize);
}

uint32_t Cartridge::titleCellsAt(uint32_t count, uint32_t k) const {
  if (k < layout->pageRows) return layout->rowAt(k) + layout->rowTitle;
  // k = pageRows is the first further title, at stride 0.
  return topStart(TopPart::furtherTitles, {count}) + (k - layout->pageRows) * layout->furtherTitleStride;
}

}  // namespace cartridge
