// Fuzz target: the UTF-8 conversion of one title field.

#include "fuzz_support.h"
#include "tarvolin.h"

#include <cstring>
#include <memory>

namespace {

// Every internal code a title character can become: printable ASCII with the
// braces and tilde swapped, the national letters and arrows of the font
// ($40..$5F), and the blank.
bool isTitleCode(uint8_t code) {
  if (code >= 0x80) return false;            // titles never show inverse video
  if (code == 0x7B || code == 0x51) return false;  // no character becomes these
  return true;
}

const uint8_t untouched = 0xAA;  // no title character becomes this

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The field exactly as large as the reader's, so a read past it is caught.
  std::unique_ptr<char[]> title(new char[titleFieldSize]);
  memset(title.get(), 0, titleFieldSize);
  memcpy(title.get(), data, size < titleFieldSize ? size : titleFieldSize);
  std::unique_ptr<uint8_t[]> cells(new uint8_t[titleCells]);
  memset(cells.get(), untouched, titleCells);

  fillATASCII(cells.get(), title.get(), titleCells);

  uint32_t written = 0;
  while (written < titleCells && cells[written] != untouched) written++;
  for (uint32_t i = written; i < titleCells; i++)
    fuzz::require(cells[i] == untouched, "the title is written as one run from cell 0");
  for (uint32_t i = 0; i < written; i++)
    fuzz::require(isTitleCode(cells[i]), "every cell holds a code the font shows for a title");
  if (title[0] == 0) fuzz::require(written == 0, "an empty title writes nothing");
  return 0;
}
