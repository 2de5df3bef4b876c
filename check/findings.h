// What the check finds, as values: every note, problem, warning, simulated
// start and the verdict is a Finding, a kind with the fields it is about
// (the entry, addresses, counts, seconds), and the reasons and causes it
// rests on as findings of their own. words() (findings.cpp) is the one
// place that says a finding in the report's words; the text report prints
// them, the JSON report writes the kind and the fields beside them, and the
// studio page reads the kinds.
//
// A kind has a name for scripts (kindName), and the fields it carries are
// listed once, in kindFields: the JSON report writes those and no others.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace check {

struct Report;

enum class FindingKind {
  // Notes: things worth knowing that are no problem.
  sameCartridge,     // CAR `type`, the same cartridge as `sameAs`, powering up in `bank`
  rawImage,          // a bare image of `count` bytes, checked as CAR `type`
  imageCheckedPart,  // a longer image: the first `count` bytes are checked
  beforePages,       // made by a tarvolin before menu pages
  unidentified,      // made by a tarvolin whose menu bank carries no identification,
                     // read by its layout mark, `version`
  entryAEmpty,       // a cartridge before pages whose entry A is empty

  // Problems of the container.
  noSignature,     // neither "CART" nor a bare image
  unknownType,     // CAR `type` is not a type this checker reads
  headerCutShort,  // the file ends inside the CAR header
  wrongLength,     // the header is followed by `count` image bytes
  badChecksum,     // the header's `checksum` is not the image's `imageSum`
  unusedHeaderBytes,  // the header's bytes 12 to 15, kept zero, are `value`

  // Problems of the menu bank.
  notThisMenu,   // not a cartridge of this menu: `cause` says why
  unknownLayoutVersion,  // its menu reads layout `version`, which the check does not know
  layoutMarkDiffers,     // the layout mark at `address` is `value`, not the menu's `version`
  noProgram,     // the cartridge holds no program
  cannotBeChosen,  // entry `entry` is stored but cannot be chosen: `cause`
  unknownEntryKind,  // entry `entry` is of kind `value`, which the check does not know
  romOutsideBlock,   // entry `entry`'s cartridge ROM stands in `bank`, not in bank `index`
  programsReachRoms,  // the programs' data reach below `offset`, into the ROM banks
  menuScreen,      // the menu screen: `cause`
  entryFails,      // entry `entry` fails: `cause` is its simulated start

  // Why an image is not a cartridge of this menu (notThisMenu's cause).
  noMenuTail,            // bank 0 does not end in the menu's bank tail
  unknownLayout,         // its layout mark at `address` is `value`
  slotNoPlace,           // slot `index` of the entry table names no place
  slotNotDataStart,      // slot 0 is not the data start
  slotBefore,            // slot `index` lies before slot `index` - 1
  slotBeyond,            // slot `index` lies beyond the data banks
  positionNoPlace,       // position `index` names no place in the image
  positionNotDataStart,  // position 0 is not the data start
  positionBefore,        // position `index` lies before the one before it
  positionBeyond,        // position `index` lies beyond the data limit `offset`
  slotDiffers,           // slot `index` differs from the position tables
  furtherTitlesAddress,  // the further pages' titles' address is not `address`

  // Why an entry cannot be chosen (cannotBeChosen's cause).
  afterFirstEmpty,  // entry `entry` is empty, and the menu offers those before it

  // What the menu screen shows (menuScreen's cause).
  logoDiffers,    // the logo of `page` differs at its line `index` (1 on)
  rowDiffers,     // title row `index` of `page` shows `shown`, holds `stored`
  pageNotShown,   // page `page` does not show after its key (`detail`: the
                  // machine's stop; empty: the display shows no menu)
  menuNotUp,      // the menu does not come up: the machine stops (`detail`)
  menuNotUpInTime,  // the display shows no menu within `seconds`

  // Why the screen is not checked (the screen's note).
  nothingToOffer,  // the cartridge holds no program to offer
  onlyEntry,       // the menu starts its only entry at once

