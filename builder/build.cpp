// One build from start to end: the stages of stages.h in a row, and the
// messages of each line in line order.

#include "menu_images.h"
#include "stages.h"

namespace builder {

namespace {

// The message a line gives, if any, once its program was loaded and placed.
std::optional<Message> lineMessage(uint32_t k, const ListLine &line, const LoadedProgram &program,
                                   const Entry &entry, const std::string &listName) {
  const uint32_t number = k + 1;
  if (line.kind == LineKind::tooLong) return Message{MessageKind::lineTooLong, listName, number, 0};
  if (entry.outcome == EntryOutcome::menuFull) return Message{MessageKind::menuFull, line.title, number, 0};
  switch (program.outcome) {
    case LoadOutcome::cannotLoad: return Message{MessageKind::cannotLoad, line.path, number, 0};
    case LoadOutcome::isOutput: return Message{MessageKind::inputIsOutput, line.path, number, 0};
    default: break;
  }
  if (program.outcome == LoadOutcome::refused) {
    Message refusal{program.refusal, line.title, number, 0};
    refusal.carType = program.carType;
    return refusal;
  }
  if (program.outcome == LoadOutcome::noBank) return Message{MessageKind::romNoBank, line.title, number, 0};
  if (entry.outcome == EntryOutcome::tooLarge)
    return Message{MessageKind::programTooLarge, line.title, number, entry.need};
  if (entry.outcome == EntryOutcome::placed && entry.packed)
    return Message{MessageKind::packed, line.title, number, 0, entry.plainBytes, entry.end - entry.start};
  return std::nullopt;
}

}  // namespace

const cartridge::Profile *writableProfile(uint32_t carType) {
  const cartridge::Profile *profile = cartridge::profileForCarType(carType);
  return profile && profile->written && menuImageFor(carType) ? profile : nullptr;
}

BuildResult buildCartridge(const BuildInput &input) {
  BuildResult result;
  buildCartridge(input, result);
  return result;
}

void buildCartridge(const BuildInput &input, BuildResult &result) {
  result.listRead = false;
  result.inputIsOutput = false;
  result.messages.clear();
  result.entries.clear();
  result.menuSize = 0;
  const ReadList list = readMenuList(input.list);
  if (list.isCartridge) {
    result.messages.push_back({MessageKind::listIsCartridge, input.listName, 0, 0});
    result.car.clear();
    return;
  }

  // A failed read ends the build at its line; the lines before it are
  // loaded and reported as in any build.
  uint32_t lines = 0;
  while (lines < list.lines.size() && list.lines[lines].kind != LineKind::unreadable) lines++;
  const cartridge::Profile &profile = *input.profile;
  const cartridge::Cartridge cart{&profile, &cartridge::writtenLayout};
  Programs programs = loadPrograms(list, lines, input.loadProgram);
  uint32_t limit = dataLimitOf(list, assignRomBanks(programs, namedEntries(list), cart), cart);
  packPrograms(programs, limit, input.packing, input.packProgress, input.runJobs, input.packCache,
               profile.packsUnderWindow());
  if (input.packCache && profile.packsUnderWindow()) input.packCache->forgetUnused();
  uint32_t placed = placePrograms(programs, limit, result.entries);
  // ROMs without room give their banks to the programs, which are placed
  // again as they are packed.
  while (const std::optional<uint32_t> romBanks = closeRomBlock(programs, result.entries, namedEntries(list), cart)) {
    limit = dataLimitOf(list, *romBanks, cart);
    placed = placePrograms(programs, limit, result.entries);
  }
  for (uint32_t k = 0; k < lines; k++) {
    Entry &entry = result.entries[k];
    entry.title = list.lines[k].title;
    entry.path = list.lines[k].path;
    if (entry.outcome == EntryOutcome::placed) {
      entry.kind = programs[k].kind;
      entry.romBank = programs[k].romBank;
      entry.packed = programs[k].packed;
      entry.plainBytes = entry.packed ? programs[k].plainLength : entry.end - entry.start;
    }
    std::optional<Message> message = lineMessage(k, list.lines[k], programs[k], entry, input.listName);
    if (message) result.messages.push_back(*message);
    if (programs[k].outcome == LoadOutcome::isOutput) result.inputIsOutput = true;
  }
  if (lines < list.lines.size()) {
    result.messages.push_back({MessageKind::listUnreadable, input.listName, lines + 1, 0});
    result.car.clear();
    return;
  }
  if (list.goesOn) result.messages.push_back({MessageKind::tooManyLines, input.listName, lines + 1, 0});

  result.listRead = true;
  result.menuSize = placed;
  // Every byte is written below: header and image. A result built before
  // keeps its storage as it is.
  result.car.resize(cartridge::carHeaderLength + profile.imageLength());
  uint8_t *image = result.car.data() + cartridge::carHeaderLength;
  writeEmptyImage(image, cart);
  if (input.logo) writeLogo(image, *input.logo);
  writePrograms(image, programs, result.entries);
  writeTitles(image, result.entries, placed, cart);
  writeEntryTables(image, result.entries, placed, cart);
  cartridge::writeCarHeader(result.car.data(), cartridge::imageChecksum(image, profile.imageLength()),
                            profile.carType);
}

}  // namespace builder
