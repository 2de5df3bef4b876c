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
  // Runs before the escaping below, which relies on text being valid UTF-8. The backslash of a
  // shown byte is then doubled like any other: byte 0xFF becomes \xFF here and \\xFF in the
  // output, so a JSON reader gets the four characters \xFF back.
  const std::string text = printable(raw);
  std::string out = "\"";
  // Unsigned on purpose: where char is signed, the bytes of a multi-byte UTF-8 character would be
  // negative, pass the test for c < 0x20 and be escaped as control characters.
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

// Three decimals, so 1.5 is written 1.500. The value must be finite, since JSON has no number for
// infinity or NaN.
std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

// Joins what item returns for each element, with the separator before all but the first; an empty
// vector gives []. The function must return a std::string holding finished JSON, because nothing
// is quoted or escaped here. Functions such as access and strings can be passed as they are.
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


// A finding as an object: its kind, the fields of its kind, the finding
// it rests on, and its words.
std::string finding(const Report& r, const Finding& f) {
  // A bit mask of the members this kind carries. Fields outside it are left out of the object
  // rather than written as zero or null, so a reader must look at the kind or test for the member.
  const uint32_t fields = kindFields(f.kind);
  std::string out = "{\"kind\": " + jsonString(kindName(f.kind));
  // Writes the member if any bit of the mask is set. The value is worked out before that test, so
  // each call below evaluates its argument for every finding, whatever its kind.
  auto field = [&](uint32_t bit, const char* name, const std::string& value) {
    if (fields & bit) out += std::string(", \"") + name + "\": " + value;
  };
  using std::to_string;
  field(fieldEntry, "entry", to_string(f.entry));
  field(fieldPage, "page", to_string(f.page));
  field(fieldIndex, "index", to_string(f.index));
  field(fieldSegment, "segment", to_string(f.segment));
  field(fieldFirst, "first", to_string(f.first));
  // Shares its bit with "first": a range is written with both ends or not at all. Other pairs and
  // groups below share a bit in the same way.
  field(fieldFirst, "last", to_string(f.last));
  field(fieldAddress, "address", to_string(f.address));
  field(fieldPc, "pc", to_string(f.pc));
  field(fieldInit, "init", to_string(f.init));
  field(fieldOffset, "offset", to_string(f.offset));
  field(fieldValue, "value", to_string(f.value));
  field(fieldVersion, "version", to_string(f.version));
  field(fieldCount, "count", to_string(f.count));
  field(fieldSeconds, "seconds", number(f.seconds));
  field(fieldLimit, "limit", number(f.limit));
  field(fieldInitSeconds, "initSeconds", number(f.initSeconds));
  field(fieldBudget, "budgetEnded", boolean(f.budgetEnded));
  field(fieldBudget, "budget", number(f.budget));
  field(fieldSegments, "segments", to_string(f.segments));
  field(fieldType, "type", to_string(f.type));
  field(fieldSameAs, "sameAs", to_string(f.sameAs));
  // Two groups use the bank. Joining their bits in one call writes it once even for a kind that
  // has both; two calls would then repeat the name in one object.
  field(fieldSameAs | fieldBank, "bank", to_string(f.bank));
  field(fieldChecksum, "checksum", to_string(f.checksum));
  field(fieldChecksum, "imageSum", to_string(f.imageSum));
  field(fieldShown, "shown", jsonString(f.shown));
  field(fieldShown, "stored", jsonString(f.stored));
  field(fieldDetail, "detail", jsonString(f.detail));
  field(fieldAfterInit, "afterInit", boolean(f.afterInit));
  field(fieldSeen, "seen", boolean(f.seen));
  field(fieldSeen, "seenPc", to_string(f.seenPc));
  field(fieldSeen, "seenAddress", to_string(f.seenAddress));
  field(fieldOffered, "offered", to_string(f.offered));
  field(fieldOffered, "starts", to_string(f.starts));
  // The lambda is needed because to_string is overloaded, and list could not deduce which one is
  // meant.
  field(fieldOffered, "entries", list(f.entries, [](int e) { return to_string(e); }));
  // Recursive: the cause is written as a whole object with its own cause inside, down to a finding
  // that has none. A chain leading back to itself would never end.
  if (f.cause) out += ", \"cause\": " + finding(r, *f.cause);
  return out + ", \"text\": " + jsonString(words(r, f)) + "}";
}

