// The text of each message, as the command line prints it.

#include "build.h"
#include "printable.h"

namespace builder {

namespace {

// `text` in double quotes, bytes that are no printable character as \xHH.
std::string quoted(const std::string &text) { return "\"" + printable(text) + "\""; }

}  // namespace

// Gives each kind a fixed word that carries no subject or numbers, so it stays the same when the
// wording in messageText changes. A new kind needs a case in both switches.
const char *messageKindName(MessageKind kind) {
  switch (kind) {
    case MessageKind::listUnopenable: return "list-unopenable";
    case MessageKind::listUnreadable: return "list-unreadable";
    case MessageKind::listIsCartridge: return "list-is-cartridge";
    case MessageKind::lineTooLong: return "line-too-long";
    case MessageKind::tooManyLines: return "too-many-lines";
    case MessageKind::cannotLoad: return "cannot-load";
    case MessageKind::inputIsOutput: return "input-is-output";
    case MessageKind::programTooLarge: return "program-too-large";
    case MessageKind::menuFull: return "menu-full";
    case MessageKind::packed: return "packed";
    case MessageKind::saveFailed: return "save-failed";
    case MessageKind::outOfMemory: return "out-of-memory";
    case MessageKind::messagesLost: return "messages-lost";
    case MessageKind::romCarType: return "rom-car-type";
    case MessageKind::romDamaged: return "rom-damaged";
    case MessageKind::romNoBank: return "rom-no-bank";
  }
  // Reached only for a value that no case names. With no default in the switch, a compiler that
  // warns about unhandled enum values can point out a forgotten kind.
  return "";
}

// The text comes back without a line end, which the caller adds. Which number fields are read
// depends on the kind, so a message that needs only a subject can leave them zero.
std::string messageText(const Message &message) {
  const std::string subject = quoted(message.subject);
  switch (message.kind) {
    case MessageKind::listUnopenable:
    // Both kinds print the same text; only messageKindName tells them apart.
    case MessageKind::listUnreadable:
      return "Open Error " + subject + ".";
    case MessageKind::listIsCartridge:
      return "Open Error " + subject + " is a cartridge, not a menu list; the arguments look swapped.";
    case MessageKind::lineTooLong:
      // The limit printed is the constant that nextOfLine counts against, so text and reader stay
      // in step.
      return "Line Error " + subject + " line " + std::to_string(message.line) + " is longer than " +
             std::to_string(lineLimit) + " bytes; the list ends there.";
    case MessageKind::tooManyLines:
      return "Line Error " + subject + " line " + std::to_string(message.line) + " is past " +
             std::to_string(listLineLimit) + " lines; the list ends there.";
    case MessageKind::cannotLoad:
      return "Load Error " + subject + ".";
    case MessageKind::inputIsOutput:
      return "Input Error " + subject + " is the output file.";
    case MessageKind::programTooLarge:
      return "Error with " + subject + ", need " + std::to_string(message.need) + " bytes.";
    case MessageKind::menuFull:
      return "Error with " + subject +
             ", the menu is full: " + std::to_string(cartridge::writtenLayout.maxEntries) + " entries.";
    case MessageKind::packed:
      // With plain 1000 and stored 600, a subject GAME gives: Packed "GAME", 1000 bytes stored in
      // 600.
      return "Packed " + subject + ", " + std::to_string(message.plain) + " bytes stored in " +
             std::to_string(message.stored) + ".";
    case MessageKind::romCarType:
      return "Error with " + subject + ", a CAR file of type " + std::to_string(message.carType) +
             ", not a standard 8 KB or 16 KB cartridge.";
    case MessageKind::romDamaged:
      // Any type but carTypeRom8k is worded as 16 KB, so this kind fits only the two standard ROM
      // types.
      return "Error with " + subject + ", a CAR file of type " + std::to_string(message.carType) +
             " that is not a standard " + (message.carType == cartridge::carTypeRom8k ? "8" : "16") +
             " KB cartridge ROM with a valid trailer.";
    case MessageKind::romNoBank:
      return "Error with " + subject + ", no bank is free for its cartridge ROM.";
    case MessageKind::saveFailed:
      return "Save Error " + subject + ".";
    case MessageKind::outOfMemory:
      return "Memory Error " + subject + ", the build needs more memory than the system gives.";
    case MessageKind::messagesLost:
      // The subject is left out, and main sends this line to standard error because standard
      // output has already failed.
      return "Write Error, the messages cannot be written to standard output.";
  }
  // A kind without a case still yields its quoted subject rather than an empty line.
  return subject;
}

}  // namespace builder
