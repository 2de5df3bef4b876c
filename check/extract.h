// A Tarvolin cartridge turned back into what builds it: a menu list, the
// entries' files and the logo, with the tarvolin options (if any) that
// rebuild the same cartridge byte for byte. Over bytes, like the rest of
// the checker's library: the command line writes the files into a folder,
// the studio page opens them as a list.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "report.h"

namespace check {

struct ExtractedFile {
  std::string name;  // safe on Linux, macOS and Windows; unique without regard to case
  std::vector<uint8_t> bytes;
};

struct Extraction {
  // menu.txt: one line "title|file" a line, in the menu's order; the files
  // are named relative to the folder that holds the list.
  std::string menuList;
  std::vector<ExtractedFile> programs;  // the entries' files, in the menu's order
  std::vector<std::string> titles;      // the entries' titles, as menuList has them
  // The logo as tarvolin takes it (256 x 16 bytes, 1 a foreground pixel),
  // when it is not the menu's own banner.
  std::optional<std::vector<uint8_t>> logo;
  // The tarvolin options, before the list, that rebuild the cartridge byte
  // for byte from these files (empty: none needed); nothing when no options
  // of this release do (a cartridge built by another release).
  std::optional<std::vector<std::string>> rebuildOptions;
  // Things worth knowing about what could not come back exactly.
  std::vector<std::string> notes;
};

constexpr char extractedListName[] = "menu.txt";
constexpr char extractedLogoName[] = "logo.raw";

// Whether extract() takes the cartridge inspect() read into `report`: an
// image of this menu, in a layout it knows.
bool extractable(const Report &report);

// The cartridge in `file` (as read; `image` the image inspect() gave) as a
// list, its files and logo, and the options that rebuild it, found by
// building the list through the build library with each set of options.
Extraction extract(const std::vector<uint8_t> &file, const std::vector<uint8_t> &image,
                   const Report &report);

// The command, run in the folder that holds the files, that builds the
// cartridge named `carName` again.
std::string rebuildCommand(const Extraction &extraction, const std::string &carName);

}  // namespace check
