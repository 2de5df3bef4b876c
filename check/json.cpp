// The report as one JSON object for scripts. Addresses and counts are
// numbers; the fields are described in the README.
#include <string>

#include "cartridge.h"
#include "printable.h"
#include "kind_checks.h"
#include "report.h"

namespace check {

// Always valid UTF-8: bytes that start no printable character are shown as
// \xHH first, as the text report shows them.
std::string jsonString(const std::string& raw) {
  const std::string text = printable(raw);
  std::string out = "\"";
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04X", c);
          out += escape;
        } else {
          out += char(c);
        }
    }
  }
  return out + "\"";
}

namespace {

std::string boolean(bool value) { return value ? "true" : "false"; }

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

template <class T, class F>
std::string list(const std::vector<T>& items, F item) {
  std::string out = "[";
  for (size_t i = 0; i < items.size(); i++) out += (i ? ", " : "") + item(items[i]);
  return out + "]";
}

std::string strings(const std::vector<std::string>& items) {
  return list(items, [](const std::string& s) { return jsonString(s); });
}

std::string addresses(const std::vector<uint16_t>& items) {
  return list(items, [](uint16_t a) { return std::to_string(a); });
}

const char* outcomeName(Outcome o) {
  switch (o) {
    case Outcome::notSimulated: return "not simulated";
    case Outcome::starts: return "starts";
    case Outcome::coldStart: return "cold start";
    case Outcome::fault: return "fault";
    case Outcome::noStart: return "no start";
    case Outcome::beyondMachine: return "not simulated further";
  }
  return "";
}

std::string access(const CartAccess& a) {
  return "{\"pc\": " + std::to_string(a.pc) + ", \"address\": " + std::to_string(a.address) + "}";
}

std::string watch(const Watch& w) {
  return "{\"seconds\": " + number(w.seconds) + ", \"complete\": " + boolean(w.complete) +
         ", \"stop\": " + jsonString(w.stop) +
         ", \"access\": " + (w.access ? access(*w.access) : "null") + "}";
}

std::string start(const Start& s) {
  return "{\"result\": " + jsonString(outcomeName(s.outcome)) + ", \"failed\": " + boolean(s.failed()) +
         ", \"seconds\": " + number(s.seconds) + ", \"limit\": " + number(s.limit) +
         ", \"budgetEnded\": " + boolean(s.budgetEnded) + ", \"address\": " + std::to_string(s.address) +
         ", \"segments\": " + std::to_string(s.segments) +
         ", \"initCalls\": " + addresses(s.initCalls) +
         ", \"initCallCount\": " + std::to_string(s.initCallCount) + ", \"text\": " + jsonString(s.text) +
         (s.outcome == Outcome::starts ? ", \"watch\": " + watch(s.watch) : "") + "}";
}

std::string entry(const Entry& e) {
  std::string out = "    {\"page\": " + std::to_string(e.page) + ", \"letter\": " + jsonString(std::string(1, e.letter)) +
                    ", \"stored\": " + boolean(e.stored) + ", \"offered\": " + boolean(e.offered);
  if (!e.stored) return out + "}";
  const KindChecks* checks = kindChecks(e);
  out += ", \"entryKind\": " + jsonString(e.kind ? kindName(*e.kind) : "unknown") +
         ", \"title\": " + jsonString(e.title) + ", \"bytes\": " + std::to_string(e.bytes()) +
         ", \"firstBank\": " + std::to_string(e.firstBank) +
         ", \"lastBank\": " + std::to_string(e.lastBank) +
         (checks ? checks->fields(e) : "") + ", \"warnings\": " +
         list(e.warnings,
              [](const Warning& w) {
                return "{\"kind\": " + jsonString(w.kind) + ", \"text\": " + jsonString(w.text) + "}";
              }) +
         ", \"moreWarnings\": " + std::to_string(e.moreWarnings) +
         ", \"cartAccesses\": " + list(e.cartAccesses, access) +
         ", \"cartAccessCount\": " + std::to_string(e.cartAccessCount) +
         ", \"unreachable\": " + (e.unreachable.empty() ? "null" : jsonString(e.unreachable)) +
         ", \"start\": " + start(e.simulated) + "}";
  return out;
}

}  // namespace

