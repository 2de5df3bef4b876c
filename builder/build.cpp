// One build from start to end: the stages of stages.h in a row, and the
// messages of each line in line order.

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
  if (entry.outcome == EntryOutcome::tooLarge)
    return Message{MessageKind::programTooLarge, line.title, number, entry.need};
  return std::nullopt;
}

}  // namespace

BuildResult buildCartridge(const BuildInput &input) {
  BuildResult result;
  buildCartridge(input, result);
  return result;
}

void buildCartridge(const BuildInput &input, BuildResult &result) {
  result.listRead = false;
  result.inputIsOutput = false;
  result.car.clear();
  result.messages.clear();
  result.entries.clear();
  result.menuSize = 0;
  const ReadList list = readMenuList(input.list);
  if (list.isCartridge) {
    result.messages.push_back({MessageKind::listIsCartridge, input.listName, 0, 0});
    return;
  }

  // The image is put together as the lines are handled, a program at a
  // time. A failed read ends the build at its line; the lines before it
  // are loaded and reported as in any build.
  result.car.assign(cartridge::carLength, 0);
  uint8_t *image = result.car.data() + cartridge::carHeaderLength;
  writeEmptyImage(image);
  if (input.logo) writeLogo(image, *input.logo);
  const uint32_t limit = dataLimitOf(list);
  uint32_t position = cartridge::dataStart, placed = 0;
  bool unreadable = false;
  for (uint32_t k = 0; k < list.lines.size(); k++) {
    const ListLine &line = list.lines[k];
    if (line.kind == LineKind::unreadable) {
      result.messages.push_back({MessageKind::listUnreadable, input.listName, k + 1, 0});
      unreadable = true;
      break;
    }
    Entry entry;
    entry.title = line.title;
    entry.path = line.path;
    LoadedProgram program;
    if (line.kind == LineKind::program && placed == cartridge::maxEntries) {
      entry.start = entry.end = position;
      entry.outcome = EntryOutcome::menuFull;
    } else {
      program = loadProgram(line, input.loadProgram);
      placeProgram(program, limit, position, placed, entry);
      writeProgram(image, program, entry);
    }
    std::optional<Message> message = lineMessage(k, line, program, entry, input.listName);
    if (message) result.messages.push_back(*message);
    if (program.outcome == LoadOutcome::isOutput) result.inputIsOutput = true;
    result.entries.push_back(std::move(entry));
  }
  if (unreadable) {
    result.car.clear();
    return;
  }

  result.listRead = true;
  result.menuSize = placed;
  writeTitles(image, result.entries, placed);
  writeEntryTables(image, result.entries, placed);
  cartridge::writeCarHeader(result.car.data(), cartridge::imageChecksum(image, cartridge::imageLength));
}

}  // namespace builder