// Findings as two lists: their words (what the field has always held) and,
// under the field's name with "Findings" after it, the findings.
std::string findings(const Report& r, const std::string& name, const std::vector<Finding>& items) {
  // Just the last letter is dropped, so "problems" leads to "problemFindings". A name passed here
  // must form its plural with a plain s.
  const std::string prefix = name.substr(0, name.size() - 1);  // "notes": "note"
  // Returns two members without braces or a trailing comma, which the caller adds. The name goes
  // in unescaped. Both lists follow the order of items, so the same index means the same finding
  // in each.
  return "\"" + name + "\": " + list(items, [&](const Finding& f) { return jsonString(words(r, f)); }) +
         ", \"" + prefix + "Findings\": " + list(items, [&](const Finding& f) { return finding(r, f); });
}

std::string optionalFinding(const Report& r, const std::optional<Finding>& f) {
  return f ? finding(r, *f) : "null";
}

std::string access(const CartAccess& a) {
  return "{\"pc\": " + std::to_string(a.pc) + ", \"address\": " + std::to_string(a.address) + "}";
}

std::string watch(const Report& r, const Watch& w) {
  // When nothing stopped the watch, "stop" is an empty string while "stopFinding" is null. All the
  // members are present either way.
  return "{\"seconds\": " + number(w.seconds) + ", \"complete\": " + boolean(w.complete) +
         ", \"stop\": " + jsonString(w.stop ? words(r, *w.stop) : "") +
         ", \"stopFinding\": " + optionalFinding(r, w.stop) +
         ", \"access\": " + (w.access ? access(*w.access) : "null") + "}";
}

std::string start(const Report& r, const Start& s) {
  // Without a simulation s.finding says nothing about this entry, so "text" is left empty and
  // "finding" null. The numbers are still written as they stand in s.
  const bool simulated = s.outcome != Outcome::notSimulated;
  // The "watch" member exists only for the outcome starts; for the others it is absent, not null.
  return "{\"result\": " + jsonString(outcomeName(s.outcome)) + ", \"failed\": " + boolean(s.failed()) +
         ", \"seconds\": " + number(s.seconds) + ", \"limit\": " + number(s.limit) +
         ", \"budgetEnded\": " + boolean(s.budgetEnded) + ", \"address\": " + std::to_string(s.address) +
         ", \"segments\": " + std::to_string(s.segments) +
         ", \"initCalls\": " + addresses(s.initCalls) +
         ", \"initCallCount\": " + std::to_string(s.initCallCount) +
         ", \"text\": " + jsonString(simulated ? words(r, s.finding) : "") +
         ", \"finding\": " + (simulated ? finding(r, s.finding) : "null") +
         (s.outcome == Outcome::starts ? ", \"watch\": " + watch(r, s.watch) : "") + "}";
}

