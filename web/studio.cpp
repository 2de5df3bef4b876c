// The studio page's binding over the libraries, as plain C exports for the
// page's JavaScript (web/worker.js): a build from a menu list, its programs
// and a logo given as bytes; the check of a cartridge, as the JSON report of
// tarvolin-check --json; and the menu screen as the test machine shows it,
// as RGBA pixels for a canvas.
//
// The page passes bytes in buffers it gets from studio_alloc and reads the
// results through the pointers returned here, which stay valid until the
// next call of the same kind. One call runs at a time.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "build.h"
#include "pack.h"
#include "stages.h"
#include "cartridge.h"
#include "extract.h"
#include "machine.h"
#include "menu_session.h"
#include "report.h"

namespace {

// The programs the next build may name, by file name.
std::map<std::string, std::vector<uint8_t>> programs;
// The programs packed by the builds before, by content: an edit that moves
// an entry or changes a title packs nothing again.
builder::PackCache packCache;

std::vector<uint8_t> builtCar;
std::string buildReport, checkReport, extractReport, verdictReport;
check::Extraction extracted;  // the cartridge last turned back into a list
std::vector<uint8_t> screenPixels;
int screenWidth = 0, screenHeight = 0, screenCount = 0;
int screenEntries = 0;  // entries the menu pictured offers

using check::readLimit;

// What became of a line of the menu list, as the page names it.
const char* outcomeName(builder::EntryOutcome outcome) {
  switch (outcome) {
    case builder::EntryOutcome::empty: return "empty";
    case builder::EntryOutcome::placed: return "placed";
    case builder::EntryOutcome::menuFull: return "menu full";
    case builder::EntryOutcome::cannotLoad: return "cannot load";
    case builder::EntryOutcome::isOutput: return "is output";
    case builder::EntryOutcome::notAProgram: return "not a program";
    case builder::EntryOutcome::tooLarge: return "too large";
    case builder::EntryOutcome::refused: return "refused";
    case builder::EntryOutcome::noBank: return "no bank";
  }
  return "";
}

// Adds a picture to the pictures rendered, as RGBA; false for none.
bool keep(const machine::Picture& picture) {
  if (picture.rgb.empty()) return false;
  screenWidth = picture.width;
  screenHeight = picture.height;
  screenCount++;
  const size_t pixels = size_t(picture.width) * picture.height;
  for (size_t i = 0; i < pixels; i++) {
    const uint8_t* rgb = &picture.rgb[i * 3];
    screenPixels.insert(screenPixels.end(), {rgb[0], rgb[1], rgb[2], 255});
  }
  return true;
}


}  // namespace

