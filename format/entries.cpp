// The paged layout's entry tables: the position tables, the entry table of
// the first page, the layout mark and where each title lies.
#include "cartridge.h"

namespace cartridge {

uint32_t readPosition(const uint8_t *image, uint32_t i) {
  const uint16_t address = uint16_t(image[positionHigh + i] << 8 | image[positionLow + i]);
  return imageOffset(image[positionBank + i] & 0x7F, address);
}

void writePosition(uint8_t *image, uint32_t i, uint32_t offset) {
  image[positionLow + i] = uint8_t(offset);
  image[positionHigh + i] = uint8_t(cpuAddress(offset) >> 8);
  image[positionBank + i] = uint8_t(bankOf(offset));
}

void writeEntries(uint8_t *image, const uint32_t *positions, uint32_t count) {
  image[layoutMark] = layoutWide;
  image[entryTotal] = uint8_t(count);
  for (uint32_t i = 0; i <= maxEntries; i++) writePosition(image, i, positions[i < count ? i : count]);
  for (uint32_t k = 0; k < slotCount; k++)
    encodeSlot(image + slotAt(k), positions[k < count ? k : count], k >= count);
  const uint16_t further = furtherTitlesAddress(count);
  image[furtherTitles] = uint8_t(further);
  image[furtherTitles + 1] = uint8_t(further >> 8);
}

uint16_t furtherTitlesAddress(uint32_t count) {
  if (count <= pageEntries) return 0;
  // Counted from the title bank's window: below it, the bank before.
  return uint16_t(windowStart + dataLimitFor(count) - titleBank * bankSize);
}

uint32_t titleCellsAt(uint32_t count, uint32_t k) {
  if (k < pageEntries) return firstTitleAt(k);
  return dataLimitFor(count) + (k - pageEntries) * titleCells;
}

uint32_t pagedTitleCellsAt(uint32_t count, uint32_t k) {
  if (k < pageEntries) return rowAt(k) + rowTitle;
  return pagedDataLimitFor(count) + (k - pageEntries) * pagedTitleCells;
}

}  // namespace cartridge
