// Writing the image: the empty image, the logo, the programs, the title
// rows and the entry table, each into its part of the layout that
// format/cartridge.h describes.

#include <cstring>

#include "kind_handlers.h"
#include "menu_images.h"
#include "stages.h"

namespace builder {

using namespace cartridge;

// The bank tail (the menu bank's last bytes) goes at the end of every bank
// with the bank's number in it, then the menu bank over bank 0 and the menu
// extension at the top of the cartridge. The order matters: bank 0 keeps
// the menu bank's own bank-number byte.
void writeEmptyImage(uint8_t *image, const Cartridge &cart) {
  const MenuImage *menu = menuImageFor(cart.profile->carType);
  const uint8_t *bank0 = menu->bytes;
  memset(image, fillByte, cart.imageLength());
  const uint8_t *tail = bank0 + menuBankLength - tailLength;
  for (uint32_t n = 0; n < cart.profile->banks; n++) {
    uint8_t *bankTail = image + n * bankSize + tailStart;
    memcpy(bankTail, tail, tailLength);
    bankTail[tailBankNumber] = uint8_t(n);
  }
  memcpy(image, bank0, menuBankLength);
  memcpy(image + cart.topStart(TopPart::menuExtension, {}), bank0 + menuBankLength, cart.layout->extensionLength);
}

// A pixel past the end of a short logo repeats its last byte; an empty
// logo is background.
void writeLogo(uint8_t *image, const Bytes &pixels) {
  const uint32_t pixelsPerByte = 8;
  uint8_t last = pixels.empty() ? 0 : pixels.back();
  for (uint32_t i = 0; i < logoAreaLength; i++) {
    uint8_t bits = 0;
    for (uint32_t j = 0; j < pixelsPerByte; j++) {
      size_t pixel = size_t(i) * pixelsPerByte + j;
      uint8_t value = pixel < pixels.size() ? pixels[pixel] : last;
      bits = uint8_t(bits << 1 | (value != 0 ? 1 : 0));
    }
    image[logoArea + i] = bits;
  }
}

// Each as its kind writes it.
void writePrograms(uint8_t *image, const Programs &programs, const Entries &entries) {
  for (size_t k = 0; k < programs.size(); k++)
    if (entries[k].outcome == EntryOutcome::placed) handlersOf(programs[k].kind).write(image, programs[k], entries[k]);
}

void writeTitleCells(uint8_t *cells, const std::string &title) {
  encodeTitle(cells, writtenLayout.titleCells, title.c_str(), title.size());
}

// A title shorter than its cells ends in blanks.
void writeTitles(uint8_t *image, const Entries &entries, uint32_t count, const Cartridge &cart) {
  for (const Entry &entry : entries)
    if (entry.outcome == EntryOutcome::placed) {
      uint8_t *cells = image + cart.titleCellsAt(count, entry.index);
      memset(cells, blankCode, writtenLayout.titleCells);
      writeTitleCells(cells, entry.title);
    }
}

void writeEntryTables(uint8_t *image, const Entries &entries, uint32_t count, const Cartridge &cart) {
  std::vector<uint32_t> positions(count + 1, dataStart);
  std::vector<EntryKind> kinds(count, EntryKind::program);
  for (const Entry &entry : entries)
    if (entry.outcome == EntryOutcome::placed) {
      positions[entry.index] = entry.start;
      positions[entry.index + 1] = entry.end;
      kinds[entry.index] = entry.kind;
    }
  cart.writeEntries(image, positions.data(), count);
  writeKinds(image, kinds.data(), count);
}

}  // namespace builder
