/*
 * Builds an older cartridge by hand from a stored menu bank, or reads a whole one from a fixture
 * folder. The built one starts as a raw image filled bank by bank, then gets programs, slots and
 * rows that must agree, and its CAR header last.
 */
#include "old_cartridges.h"

#include "binary_load.h"
#include "carts.h"

using cartridge::dataStart;

namespace tests {

Bytes cartridgeBeforePages() {
  const Bytes menu = readFile(MENU_BEFORE_PAGES);
  Bytes image(cartridge::writtenProfile.imageLength(), cartridge::fillByte);
  for (uint32_t n = 0; n < cartridge::writtenProfile.banks; n++) {
    std::copy(menu.end() - cartridge::tailLength, menu.end(),
              image.begin() + n * cartridge::bankSize + cartridge::tailStart);
    image[n * cartridge::bankSize + cartridge::tailStart + cartridge::tailBankNumber] = uint8_t(n);
  }
  std::copy(menu.begin(), menu.end(), image.begin());
  const Bytes programs[] = {markProgram(1), markProgram(2), {}, markProgram(4)};
  uint32_t at = dataStart;
  for (uint32_t k = 0; k < 4; k++) {
    std::copy(programs[k].begin(), programs[k].end(), image.begin() + at);
    // An empty entry adds nothing to at, so C's slot gets the address where D's program starts;
    // only the flag marks C as empty.
    setSlot(image.data(), k, at, programs[k].empty());
    uint8_t* row = image.data() + cartridge::beforePagesLayout.rowAt(k);
    if (programs[k].empty()) row[cartridge::beforePagesLayout.rowLetter] = row[cartridge::beforePagesLayout.rowStop] = cartridge::blankCode;
    else cartridge::encodeTitle(row + cartridge::beforePagesLayout.rowTitle, cartridge::beforePagesLayout.titleCells, "Old", 3);
    at += uint32_t(programs[k].size());
  }
  for (uint32_t k = 4; k < cartridge::beforePagesLayout.slotCount(); k++) {
    setSlot(image.data(), k, at, true);
    // Only slots below pageRows have a row to clear; a slot beyond them is just flagged.
    if (k < cartridge::beforePagesLayout.pageRows)
      image[cartridge::beforePagesLayout.rowAt(k) + cartridge::beforePagesLayout.rowLetter] = image[cartridge::beforePagesLayout.rowAt(k) + cartridge::beforePagesLayout.rowStop] = 0;
  }
  return carFile(image);
}

Bytes cartridgeBeforeIdentification(const std::string& name) {
  return readFile(std::string(BEFORE_IDENTIFICATION) + "/" + name);
}

}  // namespace tests