  // Warnings of an entry: what will happen on the Atari when it loads.
  // Those that make the menu cold-start carry their reason as `cause`.
  refused,      // the loader refuses a segment: `cause`
  damaged,      // the stored program is damaged: `cause`
  hardware,     // segment `segment` (`first`..`last`) loads into the chips
  osRom,        // segment `segment` loads into the OS ROM area (`afterInit`)
  addedRun,     // it runs from `address`, its first segment's start
  initOnly,     // nothing but INIT routines, no run address: `cause`
  noRun,        // no run address: `cause`
  cartridgeOn,  // its code (`count` instructions, the first `pc` accessing
                // `address`) or the watch (`seenPc`, `seenAddress`) touches
                // the bank selection; `cause`: how far the watch went
  romCartridgeOn,  // the same of a cartridge ROM, for the whole of $D500..$D5FF
  romStartDamaged,    // a ROM entry's start at image `offset` is not the builder's
  romTrailerInvalid,  // the ROM in `bank` has CART `value`, init `init`, start `address`
  romInitOnly,        // the ROM's flags `value` do not ask the OS to start it

  // Why the loader cold-starts (the reasons of the warnings above).
  noHeader,         // the stored program does not start with $FF $FF
  packedDamaged,    // packed segment `segment` at image `offset` is damaged
  endsBelowStart,   // segment `segment` at image `offset` ends below its start
  reachesLoader,    // segment `segment` reaches into the loader's area
  segmentCutShort,  // segment `segment` is cut short at image `offset`
  cutInHeader,      // it ends inside the header of segment `segment`, at `offset`
  setsNoRun,        // it sets no run address
  initsOnly,        // it loads nothing but INIT routines and sets no run address

  // How far the watch of a started program went (cartridgeOn's and a
  // start's cause).
  notWatched,     // it did not start, so it was not watched
  watchComplete,  // watched all `seconds`
  watchCut,       // watched `seconds` of `limit`, until `cause`
  failsAfterStart,  // `seconds` after the start the program fails: `cause`

  // The simulated start of a cartridge ROM: after its ROM start, the OS's
  // cold start (8 KB), or the ROM start's own set-up as that cold start's
  // with the cartridge (16 KB).
  startsAsCartridge,  // entered after `seconds` at its init `init` (`value`: its
                      // flags, a diagnostic one through CARTAD) with `bank`
                      // selected; `cause`: as a start's
  startsAsCartridge16k,  // the same, of a 16 KB ROM
  romStartElsewhere,  // the OS enters `address` in `bank`, not the init `init` in bank `index`
  romNotStarted,      // the OS's cold start does not start the ROM in `bank` (`detail`)
  romStartFault,      // the ROM start ends in `cause` after `seconds`
  romNotEntered,      // the OS does not enter the ROM within `seconds`

  // The simulated start of an entry.
  starts,            // at `address` after `seconds`, `segments`, `count` INIT
                     // calls; `cause`: a watch cut short, or a failure after
                     // the start (then the start fails)
  keyNotPressed,     // the machine stops (`detail`) before the key is pressed
  menuColdStarts,    // the menu cold-starts after `seconds`; `cause`: the reason
  noStart,           // no start within `seconds` (`initSeconds`, `count` calls)
  notStartedInBudget,  // no start within its share of the cartridge's `budget`
  loadFault,         // the load ends in `cause` after `seconds`
  machineStops,      // the machine stops after `seconds` (`detail`)
  initWrecksState,   // INIT at `init` returns with the stack page changed at `address`
  initColdStarts,    // INIT at `init` cold-starts after `seconds`
  initOwnCode,       // INIT at `init` runs its own code at `pc` at the limit
  initAstray,        // INIT at `init` runs at `pc`, outside the loader and the entry
  initFault,         // INIT at `init` ends in `cause`, a failure
  initFaultWrecks,   // INIT at `init` ends in `cause` with the stack page changed at `address`
  initFaultAstray,   // INIT at `init` ends in `cause`, outside the loader and the entry
  initBeyond,        // INIT at `init` ends in `cause`, beyond the test machine
  initMachineStops,  // INIT at `init` stops the machine (`detail`)

  // What a fault of the test machine means (a load's, an INIT routine's or
  // a watched program's cause).
  osCall,               // a call of the OS at `address` that the stand-in lacks
  waitsForKey,          // a call of the OS at `address` (CIO, or E:'s or K:'s get
                        // routine) that waits for a key
  undocumentedOsAddress,  // a jump to `address`, an undocumented address of the OS ROM
  unwrittenOsRam,       // the RAM under the switched-off OS ROM run where nothing wrote it
  undocumentedOpcode,   // unstable undocumented opcode `value` at `address`, beyond the machine
  jam,                  // opcode `value` at `address` jams the CPU
  brk,                  // a BRK at `address`
  machineFault,         // any other fault (`detail`)
  programFault,         // the watched program ends in `cause`
  runEnds,              // the run ends otherwise (`detail`)
  watchedColdStart,     // the watched program cold-starts the machine
  watchedWarmStart,     // the watched program warm-starts the machine
  watchedResetHook,     // the watched program enters the menu's reset hook at `address`

