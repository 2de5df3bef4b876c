// The Tarvolin build as a function over bytes: the library tarvolin_builder.
//
// A build takes the menu list's bytes, a way to get each program's bytes by
// the path the list names, and the logo's bytes or none. It returns the CAR
// file (a 16-byte header and the image of the type asked for, by default
// the 1 MB image of CAR type 42, laid out as format/cartridge.h says), the messages in the order a user reads them,
// and what became of each line of the menu list. It opens no file, prints
// nothing and keeps no state between calls: two builds of the same input
// give the same result, in one process or in two. Besides the format
// library and printable() it uses the C++ standard library only (no system
// calls, no threads of its own: a caller may run its jobs on threads, see
// JobRunner), so it builds for any system and for the browser.
//
//   builder::BuildInput input;
//   input.listName = "menu.txt";               // the name messages give the list
//   input.list.bytes = ...;                    // its bytes (see MenuListReadLimit)
//   input.loadProgram = [](const std::string &path, uint32_t limit) {
//     return builder::ProgramFile::loaded(bytesOf(path));  // or cannotLoad(), ...
//   };
//   input.logo = std::nullopt;                 // the menu's own banner
//   builder::BuildResult result = builder::buildCartridge(input);
//   for (const builder::Message &m : result.messages) puts(builder::messageText(m).c_str());
//   if (result.writable()) save(result.car);
//
// The tarvolin program (main.cpp) is a caller like any other: it reads the
// files, refuses an input that is its output, prints the messages and
// writes the CAR file. What it prints, message for message, is
// messageText() of the messages here and of its own (listUnopenable,
// inputIsOutput for the list or the logo, saveFailed).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "cartridge.h"
#include "jobs.h"

namespace builder {

using Bytes = std::vector<uint8_t>;

// --- Limits --------------------------------------------------------------------

constexpr uint32_t lineLimit = 8192;   // bytes a menu-list line may have before its end
constexpr uint32_t titleLimit = 105;   // bytes of a title kept, 35 three-byte characters; the rest up to the bar is skipped
constexpr uint32_t pathLimit = 1023;   // bytes of a path; a longer path is never loaded
// The largest program file: with the run segment the build may add, it
// fills the data banks exactly.
constexpr uint32_t programLimit =
    cartridge::writtenCartridge.dataCapacity() - cartridge::runSegmentLength;  // 1,038,591
// Lines of the menu list read at most; a list never ends sooner than this
// for want of a line end (lineLimit ends it first).
constexpr uint32_t listLineLimit = 65536;
constexpr uint32_t logoPixels = 256 * 16;  // logo bytes used, one per pixel; the rest is ignored
// The plain bytes that automatic packing packs at most (see Packing): four
// times what the cartridge holds, and a bounded time on one processor for
// any list (some 8 s for programs that pack as slowly as any known).
constexpr uint32_t automaticPackLimit = 4 * 1024 * 1024;

// --- Input -----------------------------------------------------------------------

// The menu list: its bytes as far as they were read, or a stream that the
// build reads as it goes, so that a long list is never held whole.
struct MenuList {
  Bytes bytes;
  // Reading stopped with an error after `bytes`: where the build reaches
  // that point, it ends with listUnreadable and gives no cartridge.
  bool readFailed = false;
  // Set: the list is read from here, byte by byte, in place of `bytes`:
  // each call gives the next byte (0 to 255), or endOfList, or readError
  // when reading failed there. The build reads no further than it needs
  // (see MenuListReadLimit) and calls it no more after endOfList or
  // readError.
  std::function<int()> stream;
  static constexpr int endOfList = -1;
  static constexpr int readError = -2;
};

// Tells a reader of the menu list when it has every byte a build reads:
// the first listLineLimit lines and a byte of the next (so that the build
// can say the list goes on), or up to the line that passes lineLimit.
// Feed it the list byte by byte; once it is complete, stop reading. So a
// list that never ends a line (a device such as /dev/zero) is read no
// further than lineLimit + 1 bytes (a byte-order mark besides), and one of
// endless empty lines no further than listLineLimit of them and a byte.
class MenuListReadLimit {
 public:
  void add(uint8_t byte);
  bool complete() const { return complete_; }

