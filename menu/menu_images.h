// The menu images the build embeds, one per cartridge profile the menu is
// assembled for (menu/profiles/type<N>/profile.inc): the menu bank, then
// the menu extension. The builder writes a type with its image.
#pragma once

#include <cstddef>
#include <cstdint>

struct MenuImage {
  uint32_t carType;
  const unsigned char *bytes;
  const uint32_t *length;
};

extern const MenuImage menuImages[];
extern const size_t menuImageCount;

// The image assembled for `carType`; null where there is none.
const MenuImage *menuImageFor(uint32_t carType);
