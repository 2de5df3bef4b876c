// The text of each message, as the command line prints it.

#include <cstdio>

#include "build.h"

namespace builder {

namespace {

bool isContinuation(uint8_t b) { return (b & 0xC0) == 0x80; }

// The length of the printable character at `s`: printable ASCII, or a
// well-formed UTF-8 sequence of a character other than a C1 control
// (U+0080..U+009F). 0 for anything else. Never reads past a NUL.
size_t printableLength(const uint8_t *s) {
  uint8_t b = s[0];
  if (b >= 0x20 && b < 0x7F) return 1;
  if (b >= 0xC2 && b <= 0xDF) {
    if (!isContinuation(s[1]) || (b == 0xC2 && s[1] < 0xA0)) return 0;
    return 2;
  }
  if (b >= 0xE0 && b <= 0xEF) {
    uint8_t low = b == 0xE0 ? 0xA0 : 0x80, high = b == 0xED ? 0x9F : 0xBF;
    if (s[1] < low || s[1] > high || !isContinuation(s[2])) return 0;
    return 3;
  }
  if (b >= 0xF0 && b <= 0xF4) {
    uint8_t low = b == 0xF0 ? 0x90 : 0x80, high = b == 0xF4 ? 0x8F : 0xBF;
    if (s[1] < low || s[1] > high || !isContinuation(s[2]) || !isContinuation(s[3])) return 0;
    return 4;
  }
  return 0;
}

// `text` in double quotes, up to its first NUL, bytes that are no printable
// character as \xHH.
std::string quoted(const std::string &text) {
  std::string out = "\"";
  const uint8_t *s = reinterpret_cast<const uint8_t *>(text.c_str());
  while (*s) {
    size_t n = printableLength(s);
    if (n == 0) {
      char escape[8];
      snprintf(escape, sizeof escape, "\\x%02X", *s++);
      out += escape;
    } else {
      out.append(reinterpret_cast<const char *>(s), n);
      s += n;
    }
  }
  return out + "\"";
}

}  // namespace

std::string messageText(const Message &message) {
  const std::string subject = quoted(message.subject);
  switch (message.kind) {
    case MessageKind::listUnopenable:
    case MessageKind::listUnreadable:
      return "Open Error " + subject + ".";
    case MessageKind::listIsCartridge:
      return "Open Error " + subject + " is a cartridge, not a menu list; the arguments look swapped.";
    case MessageKind::lineTooLong:
      return "Line Error " + subject + " line " + std::to_string(message.line) + " is longer than " +
             std::to_string(lineLimit) + " bytes; the list ends there.";
    case MessageKind::cannotLoad:
      return "Load Error " + subject + ".";
    case MessageKind::inputIsOutput:
      return "Input Error " + subject + " is the output file.";
    case MessageKind::programTooLarge:
      return "Error with " + subject + ", need " + std::to_string(message.need) + " bytes.";
    case MessageKind::saveFailed:
      return "Save Error " + subject + ".";
  }
  return subject;
}

}  // namespace builder
