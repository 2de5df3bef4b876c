// The test machine: an Atari XL/XE stand-in for running the menu program.
//
// One `Machine` holds a 6502, 64 KB of RAM (and 64 KB more on a 130XE, see
// Config), a cartridge slot (for a type-42
// cartridge, 128 banks of 8 KB seen at $A000..$BFFF, or one of another type
// through insertCartridge), the few ANTIC, GTIA, POKEY and PIA registers the
// menu program touches, and a small operating system of its own that runs on
// the host side (see "Stand-in operating system" below). Tests drive it with
// held inputs or a script of inputs by frame, run it until an address, an
// event or a number of frames, and then look at memory, registers, the event
// log, the colour writes and a rendered picture.
//
// Its parts, a file each: the CPU (cpu6502.h); the bus and the memory map,
// which routes the I/O area to the chips (bus.cpp); the chips, each a class
// with its own registers, reset, read and write: ANTIC (antic.h), GTIA
// (gtia.h), POKEY (pokey.h) and the PIA (pia.h); the cartridge slot and CAR
// files (cart.h), with the cartridge's banking behind an interface, type 42
// its first implementation (banking.h); the beam and time (beam.cpp); the
// inputs and their script (input.cpp); the stand-in OS (os.cpp, cio.cpp);
// the palette, the renderer and the PNG writer (render.cpp); ld65 label
// files (labels.cpp). The facade and the run loop are machine.cpp; impl.h
// holds what the parts share.
//
// Timing
//   114 CPU cycles a scan line, 262 scan lines a frame (312 with Config::pal).
//   Cycle numbers within a line run 0..113; line 0 is the first line of a
//   frame. VCOUNT reads the current scan line halved.
//   kWsyncRelease: a write to WSYNC made before this cycle holds the CPU
//     until this cycle of the same line; one made at or after it holds the
//     CPU until this cycle of the next line.
//   kVisibleStart: the cycle at which a line's visible part (the playfield)
//     begins. A colour write made before it counts for its own line, a write
//     made at or after it counts for the next line.
//   ANTIC's cycle stealing is one block of cycles per line, starting at
//     kVisibleStart or earlier if it would not end by kWsyncRelease
//     (see antic.cpp for how many cycles a line costs).
//   The vertical blank NMI comes at cycle kNmiCycle of scan line kVblankLine
//   (both on NTSC and PAL); the display list runs on lines 8..247.
//
// Stand-in operating system (host side, entered by traps in its own ROM)
//   The OS ROM is this project's image (rom.h): the font, the handler
//   tables, the documented entries, the interrupt handlers and trap slots.
//   COLDSV $E477: cold start. WARMSV $E474: warm start, as RESET does.
//   CIOV $E456: CIO on IOCBs 0..7 for E:, S: in GRAPHICS 0 and K:, and
//   E:'s put-byte routine through ICPTL/H (see cio.cpp).
//   SETVBV, SYSVBV, XITVBV; the vertical blank through VVBLKI and VVBLKD,
//   display list interrupts through VDSLST, POKEY's timer and keyboard
//   interrupts through VTIMR1/2/4 and VKEYBD (see os.cpp).
//   A trap fires where the CPU executes the ROM's trap byte at a trap
//   address, in the ROM or in its copy in the RAM under the switched-off
//   ROM. A call of another documented entry, and a jump to an undocumented
//   address of the ROM ($C000..$CFFF, $D800..$FFFF while PORTB bit 0 is
//   set), are faults that name the address; so is running RAM under the
//   switched-off ROM that nothing wrote. See os.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "atari.h"
#include "banking.h"