 private:
  uint32_t lines_ = 0;       // lines ended so far
  uint32_t lineBytes_ = 0;   // bytes of the current line before its end
  uint32_t markBytes_ = 0;   // bytes of a byte-order mark at the list's start
  bool afterCr_ = false;     // the last byte ended a line with CR
  bool complete_ = false;
};

// What the caller answers when the build asks for a program file.
struct ProgramFile {
  enum class Outcome {
    loaded,      // `bytes` is the whole file, at most the limit asked for
    cannotLoad,  // it cannot be opened or read (Load Error)
    isOutput,    // it is the output the caller will write (Input Error)
    tooLong,     // it has more bytes than the limit: `length` says how many
  };
  Outcome outcome = Outcome::cannotLoad;
  Bytes bytes;
  // For tooLong: the file's whole length, more than the limit; the limit + 1
  // for a file whose length is not known (a device or pipe may never end).
  uint64_t length = 0;
  // For tooLong: the file's first bytes, as far as they were read (up to
  // the 16 of a CAR header): a file's kind is decided before its length.
  Bytes head;

  static ProgramFile loaded(Bytes bytes);
  static ProgramFile cannotLoad();
  static ProgramFile isOutput();
  static ProgramFile tooLong(uint64_t length, Bytes head = {});
};

// Gets the file that a menu-list line names, by the path as the line has
// it (a relative path is the caller's business). Read at most `limit` bytes
// (programLimit); a longer file is tooLong. Called once per line that names
// a path of at most pathLimit bytes, in line order.
using ProgramLoader = std::function<ProgramFile(const std::string &path, uint32_t limit)>;

// Which programs are stored packed (format/pack.h), to be decoded by the
// menu's loader as it loads them: slower to load, smaller to store.
enum class Packing {
  automatic,  // none while the whole list fits; otherwise, of the largest
              // programs that hold automaticPackLimit bytes together, those
              // saving the most bytes first, until it fits (or every one of
              // them is packed)
  all,        // every program that packing makes shorter
  none,       // never
};
// Told after each program packed: how many of how many, `done` counting up
// from 1 to `total`. Through a JobRunner it is called from finished(), on
// whichever thread runs that, one call at a time.
using PackProgress = std::function<void(uint32_t done, uint32_t total)>;

// The build's jobs are the work that takes long: packing each program.
// They are independent, so the build gives the same result byte for byte
// however they are run (jobs.h).
using JobRunner = ::JobRunner;

// Programs stored packed in earlier builds, by their content: a caller that
// builds again and again from much the same programs (the studio's page,
// after every edit) keeps one and hands it to each build, so that a program
// is packed once, not again after a move or a title edited. Packing is the
// same for the same program, so a build gives the same cartridge with a
// cache as without. A build forgets what none of its programs used.
// Builds that share one must not run at once; a build's own jobs may use
// it at once.
class PackCache {
 public:
  // The packed form of `program` kept, if any (and it counts as used).
  std::optional<Bytes> find(const Bytes &program);
  void keep(const Bytes &program, const Bytes &packed);
  // Forgets the programs not found or kept since the last call.
  void forgetUnused();
  size_t size() const;

