// The kinds of entry and the kind table.
#include "kinds.h"

#include "cartridge.h"

namespace cartridge {

static_assert(kindTable >= writtenLayout.positionBankOffset + 0x100 &&
              kindTable + writtenLayout.maxEntries <= 0x1000,
              "the kind table lies between the position tables and the menu's code");

const char *kindName(EntryKind kind) {
  switch (kind) {
    case EntryKind::program: return "program";
  }
  return "unknown";
}

std::optional<EntryKind> kindOf(uint8_t byte) {
  switch (EntryKind(byte)) {
    case EntryKind::program: return EntryKind(byte);
  }
  return std::nullopt;
}

void writeKinds(uint8_t *image, const EntryKind *kinds, uint32_t count) {
  for (uint32_t i = 0; i < writtenLayout.maxEntries; i++) image[kindTable + i] = i < count ? uint8_t(kinds[i]) : 0;
}

}  // namespace cartridge