namespace machine {

constexpr int kCyclesPerLine = 114;
constexpr int kLinesNTSC = 262;
constexpr int kLinesPAL = 312;
constexpr int kWsyncRelease = 105;
constexpr int kVisibleStart = 32;
constexpr int kVblankLine = 248;
constexpr int kNmiCycle = 7;
constexpr int kFirstDisplayLine = 8;   // the display list starts here
constexpr int kLastDisplayLine = 247;  // and runs to here (inclusive)
// Machine cycles in a second: 114 x 262 cycles a frame at 59.92 frames a
// second (NTSC), 114 x 312 at 49.86 (PAL).
constexpr int kCyclesPerSecondNTSC = 1789773;
constexpr int kCyclesPerSecondPAL = 1773447;

// The Atari's hardware registers, OS variables and OS entries are named in
// atari.h (the format library's), as the menu program names them.

// The machines: an 800XL by default (64 KB of RAM), or a 130XE with 64 KB
// of extended memory besides, four banks of 16 KB shown at $4000..$7FFF
// through PORTB: bits 2-3 select the bank, bit 4 clear shows it to the CPU,
// bit 5 clear to ANTIC (each sees the main RAM there while its bit is set).
// On the 800XL those bits select nothing. Either is NTSC or PAL.
struct Config {
  bool pal = false;           // 312 scan lines a frame instead of 262
  bool xe = false;            // a 130XE, with extended memory
  // The bank a raw image (loadImage) shows at power-on; a CAR file's
  // profile says its own.
  uint8_t powerOnBank = 127;
  uint32_t seed = 1;          // RANDOM and the power-on RAM contents follow it
  // Events reach a runUntil predicate either way; without keepEvents they are
  // not kept in events(), which a long load fills with bank switches, and
  // colourWrites() keeps only the frame before the last completed one on (and
  // before it the last write of each register): a run of any length stays
  // small, and render() and colourOnLine() for those frames stay right.
  bool keepEvents = true;
};

enum class Direction { None, Up, Down, Left, Right, UpLeft, UpRight, DownLeft, DownRight };

struct Cpu {
  uint8_t a = 0, x = 0, y = 0, s = 0xFF, p = 0x34;
  uint16_t pc = 0;
};

// The log holds changes only: an access that selects the bank already shown
// with the cartridge on, or switches off a cartridge that is off, is no event.
enum class EventKind {
  BankSelect,               // value = bank; the cartridge is on afterwards
  CartOff,                  // the window shows RAM (or the stand-in BASIC)
  ColdStart,                // the stand-in OS ran its cold start
  WarmStart,                // the stand-in OS ran its warm start (after RESET)
  Reset,                    // RESET was pressed (taken at an instruction boundary)
  CartridgeInit,            // JSR through CARTAD; value = the target
  CartridgeStart,           // JMP through CARTCS; value = the target
  StartedWithoutCartridge,  // the OS found no cartridge to start; the run stops
  PageOneJsr,               // a JSR executed from $0100..$01FF; value = target
  Breakpoint,               // the CPU is about to execute at a breakpoint; value = its address
  Fault,                    // the run stops; text says why, cause says what kind
};

// What stopped the machine with a Fault. The first five are limits of this
// machine, where an Atari would go on: its OS is a stand-in that provides only
// the entries described in os.cpp (and its BASIC holds no code), its CPU
// does not execute the JAMs and the unstable undocumented opcodes
// (cpu6502.h), no one presses the key a program waits for through CIO, it
// takes a BRK for a fault rather than running the OS's BRK handler (unless
// the program set VBREAK), and its ROM holds nothing at the addresses a real
// OS keeps its own routines at. The others are faults a real Atari has too.
enum class FaultCause {
  None,                // not a fault
  OsNotProvided,       // an OS call the stand-in lacks: the OS ROM outside its
                       // entries, a CIO call or device routine it does not
                       // provide, or the stand-in BASIC
  UndocumentedOpcode,  // an opcode this CPU does not execute (a JAM or an unstable one)
  WaitsForKey,         // a CIO call that waits for a key (K:, the editor's line input)
  Brk,                 // a BRK instruction
  UndocumentedOsAddress,  // a jump to an address of the OS ROM that is no entry
  IoExecution,         // execution in the I/O area $D000..$D7FF
  OsHang,              // the vertical blank would hang the real OS (GINTLK)
  UnwrittenOsRam,      // the OS ROM off, RAM under it that nothing wrote run,
                       // or taken as an interrupt's vector
};

// Whether a fault is a limit of this machine rather than one of the program.
bool beyondStandIn(FaultCause);

struct Event {
  EventKind kind;
  uint64_t frame = 0;
  int scanLine = 0;
  int cycle = 0;       // cycle within the scan line
  uint16_t pc = 0;     // address of the instruction that caused it
  uint16_t value = 0;  // bank or target, see EventKind; for an UndocumentedOsAddress
                       // fault the instruction that went there
  uint16_t address = 0;  // for BankSelect and CartOff: the control address accessed ($D5xx)
  std::string text;    // for faults and StartedWithoutCartridge
  FaultCause cause = FaultCause::None;  // for faults
};

const char* eventKindName(EventKind);

// One write to a GTIA colour register ($D012..$D01A, any mirror), by the
// program or by the OS's vertical blank copy.
struct ColourWrite {
  uint16_t reg;  // normalised to $D012..$D01A
  uint8_t value;
  uint64_t frame;
  int scanLine;
  int cycle;
};

// An input change at the start of a frame (scan line 0), or RESET pressed
// there. Build steps with the static helpers.
struct ScriptStep {
  enum class Action { Console, Stick, Fire, Key, ReleaseKey, Reset };
  uint64_t frame = 0;
  Action action = Action::Console;
  int stick = 0;                  // Stick, Fire: 0 or 1
  Direction direction = Direction::None;
  bool held = false;              // Fire: the button is down
  bool start = false, select = false, option = false;  // Console
  uint8_t kbcode = 0;             // Key

