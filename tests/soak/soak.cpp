#include "soak.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "build.h"
#include "numbers.h"
#include "pack.h"
#include "stages.h"

namespace soak {

namespace {

constexpr uint8_t kRTS = 0x60;

Image emptyCart() {
  Image image(cartridge::writtenProfile.imageLength());
  builder::writeEmptyImage(image.data());
  return image;
}

// The instructions by which the loader stores a segment's bytes: the read
// stub's, a byte at a time, and the run stubs'.
bool storesData(uint16_t pc) {
  static const uint16_t stores[] = {menutest::label("byte_store"), menutest::label("window_store"),
                                    menutest::label("plain_store")};
  return pc == stores[0] || pc == stores[1] || pc == stores[2];
}

// The loader's own area at the top of page 1: its stubs, its state, the
// stack it uses and the start wait.
bool inLoadersArea(uint16_t a) { return a >= menutest::label("LOADER_AREA") && a <= 0x01FF; }

// Where the loader and the hand-over after it may write, outside the
// segments: the loader's area, its own OS variables and the hardware.
bool loaderArea(uint16_t a) {
  return inLoadersArea(a) || (a >= atari::RUNAD && a <= atari::INITAD + 1) || a == atari::CRITIC ||
         a == atari::GINTLK || (a >= atari::ioFirst && a <= atari::ioLast);
}

}  // namespace

std::string hex(const Bytes& bytes) { return numbers::hexBytes(bytes.data(), bytes.size()); }

BuiltCart buildWithBuilder(const Bytes& file, uint32_t padding, builder::Packing packing) {
  std::string list;
  BuiltCart cart;
  Bytes paddingFile;
  if (padding) {
    if (padding < 13) throw std::runtime_error("padding of at least 13 bytes");
    Bytes noise(padding - 12);  // it never packs: its length stays
    uint32_t x = padding;
    for (uint8_t& b : noise) b = uint8_t((x = x * 1103515245u + 12345u) >> 24);
    paddingFile = tests::xex({{0x4000, noise}, tests::runSegment(0x4000)});
    list += "Padding|padding.xex\n";
    cart.entry = 1;
    cart.entries = 2;
  }
  list += "Damaged|damaged.xex\n";
  builder::BuildInput input;
  input.packing = packing;
  input.list.bytes.assign(list.begin(), list.end());
  input.loadProgram = [&](const std::string& path, uint32_t limit) {
    const Bytes& bytes = path == "padding.xex" ? paddingFile : file;
    if (bytes.size() > limit) return builder::ProgramFile::tooLong(bytes.size());
    return builder::ProgramFile::loaded(bytes);
  };
  builder::BuildResult built = builder::buildCartridge(input);
  if (!built.writable()) throw std::runtime_error("the builder could not read the list");
  cart.image.assign(built.image(), built.image() + cartridge::writtenProfile.imageLength());
  return cart;
}

void setEndSlot(Image& image, int entry, uint32_t offset) {
  tests::setSlot(image.data(), uint32_t(entry + 1), offset, true);
}

Image storedCart(const Bytes& stored, uint32_t at) {
  Image image = emptyCart();
  std::copy(stored.begin(), stored.end(), image.begin() + at);
  const uint32_t positions[] = {at, at + uint32_t(stored.size())};
  cartridge::writtenCartridge.writeEntries(image.data(), positions, 1);
  return image;
}

Bytes storedBytes(const Image& image, int entry) {
  const uint32_t from = tests::slotOffset(image.data(), uint32_t(entry));
  const uint32_t to = tests::slotOffset(image.data(), uint32_t(entry + 1));
  if (to <= from) return {};
  return Bytes(image.begin() + from, image.begin() + to);
}

Verdict chooseAndRun(const Image& image, int entry, int entries, int maxFrames) {
  Verdict v;
  machine::Machine m;
  // Every way out leaves the RAM in the verdict.
  auto verdict = [&v, &m]() {
    v.ram.clear();
    for (uint32_t a = 0; a < 0x10000; ++a) v.ram.push_back(m.ram(uint16_t(a)));
    return v;
  };
  m.loadImage(image);
  m.powerOn();
  if (entries > 1) {
    if (!m.runUntilPC(menutest::label("menu_loop"), 300).reached()) {
      v.why = "the menu did not come up";
      return verdict();
    }
    m.holdKey(machine::letterKeyCode(char('A' + entry)));
  }
  if (menutest::runToLoader(m, 300) < 0) {
    v.why = "the loader was not called";
    return verdict();
  }

  // The segments as the loader will read them from the stored bytes, up to
  // the one it refuses: the bytes it holds of each are where it may write,
  // besides its own areas.
  const Bytes stored = storedBytes(image, entry);
  const cartridge::StreamReading reading = cartridge::readStored(stored.data(), uint32_t(stored.size()));
  // A refused segment with its end below its start that reads as a packed
  // one whose stream is damaged: the decoder writes into its range up to
  // the damage.
  auto inDamagedPacked = [&reading](uint16_t a) {
    if (!reading.refused) return false;
    const cartridge::Segment& s = reading.segments[*reading.refused];
    return s.endBelowStart() && cartridge::packableRange(s.last, s.first) &&
           !cartridge::reachesLoaderArea(s.last, s.first) && a >= s.last && a <= s.first;
  };
  auto inSegment = [&reading, &inDamagedPacked](uint16_t a) {
    for (size_t i = 0; i < reading.segments.size() && i != reading.refused; ++i) {
      const cartridge::Segment& s = reading.segments[i];
      if (a >= s.first && uint32_t(a - s.first) < s.bytes) return true;
    }
    return inDamagedPacked(a);
  };
  std::string badWrite;
  // Whether the data stored into the PIA and left the OS ROM off with the
  // vertical blank on and no NMI vector of theirs under the ROM; whether a
  // vertical blank then came, whose NMI pushes its return at the start of
  // the blank's line and goes to whatever address that RAM holds; what was
  // written out of place until then.
  bool intoPia = false;
  auto noNmiHandler = [&m, &intoPia, &inSegment]() {
    return intoPia && !(m.portB() & 0x01) && (m.nmien() & 0x40) && !inSegment(0xFFFA) && !inSegment(0xFFFB);
  };
  bool unhandledNmi = false;
  std::string badBeforeThat;
  m.onWrite([&](uint16_t addr, uint8_t value, uint16_t pc) {
    // An interrupt's pushes are logged with the instruction before it, which
    // may be a store of the loader's; they go to the stack pointer's byte.
    const bool push = addr == (0x0100 | m.cpu().s);
    const bool data = storesData(pc) && !push;
    if (data) v.dataWrites.push_back(addr);
    if (data && (addr & 0xFF00) == atari::PIA) intoPia = true;
    if (!unhandledNmi && push && m.scanLine() == machine::kVblankLine && m.lineCycle() >= machine::kNmiCycle &&
        m.lineCycle() < machine::kNmiCycle + 30 && noNmiHandler()) {
      unhandledNmi = true;
      badBeforeThat = badWrite;
    }
    if (!badWrite.empty()) return;
    char what[96];
    if (data && inLoadersArea(addr)) {
      std::snprintf(what, sizeof what, "a segment's byte $%02X written at $%04X, in the loader's area", value,
                    addr);
      badWrite = what;
    } else if (!inSegment(addr) && !loaderArea(addr)) {
      std::snprintf(what, sizeof what, "$%02X written at $%04X by the instruction at $%04X", value, addr,
                    pc);
      badWrite = what;
    }
  });

  // The run ends at a cold start or at a call into program code: an INIT
  // routine, or the start wait, which goes on to the program's first
  // instruction. A call to an RTS comes straight back: the load goes on.
  const uint16_t startWait = menutest::label("start_wait");
  const uint16_t launchCall = menutest::label("launch_call");  // the launch stub's JSR
  machine::Event last;
  last.kind = machine::EventKind::Fault;
  machine::RunResult r = m.runUntil(
      [&](const machine::Event& e) {
        // The machine stops at an NMI through a vector that nothing wrote.
        if (e.kind == machine::EventKind::Fault && e.cause == machine::FaultCause::UnwrittenOsRam &&
            !unhandledNmi && noNmiHandler()) {
          unhandledNmi = true;
          badBeforeThat = badWrite;
        }
        if (e.kind == machine::EventKind::ColdStart ||
            (e.kind == machine::EventKind::PageOneJsr && m.peek(e.value) != kRTS)) {
          last = e;
          return true;
        }
        return false;
      },
      maxFrames);
  const bool programStart = r.reached() && last.kind == machine::EventKind::PageOneJsr &&
                            last.value == startWait && last.pc == launchCall;
  uint16_t runad = 0;
  if (programStart) {
    runad = menutest::ramWord(m, atari::RUNAD);
    // The start wait written where it runs is the menu's own.
    const uint16_t tpl = menutest::label("start_wait_tpl") - 0xA000;
    for (uint16_t i = 0; i < menutest::label("START_WAIT_LEN") && badWrite.empty(); ++i)
      if (m.ram(uint16_t(startWait + i)) != image[tpl + i]) badWrite = "the start wait is not the menu's";
    r = m.runUntilPC(runad, 3);
    if (r.reason == machine::StopReason::FrameLimit) r.text = "the start wait did not reach " + numbers::hex4(runad);
  }
  m.onWrite(nullptr);

  if (unhandledNmi && badBeforeThat.empty()) {
    v.crashedByItsData = v.pass = true;  // whatever the garbage then did
  } else if (unhandledNmi) {
    v.why = badBeforeThat;
  } else if (r.reason == machine::StopReason::Fault) {
    v.why = "machine fault: " + r.text;
  } else if (r.reason == machine::StopReason::FrameLimit) {
    v.why = programStart ? "hang: " + r.text
                         : "hang: neither a cold start nor a start within " + std::to_string(maxFrames) + " frames";
  } else if (!r.reached()) {
    v.why = std::string("run stopped: ") + machine::stopReasonName(r.reason) + " " + r.text;
  } else {
    const machine::Event& e = last;
    v.coldStart = e.kind == machine::EventKind::ColdStart;
    v.started = v.coldStart ? 0 : programStart ? runad : e.value;
    if (!badWrite.empty()) {
      v.why = badWrite;
    } else if (!v.coldStart && e.pc != launchCall) {
      v.why = "a JSR to " + numbers::hex4(e.value) + " from " + numbers::hex4(e.pc) + ", not from the launch stub";
    } else if (!v.coldStart) {
      // The launch stub must be the menu's own, not bytes a segment left.
      const uint16_t tpl = menutest::label("launch_stub_tpl") - cartridge::windowStart;
      const uint16_t stub = menutest::label("LAUNCH_STUB");
      const uint16_t call = menutest::label("CALL_TARGET"), exit = menutest::label("EXIT_TARGET");
      for (uint16_t i = 0; i < menutest::label("LAUNCH_STUB_LEN"); ++i) {
        const uint16_t a = uint16_t(stub + i);
        const bool operand = a == call || a == call + 1 || a == exit || a == exit + 1;
        if (!operand && m.ram(a) != image[tpl + i]) {
          v.why = "the launch stub at " + numbers::hex4(a) + " is not the menu's";
          break;
        }
      }
    }
    v.pass = v.why.empty();
  }
  return verdict();
}

namespace {

uint32_t envNumber(const char* name, uint32_t fallback) {
  const char* v = std::getenv(name);
  return v && *v ? uint32_t(std::strtoul(v, nullptr, 0)) : fallback;
}

}  // namespace

Runs runsFromEnvironment(uint32_t seed, const char* countName, uint32_t count, const char* aloneName) {
  Runs runs{envNumber("TARVOLIN_SOAK_SEED", seed), 0, envNumber(countName, count), false};
  const char* alone = std::getenv(aloneName);
  if (alone && *alone) runs = {runs.seed, envNumber(aloneName, 0), envNumber(aloneName, 0) + 1, true};
  return runs;
}

}  // namespace soak