std::string entry(const Report& r, const Entry& e) {
  // The letter is a single character and is made a string first so that it is quoted and escaped
  // like other text. Neither a comma nor a line break follows the object; writeJson adds them.
  std::string out = "    {\"page\": " + std::to_string(e.page) + ", \"letter\": " + jsonString(std::string(1, e.letter)) +
                    ", \"name\": " + jsonString(entryName(r, e)) +
                    ", \"stored\": " + boolean(e.stored) + ", \"offered\": " + boolean(e.offered);
  // An entry that is not stored ends here with five members. Scripts must test "stored" before
  // they read the title, banks or start.
  if (!e.stored) return out + "}";
  // Null when the entry has no kind or the table has no row for it. The members special to a kind
  // are then left out, and the common ones still follow.
  const KindChecks* checks = kindChecks(e);
  out += ", \"entryKind\": " + jsonString(e.kind ? kindName(*e.kind) : "unknown") +
         ", \"title\": " + jsonString(e.title) + ", \"bytes\": " + std::to_string(e.bytes()) +
         ", \"firstBank\": " + std::to_string(e.firstBank) +
         ", \"lastBank\": " + std::to_string(e.lastBank) +
         (checks ? checks->fields(e) : "") + ", \"warnings\": " +
         list(e.warnings, [&](const Finding& w) { return finding(r, w); }) +
         ", \"moreWarnings\": " + std::to_string(e.moreWarnings) +
         ", \"cartAccesses\": " + list(e.cartAccesses, access) +
         ", \"cartAccessCount\": " + std::to_string(e.cartAccessCount) +
         ", \"unreachable\": " + (e.unreachable ? jsonString(words(r, *e.unreachable)) : "null") +
         ", \"start\": " + start(r, e.simulated) + "}";
  return out;
}

}  // namespace

std::string programFields(const Entry& e) {
  // Starts with a comma because entry() puts this text in the middle of an object, right after
  // "lastBank". The handler of every kind must keep to that form, with no comma at its end.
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
  // The program's members are written even when there are no ROM details; only "rom" becomes null.
  if (!e.rom) return text + ", \"rom\": null";
  const cartridge::RomTrailer& t = e.rom->trailer;
  // "storedInit" and "lowerHalf" apply to 16K ROMs alone and are null for other sizes. The
  // "packed" inside "lowerHalf" is the same e.packed that programFields has already written.
  const bool sixteen = e.rom->bytes == cartridge::romBytes16k;
  return text + ", \"rom\": {\"bank\": " + std::to_string(e.rom->bank) +
         ", \"bytes\": " + std::to_string(e.rom->bytes) + ", \"init\": " + std::to_string(t.init) +
         ", \"start\": " + std::to_string(t.start) + ", \"flags\": " + std::to_string(t.flags) +
         ", \"cart\": " + std::to_string(t.cart) +
         ", \"storedInit\": " + (sixteen ? std::to_string(e.rom->storedInit) : "null") + ", \"lowerHalf\": " +
         (sixteen ? "{\"first\": " + std::to_string(cartridge::lowerHalfStart) + ", \"last\": " +
                        std::to_string(cartridge::lowerHalfEnd) + ", \"packed\": " + boolean(e.packed) +
                        ", \"firstBank\": " + std::to_string(e.rom->dataFirstBank) +
                        ", \"lastBank\": " + std::to_string(e.rom->dataLastBank) + "}"
                  : std::string("null")) +
         "}";
}

// Gives other source files a way to the writer above, which has internal linkage.
std::string findingJson(const Report& r, const Finding& f) { return finding(r, f); }