  static ScriptStep console(uint64_t frame, bool start, bool select, bool option);
  static ScriptStep stickTo(uint64_t frame, int stick, Direction d);
  static ScriptStep fire(uint64_t frame, int stick, bool held);
  static ScriptStep key(uint64_t frame, uint8_t kbcode);
  static ScriptStep releaseKey(uint64_t frame);
  static ScriptStep reset(uint64_t frame);
};

enum class StopReason {
  Reached,                  // the address, event or frame count asked for
  FrameLimit,               // maxFrames passed first
  Fault,                    // see text
  StartedWithoutCartridge,  // the OS started the machine without the cartridge
  Refused,                  // the machine had stopped earlier; text says why
};

struct RunResult {
  StopReason reason = StopReason::Reached;
  std::string text;  // fault text, or why a run was refused
  bool reached() const { return reason == StopReason::Reached; }
};

const char* stopReasonName(StopReason);

// An RGB picture, 3 bytes a pixel, rows top to bottom. Pixels are ANTIC's
// high-resolution pixels (half a colour clock); `firstLine` is the scan line
// of row 0.
struct Picture {
  int width = 0;
  int height = 0;
  int firstLine = 0;
  std::vector<uint8_t> rgb;
  // RGB of a pixel packed as 0xRRGGBB.
  uint32_t pixel(int x, int y) const;
};

constexpr int kPictureWidth = 384;  // colour clocks 32..223
constexpr int kPictureLines = kLastDisplayLine - kFirstDisplayLine + 1;  // 240

// The picture with every pixel made a square of factor x factor pixels.
Picture enlarged(const Picture&, int factor);

// What one scan line of the display showed, captured as ANTIC fetched it.
struct LineShot {
  enum Kind : uint8_t { Off, Blank, Hires, OtherMode } kind = Off;
  uint8_t mode = 0;         // ANTIC mode of the line (2..15)
  uint8_t width = 0;        // DMACTL bits 0-1: 1 narrow, 2 normal, 3 wide
  uint8_t bytes = 0;        // pixel bytes used (32, 40 or 48)
  uint8_t row = 0;          // scan line within its mode line, 0 first
  uint16_t address = 0;     // screen memory of its mode line
  uint8_t pixels[48] = {};  // one bit a high-resolution pixel, bit 7 leftmost
};

// The palette: an Atari colour byte (hue in the high four bits, luminance in
// bits 1..3) to 0xRRGGBB. See render.cpp for the formula.
uint32_t paletteRGB(uint8_t colour);

bool writePNG(const Picture&, const std::string& path);
// The picture as the bytes of a PNG file; empty for an empty picture.
std::vector<uint8_t> encodePNG(const Picture&);

// The KBCODE of a letter key, 'A'..'Z', without SHIFT or CONTROL; $FF for
// anything else.
uint8_t letterKeyCode(char letter);
// The KBCODE of the keys that turn the menu's pages: < and >, and + and *
// (the left and right arrows with CONTROL, which adds kKeyControl).
constexpr uint8_t kKeyLess = 0x36, kKeyGreater = 0x37, kKeyPlus = 0x06, kKeyStar = 0x07;
constexpr uint8_t kKeyControl = 0x80;

// ld65 label file (-Ln): lines "al 00B000 .name". Returns name -> address.
std::map<std::string, uint16_t> readLabels(const std::string& ld65LabelFile);

class Machine {
 public:
  explicit Machine(const Config& = {});
  ~Machine();
  // A copy goes on from the same state as the original: memory, chips, CPU,
  // time, the cartridge (its image shared until either pokes it), the logs,
  // the script and the breakpoints; not the onWrite hook. Copying a machine
  // that ran to a point is far cheaper than running another there.
  Machine(const Machine&);
  Machine& operator=(const Machine&) = delete;

