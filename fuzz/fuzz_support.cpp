/*
 * Cuts fuzz input into parts, serves them to a build in memory and holds the finished image
 * against rules worked out here a second time. The image check reads the position table first,
 * proves it in range and ascending, then uses it as offsets for the slots, the entries and the
 * unused space. That order matters, because the later steps index and subtract positions without
 * testing them again. A broken rule ends the process in require(), so the code after a call may
 * rely on its condition. The reference image is built once and shared by all later checks.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "stages.h"

namespace fuzz {

using namespace cartridge;

// The loader holds `files` by reference, so the vector must outlive every build that calls it. Of
// two files with one name, the first is served.
builder::ProgramLoader serveFiles(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files) {
  return [&files](const std::string& path, uint32_t limit) {
    for (const auto& file : files) {
      if (file.first != path) continue;
      // A file of exactly `limit` bytes is still served.
      if (file.second.size() > limit) return builder::ProgramFile::tooLong(file.second.size());
      return builder::ProgramFile::loaded(file.second);
    }
    return builder::ProgramFile::cannotLoad();
  };
}

// There is always at least one part, so callers may read parts[0] even for empty input. A
// separator at either end, or two in a row, gives an empty part.
std::vector<std::vector<uint8_t>> splitParts(const uint8_t* data, size_t size) {
  static const char separator[] = "\n@@\n";
  const size_t separatorLength = sizeof separator - 1;
  std::vector<std::vector<uint8_t>> parts(1);
  size_t i = 0;
  while (i < size) {
    // The length test comes first so that memcmp stays inside the input. A matched separator is
    // used up whole: in "\n@@\n@@\n" the middle newline cannot begin a second one, so the parts
    // are "" and "@@\n".
    if (i + separatorLength <= size && memcmp(data + i, separator, separatorLength) == 0) {
      parts.emplace_back();
      i += separatorLength;
    } else {
      parts.back().push_back(data[i++]);
    }
  }
  return parts;
}

// Unlike assert(), this stays in force when NDEBUG is defined.
void require(bool condition, const char* what) {
  if (condition) return;
  fprintf(stderr, "invariant broken: %s\n", what);
  abort();
}

namespace {

// The image offset a slot of the finished table names.
uint32_t slotOffset(const uint8_t* image, uint32_t k) {
  const std::optional<cartridge::Slot> slot = decodeSlot(image + cartridge::slotAt(k), writtenProfile.banks);
  require(slot.has_value(), "every slot names a place in the image");
  return slot->offset;
}

// The image before any entry is placed, built here the slow and obvious way:
// fill, then the bank tail with the bank's number in every bank, then the
// menu bank over bank 0 and the menu extension at the top.
const uint8_t* freshImage() {
  static uint8_t* image = nullptr;
  if (image) return image;
  image = new uint8_t[writtenProfile.imageLength()];
  const uint8_t* tail = tarvolin_bin + menuBankLength - tailLength;
  for (uint32_t offset = 0; offset < writtenProfile.imageLength(); offset++) {
    uint32_t inBank = offset % bankSize;
    uint32_t tailStart = bankSize - tailLength;
    if (inBank < tailStart)
      image[offset] = fillByte;
    else if (inBank - tailStart == tailBankNumber)
      image[offset] = uint8_t(offset / bankSize);
    else
      image[offset] = tail[inBank - tailStart];
  }
  // Both copies must follow the loop, since they replace fill and tail bytes it laid down.
  memcpy(image, tarvolin_bin, menuBankLength);
  memcpy(image + writtenCartridge.topStart(TopPart::menuExtension, {}), tarvolin_bin + menuBankLength,
         writtenLayout.extensionLength);
  return image;
}

}  // namespace

void checkBuiltImage(const uint8_t* image, const std::vector<std::vector<uint8_t>>& programs,
                     const std::vector<std::vector<uint8_t>>& roms) {
  require(image[layoutMarkOffset] == writtenLayout.version, "the image carries the written layout's mark");
  const uint32_t count = image[writtenLayout.entryCountOffset];
  const uint32_t limit = writtenCartridge.dataLimit({count});
  // Entry k runs from position[k] up to position[k + 1], so the last entry needs one position
  // more.
  std::vector<uint32_t> position(writtenLayout.maxEntries + 1);
  for (uint32_t i = 0; i <= writtenLayout.maxEntries; i++) {
    position[i] = writtenCartridge.readPosition(image, i);
    require(position[i] >= dataStart && position[i] <= limit,
            "every position lies between the data start and the data limit");
    // Ascending positions keep the unsigned entry lengths taken below from wrapping.
    if (i > 0) require(position[i] >= position[i - 1], "position i+1 is never before position i");
    if (i > count) require(position[i] == position[count], "the positions past the count repeat the last end");
  }
  require(position[0] == dataStart, "position 0 is the data start");
  for (uint32_t k = 0; k < writtenLayout.slotCount(); k++) {
    const uint8_t* slot = image + cartridge::slotAt(k);
    // With two entries, slots 0 and 1 hold positions 0 and 1, and every later slot holds position
    // 2, the end of the last entry.
    require(slotOffset(image, k) == position[k < count ? k : count], "slot k holds position k");
    // The mask rejects every other bit, so an entry's slot starts with exactly 0 and an unused one
    // with exactly endFlag.
    require((slot[0] == endFlag) == (k >= count) && (slot[0] & ~endFlag) == 0,
            "a slot is flagged from the count on");
  }
  const uint16_t further = writtenCartridge.furtherTitlesAddress(count);
  require(image[writtenLayout.furtherTitlesOffset] == uint8_t(further) &&
              image[writtenLayout.furtherTitlesOffset + 1] == further >> 8,
          "the further titles' address");

  uint32_t romBanks = 0, lowestRom = writtenProfile.banks, previousRom = writtenProfile.banks;
  for (uint32_t k = 0; k < count; k++) {
    const uint32_t length = position[k + 1] - position[k];
    require(length > 0, "an entry is not empty");
    require(kindOf(kindByte(image, k)).has_value(), "an entry is of a kind the build writes");
    if (kindByte(image, k) == uint8_t(EntryKind::rom)) {
      std::optional<uint32_t> bank = romStartBank(image + position[k], length);
      // The 16 KB form is tried only when the bytes are not a plain ROM start; it yields both the
      // bank and the whole ROM for the comparison below.
      const std::optional<Rom16kStream> rom16k =
          bank ? std::nullopt : readRom16kEntry(image + position[k], length, image, writtenProfile.banks);
      if (rom16k) bank = rom16k->bank;
      require(bank.has_value(), "a ROM entry's stored bytes are a ROM start, or a 16 KB ROM's");
      // Starting previousRom at the bank count lets the first ROM take any bank that passes the
      // other tests. The strict comparison also keeps two entries from sharing a bank.
      require(*bank < previousRom && *bank > firstDataBank && !writtenProfile.keepsTail(*bank),
              "the ROMs take banks from the top down, never bank 1 nor a bank that keeps its tail");
      bool found = false;
      for (const auto& rom : roms)
        found |= rom16k
                     ? rom == rom16k->rom
                     : rom.size() == bankSize && memcmp(rom.data(), image + *bank * bankSize, bankSize) == 0;
      require(found, "a ROM entry's bank (and a 16 KB one's stored stream) holds one of the ROMs given");
      // Banks strictly descend, so the latest ROM is also the lowest: after banks 120 and 119,
      // lowestRom is 119.
      previousRom = lowestRom = *bank;
      romBanks++;
      continue;
    }
    bool matches = false;
    // Any candidate may match, as the programs are not tied to entry numbers. Comparing sizes
    // first keeps memcmp within the candidate.
    for (const auto& program : programs)
      if (program.size() == length && memcmp(program.data(), image + position[k], length) == 0) matches = true;
    require(matches, "an entry's bytes equal what the normaliser returned");
  }
  for (uint32_t k = count; k < writtenLayout.pageRows; k++)
    for (uint32_t i = 0; i < writtenLayout.titleCells; i++)
      require(image[writtenLayout.rowAt(k) + i] == blankCode, "the title cells of no entry stay blank");

  // Bank 0 outside the entry tables and the first titles is the menu bank image.
  for (uint32_t i = 0; i < menuBankLength; i++) {
    // These ranges differ from the menu bank image by design, as the build fills them in for each
    // list.
    bool table = i < writtenLayout.slotCount() * slotSize ||
                 (i >= layoutMarkOffset && i < writtenLayout.furtherTitlesOffset + 2) ||
                 (i >= writtenLayout.positionLowOffset && i < (writtenLayout.positionBankOffset + 0x100)) ||
                 (i >= kindTable && i < kindTable + writtenLayout.maxEntries);
    bool rows = i >= writtenLayout.rowsOffset && i < writtenLayout.rowAt(writtenLayout.pageRows);
    if (!table && !rows) require(image[i] == tarvolin_bin[i], "bank 0 keeps the menu bank image");
  }
  // Past the last program up to the further titles, and past them, fill
  // and bank tails as the build laid them.
  const uint8_t* fresh = freshImage();
  const uint32_t programsEnd = std::min(limit, romBanks ? lowestRom * bankSize : limit);
  // This must hold before the comparison below, whose unsigned length would otherwise wrap to a
  // huge value.
  require(position[count] <= programsEnd, "the programs end below the ROM banks");
  require(memcmp(image + position[count], fresh + position[count], programsEnd - position[count]) == 0,
          "the image between the programs and the further titles keeps fill and tails");
  const uint32_t extension = writtenCartridge.topStart(TopPart::menuExtension, {});
  require(memcmp(image + extension, fresh + extension, writtenProfile.imageLength() - extension) == 0,
          "bank 127 keeps the menu extension and its tail");
}

}  // namespace fuzz
