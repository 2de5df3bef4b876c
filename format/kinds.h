// Kinds of entry: what each entry of a cartridge is, said by the cartridge
// itself.
//
// Kind table (bank 0, $AF00..$AFFE): the byte at $AF00 + i is the kind of
// entry i of the paged layout, one byte for each of the 255 entries, so
// that there is room for up to 256 kinds. An image made before kinds holds
// $00 there, the menu bank image's own bytes, and $00 is a binary-load
// program: so every entry of such an image reads as a program, and so does
// every entry of an image made before pages, which has no table. A list of
// programs alone builds the same bytes as before kinds existed.
//
// Whatever its kind, an entry's stored bytes in the data run are a stream
// that the menu's loader reads (programs.h): the kind says what that stream
// is for and what else of the cartridge belongs to the entry, and so how
// the builder makes it and how the checker reads it back and starts it.
//
//   $00  program: a binary-load program, normalised (the builder's
//        normaliseProgram); started at its run address
//
// A byte with no kind of this list is refused by the checker.
#pragma once

#include <cstdint>
#include <optional>

namespace cartridge {

enum class EntryKind : uint8_t {
  program = 0x00,
};

constexpr uint32_t kindTable = 0x0F00;  // bank 0 offset: $AF00 + i, the kind of entry i

// The name of a kind as the reports give it (the JSON report's entryKind):
// "program".
const char *kindName(EntryKind kind);
// The kind a kind-table byte names; nothing for a byte that names none.
std::optional<EntryKind> kindOf(uint8_t byte);

// The kind-table byte of entry i in an image of the paged layout.
inline uint8_t kindByte(const uint8_t *image, uint32_t i) { return image[kindTable + i]; }
// Writes the kinds of the `count` entries, and $00 after them.
void writeKinds(uint8_t *image, const EntryKind *kinds, uint32_t count);

}  // namespace cartridge
