// The report as text for a person: the container, a table of the entries,
// the room, the warnings, the menu screen, the simulated starts, and the
// problems that decide the exit status.
#include <algorithm>
#include <string>

#include "cartridge.h"
#include "kind_checks.h"
#include "printable.h"
#include "report.h"

namespace check {

namespace {

// Characters, not bytes: every character a title can show is one cell wide.
size_t width(const std::string& text) {
  size_t n = 0;
  // A UTF-8 continuation byte has the form 10xxxxxx and is skipped, so only the first byte of a
  // character counts: the ellipsis of andMore is three bytes and adds 1.
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

// Text already wider than the column comes back whole, never cut, and pushes the rest of its row
// to the right. The comparison comes before the subtraction because the sizes are unsigned and a
// negative difference would wrap to a huge count.
std::string padded(const std::string& text, size_t cells) {
  return text + std::string(cells > width(text) ? cells - width(text) : 0, ' ');
}

std::string rightAligned(const std::string& text, size_t cells) {
  return std::string(cells > width(text) ? cells - width(text) : 0, ' ') + text;
}

std::string banks(const Entry& e) {
  if (e.firstBank == e.lastBank) return std::to_string(e.firstBank);
  return std::to_string(e.firstBank) + "-" + std::to_string(e.lastBank);
}

// "... and 98,000 more", for what a list leaves out.
std::string andMore(uint64_t n) { return "\u2026 and " + grouped(n) + " more"; }

// Lists at most `shown` ranges and counts the rest: five ranges with `shown` at 3 give three
// ranges and "and 2 more". An entry without ranges gets "-", so that its column is not left blank.
std::string loads(const Entry& e, size_t shown) {
  std::string text;
  for (size_t i = 0; i < e.loads.size() && i < shown; i++) {
    if (!text.empty()) text += " ";
    text += range(e.loads[i].first, e.loads[i].last);
  }
  if (e.loads.size() > shown) text += " " + andMore(e.loads.size() - shown);
  return text.empty() ? "-" : text;
}

}  // namespace

// Segments, INIT calls, run address and loads.
std::string programColumns(const Entry& e, size_t shown) {
  std::string text = rightAligned(grouped(uint64_t(e.segments)), 10) + "  " +
                     padded(e.initCalls.empty() ? "-" : grouped(e.initCalls.size()), 4) + "  " +
                     padded(e.run ? hex4(*e.run) : "-", 5) + "  " + loads(e, shown);
  if (e.packed) text += "  (packed: " + grouped(e.loaded) + " bytes loaded)";
  return text;
}

// What the OS reads of the ROM: its init and start addresses and flags.
std::string romColumns(const Entry& e, size_t shown) {
  if (!e.rom) return programColumns(e, shown);
  const cartridge::RomTrailer& t = e.rom->trailer;
  std::string flags;
  if (t.diagnostic()) flags = "diagnostic";
  if (t.starts()) flags += std::string(flags.empty() ? "" : ", ") + "start";
  if (t.boots()) flags += std::string(flags.empty() ? "" : ", ") + "disk boot";
  std::string text = "  " + grouped(e.rom->bytes / 1024) + " KB cartridge ROM: init " + hex4(t.init) +
                     ", start " + hex4(t.start) + ", flags " + numbers::hex2(t.flags) +
                     (flags.empty() ? "" : " (" + flags + ")");
  if (e.rom->bytes == cartridge::romBytes16k)
    text += "; " + hex4(cartridge::lowerHalfStart) + ".." + hex4(cartridge::lowerHalfEnd) +
            " loaded into RAM from " +
            (e.rom->dataFirstBank == e.rom->dataLastBank ? "bank " + std::to_string(e.rom->dataFirstBank)
                                                         : "banks " + std::to_string(e.rom->dataFirstBank) +
                                                               "-" + std::to_string(e.rom->dataLastBank)) +
            (e.packed ? " (packed)" : "") + ", init in the bank " + hex4(e.rom->storedInit) +
            " (the menu's reset hook)";
  return text;
}

namespace {

// The text goes in as an argument, not as the format, so a percent sign in a title, a file name or
// the room line prints as it is.
void line(std::FILE* out, const std::string& text) { std::fprintf(out, "%s\n", text.c_str()); }

// A type's size as its boards are sold: 128 KB, 1 MB.
std::string sizeText(const cartridge::Profile& p) {
  const uint32_t kilobytes = p.sizeKilobytes();
  return kilobytes % 1024 == 0 ? std::to_string(kilobytes / 1024) + " MB" : std::to_string(kilobytes) + " KB";
}

void container(const Report& r, std::FILE* out) {
  std::string text = "Container: ";
  const std::string bytes = (r.moreBytes ? "more than " : "") + grouped(r.fileBytes) + " bytes";
  if (r.raw) {
    text += "raw image, " + bytes;
  } else if (!r.car) {
    text += bytes + ", neither a CAR file nor a raw image";
  } else {
    text += "CAR type " + std::to_string(r.type);
    if (const cartridge::Profile* p = cartridge::profileForCarType(r.type))
      text += " (" + sizeText(*p) + ", " + grouped(p->banks) + " banks, power-on bank " +
              std::to_string(p->powerOnBank) + ")";
    text += ", " + bytes;
    text += ", checksum " + numbers::hex(r.checksum, 8);
  }
  text += r.containerSound ? ": sound" : ": not sound";
  line(out, text);
  for (const Finding& note : r.notes) line(out, "  note: " + words(r, note));
}

// An entry's name as the first column of a table: as wide for every entry.
std::string column(const Report& r, const Entry& e) {
  // Ten pages or more need two digits and a letter, two to nine pages one digit and a letter, a
  // single page the letter alone; two blanks then part the name from the next column.
  return padded(entryName(r, e), r.pages > 9 ? 3 : r.pages > 1 ? 2 : 1) + "  ";
}

void table(const Report& r, size_t shown, std::FILE* out) {
  int last = -1;
  for (const Entry& e : r.entries)
    if (e.stored) last = e.index;
  if (last < 0) return;
  line(out, "");
  line(out, "Entries (the menu offers " + grouped(uint64_t(r.menuSize)) +
                (r.pages > 1 ? " on " + std::to_string(r.pages) + " pages, page and letter" : "") + "):");
  line(out, padded("", column(r, r.entries.front()).size()) + padded("Title", r.layout->titleCells) +
                "    Bytes  Banks  Segments  INIT  Run    Loads");
  for (int k = 0; k <= last; k++) {
    const Entry& e = r.entries[k];
    std::string row = column(r, e);
    if (!e.stored) {
      line(out, row + "(empty)");
      continue;
    }
    row += padded(e.title, r.layout->titleCells) + rightAligned(grouped(e.rom ? e.rom->bytes : e.bytes()), 9) + "  " +
           padded(banks(e), 5);
    const KindChecks* checks = kindChecks(e);
    row += checks ? checks->columns(e, shown) : "  (of kind " + numbers::hex2(e.kindByte) + ", not checked)";
    if (!e.offered) row += "  (cannot be chosen)";
    line(out, row);
  }
}

void room(const Report& r, std::FILE* out) {
  char percent[32];
  std::snprintf(percent, sizeof percent, "%.1f %%", 100.0 * r.used / r.capacity);
  line(out,
       "Room: " + grouped(r.used) + " of " + grouped(r.capacity) + " data bytes used (" + percent + "), " +
           grouped(r.free) + " free" +
           (r.layout->fixedDataLimit
                ? ", in banks 1 to " + std::to_string(r.layout->fixedDataLimit / cartridge::bankSize - 1) +
                      " as cartridges before menu pages had"
                : ""));
}

void warnings(const Report& r, size_t shown, std::FILE* out) {
  bool any = false;
  for (const Entry& e : r.entries) {
    const uint64_t all = e.warnings.size() + e.moreWarnings;
    if (all == 0) continue;
    if (!any) {
      line(out, "");
      line(out, "Warnings:");
      any = true;
    }
    const size_t listed = std::min(shown, e.warnings.size());
    for (size_t i = 0; i < listed; i++) line(out, column(r, e) + words(r, e.warnings[i]));
    if (all > listed) line(out, column(r, e) + andMore(all - listed) + " warnings");
  }
}

void screen(const Report& r, std::FILE* out) {
  line(out, "");
  if (!r.screen.checked) {
    line(out, "Menu screen: not shown: " + (r.screen.note ? words(r, *r.screen.note) : ""));
  } else if (!r.screen.up) {
    line(out, "Menu screen: does not come up");
  } else if (r.screen.problems.empty() && r.pages > 1) {
    line(out, "Menu screen: comes up, the logo and the 26 title rows of each of the " +
                  std::to_string(r.pages) + " pages show as the cartridge holds them");
  } else if (r.screen.problems.empty()) {
    line(out,
         "Menu screen: comes up, the logo and the 26 title rows show as the menu bank holds them");
  } else {
    line(out, "Menu screen: comes up, but differs from the menu bank (see the problems)");
  }
}

void starts(const Report& r, std::FILE* out) {
  bool any = false;
  for (const Entry& e : r.entries) {
    if (e.simulated.outcome == Outcome::notSimulated) continue;
    if (!any) {
      line(out, "");
      line(out, "Simulated start on " + r.machine.name() + " (power-on in bank " +
                    std::to_string(r.powerOnBank) +
                    (r.pages > 1          ? ", then the page keys to the entry's page and its letter"
                     : r.menuSize > 1     ? ", then the entry's letter"
                                          : "") +
                    "):");
      any = true;
    }
    line(out, column(r, e) + words(r, e.simulated.finding));
  }
}

}  // namespace

void writeText(const Report& r, const Limits& limits, std::FILE* out) {
  line(out, "tarvolin-check " + printable(r.file));
  line(out, "");
  container(r, out);
  if (r.menuCartridge) {
    table(r, limits.textItems, out);
    room(r, out);
    warnings(r, limits.textItems, out);
    screen(r, out);
    starts(r, out);
  }
  line(out, "");
  if (r.problems.empty()) {
    line(out, words(r, verdict(r)));
    return;
  }
  line(out, std::string("Problems (") + std::to_string(r.problems.size()) + "):");
  for (const Finding& p : r.problems) line(out, "- " + words(r, p));
}

}  // namespace check
