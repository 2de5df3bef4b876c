// Fuzz target: the UTF-8 conversion of one title, as the build's title
// stage writes it into a title row's cells.

#include <cstring>
#include <memory>

#include "fuzz_support.h"
#include "stages.h"

using namespace cartridge;

namespace {

const uint8_t untouched = 0xAA;  // no title character becomes this

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A title as the list reader keeps it: at most 47 bytes, up to a NUL.
  std::string title(reinterpret_cast<const char*>(data), size < builder::titleLimit ? size : builder::titleLimit);
  title = title.substr(0, title.find('\0'));
  // The cells exactly as many as a row has, so a write past them is caught.
  std::unique_ptr<uint8_t[]> cells(new uint8_t[writtenLayout.titleCells]);
  memset(cells.get(), untouched, writtenLayout.titleCells);

  builder::writeTitleCells(cells.get(), title);

  uint32_t written = 0;
  while (written < writtenLayout.titleCells && cells[written] != untouched) written++;
  for (uint32_t i = written; i < writtenLayout.titleCells; i++)
    fuzz::require(cells[i] == untouched, "the title is written as one run from cell 0");
  for (uint32_t i = 0; i < written; i++)
    fuzz::require(cartridge::titleCharacter(cells[i]) != nullptr,
                  "every cell holds a code that reads back as a title character");
  if (title.empty()) fuzz::require(written == 0, "an empty title writes nothing");
  return 0;
}