  // --- Cartridge -------------------------------------------------------
  // A CAR file of a type in the profile table (format/profiles.h), its
  // header and checksum checked: a cartridge of the type's profile, which
  // powers up in the profile's bank (type 42 in bank 127, type 75 in 0); or
  // a raw image, as loadImage takes it.
  bool loadCAR(const std::string& path, std::string* error);
  bool loadCARBytes(const std::vector<uint8_t>& file, std::string* error);
  // A raw image of the type the builder writes (42), powering up in
  // Config::powerOnBank; shorter than 1 MB is padded with $FF, longer is cut.
  void loadImage(const std::vector<uint8_t>& oneMegabyte);
  // An image of a profile, powering up in the profile's bank.
  void loadCartridge(std::vector<uint8_t> image, const cartridge::Profile& profile);
  // A cartridge of any type: its image (padded with $FF or cut to the
  // banking's banks) and its banking, which shows its power-on bank from
  // the next powerOn(); until then it is as the banking was constructed.
  void insertCartridge(std::vector<uint8_t> image, std::unique_ptr<Banking> banking);
  // A standard cartridge ROM of 8 KB ($A000..$BFFF) or 16 KB ($8000..$BFFF,
  // its lower half showing at $8000..$9FFF as RAM does not), as when that
  // cartridge alone is plugged in; from the next powerOn().
  void insertStandardCartridge(const std::vector<uint8_t>& rom);
  bool hasCartridge() const;

  // --- Power and RESET ---------------------------------------------------
  // Power-on: RAM filled with a pattern from the seed, hardware reset, the
  // cartridge on at Config::powerOnBank, then the OS's cold start and the
  // cartridge start protocol (which continues when the machine runs).
  void powerOn();
  // RESET, taken at the next instruction boundary of a run.
  void pressReset();

