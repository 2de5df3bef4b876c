// Cartridge positions and the run segment of a binary-load file.
#include "cartridge.h"

namespace cartridge {

void encodeSlot(uint8_t *slot, uint32_t offset, bool flagged) {
  slot[0] = uint8_t((offset >> 20) | (flagged ? endFlag : 0));
  slot[1] = uint8_t(bankOf(offset));
  slot[2] = uint8_t(cpuAddress(offset) >> 8);
  // The offset's low byte is also the address's, as banks are 8 KB and the window starts on a
  // page: $2345 is bank 1, $A345.
  slot[3] = uint8_t(offset);
}

std::optional<Slot> decodeSlot(const uint8_t *slot, uint32_t banks) {
  const uint16_t address = uint16_t(slot[2] << 8 | slot[3]);
  // Offset bits from 20 up, which encodeSlot puts beside the flag, make a slot invalid here.
  if ((slot[0] & ~endFlag) != 0 || slot[1] >= banks || address < windowStart || address > windowEnd)
    return {};
  Slot decoded;
  decoded.offset = imageOffset(slot[1], address);
  decoded.flagged = (slot[0] & endFlag) != 0;
  return decoded;
}

}  // namespace cartridge
