// The kinds of entry as the check handles them (format/kinds.h says what
// each is on the cartridge): one row of handlers for each kind, which
// inspect(), simulate() and the writers go through instead of asking what
// an entry is.
#pragma once

#include <string>

#include "report.h"

namespace machine {
class Machine;
}

namespace check {

// The machine's time an entry's start has from its key press, in frames:
// its own limit, or its share of Limits::cartridgeSeconds where that is
// less (`budgetCut`; simulate.cpp).
struct StartTime {
  uint64_t frames = 0;
  bool budgetCut = false;
};

struct KindChecks {
  cartridge::EntryKind kind;
  // Reads entry e back from the image as the menu will use it (its stored
  // stream from e.start to e.end, and whatever else of the cartridge it
  // takes): fills in its fields, warnings and the code accesses found.
  // `profile` is the cartridge's type.
  void (*read)(const uint8_t *image, const cartridge::Profile &profile, const Limits &limits, Entry &e);
  // Its simulated start from `from`, the machine where its keys are pressed
  // (`press`) or where the menu starts it at once, within `time` (inspect.cpp's
  // read first; simulate.cpp).
  Start (*start)(const machine::Machine &from, const Report &r, const Entry &e, const Limits &limits,
                 bool press, StartTime time);
  // The columns of its row in the text report's table, after the title
  // (text.cpp), listing at most `shown` items.
  std::string (*columns)(const Entry &e, size_t shown);
  // The JSON report's fields of this kind, each ", \"name\": value"
  // (json.cpp).
  std::string (*fields)(const Entry &e);
};

// The row of entry e's kind; null for a kind this check does not know.
const KindChecks *kindChecks(const Entry &e);

// The handlers of cartridge ROMs.
void readRomEntry(const uint8_t *image, const cartridge::Profile &profile, const Limits &limits, Entry &e);
Start startRom(const machine::Machine &from, const Report &r, const Entry &e, const Limits &limits,
               bool press, StartTime time);
std::string romColumns(const Entry &e, size_t shown);
std::string romFields(const Entry &e);

// The handlers of binary-load programs.
void readProgramEntry(const uint8_t *image, const cartridge::Profile &profile, const Limits &limits,
                      Entry &e);
Start startProgram(const machine::Machine &from, const Report &r, const Entry &e, const Limits &limits,
                   bool press, StartTime time);
std::string programColumns(const Entry &e, size_t shown);
std::string programFields(const Entry &e);

}  // namespace check