const char* outcomeName(Outcome o) {
  // There is no default label, so a compiler can warn when a new outcome lacks a name. These words
  // are also the "result" of a start in the JSON, and outcomeNamed() compares against them, so a
  // changed word changes both.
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

Outcome outcomeNamed(const std::string& name) {
  // Tries the names of the outcomes listed here. "not simulated" and unknown names alike fall
  // through to notSimulated, so an outcome added to the enum but not to this list would be read
  // back as that.
  for (Outcome o : {Outcome::starts, Outcome::coldStart, Outcome::fault, Outcome::noStart,
                    Outcome::beyondMachine})
    if (name == outcomeName(o)) return o;
  return Outcome::notSimulated;
}

// The banks of the container's type; 0 for a type none of the profiles is.
uint32_t typeBanks(const Report& r) {
  const cartridge::Profile* p = cartridge::profileForCarType(r.type);
  return p ? p->banks : 0;
}

void writeJson(const Report& r, std::FILE* out) {
  std::string text = "{\n  \"file\": " + jsonString(r.file) + ",\n";
  text += "  \"machine\": {\"model\": " + jsonString(r.machine.model()) +
          ", \"video\": " + jsonString(r.machine.video()) + "},\n";
  // The bank count is widened to 64 bits before the multiplication for "imageLength", so the
  // product is not cut to 32 bits. For a type without a profile, both "banks" and "imageLength"
  // are 0.
  text += "  \"container\": {\"car\": " + boolean(r.car) + ", \"raw\": " + boolean(r.raw) +
          ", \"type\": " + std::to_string(r.type) + ", \"banks\": " + std::to_string(typeBanks(r)) +
          ", \"imageLength\": " + std::to_string(uint64_t(typeBanks(r)) * cartridge::bankSize) + ", \"bytes\": " + std::to_string(r.fileBytes) + ", \"moreBytes\": " + boolean(r.moreBytes) +
          ", \"checksum\": " + std::to_string(r.checksum) +
          ", \"imageSum\": " + std::to_string(r.imageSum) +
          ", \"sound\": " + boolean(r.containerSound) + "},\n";
  text += "  " + findings(r, "notes", r.notes) + ",\n";
  text += "  \"menuCartridge\": " + boolean(r.menuCartridge) + ",\n";
  // From the power-on bank to the entries, these members are present only for a menu cartridge.
  // r.layout is dereferenced without a test, so whoever sets menuCartridge must set the layout
  // too.
  if (r.menuCartridge) {
    text += "  \"powerOnBank\": " + std::to_string(r.powerOnBank) + ",\n";
    text += "  \"layout\": " + jsonString(r.layout->name) + ",\n";
    text += "  \"identified\": " + boolean(r.identified) + ",\n";
    text += "  \"menuSize\": " + std::to_string(r.menuSize) + ",\n";
    text += "  \"pages\": " + std::to_string(r.pages) + ",\n";
    // The factor 100.0 makes the division a floating-point one: 1 used of 8 gives 12.500, not 12.
    text += "  \"room\": {\"capacity\": " + std::to_string(r.capacity) +
            ", \"used\": " + std::to_string(r.used) + ", \"free\": " + std::to_string(r.free) +
            ", \"usedPercent\": " + number(100.0 * r.used / r.capacity) + "},\n";
    // "rows" is one list of strings, "pages" a list of such lists, one for each page. findings()
    // adds both "problems" and "problemFindings" inside this object, apart from the report's own
    // pair further down.
    text += "  \"screen\": {\"checked\": " + boolean(r.screen.checked) +
            ", \"up\": " + boolean(r.screen.up) +
            ", \"note\": " + jsonString(r.screen.note ? words(r, *r.screen.note) : "") +
            ", \"noteFinding\": " + optionalFinding(r, r.screen.note) +
            ", \"rows\": " + strings(r.screen.rows) +
            ", \"pages\": " + list(r.screen.pages, strings) + ", " +
            findings(r, "problems", r.screen.problems) + "},\n";
    text += "  \"entries\": [\n";
    // JSON forbids a comma after the last element, so the last entry gets only a line break.
    for (size_t i = 0; i < r.entries.size(); i++)
      text += entry(r, r.entries[i]) + (i + 1 < r.entries.size() ? ",\n" : "\n");
    text += "  ],\n";
  }
  text += "  " + findings(r, "problems", r.problems) + ",\n";
  // Taken once, so that the words and the object describe the same finding.
  const Finding said = verdict(r);
  text += "  \"verdict\": " + jsonString(words(r, said)) + ",\n";
  text += "  \"verdictFinding\": " + finding(r, said) + ",\n";
  // The same test main() uses to choose between exit statuses 0 and 1. It is separate from "sound"
  // in the container object, which comes from containerSound.
  text += "  \"sound\": " + boolean(r.problems.empty()) + "\n}\n";
  // The result is not looked at here. A failed write stays marked on the stream, and main() finds
  // it through outputWritten() after this returns; another caller has to make that check itself.
  std::fputs(text.c_str(), out);
}

}  // namespace check