 private:
  struct Kept {
    Bytes packed;
    bool used = false;
  };
  mutable std::mutex lock_;
  std::map<Bytes, Kept> kept_;
};

struct BuildInput {
  std::string listName;  // how messages name the list: its path, for the command line
  MenuList list;
  ProgramLoader loadProgram;
  // The logo: 256 x 16 pixels, one byte each, row by row, 0 background and
  // anything else foreground. Bytes past logoPixels are ignored; a shorter
  // logo repeats its last byte, an empty one is blank. None: the menu's own
  // banner stays.
  std::optional<Bytes> logo;
  Packing packing = Packing::automatic;
  PackProgress packProgress;
  // How the build runs its jobs. Unset: one after another on the calling
  // thread, as the studio's page, which has no threads, builds. The tarvolin
  // program runs them on the machine's processors.
  JobRunner runJobs;
  // Packed programs kept from earlier builds, or none (see PackCache).
  PackCache *packCache = nullptr;
  // The cartridge type written: a row of the profile table that the builder
  // writes (cartridge::Profile::written; writableProfile). The menu is the
  // one assembled for it, the image its size, and the data limit its last
  // bank's.
  const cartridge::Profile *profile = &cartridge::writtenProfile;
};

// The profile of a CAR type the builder writes; null for any other type.
const cartridge::Profile *writableProfile(uint32_t carType);

// --- Messages --------------------------------------------------------------------

enum class MessageKind {
  listUnopenable,   // Open Error "menu.txt".                 (the caller's: the list cannot be opened)
  listUnreadable,   // Open Error "menu.txt".                 (reading the list failed)
  listIsCartridge,  // Open Error "out.car" is a cartridge, not a menu list; the arguments look swapped.
  lineTooLong,      // Line Error "menu.txt" line N is longer than 8192 bytes; the list ends there.
  tooManyLines,     // Line Error "menu.txt" line 65537 is past 65536 lines; the list ends there.
  cannotLoad,       // Load Error "path".
  inputIsOutput,    // Input Error "path" is the output file.
  programTooLarge,  // Error with "title", need N bytes.
  menuFull,         // Error with "title", the menu is full: 255 entries.
  packed,           // Packed "title", N bytes stored in M.
  romCarType,       // Error with "title", a CAR file of type N, not a standard 8 KB or 16 KB cartridge.
  romDamaged,       // Error with "title", a CAR file of type N that is not a standard ... cartridge ROM ...
  romNoBank,        // Error with "title", no bank is free for its cartridge ROM.
  saveFailed,       // Save Error "out.car".                  (the caller's: the output cannot be written)
  outOfMemory,      // Memory Error "menu.txt", the build needs more memory than the system gives.
                    //                                        (the caller's: even one thread ran out)
  messagesLost,     // Write Error, the messages cannot be written to standard output.
                    //                                        (the caller's, on standard error)
};

struct Message {
  MessageKind kind = MessageKind::cannotLoad;
  std::string subject;  // the list's name, a path or a title, as the message quotes it
  uint32_t line = 0;    // the menu-list line (1 on) it is about; 0 for the whole list
  int64_t need = 0;     // programTooLarge: the bytes too many
  uint32_t plain = 0;   // packed: the program's bytes plain
  uint32_t stored = 0;  //   and as stored
  uint32_t carType = 0; // romCarType, romDamaged: the CAR file's type
};

// The kind's name for scripts and the studio's page ("program-too-large").
const char *messageKindName(MessageKind kind);

// The message as one line of text, without its line end. Bytes of the
// subject that are no printable character (control bytes, bytes that are
// not UTF-8) show as \xHH, so that it never carries raw control bytes.
std::string messageText(const Message &message);

// --- Result ----------------------------------------------------------------------

// What became of one line of the menu list.
enum class EntryOutcome {
  empty,          // no bar, or a line that was too long
  placed,         // its program is on the cartridge, as entry `index`
  menuFull,       // it names a program, but 255 programs were found before it: not loaded
  cannotLoad,     // the path is too long, or the file cannot be loaded
  isOutput,       // the file is the output
  notAProgram,    // no binary-load file and no cartridge ROM: skipped silently
  tooLarge,       // it does not fit in the room left (or the file is too long)
  refused,        // a cartridge file the menu cannot start (a message says why)
  noBank,         // a cartridge ROM, but every bank that a ROM may take is taken
};

struct Entry {
  EntryOutcome outcome = EntryOutcome::empty;
  // placed: the entry's number, 0 first: the placed programs in line order,
  // so a line that yields none takes no letter. Entry i is letter i mod 26
  // on page i / 26 of the menu.
  uint32_t index = 0;
  cartridge::EntryKind kind = cartridge::EntryKind::program;  // placed: what it is
  std::string title;  // as the list has it, at most titleLimit bytes
  std::string path;   // as the list has it, at most pathLimit bytes
  // Image offsets: where the entry starts and ends (one past its last
  // byte). A line that is not placed takes no room: end == start, the
  // position where a program of this line would have started.
  uint32_t start = 0;
  uint32_t end = 0;
  int64_t need = 0;   // tooLarge: by how many bytes it does not fit
  uint32_t romBank = 0;     // placed cartridge ROM: the bank that holds it
  bool packed = false;      // placed: stored packed
  uint32_t plainBytes = 0;  // placed: its bytes plain (end - start when not packed)
};

struct BuildResult {
  // The list was read: the cartridge below is complete. False when reading
  // the list failed or the list is a cartridge: then `car` is empty.
  bool listRead = false;
  // A program file was the output: the cartridge is built, but the caller
  // must not write it (the file it would replace is an input).
  bool inputIsOutput = false;
  Bytes car;  // the header, then the image of the input's profile
  std::vector<Message> messages;
  std::vector<Entry> entries;  // one per line of the list read, in order
  // How many entries the menu offers: every placed program, 255 at most.
  uint32_t menuSize = 0;

  // Whether the cartridge is to be written.
  bool writable() const { return listRead && !inputIsOutput; }
  // The image inside `car`; only when the list was read.
  const uint8_t *image() const { return car.data() + cartridge::carHeaderLength; }
};

BuildResult buildCartridge(const BuildInput &input);
// The same build into `result`, whose storage it reuses (all its fields are
// set anew): for callers that build again and again, such as the fuzzers
// or an editor that rebuilds as the list changes.
void buildCartridge(const BuildInput &input, BuildResult &result);

}  // namespace builder
