// What the image says: the container, whether bank 0 carries this menu, the
// entries and their stored programs read as the menu's loader reads them,
// the room left, and what will happen on the Atari when each entry loads.
#include <algorithm>
#include <cstring>

#include "atari.h"
#include "cartridge.h"
#include "kind_checks.h"
#include "pack.h"
#include "report.h"

namespace check {

using namespace cartridge;

std::string range(uint16_t first, uint16_t last) {
  return first == last ? hex4(first) : hex4(first) + ".." + hex4(last);
}

std::string seconds(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", value);
  return text;
}

namespace {

bool overlaps(uint16_t first, uint16_t last, uint16_t areaFirst, uint16_t areaLast) {
  return first <= areaLast && last >= areaFirst;
}

// --- Container -----------------------------------------------------------------

Finding containerProblem(CarFault fault, const CarFile& car) {
  Finding f;
  switch (fault) {
    case CarFault::noSignature: f.kind = FindingKind::noSignature; break;
    case CarFault::unknownType: f.kind = FindingKind::unknownType; break;
    case CarFault::wrongLength:
      f.kind = car.imageBytes == 0 && car.image == nullptr ? FindingKind::headerCutShort
                                                           : FindingKind::wrongLength;
      break;
    case CarFault::badChecksum: f.kind = FindingKind::badChecksum; break;
    case CarFault::unusedBytes: f.kind = FindingKind::unusedHeaderBytes; break;
  }
  f.type = car.type;
  f.count = car.imageBytes;
  f.checksum = car.storedChecksum;
  f.imageSum = car.imageSum;
  f.value = car.unused;
  return f;
}

// Returns the image to go on with, or null when there is none.
const uint8_t* readContainer(const std::vector<uint8_t>& file, uint64_t fileLength, Report& r) {
  CarFile car = readCar(file.data(), file.size());
  // A file longer than what was read: its true length in the report and
  // the messages (a raw image has a single length, so it is none).
  r.fileBytes = std::max<uint64_t>(fileLength, file.size());
  if (r.fileBytes > file.size() && car.image) car.imageBytes = size_t(r.fileBytes - carHeaderLength);
  r.raw = car.raw;
  r.car = !car.raw && std::find(car.faults.begin(), car.faults.end(), CarFault::noSignature) ==
                          car.faults.end();
  r.type = car.type;
  if (car.profile) r.profile = car.profile;
  const Profile& profile = *r.profile;
  r.powerOnBank = uint8_t(profile.powerOnBank);
  r.checksum = car.storedChecksum;
  r.imageSum = car.imageSum;
  r.containerSound = car.sound();
  for (CarFault fault : car.faults) r.problems.push_back(containerProblem(fault, car));
  if (profile.sameImageAs) {
    Finding same(FindingKind::sameCartridge);
    same.type = profile.carType;
    same.sameAs = profile.sameImageAs;
    same.bank = int(profile.powerOnBank);
    r.notes.push_back(same);
  }
  if (car.raw) {
    Finding raw(FindingKind::rawImage);
    raw.count = profile.imageLength();
    raw.type = profile.carType;
    r.notes.push_back(raw);
  }
  if (!car.image || car.imageBytes < profile.imageLength()) return nullptr;
  if (car.imageBytes > profile.imageLength()) {
    Finding note(FindingKind::imageCheckedPart);
    note.count = profile.imageLength();
    r.notes.push_back(note);
  }
  return car.image;
}

// --- The menu bank ---------------------------------------------------------------

// The bank tail of every menu made before the identification, those before
// pages among them: the reset hook (select bank 0, JMP COLDSV), the
// bank-number byte, the init entry (LDA #0, select bank 0, RTS) and the
// cartridge header (CARTCS $B000, CART 0, CARTFG 4, CARTAD $BFF4). Bank 0 of
// a cartridge without the identification ends in it.
constexpr uint8_t unidentifiedTail[tailLength] = {0x8D, 0x00, 0xD5, 0x4C, 0x77, 0xE4, 0xEA, 0xA9, 0x00, 0x8D,
                                                  0x00, 0xD5, 0x60, 0x00, 0xB0, 0x00, 0x04, 0xF4, 0xBF};

// A reason an image is not a cartridge of this menu: what slot or position
// `index` shows.
Finding at(FindingKind kind, uint32_t index) {
  Finding f(kind);
  f.index = int(index);
  return f;
}

// The slots, or an empty vector with a problem when they do not decode as
// a build writes them.
std::vector<Slot> readEntryTable(const uint8_t* bank0, const Cartridge& c, Finding& why) {
  std::vector<Slot> slots;
  for (uint32_t k = 0; k < c.layout->slotCount(); k++) {
    const std::optional<Slot> slot = cartridge::decodeSlot(bank0 + slotAt(k), c.profile->banks);
    if (!slot) {
      why = at(FindingKind::slotNoPlace, k);
      return {};
    }
    if (k == 0 && slot->offset != dataStart) {
      why = at(FindingKind::slotNotDataStart, k);
      return {};
    }
    if (k > 0 && slot->offset < slots.back().offset) {
      why = at(FindingKind::slotBefore, k);
      return {};
    }
    if (slot->offset > c.dataLimit({})) {
      why = at(FindingKind::slotBeyond, k);
      return {};
    }
    slots.push_back(*slot);
  }
  return slots;
}

// The entry positions of a layout with position tables (the count + 1 of
// them), or an empty vector with a problem when the tables do not hold
// together as a build writes them: the position tables, the first page's
// slots and the further titles' address.
std::vector<uint32_t> readPositions(const uint8_t* image, const Cartridge& c, Finding& why) {
  const Layout& l = *c.layout;
  const uint32_t count = image[l.entryCountOffset];
  const uint32_t limit = c.dataLimit({count});
  std::vector<uint32_t> positions;
  for (uint32_t i = 0; i <= count; i++) {
    const uint8_t high = image[l.positionHighOffset + i];
    if (image[l.positionBankOffset + i] >= c.profile->banks || high < (windowStart >> 8) ||
        high > (windowEnd >> 8)) {
      why = at(FindingKind::positionNoPlace, i);
      return {};
    }
    const uint32_t offset = c.readPosition(image, i);
    if (i == 0 && offset != dataStart) {
      why = at(FindingKind::positionNotDataStart, i);
      return {};
    }
    if (i > 0 && offset < positions.back()) {
      why = at(FindingKind::positionBefore, i);
      return {};
    }
    if (offset > limit) {
      why = at(FindingKind::positionBeyond, i);
      why.offset = limit;
      return {};
    }
    positions.push_back(offset);
  }
  for (uint32_t k = 0; k < l.slotCount(); k++) {
    const std::optional<Slot> slot = cartridge::decodeSlot(image + slotAt(k), c.profile->banks);
    if (!slot || slot->offset != positions[std::min(k, count)] || slot->flagged != (k >= count)) {
      why = at(FindingKind::slotDiffers, k);
      return {};
    }
  }
  const uint16_t further = c.furtherTitlesAddress(count);
  if ((image[l.furtherTitlesOffset] | image[l.furtherTitlesOffset + 1] << 8) != further) {
    why = Finding(FindingKind::furtherTitlesAddress);
    why.address = further;
    return {};
  }
  return positions;
}

// The layout of a Tarvolin cartridge, or null with a problem. One whose menu
// bank carries the identification is read by the layout its menu declares,
// whatever else its menu bank holds: what its menu does is the test
// machine's to show. One without is of a tarvolin before the identification
// when bank 0 ends in those menus' bank tail, and read by its layout mark.
const Layout* readLayout(const uint8_t* image, Report& r) {
  const uint8_t mark = image[layoutMarkOffset];
  r.identified = std::equal(image + menuSignatureOffset, image + menuSignatureOffset + menuSignatureLength,
                            menuSignature);
  if (!r.identified) {
    if (!std::equal(image + tailStart, image + tailStart + tailLength, unidentifiedTail)) {
      r.problems.push_back(Finding(FindingKind::notThisMenu).because(Finding(FindingKind::noMenuTail)));
      return nullptr;
    }
    const Layout* layout = layoutForVersion(mark);
    if (!layout) {
      Finding unknown(FindingKind::unknownLayout);
      unknown.address = cpuAddress(layoutMarkOffset);
      unknown.value = mark;
      r.problems.push_back(Finding(FindingKind::notThisMenu).because(unknown));
    }
    return layout;
  }
  const uint8_t version = image[layoutVersionOffset];
  const Layout* layout = layoutForVersion(version);
  if (!layout) {
    Finding unknown(FindingKind::unknownLayoutVersion);
    unknown.version = version;
    r.problems.push_back(unknown);
    return nullptr;
  }
  if (mark != version) {
    Finding differs(FindingKind::layoutMarkDiffers);
    differs.address = cpuAddress(layoutMarkOffset);
    differs.value = mark;
    differs.version = version;
    r.problems.push_back(differs);
  }
  return layout;
}

// Checks that the image is a cartridge of this menu, of a layout it knows;
// returns the positions of its entries: those of the position tables, or
// the slots of one made before pages (with `slots` then).
std::vector<uint32_t> readMenuBank(const uint8_t* image, Report& r, std::vector<Slot>& slots) {
  r.layout = readLayout(image, r);
  if (!r.layout) return {};
  Finding why;
  std::vector<uint32_t> positions;
  const Cartridge c = r.cartridge();
  if (r.layout->hasPositionTables()) {
    positions = readPositions(image, c, why);
  } else {
    slots = readEntryTable(image, c, why);
    for (const Slot& slot : slots) positions.push_back(slot.offset);
  }
  if (positions.empty()) {
    r.problems.push_back(Finding(FindingKind::notThisMenu).because(why));
    r.layout = nullptr;
    return {};
  }
  if (r.identified) return positions;
  // Its menu program is that tarvolin's own, not this one's.
  if (!r.layout->hasPositionTables()) {
    r.notes.push_back(Finding(FindingKind::beforePages));
  } else {
    Finding unidentified(FindingKind::unidentified);
    unidentified.version = r.layout->version;
    r.notes.push_back(unidentified);
  }
  return positions;
}

// --- Stored programs -------------------------------------------------------------

void addLoad(std::vector<Range>& loads, uint16_t first, uint16_t last) {
  if (!loads.empty() && uint32_t(loads.back().last) + 1 == first) {
    loads.back().last = last;
    return;
  }
  loads.push_back({first, last});
}

// What segment n (1 first) of entry e's program, loading first..last,
// is found to do: a finding of that kind.
Finding segmentFinding(FindingKind kind, const Entry& e, int n, uint16_t first, uint16_t last) {
  Finding f(kind, e.index);
  f.segment = n;
  f.first = first;
  f.last = last;
  return f;
}

// The warnings for a segment the loader writes: hardware and ROM areas.
void warnAreas(Entry& e, const Limits& limits, int n, uint16_t first, uint16_t last, bool initBefore) {
  using namespace atari;
  const bool hardware = overlaps(first, last, ioFirst, ioLast);
  const bool rom =
      overlaps(first, last, osRomFirst, ioFirst - 1) || overlaps(first, last, ioLast + 1, osRomLast);
  if (hardware) addWarning(e, limits, segmentFinding(FindingKind::hardware, e, n, first, last));
  if (rom) {
    Finding f = segmentFinding(FindingKind::osRom, e, n, first, last);
    f.afterInit = initBefore;
    addWarning(e, limits, f);
  }
}

// The loader will cold-start on entry e: `reason` says where and why, the
// warning of `kind` what happens.
void refuse(Entry& e, const Limits& limits, FindingKind kind, Finding reason) {
  reason.entry = e.index;
  e.coldStart = reason;
  addWarning(e, limits, Finding(kind, e.index).because(reason));
}

// What an entry's program puts into RAM as the loader copies it, INIT
// routines aside: for following its code.
struct Memory {
  std::vector<uint8_t> bytes = std::vector<uint8_t>(0x10000, 0);
  std::vector<bool> loaded = std::vector<bool>(0x10000, false);
  void put(uint16_t first, const uint8_t* data, uint32_t count) {
    for (uint32_t i = 0; i < count; i++) {
      const uint16_t a = uint16_t(first + i);
      bytes[a] = data[i];
      loaded[a] = true;
    }
  }
};

// Reads entry e's stored program as the loader does, into `memory`.
void readProgram(const uint8_t* image, const Limits& limits, Entry& e, Memory& memory) {
  const StreamReading stream = readStored(image + e.start, e.bytes());
  e.segments = int(stream.segments.size());
  if (stream.end == StreamEnd::noHeader)
    return refuse(e, limits, FindingKind::damaged, Finding(FindingKind::noHeader));
  bool runSetBefore = false;  // by a segment before the last
  for (size_t i = 0; i < stream.segments.size(); i++) {
    const Segment& s = stream.segments[i];
    const bool last = i + 1 == stream.segments.size();
    const int n = int(i) + 1;
    auto which = [&](FindingKind kind, uint32_t offset = 0) {
      Finding f = segmentFinding(kind, e, n, s.first, s.last);
      f.offset = offset;
      return f;
    };
    if (stream.refused == i) {
      if (s.endBelowStart() && packableRange(s.last, s.first) && !reachesLoaderArea(s.last, s.first))
        return refuse(e, limits, FindingKind::damaged, which(FindingKind::packedDamaged, e.start + s.header));
      if (s.endBelowStart())
        return refuse(e, limits, FindingKind::refused, which(FindingKind::endsBelowStart, e.start + s.header));
      return refuse(e, limits, FindingKind::refused, which(FindingKind::reachesLoader));
    }
    e.packed |= s.packed;
    e.loaded += s.bytes;
    if (s.bytes > 0) {
      addLoad(e.loads, s.first, uint16_t(s.first + s.bytes - 1));
      memory.put(s.first, s.packed ? s.unpacked.data() : image + e.start + s.data(), s.bytes);
    }
    warnAreas(e, limits, n, s.first, s.last, !e.initCalls.empty());
    if (s.bytes < s.length()) return refuse(e, limits, FindingKind::damaged, which(FindingKind::segmentCutShort, e.end));
    if (!last && (setsVector(s.first, s.last, RUNAD) || setsVector(s.first, s.last, INITAD)))
      runSetBefore = true;
    if (s.init) e.initCalls.push_back(*s.init);
  }
  if (stream.end == StreamEnd::cutInHeader) {
    Finding cut(FindingKind::cutInHeader);
    cut.segment = int(stream.segments.size()) + 1;
    cut.offset = e.start + stream.kept;
    return refuse(e, limits, FindingKind::damaged, cut);
  }
  e.run = stream.run;
  const Segment& first = stream.segments.front();
  const Segment& last = stream.segments.back();
  if (e.run && stream.segments.size() > 1 && !runSetBefore && last.first == RUNAD &&
      last.last == RUNAD + 1 && *e.run == first.first) {
    e.runAdded = true;
    Finding added(FindingKind::addedRun, e.index);
    added.address = *e.run;
    addWarning(e, limits, added);
  }
  if (!e.run) {
    if (e.initCalls.empty())
      refuse(e, limits, FindingKind::noRun, Finding(FindingKind::setsNoRun));
    else
      refuse(e, limits, FindingKind::initOnly, Finding(FindingKind::initsOnly));
  }
}

}  // namespace

// Reads an entry's stored program, its warnings and the code it loads.
void readProgramEntry(const uint8_t* image, const Profile& profile, const Limits& limits, Entry& e) {
  e.firstBank = int(bankOf(e.start));
  e.lastBank = int(bankOf(std::max(e.start, e.end - 1)));
  Memory memory;
  readProgram(image, limits, e, memory);
  std::vector<uint16_t> starts = e.initCalls;
  if (e.run) starts.insert(starts.begin(), *e.run);
  e.cartAccesses = followCode(memory.bytes.data(), memory.loaded, starts, profile.selectionLast());
  e.cartAccessCount = e.cartAccesses.size();
  if (e.cartAccesses.size() > limits.warningsKept) e.cartAccesses.resize(limits.warningsKept);
}

namespace {

// The ROM's trailer checked, and its code from its init and start
// addresses followed for accesses to the whole control area.
void readRom(const uint8_t* rom, const Profile& profile, const Limits& limits, Entry& e) {
  const RomTrailer& t = e.rom->trailer;
  if (!trailerValid(t, e.rom->bytes)) {
    Finding invalid(FindingKind::romTrailerInvalid, e.index);
    invalid.bank = int(e.rom->bank);
    invalid.value = t.cart;
    invalid.init = t.init;
    invalid.address = t.start;
    addWarning(e, limits, invalid);
  } else if (!t.starts() && !t.diagnostic()) {
    Finding initOnly(FindingKind::romInitOnly, e.index);
    initOnly.value = t.flags;
    addWarning(e, limits, initOnly);
  }
  Memory memory;
  memory.put(romWindowStart(e.rom->bytes), rom, e.rom->bytes);
  std::vector<uint16_t> starts = {t.init};
  if (t.starts() && !t.diagnostic()) starts.push_back(t.start);
  e.cartAccesses = followCode(memory.bytes.data(), memory.loaded, starts, profile.switchingLast());
  e.cartAccessCount = e.cartAccesses.size();
  if (e.cartAccesses.size() > limits.warningsKept) e.cartAccesses.resize(limits.warningsKept);
}

}  // namespace

// Reads a cartridge ROM entry: its ROM start, which names the ROM's bank
// (and for a 16 KB ROM holds its lower half and its own init address), the
// ROM's trailer, and the code the ROM runs from its init and start
// addresses, followed for accesses to the whole control area.
void readRomEntry(const uint8_t* image, const Profile& profile, const Limits& limits, Entry& e) {
  e.firstBank = int(bankOf(e.start));
  e.lastBank = int(bankOf(std::max(e.start, e.end - 1)));
  if (const std::optional<uint32_t> bank = romStartBank(image + e.start, e.bytes())) {
    e.segments = 2;
    e.run = romStartAddress;
    e.loaded = 6;
    e.loads.push_back({romStartAddress, uint16_t(romStartAddress + 5)});
    const uint8_t* rom = image + *bank * bankSize;
    e.rom = Entry::Rom{*bank, romBytes8k, readTrailer(rom, romBytes8k)};
    e.firstBank = e.lastBank = int(*bank);
    return readRom(rom, profile, limits, e);
  }
  bool packed = false;
  if (const std::optional<Rom16kStream> rom =
          readRom16kEntry(image + e.start, e.bytes(), image, profile.banks, &packed)) {
    // The lower half, the start code and the run address, as the loader
    // copies them.
    e.segments = 3;
    e.packed = packed;
    e.run = rom16kStartAddress;
    e.loaded = (lowerHalfEnd - lowerHalfStart + 1) + rom16kStartLength + 2;
    e.loads = {{rom16kStartAddress, uint16_t(rom16kStartAddress + rom16kStartLength - 1)},
               {RUNAD, uint16_t(RUNAD + 1)},
               {lowerHalfStart, lowerHalfEnd}};
    e.rom = Entry::Rom{rom->bank, romBytes16k, readTrailer(rom->rom.data(), romBytes16k)};
    e.rom->storedInit = readTrailer(image + rom->bank * bankSize, bankSize).init;
    e.rom->dataFirstBank = e.firstBank;
    e.rom->dataLastBank = e.lastBank;
    e.firstBank = e.lastBank = int(rom->bank);
    return readRom(rom->rom.data(), profile, limits, e);
  }
  // The menu runs whatever the stream holds, as a program.
  Finding damaged(FindingKind::romStartDamaged, e.index);
  damaged.offset = e.start;
  addWarning(e, limits, damaged);
  return readProgramEntry(image, profile, limits, e);
}

namespace {

// The cartridge ROMs' banks: a block in entry order from the top of the
// cartridge down, below the programs' data. The block starts at the highest
// bank below the further titles, and the builder keeps title room for every
// line that names a file, placed or not, which the cartridge does not
// record: so the first ROM may stand as far down as the titles of the most
// entries push it. Returns the offset of the block's lowest bank, or 0
// without ROMs.
uint32_t checkRomBanks(const Cartridge& c, uint32_t count, uint32_t programsEnd, Report& r) {
  const uint32_t top = c.firstRomBank({count, 0}), lowestTop = c.firstRomBank({c.layout->maxEntries, 0});
  uint32_t expected = top, banks = 0, lowest = 0;
  for (const Entry& e : r.entries) {
    if (!e.rom) continue;
    if (banks == 0 && e.rom->bank <= top && e.rom->bank >= lowestTop) expected = e.rom->bank;
    while (expected > firstDataBank && c.profile->keepsTail(expected)) expected--;
    if (e.rom->bank != expected) {
      Finding outside(FindingKind::romOutsideBlock, e.index);
      outside.bank = int(e.rom->bank);
      outside.index = int(expected);
      r.problems.push_back(outside);
    }
    lowest = banks == 0 ? e.rom->bank : std::min(lowest, e.rom->bank);
    expected--;
    banks++;
  }
  if (banks && programsEnd > lowest * bankSize) {
    Finding reach(FindingKind::programsReachRoms);
    reach.offset = lowest * bankSize;
    r.problems.push_back(reach);
  }
  return banks ? lowest * bankSize : 0;
}

// Reads entry e as its kind does; an entry of a kind this check does not
// know is a problem, and is not read.
void readEntry(const uint8_t* image, const Limits& limits, Report& r, Entry& e) {
  if (const KindChecks* checks = kindChecks(e)) return checks->read(image, *r.profile, limits, e);
  Finding unknown(FindingKind::unknownEntryKind, e.index);
  unknown.value = e.kindByte;
  r.problems.push_back(unknown);
}

// A layout with position tables: every entry stored and offered, on its page.
void readPagedEntries(const uint8_t* image, const std::vector<uint32_t>& positions,
                      const Limits& limits, Report& r) {
  const Cartridge c = r.cartridge();
  const Layout& l = *r.layout;
  const uint32_t count = uint32_t(positions.size() - 1);
  r.menuSize = int(count);
  r.pages = int(l.pageCount(count));
  r.capacity = c.dataCapacity();
  r.entries.resize(count);
  for (uint32_t k = 0; k < count; k++) {
    Entry& e = r.entries[k];
    e.index = int(k);
    e.letter = char('A' + k % l.pageRows);
    e.page = int(k / l.pageRows) + 1;
    e.stored = e.offered = true;
    e.start = positions[k];
    e.end = positions[k + 1];
    e.title = decodeTitle(image + c.titleCellsAt(count, k), l.titleCells);
    e.kindByte = kindByte(image, k);
    e.kind = kindOf(e.kindByte);
    readEntry(image, limits, r, e);
  }
  const uint32_t romBlock = checkRomBanks(c, count, positions[count], r);
  // The further titles and the ROMs' banks (with what they leave of the
  // bank above them), not the menu's own part of the top.
  const uint32_t top = romBlock ? c.lastTail() - romBlock : c.topLength({count});
  r.used = std::min(r.capacity, positions[count] - dataStart + top - c.topLength({}));
  r.free = r.capacity - r.used;
  if (count == 0) r.problems.push_back(Finding(FindingKind::noProgram));
}

// An image made before pages: 26 entries, the menu offers those before the
// first empty one from B on.
void readFixedEntries(const uint8_t* image, const std::vector<Slot>& slots, const Limits& limits,
                      Report& r) {
  const Layout& l = *r.layout;
  r.menuSize = int(l.pageRows);
  for (uint32_t k = 1; k < l.pageRows; k++)
    if (slots[k].flagged) {
      r.menuSize = int(k);
      break;
    }
  r.capacity = r.cartridge().dataCapacity();
  r.used = slots[l.pageRows].offset - dataStart;
  r.free = r.capacity - r.used;
  int stored = 0;
  for (uint32_t k = 0; k < l.pageRows; k++) {
    Entry& e = r.entries[k];
    e.stored = !slots[k].flagged;
    if (!e.stored) continue;
    stored++;
    e.start = slots[k].offset;
    e.end = slots[k + 1].offset;
    e.title = decodeTitle(image + l.rowAt(k) + l.rowTitle, l.titleCells);
    e.offered = int(k) < r.menuSize;
    if (!e.offered) {
      e.unreachable = Finding(FindingKind::afterFirstEmpty, r.menuSize);
      r.problems.push_back(Finding(FindingKind::cannotBeChosen, e.index).because(*e.unreachable));
    }
    readEntry(image, limits, r, e);
  }
  if (stored == 0) {
    r.problems.push_back(Finding(FindingKind::noProgram));
  } else if (slots[0].flagged && r.menuSize > 1) {
    r.notes.push_back(Finding(FindingKind::entryAEmpty));
  }
}

}  // namespace

void addWarning(Entry& e, const Limits& limits, Finding w) {
  if (e.warnings.size() < limits.warningsKept)
    e.warnings.push_back(std::move(w));
  else
    e.moreWarnings++;
}

std::string entryName(const Report& r, const Entry& e) {
  return (r.pages > 1 ? std::to_string(e.page) : std::string()) + e.letter;
}

void inspect(const std::vector<uint8_t>& file, uint64_t fileLength, const Limits& limits,
             Report& r, std::vector<uint8_t>& image) {
  image.clear();
  // Every layout's first page, until the menu bank says more.
  r.entries.resize(writtenLayout.pageRows);
  for (uint32_t k = 0; k < writtenLayout.pageRows; k++) {
    r.entries[k].index = int(k);
    r.entries[k].letter = char('A' + k);
  }
  const uint8_t* bytes = readContainer(file, fileLength, r);
  if (!bytes) return;
  std::vector<Slot> slots;
  const std::vector<uint32_t> positions = readMenuBank(bytes, r, slots);
  if (positions.empty()) return;
  r.menuCartridge = true;
  if (r.layout->hasPositionTables())
    readPagedEntries(bytes, positions, limits, r);
  else
    readFixedEntries(bytes, slots, limits, r);
  image.assign(bytes, bytes + r.profile->imageLength());
}

}  // namespace check