extern "C" {

uint8_t* studio_alloc(size_t length) { return static_cast<uint8_t*>(std::malloc(length ? length : 1)); }
void studio_free(uint8_t* bytes) { std::free(bytes); }

// Forgets the programs of the previous build.
void studio_clear_programs() { programs.clear(); }

// A program the menu list may name by `name`.
void studio_add_program(const char* name, const uint8_t* bytes, size_t length) {
  programs[name].assign(bytes, bytes + length);
}

// Builds a cartridge from the menu list's bytes, the programs added (a
// line names a program by the name it was added under) and the logo
// (haveLogo 0: the menu's own banner), packing its programs as tarvolin's
// --pack says (0 auto, 1 all, 2 none), of the CAR type tarvolin's --type
// says (one it writes; any other builds the default type), as tarvolin
// builds it from the same list and files. Returns the build as JSON: {"built": true|false,
// "messages": [{"kind", "text", "line"}, ...], "entries": [{"outcome",
// "index"}, ...]}: each message with its kind (builder::messageKindName:
// "packed" says the program is stored packed, all others are problems) and
// the line it is about (0: the whole list), and for each line the build
// read what became of it and the entry of the menu it is (-1: none). The
// CAR file's bytes are at studio_car() when built.
const char* studio_build(const uint8_t* list, size_t listLength, const uint8_t* logo,
                         size_t logoLength, int haveLogo, int packing, int carType) {
  builder::BuildInput input;
  if (const cartridge::Profile* profile = builder::writableProfile(uint32_t(carType))) input.profile = profile;
  input.packCache = &packCache;
  input.packing = packing == 1   ? builder::Packing::all
                  : packing == 2 ? builder::Packing::none
                                 : builder::Packing::automatic;
  input.listName = "menu.txt";
  // As the command line reads a list: no further than the build reads.
  builder::MenuListReadLimit limit;
  for (size_t i = 0; i < listLength && !limit.complete(); i++) {
    limit.add(list[i]);
    input.list.bytes.push_back(list[i]);
  }
  input.loadProgram = [](const std::string& path, uint32_t most) {
    const auto program = programs.find(path);
    if (program == programs.end()) return builder::ProgramFile::cannotLoad();
    if (program->second.size() > most) return builder::ProgramFile::tooLong(program->second.size());
    return builder::ProgramFile::loaded(program->second);
  };
  if (haveLogo) input.logo = std::vector<uint8_t>(logo, logo + std::min(logoLength, size_t(builder::logoPixels)));
  builder::BuildResult result = builder::buildCartridge(input);
  builtCar.clear();
  if (result.writable()) builtCar = std::move(result.car);

  std::string messages, entries;
  for (const builder::Message& m : result.messages)
    messages += std::string(messages.empty() ? "" : ", ") + "{\"kind\": \"" +
                builder::messageKindName(m.kind) + "\", \"text\": " +
                check::jsonString(builder::messageText(m)) + ", \"line\": " + std::to_string(m.line) + "}";
  for (const builder::Entry& e : result.entries) {
    const bool placed = e.outcome == builder::EntryOutcome::placed;
    entries += std::string(entries.empty() ? "" : ", ") + "{\"outcome\": \"" + outcomeName(e.outcome) +
               "\", \"index\": " + (placed ? std::to_string(e.index) : "-1") +
               (placed ? std::string(", \"entryKind\": \"") + cartridge::kindName(e.kind) + "\"" : "") + "}";
  }
  buildReport = std::string("{\"built\": ") + (builtCar.empty() ? "false" : "true") +
                ", \"messages\": [" + messages + "], \"entries\": [" + entries + "]}";
  return buildReport.c_str();
}

// Packs a program file as a build would store it packed, so that workers
// of the page can share the packing of a list: returns the packed stored
// program's length (0 for a file that is no binary-load program), its
// bytes at studio_packed().
std::vector<uint8_t> packedProgram;
size_t studio_pack(const uint8_t* file, size_t length) {
  const std::vector<uint8_t> program = builder::normaliseProgram(file, length);
  packedProgram = program.empty() ? program : cartridge::packProgram(program.data(), program.size()).bytes;
  return packedProgram.size();
}
const uint8_t* studio_packed() { return packedProgram.data(); }

// Keeps a program file's packed form (as studio_pack gave it) for the next
// build, which then stores it without packing it again.
void studio_keep_packed(const uint8_t* file, size_t length, const uint8_t* packed, size_t packedLength) {
  const std::vector<uint8_t> program = builder::normaliseProgram(file, length);
  if (!program.empty()) packCache.keep(program, std::vector<uint8_t>(packed, packed + packedLength));
}

const uint8_t* studio_car() { return builtCar.data(); }
size_t studio_car_length() { return builtCar.size(); }

// The CAR types of the cartridges the checker reads (the profiles), as a
// JSON list: a file of another CAR type is no cartridge to open but an
// entry, such as a cartridge ROM, for the build to decide on.
std::string cartridgeTypes() {
  std::string list;
  for (const cartridge::Profile& p : cartridge::profiles) list += (list.empty() ? "" : ", ") + std::to_string(p.carType);
  return "[" + list + "]";
}

// The room for programs of each type the builder writes, as a JSON object
// by type.
std::string typeCapacities() {
  std::string list;
  for (const cartridge::Profile& p : cartridge::profiles)
    if (p.written)
      list += (list.empty() ? "\"" : ", \"") + std::to_string(p.carType) + "\": " +
              std::to_string(cartridge::Cartridge{&p, &cartridge::writtenLayout}.dataCapacity());
  return "{" + list + "}";
}

// The numbers the page needs, as JSON: the menu's entries and the entries
// on a page, the characters of a title it shows, the logo's size.
const char* studio_limits() {
  static const std::string text =
      "{\"entries\": " + std::to_string(cartridge::writtenLayout.maxEntries) +
      ", \"pageEntries\": " + std::to_string(cartridge::writtenLayout.pageRows) +
      ", \"titleCharacters\": " + std::to_string(cartridge::writtenLayout.titleCells) +
      ", \"logoWidth\": " + std::to_string(builder::logoPixels / cartridge::logoLines) +
      ", \"logoHeight\": " + std::to_string(cartridge::logoLines) +
      ", \"programBytes\": " + std::to_string(builder::programLimit) +
      ", \"capacity\": " + std::to_string(cartridge::writtenCartridge.dataCapacity()) +
      ", \"typeCapacity\": " + typeCapacities() +
      ", \"cartridgeTypes\": " + cartridgeTypes() + "}";
  return text.c_str();
}

// How much of a cartridge file the check and the picture read.
size_t studio_read_limit() { return readLimit; }

// Checks a cartridge file's bytes as tarvolin-check does; returns its JSON
// report. `name` is the report's file; `length` is the file's length, of
// which `file` holds at least the first readLimit bytes. With `watch` 0 the
// started programs are not watched after their start, which is most of a
// check's time: the simulated starts come sooner, the cartridge-on warnings
// only from the programs' code.
//
// With `count` more than 0, only the entries `first` to first + count - 1
// are started on the test machine (the rest are not simulated), so that
// workers of the page can share the starts as tarvolin-check's threads do.
// `xe` and `pal` (0 or 1) choose the test machine as tarvolin-check's --xe
// and --pal do.
const char* studio_check(const char* name, const uint8_t* file, size_t length, int watch,
                         int first, int count, int xe, int pal) {
  check::Limits limits;
  if (!watch) limits.watchSeconds = 0;
  check::Report report;
  report.file = name;
  report.machine.xe = xe != 0;
  report.machine.pal = pal != 0;
  std::vector<uint8_t> image;
  // As tarvolin-check reads a file: no further than its read limit.
  check::inspect(std::vector<uint8_t>(file, file + std::min(length, readLimit)), length, limits,
                 report, image);
  check::EntryRange entries;
  if (count > 0) entries = {size_t(std::max(first, 0)), size_t(count)};
  // The jobs one after another: a page opened from a file has no threads.
  if (!image.empty()) check::simulate(image, limits, runInOrder, report, nullptr, entries);
  char* text = nullptr;
  size_t textLength = 0;
  std::FILE* out = open_memstream(&text, &textLength);
  check::writeJson(report, out);
  std::fclose(out);
  checkReport.assign(text, textLength);
  std::free(text);
  return checkReport.c_str();
}

// The verdict of a check whose starts were shared out among workers, once
// their parts are joined: as tarvolin-check --json gives it for the whole
// cartridge, {"verdict", "verdictFinding"}. `problems` is how many problems
// the joined report has; `results` has a line for each entry, in order: the
// JSON result of its start ("starts", "not simulated further", ...), empty
// for an entry the menu does not offer. Entry k is letter k mod
// `pageEntries` of page k / pageEntries + 1, of `pages`.
const char* studio_verdict(int pages, int pageEntries, int problems, const char* results) {
  check::Report report;
  report.pages = std::max(1, pages);
  report.problems.resize(size_t(std::max(0, problems)));
  const int rows = std::max(1, pageEntries);
  std::string line;
  for (const char* c = results;; c++) {
    if (*c && *c != '\n') {
      line += *c;
      continue;
    }
    if (*c || !line.empty()) {
      check::Entry e;
      e.index = int(report.entries.size());
      e.letter = char('A' + e.index % rows);
      e.page = e.index / rows + 1;
      e.offered = !line.empty();
      e.simulated.outcome = check::outcomeNamed(line);
      report.entries.push_back(e);
    }
    line.clear();
    if (!*c) break;
  }
  const check::Finding said = check::verdict(report);
  verdictReport = "{\"verdict\": " + check::jsonString(check::words(report, said)) +
                  ", \"verdictFinding\": " + check::findingJson(report, said) + "}";
  return verdictReport.c_str();
}

// Powers the test machine on with a cartridge file's bytes (CAR or a bare
// image; `length` as for studio_check), runs it until the menu shows and
// renders the screen; then, for each further page of the menu, turns the
// page by its > key and renders that, through the checker's menu session,
// as tarvolin-check --png pictures them. Returns 1 when the
// menu came up, 0 when the picture is whatever the machine showed instead
// (one picture), -1 when there is no picture. The pictures are at
// studio_screen(), RGBA, one after the other, studio_screen_count() of
// studio_screen_width() by studio_screen_height().
int studio_render(const uint8_t* file, size_t length) {
  screenPixels.clear();
  screenWidth = screenHeight = screenCount = screenEntries = 0;
  // The checker's reading of the container: the image and the bank the
  // cartridge powers up in.
  check::Report report;
  std::vector<uint8_t> image;
  check::inspect(std::vector<uint8_t>(file, file + std::min(length, readLimit)), length,
                 check::Limits(), report, image);
  if (image.empty()) return -1;
  screenEntries = report.menuSize;
  machine::Config config;
  config.keepEvents = false;
  const auto m = check::MenuSession::powerOn(image, *report.profile, config);
  check::MenuSession menu(*m, *report.layout, report.menuSize);
  const bool up = menu.waitForMenu(menu.framesFor(*m, check::Limits().menuSeconds)).up;
  if (!keep(m->render())) return -1;
  for (int page = 1; up && page < menu.pages(); page++)
    if (!menu.showPage(page).stop.reached() || !keep(m->render())) break;
  return up ? 1 : 0;
}

// Turns a cartridge file's bytes (`length` as for studio_check) back into a
// menu list, as tarvolin-check --extract does. Returns JSON:
// {"extracted": true|false, "list": the menu list's text, "entries":
// [{"title", "name"}, ...] in the menu's order, "logo": true when the logo
// is not the menu's own banner, "options": the tarvolin options that
// rebuild it byte for byte (["--pack", "all"], [] for none needed) or null
// when none do, "notes": [text, ...]}. An entry's file is at
// studio_extracted_program(i), studio_extracted_program_length(i) bytes;
// the logo at studio_extracted_logo(), a byte a pixel.
const char* studio_extract(const uint8_t* file, size_t length) {
  check::Report report;
  std::vector<uint8_t> image;
  const std::vector<uint8_t> bytes(file, file + std::min(length, readLimit));
  check::inspect(bytes, length, check::Limits(), report, image);
  extracted = check::Extraction();
  if (image.empty() || !check::extractable(report)) {
    extractReport = "{\"extracted\": false}";
    return extractReport.c_str();
  }
  extracted = check::extract(bytes, image, report);
  std::string entries, options, notes;
  for (size_t i = 0; i < extracted.programs.size(); i++)
    entries += std::string(i ? ", " : "") + "{\"title\": " + check::jsonString(extracted.titles[i]) +
               ", \"name\": " + check::jsonString(extracted.programs[i].name) + "}";
  if (extracted.rebuildOptions)
    for (const std::string& option : *extracted.rebuildOptions)
      options += std::string(options.empty() ? "" : ", ") + check::jsonString(option);
  for (const std::string& note : extracted.notes)
    notes += std::string(notes.empty() ? "" : ", ") + check::jsonString(note);
  extractReport = "{\"extracted\": true, \"list\": " + check::jsonString(extracted.menuList) +
                  ", \"entries\": [" + entries + "], \"logo\": " + (extracted.logo ? "true" : "false") +
                  ", \"options\": " + (extracted.rebuildOptions ? "[" + options + "]" : "null") +
                  ", \"notes\": [" + notes + "]}";
  return extractReport.c_str();
}

const uint8_t* studio_extracted_program(int i) { return extracted.programs.at(size_t(i)).bytes.data(); }
size_t studio_extracted_program_length(int i) { return extracted.programs.at(size_t(i)).bytes.size(); }
const uint8_t* studio_extracted_logo() { return extracted.logo ? extracted.logo->data() : nullptr; }

const uint8_t* studio_screen() { return screenPixels.data(); }
int studio_screen_width() { return screenWidth; }
int studio_screen_height() { return screenHeight; }
int studio_screen_count() { return screenCount; }
int studio_screen_entries() { return screenEntries; }

}  // extern "C"
