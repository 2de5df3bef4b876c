// The findings' names, fields and words: the one place that says what the
// check found in the report's words.
#include "findings.h"

#include <iterator>

#include "atari.h"
#include "cartridge.h"
#include "profiles.h"
#include "report.h"

namespace check {

using namespace cartridge;

namespace {

// Ties a finding kind to the name scripts know it by and to a mask of the fields that mean
// something for it. The table of these rows is indexed by the kind's numeric value, so kindName
// and kindFields are plain lookups, and allKinds lists the kinds in table order. The sentences are
// made apart from it: words() switches over the kind, takes numbers and text from the finding, and
// calls itself for the finding's cause, so a new kind needs both a row here and a case there.
struct KindRow {
  FindingKind kind;
  const char* name;
  // Field flags ORed together; 0 stands for a kind that says everything by its name alone.
  uint32_t fields;
};

// For findings that name a segment together with its addresses, as segmentWords prints them.
// cutInHeader takes fieldSegment alone, because a header that is cut off gives no full address
// range.
constexpr uint32_t segmentAt = fieldSegment | fieldFirst;
// The fields limitUsed reads for its text. The kinds whose words call limitUsed carry this set, so
// a change to what limitUsed prints belongs here too.
constexpr uint32_t used = fieldSeconds | fieldInitSeconds | fieldCount | fieldBudget;

// Every kind: its name for scripts and the fields it carries, in the order
// of FindingKind.
const KindRow kinds[] = {
    {FindingKind::sameCartridge, "same-cartridge", fieldType | fieldSameAs},
    {FindingKind::rawImage, "raw-image", fieldCount | fieldType},
    {FindingKind::imageCheckedPart, "image-checked-in-part", fieldCount},
    {FindingKind::beforePages, "before-pages", 0},
    {FindingKind::unidentified, "unidentified", fieldVersion},
    {FindingKind::entryAEmpty, "entry-a-empty", 0},

    {FindingKind::noSignature, "no-signature", 0},
    {FindingKind::unknownType, "unknown-type", fieldType},
    {FindingKind::headerCutShort, "header-cut-short", 0},
    {FindingKind::wrongLength, "wrong-length", fieldCount},
    {FindingKind::badChecksum, "bad-checksum", fieldChecksum},
    {FindingKind::unusedHeaderBytes, "unused-header-bytes", fieldValue},

    {FindingKind::notThisMenu, "not-this-menu", 0},
    {FindingKind::unknownLayoutVersion, "unknown-layout-version", fieldVersion},
    {FindingKind::layoutMarkDiffers, "layout-mark-differs", fieldAddress | fieldValue | fieldVersion},
    {FindingKind::noProgram, "no-program", 0},
    {FindingKind::cannotBeChosen, "cannot-be-chosen", fieldEntry},
    {FindingKind::unknownEntryKind, "unknown-entry-kind", fieldEntry | fieldValue},
    {FindingKind::romOutsideBlock, "rom-outside-block", fieldEntry | fieldBank | fieldIndex},
    {FindingKind::programsReachRoms, "programs-reach-roms", fieldOffset},
    {FindingKind::menuScreen, "menu-screen", 0},
    {FindingKind::entryFails, "entry-fails", fieldEntry},

    {FindingKind::noMenuTail, "no-menu-tail", 0},
    {FindingKind::unknownLayout, "unknown-layout", fieldAddress | fieldValue},
    {FindingKind::slotNoPlace, "slot-no-place", fieldIndex},
    {FindingKind::slotNotDataStart, "slot-not-data-start", fieldIndex},
    {FindingKind::slotBefore, "slot-before", fieldIndex},
    {FindingKind::slotBeyond, "slot-beyond", fieldIndex},
    {FindingKind::positionNoPlace, "position-no-place", fieldIndex},
    {FindingKind::positionNotDataStart, "position-not-data-start", fieldIndex},
    {FindingKind::positionBefore, "position-before", fieldIndex},
    {FindingKind::positionBeyond, "position-beyond", fieldIndex | fieldOffset},
    {FindingKind::slotDiffers, "slot-differs", fieldIndex},
    {FindingKind::furtherTitlesAddress, "further-titles-address", fieldAddress},

    {FindingKind::afterFirstEmpty, "after-first-empty", fieldEntry},

    {FindingKind::logoDiffers, "logo-differs", fieldPage | fieldIndex},
    {FindingKind::rowDiffers, "row-differs", fieldPage | fieldIndex | fieldShown},
    {FindingKind::pageNotShown, "page-not-shown", fieldPage | fieldDetail},
    {FindingKind::menuNotUp, "menu-not-up", fieldDetail},
    {FindingKind::menuNotUpInTime, "menu-not-up-in-time", fieldSeconds},

    {FindingKind::nothingToOffer, "nothing-to-offer", 0},
    {FindingKind::onlyEntry, "only-entry", 0},

    {FindingKind::refused, "refused", fieldEntry},
    {FindingKind::damaged, "damaged", fieldEntry},
    {FindingKind::hardware, "hardware", fieldEntry | segmentAt},
    {FindingKind::osRom, "os-rom", fieldEntry | segmentAt | fieldAfterInit},
    {FindingKind::addedRun, "added-run", fieldEntry | fieldAddress},
    {FindingKind::initOnly, "init-only", fieldEntry},
    {FindingKind::noRun, "no-run", fieldEntry},
    {FindingKind::cartridgeOn, "cartridge-on",
     fieldEntry | fieldCount | fieldPc | fieldAddress | fieldSeen},
    {FindingKind::romCartridgeOn, "rom-cartridge-on",
     fieldEntry | fieldCount | fieldPc | fieldAddress | fieldSeen},
    {FindingKind::romStartDamaged, "rom-start-damaged", fieldEntry | fieldOffset},
    {FindingKind::romTrailerInvalid, "rom-trailer-invalid", fieldEntry | fieldBank | fieldValue | fieldInit | fieldAddress},
    {FindingKind::romInitOnly, "rom-init-only", fieldEntry | fieldValue},

    {FindingKind::noHeader, "no-header", 0},
    {FindingKind::packedDamaged, "packed-damaged", segmentAt | fieldOffset},
    {FindingKind::endsBelowStart, "ends-below-start", segmentAt | fieldOffset},
    {FindingKind::reachesLoader, "reaches-loader", segmentAt},
    {FindingKind::segmentCutShort, "segment-cut-short", segmentAt | fieldOffset},
    {FindingKind::cutInHeader, "cut-in-header", fieldSegment | fieldOffset},
    {FindingKind::setsNoRun, "sets-no-run", 0},
    {FindingKind::initsOnly, "inits-only", 0},

    {FindingKind::notWatched, "not-watched", 0},
    {FindingKind::watchComplete, "watch-complete", fieldSeconds | fieldAddress},
    {FindingKind::watchCut, "watch-cut", fieldSeconds | fieldLimit | fieldAddress},
    {FindingKind::failsAfterStart, "fails-after-start", fieldSeconds},

    {FindingKind::startsAsCartridge, "starts-as-cartridge", fieldSeconds | fieldInit | fieldBank | fieldValue},
    {FindingKind::startsAsCartridge16k, "starts-as-cartridge-16k", fieldSeconds | fieldInit | fieldBank | fieldValue},
    {FindingKind::romStartElsewhere, "rom-start-elsewhere", fieldAddress | fieldBank | fieldInit | fieldIndex | fieldSeconds},
    {FindingKind::romNotStarted, "rom-not-started", fieldBank | fieldDetail},
    {FindingKind::romStartFault, "rom-start-fault", fieldSeconds},
    {FindingKind::romNotEntered, "rom-not-entered", used},

    {FindingKind::starts, "starts", fieldAddress | fieldSeconds | fieldSegments | fieldCount},
    {FindingKind::keyNotPressed, "key-not-pressed", fieldDetail},
    {FindingKind::menuColdStarts, "menu-cold-starts", fieldSeconds},
    {FindingKind::noStart, "no-start", used},
    {FindingKind::notStartedInBudget, "not-started-in-budget", used},
    {FindingKind::loadFault, "load-fault", fieldSeconds},
    {FindingKind::machineStops, "machine-stops", fieldSeconds | fieldDetail},
    {FindingKind::initWrecksState, "init-wrecks-state", fieldInit | fieldAddress | fieldSeconds},
    {FindingKind::initColdStarts, "init-cold-starts", fieldInit | fieldSeconds},
    {FindingKind::initOwnCode, "init-own-code", fieldInit | fieldPc | used},
    {FindingKind::initAstray, "init-astray", fieldInit | fieldPc | used},
    {FindingKind::initFault, "init-fault", fieldInit | fieldSeconds},
    {FindingKind::initFaultWrecks, "init-fault-wrecks-state", fieldInit | fieldAddress | fieldSeconds},
    {FindingKind::initFaultAstray, "init-fault-astray", fieldInit | fieldSeconds},
    {FindingKind::initBeyond, "init-beyond-machine", fieldInit | fieldSeconds},
    {FindingKind::initMachineStops, "init-machine-stops", fieldInit | fieldSeconds | fieldDetail},

    {FindingKind::osCall, "os-call", fieldAddress},
    {FindingKind::waitsForKey, "waits-for-key", fieldAddress},
    {FindingKind::undocumentedOsAddress, "undocumented-os-address", fieldAddress},
    {FindingKind::unwrittenOsRam, "unwritten-os-ram", fieldAddress | fieldDetail},
    {FindingKind::undocumentedOpcode, "undocumented-opcode", fieldAddress | fieldValue},
    {FindingKind::jam, "jam", fieldAddress | fieldValue},
    {FindingKind::brk, "brk", fieldAddress},
    {FindingKind::machineFault, "machine-fault", fieldDetail},
    {FindingKind::programFault, "program-fault", 0},
    {FindingKind::runEnds, "run-ends", fieldDetail},
    {FindingKind::watchedColdStart, "watched-cold-start", 0},
    {FindingKind::watchedWarmStart, "watched-warm-start", 0},
    {FindingKind::watchedResetHook, "watched-reset-hook", fieldAddress},

    {FindingKind::sound, "sound", fieldOffered},
    {FindingKind::soundInPart, "sound-in-part", fieldOffered},
    {FindingKind::problemsFound, "problems-found", fieldCount},
};

// Holds as long as problemsFound is the last enumerator and the values count up from 0 without
// gaps. It compares the number of rows only, so a new kind has to go in at the same position in
// the enum and in the table.
static_assert(std::size(kinds) == size_t(FindingKind::problemsFound) + 1, "a row for every kind");

// Uses the enum value directly as the index, without looking at the row's kind column. This is why
// the rows must stand in enum order: two swapped rows would give each other's name and fields.
const KindRow& row(FindingKind kind) { return kinds[size_t(kind)]; }

// Only exactly 1 takes the singular: 1 gives "1 call", 0 gives "0 calls" and 3264 gives "3,264
// calls".
std::string plural(uint64_t n, const char* one, const char* many) {
  return grouped(n) + " " + (n == 1 ? one : many);
}

// Where an image offset lies, as the Atari sees it: "bank 3 $A123".
std::string place(uint32_t offset) {
  return "bank " + std::to_string(bankOf(offset)) + " " + hex4(cpuAddress(offset));
}

// Prefers the name the report has for the entry. An index outside the report's list still gets a
// letter counted from A, so 2 gives "C"; that works as a letter for 0 to 25.
std::string name(const Report& r, int entry) {
  if (entry >= 0 && size_t(entry) < r.entries.size()) return entryName(r, r.entries[size_t(entry)]);
  return std::string(1, char('A' + entry));
}

// Both ranges include their last address, so sharing a single address is enough. With areaFirst
// equal to areaLast it asks whether one address lies in the segment: $D300..$D3FF against $D301
// gives true, $D302..$D3FF gives false.
bool overlaps(uint16_t first, uint16_t last, uint16_t areaFirst, uint16_t areaLast) {
  return first <= areaLast && last >= areaFirst;
}

// "segment 3 ($2000..$20FF)"
std::string segmentWords(const Finding& f) {
  // Prints first and last just as the finding holds them, without sorting. For packedDamaged and
  // endsBelowStart the last address is below the first, and the reversed pair is meant to be seen.
  return "segment " + std::to_string(f.segment) + " (" + range(f.first, f.last) + ")";
}

// The CAR fault in the format's own words.
std::string carFault(const Finding& f) {
  // Rebuilds just enough of a CarFile from the finding for describe() to word the fault, so the
  // wording of CAR faults stays in one place. count stands for the image length and value for the
  // unused header bytes.
  CarFile car;
  car.type = f.type;
  car.profile = profileForCarType(f.type);
  car.storedChecksum = f.checksum;
  car.imageSum = f.imageSum;
  car.imageBytes = size_t(f.count);
  car.unused = f.value;
  static const uint8_t some = 0;
  car.image = f.kind == FindingKind::headerCutShort ? nullptr : &some;
  switch (f.kind) {
    case FindingKind::noSignature: return describe(CarFault::noSignature, car);
    case FindingKind::unknownType: return describe(CarFault::unknownType, car);
    case FindingKind::badChecksum: return describe(CarFault::badChecksum, car);
    case FindingKind::unusedHeaderBytes: return describe(CarFault::unusedBytes, car);
    // Takes both wrongLength and headerCutShort. They share one CarFault, and the null image set
    // above is what tells describe() that the header itself was cut short.
    default: return describe(CarFault::wrongLength, car);
  }
}

// What follows when the loader cold-starts for this reason.
const char* consequence(FindingKind reason) {
  // The reason is the kind of the cause, not of the finding being worded. The listed cases differ
  // in how much was already loaded or run when the loader gave up; the default is for causes such
  // as noHeader, where the cold start simply replaces the program's start.
  switch (reason) {
    case FindingKind::packedDamaged: return "the menu cold-starts after decoding part of it";
    case FindingKind::segmentCutShort: return "the menu cold-starts after loading part of it";
    case FindingKind::cutInHeader: return "the menu cold-starts";
    case FindingKind::setsNoRun: return "the menu cold-starts after loading it";
    case FindingKind::initsOnly: return "when the last one returns, the menu cold-starts";
    default: return "the menu cold-starts instead";
  }
}

// "10.03 s, the entry's limit (9.98 s of INIT routines, 3,264 calls)", or
// "14.12 s, its share of the check's 3,600 s for the cartridge (...)".
std::string limitUsed(const Finding& f) {
  // budgetEnded tells which of two limits stopped the run. The seconds are the time this entry
  // ran, while the budget printed beside them is the total for the whole cartridge, not the
  // entry's share of it.
  std::string text =
      seconds(f.seconds) + (f.budgetEnded ? ", its share of the check's " + grouped(uint64_t(f.budget)) +
                                                " s for the cartridge"
                                          : ", the entry's limit");
  // count is the number of INIT calls here. With none, the parenthesis is left out and the text
  // ends as in "10.03 s, the entry's limit".
  if (f.count)
    text += " (" + seconds(f.initSeconds) + " of INIT routines, " + plural(f.count, "call", "calls") + ")";
  return text;
}

std::string wrecked(const Finding& f) {
  // A fragment for the middle of a sentence: initWrecksState and initFaultWrecks put it after
  // "with" and go on with a colon. The address is the place in the stack page that changed, not
  // the INIT routine's.
  return "the loader's state in the stack page changed (at " + hex4(f.address) + ")";
}

// The accesses that switch the cartridge back on under a running program.
std::string selection(const Report& r) { return range(bankSelect, r.profile->selectionLast()); }

// Joins up to three parts: the evidence, what such an access does on this type of cartridge, and
// how far the test machine watched. The evidence comes from the program's code (count, address,
// pc), from the run (seen, seenAddress, seenPc) or from both; at least one is needed, or the
// sentence has no subject. r.profile is dereferenced for the address range, so the report must
// have one.
std::string cartridgeOn(const Report& r, const Finding& f) {
  // The evidence reads the same for both kinds, but the consequence differs. A loaded program
  // suffers when the cartridge comes back on over its memory; a ROM runs from the cartridge
  // itself, so a bank change or a switch-off takes its own code away. That is why the two use
  // different ends of the range, selectionLast and switchingLast.
  const bool rom = f.kind == FindingKind::romCartridgeOn;
  std::string text;
  if (f.count) {
    text = "its code accesses " + hex4(f.address) + " at " + hex4(f.pc);
    // count includes the instruction already named, so one is taken off: a count of 3 reads "and 2
    // more such instructions", and a count of 1 adds nothing.
    if (f.count > 1) text += " (and " + grouped(f.count - 1) + " more such instructions)";
    if (f.seen) text += ", and ";
  }
  // Reads on from ", and " when the code gave evidence too, and opens the sentence when it did
  // not.
  if (f.seen)
    text += "the test machine saw it access " + hex4(f.seenAddress) + " at " + hex4(f.seenPc) +
            " after its start";
  if (rom)
    text += ": on a cartridge of this type any access to " + range(bankSelect, r.profile->switchingLast()) +
            " selects another bank or switches the cartridge off under the running ROM, so it may fail when "
            "started from it";
  else
    text += ": on a cartridge of this type any access to " + selection(r) +
            " switches the cartridge back on, so the program may fail when started from it";
  // The cause, if set, is the finding about the watching, and it adds how much weight the missing
  // or partial observation has. Without it the sentence ends with the consequence.
  if (!f.cause) return text;
  const Finding& watch = *f.cause;
  switch (watch.kind) {
    case FindingKind::notWatched:
      return text + " (the test machine did not watch it, as it did not start there)";
    case FindingKind::watchComplete:
      return text + " (the test machine saw no such access in the first " + seconds(watch.seconds) +
             " it watched)";
    // Here the watching ended early: seconds is the time reached, limit the time planned, and the
    // watch's own cause says what ended it. This calls words() again, two levels below the finding
    // first asked for, so causes must never form a loop.
    default:
      return text + " (the test machine saw none in the " + seconds(watch.seconds) + " of " +
             seconds(watch.limit) + " it watched, until " + (watch.cause ? words(r, *watch.cause) : "") +
             ")";
  }
}

// Separates causes that are faults of the program from those that only mark where the simulation
// stops, such as a call into the OS. romStartFault and loadFault add "not simulated further" for
// the latter. A kind not listed here counts as a failure, so a new kind that is merely a stopping
// point has to be added.
bool isFailure(const Finding& meaning) {
  return meaning.kind != FindingKind::osCall && meaning.kind != FindingKind::undocumentedOpcode &&
         meaning.kind != FindingKind::undocumentedOsAddress && meaning.kind != FindingKind::waitsForKey;
}

}  // namespace

// The names are a fixed interface for scripts, so rewording one breaks whoever matches on it; the
// sentences from words() can change more freely. The pointer refers to a string literal and stays
// valid for the whole run.
const char* kindName(FindingKind kind) { return row(kind).name; }

uint32_t kindFields(FindingKind kind) { return row(kind).fields; }

// Built from the table on the first call and kept, so later calls return the same list by
// reference. Its order is the table's order, which is also the enum's.
const std::vector<FindingKind>& allKinds() {
  static const std::vector<FindingKind> all = [] {
    std::vector<FindingKind> list;
    for (const KindRow& k : kinds) list.push_back(k.kind);
    return list;
  }();
  return all;
}

// Returns either a full sentence or a fragment, depending on the kind. Kinds that serve as causes
// often begin with a verb, such as "jams the CPU at ...", so that the outer finding can supply the
// subject: "INIT at $2000 jams the CPU at ...".
std::string words(const Report& r, const Finding& f) {
  // Worded before the switch, so a whole chain of causes is resolved from the innermost outwards.
  // It is empty without a cause, which is why the cases where a cause is optional test f.cause
  // before adding a separator.
  const std::string cause = f.cause ? words(r, *f.cause) : std::string();
  // Names the page only when the menu has several; on a single page the phrase would tell the
  // reader nothing.
  const std::string where = r.pages > 1 ? " of page " + std::to_string(f.page) : "";
  const std::string init = "INIT at " + hex4(f.init);
  // Has no default on purpose of use: compilers that check switches over enums can then point out
  // a kind that has no words yet.
  switch (f.kind) {
    case FindingKind::sameCartridge:
      return "CAR type " + std::to_string(f.type) + ": the same cartridge as type " + std::to_string(f.sameAs) +
             ", powering up in bank " + std::to_string(f.bank) + "; accepted";
    case FindingKind::rawImage:
      return "a raw image of " + grouped(f.count) + " bytes without a CAR header, checked as CAR type " +
             std::to_string(f.type);
    case FindingKind::imageCheckedPart:
      return "only the first " + grouped(f.count) + " image bytes are checked";
    case FindingKind::beforePages:
      return "made by a tarvolin before menu pages: at most 26 entries, programs in banks 1 to 63, and "
             "the menu offers the entries before the first empty one";
    case FindingKind::unidentified: {
      // The lookup can come back null for a version it does not know; the name is then left empty
      // and the hex value still identifies the mark.
      const cartridge::Layout* layout = cartridge::layoutForVersion(f.version);
      return "made by a tarvolin whose menu bank carries no identification: read by its layout mark (" +
             numbers::hex2(uint8_t(f.version)) + ", " + (layout ? std::string(layout->name) : std::string()) +
             "), its menu judged by what it does on the test machine";
    }
    case FindingKind::entryAEmpty:
      return "entry A is empty: the menu shows a blank first row that cannot be chosen";

    case FindingKind::noSignature:
    case FindingKind::unknownType:
    case FindingKind::headerCutShort:
    case FindingKind::wrongLength:
    case FindingKind::badChecksum:
    case FindingKind::unusedHeaderBytes: return carFault(f);

    case FindingKind::notThisMenu: return "not a cartridge of this menu: " + cause;
    case FindingKind::unknownLayoutVersion:
      return "not a cartridge this tarvolin-check reads: its menu reads layout version " +
             std::to_string(f.version) + ", which this tarvolin-check does not know";
    case FindingKind::layoutMarkDiffers:
      return "the layout mark at " + hex4(f.address) + " is " + numbers::hex2(uint8_t(f.value)) +
             ", not the layout version its menu reads, " + numbers::hex2(uint8_t(f.version)) +
             ": the menu reads the entries as that layout has them";
    case FindingKind::noProgram:
      return "the cartridge holds no program: at power-on the menu switches the cartridge off";
    case FindingKind::cannotBeChosen:
      return "entry " + name(r, f.entry) + " is stored but cannot be chosen: " + cause;
    case FindingKind::unknownEntryKind:
      return "entry " + name(r, f.entry) + " is of kind " + numbers::hex2(uint8_t(f.value)) +
             " in the kind table, which this tarvolin-check does not know: it is not checked";
    // bank is where the ROM stands and index is the bank where it is expected, not a position in a
    // list.
    case FindingKind::romOutsideBlock:
      return "entry " + name(r, f.entry) + ": its cartridge ROM stands in bank " + std::to_string(f.bank) +
             ", not in bank " + std::to_string(f.index) +
             ", where the block of ROM banks at the top of the cartridge has it";
    case FindingKind::programsReachRoms:
      return "the programs' data reach into the block of ROM banks, below " + place(f.offset);
    case FindingKind::menuScreen: return "menu screen: " + cause;
    case FindingKind::entryFails: return "entry " + name(r, f.entry) + ": " + cause;

    case FindingKind::noMenuTail: return "bank 0 does not end in the menu's bank tail";
    case FindingKind::unknownLayout:
      return "its layout mark at " + hex4(f.address) + " is " + numbers::hex2(uint8_t(f.value)) +
             ", neither layout's";
    case FindingKind::slotNoPlace:
      return "slot " + std::to_string(f.index) + " of the entry table names no place in the image";
    case FindingKind::slotNotDataStart:
      return "slot " + std::to_string(f.index) + " of the entry table is not the data start, bank 1 $A000";
    // Speaks of the neighbour below, so it is meant for index 1 and up: slot 3 is reported as
    // lying before slot 2.
    case FindingKind::slotBefore:
      return "slot " + std::to_string(f.index) + " of the entry table lies before slot " +
             std::to_string(f.index - 1);
    case FindingKind::slotBeyond:
      return "slot " + std::to_string(f.index) + " of the entry table lies beyond the data banks";
    case FindingKind::positionNoPlace:
      return "position " + std::to_string(f.index) + " of the entry tables names no place in the image";
    case FindingKind::positionNotDataStart:
      return "position " + std::to_string(f.index) +
             " of the entry tables is not the data start, bank 1 $A000";
    case FindingKind::positionBefore:
      return "position " + std::to_string(f.index) + " of the entry tables lies before position " +
             std::to_string(f.index - 1);
    // offset is the data limit itself, not the place the position names.
    case FindingKind::positionBeyond:
      return "position " + std::to_string(f.index) + " of the entry tables lies beyond the data limit, " +
             place(f.offset);
    case FindingKind::slotDiffers:
      return "slot " + std::to_string(f.index) + " of the entry table differs from the position tables";
    // The address is the expected one, not the one found in the cartridge.
    case FindingKind::furtherTitlesAddress:
      return "the address of the further pages' titles is not " + hex4(f.address);

    case FindingKind::afterFirstEmpty:
      return "entry " + name(r, f.entry) +
             " is empty, and the menu offers only the entries before the first empty one";

    case FindingKind::logoDiffers:
      return "the logo" + where + " does not show as the logo area holds it (line " +
             std::to_string(f.index) + " differs)";
    // index counts the title rows within one page from 0, so row A occurs on each page and the
    // page phrase tells them apart. Both texts are quoted so that blanks at either end can be
    // seen.
    case FindingKind::rowDiffers:
      return "title row " + std::string(1, char('A' + f.index)) + where + " shows \"" + f.shown +
             "\" where the cartridge holds \"" + f.stored + "\"";
    // Uses the page number directly, as the page is the subject here and must be named in any
    // case. The general sentence stands in when no detail was recorded.
    case FindingKind::pageNotShown:
      return "page " + std::to_string(f.page) + " does not show after its key: " +
             (f.detail.empty() ? "the display does not show the logo and the title rows" : f.detail);
    case FindingKind::menuNotUp: return "the menu does not come up: " + f.detail;
    case FindingKind::menuNotUpInTime:
      return "the menu does not come up within " + seconds(f.seconds) +
             ": the display does not show the logo and the title rows";

    case FindingKind::nothingToOffer: return "the cartridge holds no program to offer";
    case FindingKind::onlyEntry: return "the menu starts its only entry at once";

    // These kinds have no words of their own beyond their cause: a cause of kind setsNoRun gives
    // "it sets no run address: the menu cold-starts after loading it". Without a cause the text is
    // empty, so whoever makes such a finding must set one.
    case FindingKind::refused:
    case FindingKind::damaged:
    case FindingKind::initOnly:
    case FindingKind::noRun:
      return f.cause ? cause + ": " + consequence(f.cause->kind) : cause;
    case FindingKind::hardware: {
      using namespace atari;
      std::string text = segmentWords(f) + " loads into the hardware registers at " +
                         range(ioFirst, ioLast) + ": its bytes go to the chips, none is kept";
      // This test and the next are independent, so one long segment that covers both areas gets
      // both additions.
      if (overlaps(f.first, f.last, bankSelect, controlLast))
        text += "; those into " + range(bankSelect, controlLast) +
                " switch the cartridge (each selects a bank or switches it off)";
      // PORTB is passed as both ends of the area, which turns the overlap test into a test for one
      // address. It matters because the byte written there changes which ROMs the machine sees
      // while the load is still going on.
      if (overlaps(f.first, f.last, PORTB, PORTB))
        text += "; the one into PORTB (" + hex4(PORTB) + ") switches the OS ROM, BASIC and the self-test ROM";
      return text;
    }
    // Bytes written to ROM are lost, but an INIT routine may have switched the OS ROM off through
    // PORTB and left RAM in its place. afterInit marks that such a routine could have run, and the
    // loss is then stated with a condition.
    case FindingKind::osRom:
      return segmentWords(f) + " loads into the OS ROM area: its bytes are lost" +
             (f.afterInit ? " unless an earlier INIT routine switched the OS ROM off"
                          : ", as the OS ROM is in place while the menu loads");
    // Put as a condition because the finding holds only the address, and a run address equal to
    // the first segment's start may come from the file or from the builder.
    case FindingKind::addedRun:
      return "runs from " + hex4(f.address) +
             ", the start of its first segment: if its file set neither RUNAD nor INITAD, the builder "
             "added this run segment";
    case FindingKind::cartridgeOn:
    case FindingKind::romCartridgeOn: return cartridgeOn(r, f);
    case FindingKind::romStartDamaged:
      return "its ROM start at " + place(f.offset) + " is not the one the builder writes: the menu runs what it holds";
    case FindingKind::romTrailerInvalid:
      return "the ROM in bank " + std::to_string(f.bank) + " has no valid trailer (CART " +
             numbers::hex2(uint8_t(f.value)) + ", init " + hex4(f.init) + ", start " + hex4(f.address) +
             "): the OS does not start it";
    // The tests run in this order because each guards the next: the index must be in range before
    // the entry is read, and rom must be set before its size is. If one fails, the text for a ROM
    // started by the OS is used.
    case FindingKind::romInitOnly: {
      // A 16 KB ROM's init is the menu's to call; it returns to the menu.
      const bool sixteen = f.entry >= 0 && size_t(f.entry) < r.entries.size() && r.entries[f.entry].rom &&
                           r.entries[f.entry].rom->bytes == romBytes16k;
      // Bit 2 is the value $04, which asks for the cartridge to be started after its init. Flags
      // of $01 have it clear, while $04 and $05, the values named at the end of the sentence, have
      // it set.
      return "its flags " + numbers::hex2(uint8_t(f.value)) + " have bit 2 clear: " +
             (sixteen ? "the menu calls its init but does not start it, and comes back after the init (with this "
                        "cartridge alone the OS goes on without it)"
                      : "the OS calls its init but does not start it, and goes on without it as with this cartridge "
                        "alone") +
             " (a cc65 cartridge starts with __CARTFLAGS__ 4 or 5)";
    }

    case FindingKind::noHeader: return "the stored program does not start with $FF $FF";
    // A stored end below the start marks a packed segment here, so the pair is turned round to
    // show the real area. With first $3000 and last $2000 the text gives "$3000..$2000" as stored
    // and then "a packed segment of $2000..$3000".
    case FindingKind::packedDamaged:
      return segmentWords(f) + " at " + place(f.offset) + " ends below its start: a packed segment of " +
             range(f.last, f.first) +
             " whose stream is damaged (cut short, filling it short or over, or copying from before its "
             "start)";
    // The same reversed pair as in packedDamaged, but without the claim that the segment is a
    // packed one.
    case FindingKind::endsBelowStart: return segmentWords(f) + " at " + place(f.offset) + " ends below its start";
    case FindingKind::reachesLoader:
      return segmentWords(f) + " reaches into " + range(loaderAreaStart, loaderAreaEnd) +
             ", where the menu's loader keeps its code and state";
    case FindingKind::segmentCutShort: return segmentWords(f) + " is cut short at " + place(f.offset);
    // Gives the number and the place in the image only; the addresses would have to come from the
    // header that is cut off.
    case FindingKind::cutInHeader:
      return "the stored program ends inside the header of segment " + std::to_string(f.segment) + " at " +
             place(f.offset);
    case FindingKind::setsNoRun: return "it sets no run address";
    case FindingKind::initsOnly: return "it loads nothing but INIT routines and sets no run address";

    case FindingKind::notWatched: return "not watched, as it did not start";
    // address is the upper end of the watched range, not an access that was seen.
    case FindingKind::watchComplete:
      return "watched for accesses to " + range(bankSelect, f.address) + " for " + seconds(f.seconds) +
             ", all it is watched";
    // Also takes address as the upper end of the range. limit is the time planned and seconds the
    // time reached, and the sentence needs a cause to finish after "until".
    case FindingKind::watchCut:
      return "watched for accesses to " + range(bankSelect, f.address) + " for " + seconds(f.seconds) + " of " +
             seconds(f.limit) + ", until " + cause;
    // Adds no subject, so the cause must bring its own, as "it cold-starts the machine" does. A
    // cause that begins with a verb is wrapped in programFault first, which puts "it" before it.
    case FindingKind::failsAfterStart: return seconds(f.seconds) + " after the start " + cause;

    case FindingKind::startsAsCartridge:
    case FindingKind::startsAsCartridge16k:
      // value holds the cartridge's flags. Bit 7 marks a diagnostic cartridge, which is entered
      // through its init address instead of having its init called after the setup: $84 takes the
      // first wording, $04 the second. For a 16 KB ROM the menu does this work in place of the OS.
      if (f.kind == FindingKind::startsAsCartridge16k)
        return "starts as a cartridge after " + seconds(f.seconds) + ": the menu " +
               ((f.value & 0x80) ? "enters it at " + hex4(f.init) + " as the OS's cold start enters a diagnostic cartridge"
                                 : "sets the machine up as the OS's cold start does with the 16 KB cartridge plugged in "
                                   "and calls its init at " + hex4(f.init)) +
               ", with bank " + std::to_string(f.bank) + " selected" + (f.cause ? "; " + cause : "");
      // The same test of bit 7, but here the OS's own cold start enters the cartridge or calls its
      // init.
      return "starts as a cartridge after " + seconds(f.seconds) + ": the OS's cold start " +
             ((f.value & 0x80) ? "enters it at " + hex4(f.init) + " (a diagnostic cartridge)"
                               : "calls its init at " + hex4(f.init)) +
             " with bank " + std::to_string(f.bank) + " selected" + (f.cause ? "; " + cause : "");
    // address and bank are where the start really led; init and index are the address and the bank
    // it should have led to.
    case FindingKind::romStartElsewhere:
      return "the ROM start leads to " + hex4(f.address) + " in bank " + std::to_string(f.bank) + " after " +
             seconds(f.seconds) + ", not to the ROM's init at " + hex4(f.init) + " in bank " +
             std::to_string(f.index);
    case FindingKind::romNotStarted:
      return "the OS's cold start does not start the ROM in bank " + std::to_string(f.bank) + ": " + f.detail;
    // The cause supplies the verb: an osCall cause gives "the ROM start calls the OS at $E456
    // after 1.20 s: not simulated further". A real failure such as a jam ends after the time,
    // since it is a result and not a limit of the simulation.
    case FindingKind::romStartFault:
      return "the ROM start " + cause + " after " + seconds(f.seconds) +
             (f.cause && !isFailure(*f.cause) ? ": not simulated further" : "");
    case FindingKind::romNotEntered: return "the OS does not enter the ROM within " + limitUsed(f);
    // Segments and INIT calls are counted separately, as in "starts at $2000 after 3.10 s, 2
    // segments, 1 INIT call". A cause does not contradict the start; it adds a remark after a
    // semicolon.
    case FindingKind::starts:
      return "starts at " + hex4(f.address) + " after " + seconds(f.seconds) + ", " +
             plural(uint64_t(f.segments), "segment", "segments") + ", " +
             plural(f.count, "INIT call", "INIT calls") + (f.cause ? "; " + cause : "");
    case FindingKind::keyNotPressed: return "the machine stops before the key is pressed: " + f.detail;
    case FindingKind::menuColdStarts:
      return "the menu cold-starts after " + seconds(f.seconds) + " instead of starting it" +
             (f.cause ? ": " + cause : "");
    case FindingKind::noStart: return "does not start within " + limitUsed(f);
    // Leaves open whether the entry would start later, where noStart says that it does not.
    case FindingKind::notStartedInBudget: return "has not started after " + limitUsed(f) + ": not simulated further";
    // Built like romStartFault, with the same distinction between a failure and a point where the
    // simulation stops.
    case FindingKind::loadFault:
      return "the load " + cause + " after " + seconds(f.seconds) +
             (f.cause && !isFailure(*f.cause) ? ": not simulated further" : "");
    case FindingKind::machineStops: return "the machine stops after " + seconds(f.seconds) + ": " + f.detail;
    case FindingKind::initWrecksState: return init + " returns with " + wrecked(f) + ": the load cannot go on";
    case FindingKind::initColdStarts: return init + " cold-starts the machine after " + seconds(f.seconds);
    // The CPU is still in the routine's own code, so it might yet return; the text only says that
    // the simulation ended.
    case FindingKind::initOwnCode:
      return init + " has not returned after " + limitUsed(f) + ": it runs its own code at " + hex4(f.pc) +
             ", not simulated further";
    // The CPU has left both the loader and the loaded code, so unlike initOwnCode this is worded
    // as the end of the load.
    case FindingKind::initAstray:
      return init + " has not returned after " + limitUsed(f) + ": the CPU runs at " + hex4(f.pc) +
             ", outside the loader and the code the entry loaded, so the load cannot go on";
    // Adds no verdict of its own. The cause may already carry one, as brk does with "the load
    // cannot go on".
    case FindingKind::initFault: return init + " " + cause;
    case FindingKind::initFaultWrecks:
      return init + " " + cause + " with " + wrecked(f) + ": the load cannot go on";
    case FindingKind::initFaultAstray:
      return init + " " + cause + ", outside the loader and the code the entry loaded: the load cannot go on";
    // Stops at the limit of the test machine and passes no judgement on the load, unlike the two
    // kinds before it.
    case FindingKind::initBeyond: return init + " " + cause + ": not simulated further";
    case FindingKind::initMachineStops: return init + " stops the machine: " + f.detail;

    case FindingKind::osCall: return "calls the OS at " + hex4(f.address);
    case FindingKind::waitsForKey:
      return "calls the OS at " + hex4(f.address) + " to read the keyboard and waits for a key";
    case FindingKind::undocumentedOsAddress:
      return "jumps to " + hex4(f.address) + ", an undocumented address of the OS ROM";
    case FindingKind::unwrittenOsRam:
      return "fails (" + f.detail + ")";
    // What an unstable opcode does can vary from one chip to another, so isFailure treats it as a
    // point where the simulation ends and not as a fault.
    case FindingKind::undocumentedOpcode:
      return "uses the unstable undocumented opcode " + numbers::hex2(uint8_t(f.value)) + " at " +
             hex4(f.address);
    case FindingKind::jam:
      return "jams the CPU at " + hex4(f.address) + " (opcode " + numbers::hex2(uint8_t(f.value)) +
             "): a 6502 halts there until the next power-on";
    case FindingKind::brk: return "executes a BRK at " + hex4(f.address) + ": the load cannot go on";
    case FindingKind::machineFault: return "stops the machine: " + f.detail;
    // Gives a cause that begins with a verb its subject, so that it can stand after "until" or
    // "after the start": "it jams the CPU at ...".
    case FindingKind::programFault: return "it " + cause;
    case FindingKind::runEnds: return f.detail;
    case FindingKind::watchedColdStart: return "it cold-starts the machine";
    case FindingKind::watchedWarmStart: return "it warm-starts the machine";
    case FindingKind::watchedResetHook:
      return "it enters the menu's reset hook at " + hex4(f.address) + ", which brings the menu back";

    case FindingKind::sound: return "No problems: the cartridge is sound and every entry the menu offers starts.";
    case FindingKind::soundInPart: {
      std::string partly;
      // entries holds only the entries that were followed in part, and they are listed by name,
      // separated by commas.
      for (int e : f.entries) partly += (partly.empty() ? "" : ", ") + name(r, e);
      const std::string asFar =
          " only as far as the test machine goes (not simulated further), with no failure up to there.";
      const std::string sound = "No problems: the cartridge is sound";
      // A single entry gets its own wording, which avoids "0 of the 1 entries".
      if (f.offered == 1) return sound + "; its one entry (" + partly + ") was followed" + asFar;
      // With 5 offered and 3 that start, 2 were followed only in part, and the list of names
      // should hold just those 2. starts must not exceed offered, as the difference is unsigned
      // and would wrap round to a huge number.
      const uint64_t followed = f.offered - f.starts;
      return sound + "; " + grouped(f.starts) + " of the " + grouped(f.offered) + " entries the menu offers " +
             (f.starts == 1 ? "starts" : "start") + ", and " + grouped(followed) + " (" + partly + ") " +
             (followed == 1 ? "was" : "were") + " followed" + asFar;
    }
    case FindingKind::problemsFound: return plural(f.count, "problem", "problems") + " found";
  }
  // Reached only by a value that matches no case; it keeps the function from ending without a
  // result.
  return "";
}

}  // namespace check
