// A cartridge back into its menu list, its programs and its logo; then the
// options that rebuild it, found by building that list with each of them.

#include "extract.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>

#include "build.h"
#include "cartridge.h"
#include "kinds.h"
#include "menu_images.h"
#include "pack.h"
#include "programs.h"


namespace check {

namespace {

using Bytes = std::vector<uint8_t>;

// The stored program as a binary-load file that tarvolin stores the same
// way again: packed segments decoded, and a $FF $FF pair before a segment
// that starts at $FFFF, which a file would otherwise read as a header. A
// program that is damaged (a packed segment that does not decode, a stream
// that ends inside a segment) is given as it is stored.
Bytes programFile(const uint8_t *stored, uint32_t length, bool &damaged) {
  const std::optional<Bytes> plain = cartridge::unpackProgram(stored, length);
  damaged = !plain;
  if (!plain) return Bytes(stored, stored + length);
  const cartridge::StreamReading read = cartridge::readStored(plain->data(), uint32_t(plain->size()));
  if (read.end != cartridge::StreamEnd::clean || !read.isProgram()) {
    damaged = true;
    return *plain;
  }
  Bytes file(plain->begin(), plain->begin() + cartridge::binaryLoadHeaderLength);
  for (const cartridge::Segment &segment : read.segments) {
    if (segment.first == 0xFFFF && &segment != &read.segments.front())
      file.insert(file.end(), {cartridge::binaryLoadMark, cartridge::binaryLoadMark});
    file.insert(file.end(), plain->begin() + segment.header,
                plain->begin() + segment.data() + segment.bytes);
  }
  return file;
}

// Names Windows keeps for its devices, in any case and with any extension.
bool reservedOnWindows(const std::string &stem) {
  std::string upper;
  for (char c : stem) upper += char(std::toupper(uint8_t(c)));
  static const std::set<std::string> names = {"CON", "PRN", "AUX", "NUL"};
  if (names.count(upper)) return true;
  return upper.size() == 4 && (upper.compare(0, 3, "COM") == 0 || upper.compare(0, 3, "LPT") == 0) &&
         upper[3] >= '1' && upper[3] <= '9';
}

// A file name's stem from a title: ASCII letters, digits, blanks and the
// signs every system takes; marked letters as their plain ones, anything
// else as "_"; no blank or full stop at either end (Windows drops them);
// "entry" for a title that leaves nothing.
std::string stemFromTitle(const std::string &title) {
  std::string stem;
  for (size_t i = 0; i < title.size();) {
    const uint8_t c = uint8_t(title[i]);
    size_t length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    length = std::min(length, title.size() - i);
    const std::string character = title.substr(i, length);
    i += length;
    if (length == 1) {
      const bool safe = std::isalnum(c) || std::strchr(" !#$%&'()+,-.;=@[]^_`{}~", c);
      stem += safe && c ? char(c) : '_';
    } else {
      const char *plain = cartridge::plainLetterOf(reinterpret_cast<const uint8_t *>(character.data()), length);
      stem += plain ? plain : "_";
    }
  }
  const size_t first = stem.find_first_not_of(" .");
  if (first == std::string::npos) return "entry";
  stem = stem.substr(first, stem.find_last_not_of(" .") - first + 1);
  if (reservedOnWindows(stem)) stem += "_";
  return stem;
}

std::string lowerCase(std::string text) {
  for (char &c : text) c = char(std::tolower(uint8_t(c)));
  return text;
}

// Names the entries' files after their titles, numbered where two would be
// the same name on a system that ignores case: "Game.xex", "Game (2).xex".
std::vector<std::string> fileNames(const std::vector<std::string> &titles) {
  std::set<std::string> taken = {lowerCase(extractedListName), lowerCase(extractedLogoName)};
  std::vector<std::string> names;
  for (const std::string &title : titles) {
    const std::string stem = stemFromTitle(title);
    std::string name = stem + ".xex";
    for (int n = 2; taken.count(lowerCase(name)); n++) name = stem + " (" + std::to_string(n) + ").xex";
    taken.insert(lowerCase(name));
    names.push_back(name);
  }
  return names;
}

// The title as a menu list line can hold it: a character the menu cannot
// show (U+FFFD from decodeTitle) becomes a blank, as the build would show
// it, and a bar, which would end the title, a slash.
std::string listTitle(std::string title, bool &changed) {
  static const std::string unknown = "\xEF\xBF\xBD";
  changed = false;
  for (size_t at; (at = title.find(unknown)) != std::string::npos;) {
    title.replace(at, unknown.size(), " ");
    changed = true;
  }
  for (char &c : title)
    if (c == '|') {
      c = '/';
      changed = true;
    }
  return title;
}

// The logo area's bits as the build takes a logo: a byte a pixel.
Bytes logoPixels(const uint8_t *area) {
  Bytes pixels;
  for (uint32_t i = 0; i < cartridge::logoAreaLength; i++)
    for (int bit = 7; bit >= 0; bit--) pixels.push_back(uint8_t(area[i] >> bit & 1));
  return pixels;
}

// The option sets tarvolin takes for a cartridge of `type`, tried in this
// order: the default packing first, so that the command is the shortest
// that works; --type before them where the type is not the default.
std::vector<std::vector<std::string>> optionSets(uint32_t type) {
  std::vector<std::vector<std::string>> sets = {{}, {"--pack", "all"}, {"--pack", "none"}};
  if (type != cartridge::writtenProfile.carType)
    for (std::vector<std::string> &options : sets)
      options.insert(options.begin(), {"--type", std::to_string(type)});
  return sets;
}

const cartridge::Profile &profileOf(const std::vector<std::string> &options) {
  for (size_t i = 0; i + 1 < options.size(); i++)
    if (options[i] == "--type")
      if (const cartridge::Profile *profile = builder::writableProfile(uint32_t(std::stoul(options[i + 1]))))
        return *profile;
  return cartridge::writtenProfile;
}

builder::Packing packingOf(const std::vector<std::string> &options) {
  for (size_t i = 0; i + 1 < options.size(); i++)
    if (options[i] == "--pack")
      return options[i + 1] == "all"    ? builder::Packing::all
             : options[i + 1] == "none" ? builder::Packing::none
                                        : builder::Packing::automatic;
  return builder::Packing::automatic;
}

// Whether building the extracted list with `options` gives `file` again:
// the CAR file, or the image alone for a bare image.
bool rebuilds(const Extraction &x, const std::vector<std::string> &options, const Bytes &file,
              bool raw) {
  builder::BuildInput input;
  input.listName = extractedListName;
  input.list.bytes.assign(x.menuList.begin(), x.menuList.end());
  input.loadProgram = [&x](const std::string &path, uint32_t limit) {
    for (const ExtractedFile &program : x.programs)
      if (program.name == path)
        return program.bytes.size() > limit ? builder::ProgramFile::tooLong(program.bytes.size())
                                            : builder::ProgramFile::loaded(program.bytes);
    return builder::ProgramFile::cannotLoad();
  };
  input.logo = x.logo;
  input.packing = packingOf(options);
  input.profile = &profileOf(options);
  const builder::BuildResult result = builder::buildCartridge(input);
  if (!result.writable()) return false;
  if (raw)
    return result.car.size() == cartridge::carHeaderLength + file.size() &&
           std::equal(file.begin(), file.end(), result.car.begin() + cartridge::carHeaderLength);
  return result.car == file;
}

bool needsQuotes(const std::string &word) {
  for (char c : word)
    if (!std::isalnum(uint8_t(c)) && !std::strchr("._-+/=:,@", c)) return true;
  return word.empty();
}

}  // namespace

bool extractable(const Report &report) { return report.menuCartridge; }

Extraction extract(const Bytes &file, const Bytes &image, const Report &report) {
  Extraction x;
  std::vector<const Entry *> entries;
  for (const Entry &e : report.entries)
    if (e.stored && e.offered) entries.push_back(&e);

  for (const Entry *e : entries) {
    bool changed = false;
    x.titles.push_back(listTitle(e->title, changed));
    if (changed)
      x.notes.push_back("entry " + entryName(report, *e) +
                        ": its title has characters no menu list line can name; they became blanks or slashes");
    if (x.titles.back().size() > builder::titleLimit)
      x.notes.push_back("entry " + entryName(report, *e) + ": its title is longer than the " +
                        std::to_string(builder::titleLimit) + " bytes a menu list keeps");
  }
  std::vector<std::string> names = fileNames(x.titles);
  for (size_t i = 0; i < entries.size(); i++) {
    const Entry &e = *entries[i];
    if (e.rom) {
      // A cartridge ROM as the raw ROM file it was built from.
      names[i].replace(names[i].size() - 4, 4, ".rom");
      // A 16 KB ROM whole again: its lower half from the stored stream, its
      // own init address put back into the upper half's trailer.
      const uint8_t *rom = image.data() + e.rom->bank * cartridge::bankSize;
      const std::optional<cartridge::Rom16kStream> rom16k =
          e.rom->bytes == cartridge::romBytes16k
              ? cartridge::readRom16kEntry(image.data() + e.start, e.bytes(), image.data(),
                                           report.profile->banks)
              : std::nullopt;
      x.programs.push_back({names[i], rom16k ? rom16k->rom : Bytes(rom, rom + e.rom->bytes)});
      x.menuList += x.titles[i] + "|" + names[i] + "\n";
      continue;
    }
    bool damaged = false;
    x.programs.push_back({names[i], programFile(image.data() + e.start, e.bytes(), damaged)});
    if (damaged)
      x.notes.push_back("entry " + entryName(report, e) + ": its program is damaged; " + names[i] +
                        " holds it as it is stored");
    x.menuList += x.titles[i] + "|" + names[i] + "\n";
  }
  const uint8_t *logo = image.data() + cartridge::logoArea;
  // A type the builder does not write rebuilds as none; its logo is
  // compared with the default type's banner, which every type's menu has.
  const cartridge::Profile *written = builder::writableProfile(report.profile->carType);
  const MenuImage *menu = menuImageFor(written ? written->carType : cartridge::writtenProfile.carType);
  if (!std::equal(logo, logo + cartridge::logoAreaLength, menu->bytes + cartridge::logoArea))
    x.logo = logoPixels(logo);

  const std::vector<std::vector<std::string>> sets =
      written ? optionSets(written->carType) : std::vector<std::vector<std::string>>();
  for (const std::vector<std::string> &options : sets)
    if (rebuilds(x, options, file, report.raw)) {
      x.rebuildOptions = options;
      break;
    }
  return x;
}

std::string rebuildCommand(const Extraction &x, const std::string &carName) {
  std::string command = "tarvolin";
  for (const std::string &option : x.rebuildOptions ? *x.rebuildOptions : std::vector<std::string>())
    command += " " + option;
  command += std::string(" ") + extractedListName;
  if (x.logo) command += std::string(" ") + extractedLogoName;
  command += " " + (needsQuotes(carName) ? "\"" + carName + "\"" : carName);
  return command;
}

}  // namespace check
