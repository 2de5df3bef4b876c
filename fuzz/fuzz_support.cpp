#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "stages.h"

namespace fuzz {

using namespace cartridge;

builder::ProgramLoader serveFiles(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files) {
  return [&files](const std::string& path, uint32_t limit) {
    for (const auto& file : files) {
      if (file.first != path) continue;
      if (file.second.size() > limit) return builder::ProgramFile::tooLong(file.second.size());
      return builder::ProgramFile::loaded(file.second);
    }
    return builder::ProgramFile::cannotLoad();
  };
}

std::vector<std::vector<uint8_t>> splitParts(const uint8_t* data, size_t size) {
  static const char separator[] = "\n@@\n";
  const size_t separatorLength = sizeof separator - 1;
  std::vector<std::vector<uint8_t>> parts(1);
  size_t i = 0;
  while (i < size) {
    if (i + separatorLength <= size && memcmp(data + i, separator, separatorLength) == 0) {
      parts.emplace_back();
      i += separatorLength;
    } else {
      parts.back().push_back(data[i++]);
    }
  }
  return parts;
}

void require(bool condition, const char* what) {
  if (condition) return;
  fprintf(stderr, "invariant broken: %s\n", what);
  abort();
}

namespace {

// The image offset a slot of the finished table names.
uint32_t slotOffset(const uint8_t* image, uint32_t k) {
  const std::optional<cartridge::Slot> slot = cartridge::decodeSlot(image + cartridge::slotAt(k));
  require(slot.has_value(), "every slot names a place in the image");
  return slot->offset;
}

// The image before any entry is placed, built here the slow and obvious way:
// fill, then the bank tail with the bank's number in every bank, then the
// menu bank over bank 0 and the menu extension below bank 127's tail.
const uint8_t* freshImage() {
  static uint8_t* image = nullptr;
  if (image) return image;
  image = new uint8_t[imageLength];
  const uint8_t* tail = tarvolin_bin + menuBankLength - tailLength;
  for (uint32_t offset = 0; offset < imageLength; offset++) {
    uint32_t inBank = offset % bankSize;
    uint32_t tailStart = bankSize - tailLength;
    if (inBank < tailStart)
      image[offset] = fillByte;
    else if (inBank - tailStart == tailBankNumber)
      image[offset] = uint8_t(offset / bankSize);
    else
      image[offset] = tail[inBank - tailStart];
  }
  memcpy(image, tarvolin_bin, menuBankLength);
  memcpy(image + extensionOffset, tarvolin_bin + menuBankLength, extensionLength);
  return image;
}

}  // namespace

void checkBuiltImage(const uint8_t* image, const std::vector<std::vector<uint8_t>>& programs) {
  require(image[layoutMark] == layoutWide, "the image carries the wide layout's mark");
  const uint32_t count = image[entryTotal];
  const uint32_t limit = dataLimitFor(count);
  std::vector<uint32_t> position(maxEntries + 1);
  for (uint32_t i = 0; i <= maxEntries; i++) {
    position[i] = readPosition(image, i);
    require(position[i] >= dataStart && position[i] <= limit,
            "every position lies between the data start and the data limit");
    if (i > 0) require(position[i] >= position[i - 1], "position i+1 is never before position i");
    if (i > count) require(position[i] == position[count], "the positions past the count repeat the last end");
  }
  require(position[0] == dataStart, "position 0 is the data start");
  for (uint32_t k = 0; k < slotCount; k++) {
    const uint8_t* slot = image + cartridge::slotAt(k);
    require(slotOffset(image, k) == position[k < count ? k : count], "slot k holds position k");
    require((slot[0] == endFlag) == (k >= count) && (slot[0] & ~endFlag) == 0,
            "a slot is flagged from the count on");
  }
  const uint16_t further = furtherTitlesAddress(count);
  require(image[furtherTitles] == uint8_t(further) && image[furtherTitles + 1] == further >> 8,
          "the further titles' address");

  for (uint32_t k = 0; k < count; k++) {
    const uint32_t length = position[k + 1] - position[k];
    require(length > 0, "an entry is not empty");
    bool matches = false;
    for (const auto& program : programs)
      if (program.size() == length && memcmp(program.data(), image + position[k], length) == 0) matches = true;
    require(matches, "an entry's bytes equal what the normaliser returned");
  }
  for (uint32_t k = count; k < entryCount; k++)
    for (uint32_t i = 0; i < titleCells; i++)
      require(image[firstTitleAt(k) + i] == blankCode, "the title cells of no entry stay blank");

  // Bank 0 outside the entry tables and the first titles is the menu bank image.
  for (uint32_t i = 0; i < menuBankLength; i++) {
    bool table = i < slotCount * slotSize || (i >= layoutMark && i < furtherTitles + 2) ||
                 (i >= positionLow && i < positionTablesEnd) || (i >= kindTable && i < kindTable + maxEntries);
    bool titles = i >= firstTitles && i < firstTitleAt(entryCount);
    if (!table && !titles) require(image[i] == tarvolin_bin[i], "bank 0 keeps the menu bank image");
  }
  // Past the last program up to the further titles, and past them, fill
  // and bank tails as the build laid them.
  const uint8_t* fresh = freshImage();
  require(memcmp(image + position[count], fresh + position[count], limit - position[count]) == 0,
          "the image between the programs and the further titles keeps fill and tails");
  require(memcmp(image + extensionOffset, fresh + extensionOffset, imageLength - extensionOffset) == 0,
          "bank 127 keeps the menu extension and its tail");
}

}  // namespace fuzz
