// Fuzz target: the UTF-8 conversion of one title field.

#include "fuzz_support.h"
#include "tarvolin.h"

#include <cstring>
#include <memory>

namespace {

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
    fuzz::require(cartridge::titleCharacter(cells[i]) != nullptr,
                  "every cell holds a code that reads back as a title character");
  if (title[0] == 0) fuzz::require(written == 0, "an empty title writes nothing");
  return 0;
}