  // --- Running -----------------------------------------------------------
  // Every run has a frame limit. A fault or a start without the cartridge
  // stops the machine: the run in which it happens returns it (a stop inside
  // powerOn() is returned by the next run), and every later run is refused
  // until the next powerOn().
  RunResult runFrames(int n);
  // Stops when the CPU is about to execute the instruction at pc.
  RunResult runUntilPC(uint16_t pc, int maxFrames = 600);
  // Stops right after an event for which the predicate holds was logged.
  RunResult runUntil(std::function<bool(const Event&)> stopAt, int maxFrames = 600);
  RunResult runUntilEvent(EventKind kind, int maxFrames = 600);
  // Stops at the start of the given scan line (cycle 0 or the first
  // instruction boundary after it).
  RunResult runUntilScanLine(int line, int maxFrames = 2);
  bool stopped() const;  // after a fault or a start without cartridge
  // A Breakpoint event is logged whenever the CPU is about to execute an
  // instruction at one of these addresses (once per arrival), so runUntil
  // can stop there. None are set after construction.
  void setBreakpoint(uint16_t pc);
  void clearBreakpoints();

  // --- Inputs (held states, effective at once) ----------------------------
  void setConsole(bool start, bool select, bool option);
  void setStick(int stick, Direction d);
  void setFire(int stick, bool held);
  void holdKey(uint8_t kbcode);
  void releaseKey();
  // Steps are applied at the start of their frame, in order; steps whose
  // frame has already begun are applied at the start of the next run.
  void setScript(std::vector<ScriptStep> steps);

  // --- Observing ---------------------------------------------------------
  uint8_t peek(uint16_t addr) const;  // what the CPU would read, no side effects
  uint8_t ram(uint16_t addr) const;   // the RAM byte, whatever is mapped over it
  // A byte of the 130XE's extended memory: bank * $4000 + (address - $4000);
  // 0 on the 800XL.
  uint8_t extendedRam(uint32_t offset) const;
  // The RAM byte set, whatever is mapped over it; under the OS ROM it counts
  // as written, as a program's store would.
  void pokeRam(uint16_t addr, uint8_t value);
  void loadRam(uint16_t addr, const std::vector<uint8_t>& bytes);
  uint8_t cartByte(int bank, uint16_t offsetInBank) const;
  void pokeCart(int bank, uint16_t offsetInBank, uint8_t value);
  bool cartridgeOn() const;
  int selectedBank() const;
  uint8_t portB() const;   // the PIA's port B lines, which map the memory
  uint8_t dmactl() const;  // the hardware registers as last written
  uint8_t chbase() const;
  uint8_t nmien() const;
  uint16_t dlist() const;  // ANTIC's display list counter
  uint8_t hardwareColour(uint16_t reg) const;  // current value of a colour register

  Cpu cpu() const;
  void setCpu(const Cpu&);  // for tests that run code from RAM
  uint64_t cycles() const;  // machine cycles since power-on (stolen ones included)
  uint64_t frame() const;   // the frame in progress, 0 after power-on
  int scanLine() const;
  int lineCycle() const;
  int linesPerFrame() const;
  int cyclesPerSecond() const;  // kCyclesPerSecondNTSC or kCyclesPerSecondPAL

  const std::vector<Event>& events() const;
  const std::vector<ColourWrite>& colourWrites() const;
  // The value that colour register `reg` ($D012..$D01A or a mirror) showed on
  // scan line `line` of frame `frame`: the last write that counts for that
  // line or an earlier one (see kVisibleStart), or 0 before any write.
  uint8_t colourOnLine(uint16_t reg, uint64_t frame, int line) const;

  // Called for every write the CPU makes, after it took effect; the stand-in
  // OS's own host-side writes are not reported. Null by default.
  void onWrite(std::function<void(uint16_t addr, uint8_t value, uint16_t pc)> hook);

  // The last completed frame, kPictureWidth x kPictureLines from scan line
  // kFirstDisplayLine; empty before the first frame has completed.
  Picture render() const;
  // The scan lines of that frame, indexed by scan line (linesPerFrame()
  // entries; those outside the display are Off); empty before the first
  // frame has completed.
  std::vector<LineShot> displayedLines() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace machine