std::string programFields(const Entry& e) {
  return ", \"segments\": " + std::to_string(e.segments) + ", \"packed\": " + boolean(e.packed) +
         ", \"loaded\": " + std::to_string(e.loaded) + ", \"loads\": " +
         list(e.loads,
              [](const Range& r) {
                // No blanks: a program may have 100,000 ranges.
                return "{\"first\":" + std::to_string(r.first) + ",\"last\":" + std::to_string(r.last) + "}";
              }) +
         ", \"initCalls\": " + addresses(e.initCalls) + ", \"run\": " + (e.run ? std::to_string(*e.run) : "null") +
         ", \"runAdded\": " + boolean(e.runAdded);
}

// The stored stream's fields as a program's, and the ROM's.
std::string romFields(const Entry& e) {
  std::string text = programFields(e);
  if (!e.rom) return text + ", \"rom\": null";
  const cartridge::RomTrailer& t = e.rom->trailer;
  return text + ", \"rom\": {\"bank\": " + std::to_string(e.rom->bank) + ", \"bytes\": " + std::to_string(e.rom->bytes) +
         ", \"init\": " + std::to_string(t.init) + ", \"start\": " + std::to_string(t.start) +
         ", \"flags\": " + std::to_string(t.flags) + ", \"cart\": " + std::to_string(t.cart) + "}";
}

void writeJson(const Report& r, std::FILE* out) {
  std::string text = "{\n  \"file\": " + jsonString(r.file) + ",\n";
  text += "  \"machine\": {\"model\": " + jsonString(r.machine.model()) +
          ", \"video\": " + jsonString(r.machine.video()) + "},\n";
  text += "  \"container\": {\"car\": " + boolean(r.car) + ", \"raw\": " + boolean(r.raw) +
          ", \"type\": " + std::to_string(r.type) + ", \"bytes\": " + std::to_string(r.fileBytes) + ", \"moreBytes\": " + boolean(r.moreBytes) +
          ", \"checksum\": " + std::to_string(r.checksum) +
          ", \"imageSum\": " + std::to_string(r.imageSum) +
          ", \"sound\": " + boolean(r.containerSound) + "},\n";
  text += "  \"notes\": " + strings(r.notes) + ",\n";
  text += "  \"menuCartridge\": " + boolean(r.menuCartridge) + ",\n";
  if (r.menuCartridge) {
    text += "  \"powerOnBank\": " + std::to_string(r.powerOnBank) + ",\n";
    text += "  \"layout\": " + jsonString(r.layout->name) + ",\n";
    text += "  \"identified\": " + boolean(r.identified) + ",\n";
    text += "  \"menuSize\": " + std::to_string(r.menuSize) + ",\n";
    text += "  \"pages\": " + std::to_string(r.pages) + ",\n";
    text += "  \"room\": {\"capacity\": " + std::to_string(r.capacity) +
            ", \"used\": " + std::to_string(r.used) + ", \"free\": " + std::to_string(r.free) +
            ", \"usedPercent\": " + number(100.0 * r.used / r.capacity) + "},\n";
    text += "  \"screen\": {\"checked\": " + boolean(r.screen.checked) +
            ", \"up\": " + boolean(r.screen.up) + ", \"note\": " + jsonString(r.screen.note) +
            ", \"rows\": " + strings(r.screen.rows) +
            ", \"pages\": " + list(r.screen.pages, strings) +
            ", \"problems\": " + strings(r.screen.problems) + "},\n";
    text += "  \"entries\": [\n";
    for (size_t i = 0; i < r.entries.size(); i++)
      text += entry(r.entries[i]) + (i + 1 < r.entries.size() ? ",\n" : "\n");
    text += "  ],\n";
  }
  text += "  \"problems\": " + strings(r.problems) + ",\n";
  text += "  \"verdict\": " + jsonString(verdict(r)) + ",\n";
  text += "  \"sound\": " + boolean(r.problems.empty()) + "\n}\n";
  std::fputs(text.c_str(), out);
}

}  // namespace check