  // The verdict: the report's closing sentence.
  sound,          // no problem, every entry offered starts
  soundInPart,    // no problem; `starts` of `offered` start, `entries` followed part of the way
  problemsFound,  // `count` problems
};

// The fields a finding may carry; kindFields says which a kind has.
enum FindingField : uint32_t {
  fieldEntry = 1 << 0,
  fieldPage = 1 << 1,
  fieldIndex = 1 << 2,
  fieldSegment = 1 << 3,
  fieldFirst = 1 << 4,  // and fieldLast with it
  fieldAddress = 1 << 5,
  fieldPc = 1 << 6,
  fieldOffset = 1 << 7,
  fieldValue = 1 << 8,
  fieldCount = 1 << 9,
  fieldSeconds = 1 << 10,
  fieldLimit = 1 << 11,
  fieldInitSeconds = 1 << 12,
  fieldInit = 1 << 13,
  fieldSegments = 1 << 14,
  fieldType = 1 << 15,
  fieldChecksum = 1 << 16,  // and fieldImageSum with it
  fieldShown = 1 << 17,     // and fieldStored with it
  fieldDetail = 1 << 18,
  fieldAfterInit = 1 << 19,
  fieldSeen = 1 << 20,      // seenPc and seenAddress, when `seen`
  fieldOffered = 1 << 21,   // offered, starts and entries
  fieldBudget = 1 << 22,    // budgetEnded and budget
  fieldSameAs = 1 << 23,    // sameAs and bank
  fieldVersion = 1 << 24,
  fieldBank = 1 << 25,
};

struct Finding {
  FindingKind kind = FindingKind::problemsFound;
  int entry = -1;          // the entry's index (0 first), -1: none
  int page = 0;            // a menu page, 1 first
  int index = 0;           // a slot, a position, a title row (0 first) or a logo line (1 first)
  int segment = 0;         // a segment of the entry's program, 1 first
  uint16_t first = 0, last = 0;  // the RAM a segment loads
  uint16_t address = 0;    // the address the finding names
  uint16_t pc = 0;         // the instruction's address
  uint16_t init = 0;       // the INIT routine's address
  uint32_t offset = 0;     // an image offset (bank and address in the words)
  uint32_t value = 0;      // a byte: a layout mark, an opcode
  uint32_t version = 0;    // a layout's version
  uint64_t count = 0;      // how many: bytes, calls, instructions, problems
  double seconds = 0;      // of the machine's time
  double limit = 0;        // the seconds allowed
  double initSeconds = 0;  // of them, inside INIT routines
  bool budgetEnded = false;  // the entry's share of the cartridge's budget ended it,
  double budget = 0;         // the check's seconds for the whole cartridge
  int segments = 0;        // of the program
  uint32_t type = 0;       // a CAR type
  uint32_t sameAs = 0;     // the CAR type whose image it shares
  int bank = 0;            // the bank it powers up in
  uint32_t checksum = 0, imageSum = 0;
  std::string shown, stored;  // a title row as the screen shows it, and as stored
  std::string detail;         // the test machine's own words for a stop
  bool afterInit = false;     // an INIT routine ran before
  bool seen = false;          // the watch saw an access:
  uint16_t seenPc = 0, seenAddress = 0;
  uint64_t offered = 0, starts = 0;  // the verdict's entries offered and started,
  std::vector<int> entries;          // and those followed only part of the way
  // The finding this one rests on: a reason, a cause, a start.
  std::shared_ptr<const Finding> cause;

  Finding() = default;
  explicit Finding(FindingKind k, int entry = -1) : kind(k), entry(entry) {}
  Finding& because(Finding c) {
    cause = std::make_shared<const Finding>(std::move(c));
    return *this;
  }
};

// The kind's name for scripts ("os-rom", "entry-fails").
const char* kindName(FindingKind kind);
// The fields the kind carries (FindingField bits).
uint32_t kindFields(FindingKind kind);
// Every kind, in the order above.
const std::vector<FindingKind>& allKinds();

// The finding in the report's words. Entries are named as the report names
// them (entryName), which is why it takes the report.
std::string words(const Report& report, const Finding& finding);

}  // namespace check
