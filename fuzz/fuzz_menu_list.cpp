// Fuzz target: a whole menu list with the program files it may name, built
// in memory. Input: the menu list, then up to four program files, each
// behind a separator line "\n@@\n"; they are served as f1 to f4, so a line
// "Title|f2" names the second one. Paths to anything else make entries that
// cannot be loaded.

#include <cstring>

#include "fuzz_support.h"
#include "pack.h"
#include "stages.h"

namespace {

using namespace cartridge;

// What an entry naming this file may hold: the normalised program, if any,
// or the cartridge ROM it is.
void addCandidate(const std::vector<uint8_t>& file, std::vector<std::vector<uint8_t>>& programs,
                  std::vector<std::vector<uint8_t>>& roms) {
  const RomFile rom = readRomFile(file.data(), file.size());
  if (rom.verdict == RomFile::Verdict::rom) roms.emplace_back(rom.rom, rom.rom + rom.length);
  if (rom.verdict != RomFile::Verdict::notRom) return;
  if (file.size() > builder::programLimit) return;
  std::vector<uint8_t> program = builder::normaliseProgram(file.data(), file.size());
  if (!program.empty()) programs.push_back(program);
}

// Line by line, as a build reads them (a byte-order mark dropped on the
// first), the fields keep to their limits and hold no NUL; and the bytes a
// reader of the list stops at, as MenuListReadLimit tells it, give the same
// lines as the whole list, and so does the list read as a stream.
void checkLines(const builder::MenuList& list) {
  const builder::ReadList read = builder::readMenuList(list);
  for (const builder::ListLine& line : read.lines) {
    fuzz::require(line.title.size() <= builder::titleLimit && line.title.find('\0') == std::string::npos,
                  "a title keeps at most 47 bytes, up to a NUL");
    fuzz::require(line.path.size() <= builder::pathLimit && line.path.find('\0') == std::string::npos,
                  "a path keeps at most 1,023 bytes, up to a NUL");
  }
  builder::MenuListReadLimit limit;
  builder::MenuList prefix;
  for (size_t i = 0; i < list.bytes.size() && !limit.complete(); i++) {
    limit.add(list.bytes[i]);
    prefix.bytes.push_back(list.bytes[i]);
  }
  const builder::ReadList fromPrefix = builder::readMenuList(prefix);
  fuzz::require(fromPrefix.isCartridge == read.isCartridge, "the read limit keeps the list a list");
  fuzz::require(fromPrefix.lines.size() == read.lines.size(), "the bytes up to the read limit give every line");
  fuzz::require(fromPrefix.goesOn == read.goesOn, "the bytes up to the read limit tell that the list goes on");
  for (size_t k = 0; k < read.lines.size(); k++)
    fuzz::require(fromPrefix.lines[k].kind == read.lines[k].kind && fromPrefix.lines[k].title == read.lines[k].title &&
                      fromPrefix.lines[k].path == read.lines[k].path,
                  "the bytes up to the read limit give the lines of the whole list");

  builder::MenuList stream;
  size_t at = 0;
  stream.stream = [&list, &at] {
    if (at < list.bytes.size()) return int(list.bytes[at++]);
    return list.readFailed ? builder::MenuList::readError : builder::MenuList::endOfList;
  };
  const builder::ReadList streamed = builder::readMenuList(stream);
  fuzz::require(streamed.isCartridge == read.isCartridge && streamed.goesOn == read.goesOn &&
                    streamed.lines.size() == read.lines.size(),
                "the list read as a stream is the list");
  for (size_t k = 0; k < read.lines.size(); k++)
    fuzz::require(streamed.lines[k].kind == read.lines[k].kind && streamed.lines[k].title == read.lines[k].title &&
                      streamed.lines[k].path == read.lines[k].path,
                  "the list read as a stream gives the same lines");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto parts = fuzz::splitParts(data, size);
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  std::vector<std::vector<uint8_t>> programs, roms;
  for (size_t i = 1; i < parts.size() && i <= 4; i++) {
    files.push_back({"f" + std::to_string(i), parts[i]});
    addCandidate(parts[i], programs, roms);
  }

  // A list that starts as a CAR file does is the output given in its place.
  // The signature is written out here, apart from the format library's.
  static const uint8_t carSignature[] = {'C', 'A', 'R', 'T', 0, 0, 0};
  const bool looksLikeCartridge =
      parts[0].size() >= sizeof carSignature && std::memcmp(parts[0].data(), carSignature, sizeof carSignature) == 0;

  builder::BuildInput input;
  input.listName = "menu.txt";
  input.list.bytes = parts[0];
  input.loadProgram = fuzz::serveFiles(files);
  static builder::BuildResult result;  // its storage reused: no megabyte allocated each time
  builder::buildCartridge(input, result);
  fuzz::require(result.listRead == !looksLikeCartridge, "a readable menu list is read, a cartridge is not");
  fuzz::require(result.writable() == result.listRead, "no file served is the output");
  if (result.listRead) {
    fuzz::require(result.car.size() == writtenCarLength, "a cartridge is one CAR file");
    // A list too large for the cartridge has some of its programs packed.
    const size_t plain = programs.size();
    for (const builder::Entry& entry : result.entries)
      if (entry.packed && programs.size() == plain)
        for (size_t i = 0; i < plain; i++)
          programs.push_back(packProgram(programs[i].data(), programs[i].size()).bytes);
    fuzz::checkBuiltImage(result.image(), programs, roms);
  }
  uint32_t line = 0;
  for (const builder::Message& message : result.messages) {
    fuzz::require(message.line > line || (message.line == 0 && line == 0), "one message a line, in line order");
    line = message.line;
  }
  checkLines(input.list);
  return 0;
}
