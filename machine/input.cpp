// The inputs: console keys, joysticks, fire buttons, the keyboard and RESET,
// as held states and as a script of changes by frame.
#include "impl.h"

namespace machine {

uint8_t letterKeyCode(char letter) {
  static const uint8_t codes[26] = {0x3F, 0x15, 0x12, 0x3A, 0x2A, 0x38, 0x3D, 0x39, 0x0D,
                                    0x01, 0x05, 0x00, 0x25, 0x23, 0x08, 0x0A, 0x2F, 0x28,
                                    0x3E, 0x2D, 0x0B, 0x10, 0x2E, 0x16, 0x2B, 0x17};
  // Keeps the index within 0..25. Lower-case letters fail the test too, so callers pass capitals:
  // 'C' reads entry 2, 0x12.
  if (letter < 'A' || letter > 'Z') return 0xFF;
  return codes[letter - 'A'];
}

namespace {

// A step of `action` at frame `f`, its other fields as they start.
ScriptStep stepAt(uint64_t f, ScriptStep::Action action) {
  ScriptStep s;
  s.frame = f;
  s.action = action;
  return s;
}

}  // namespace

// Each helper sets just the fields applyStep() reads for its action and leaves the others at the
// struct's defaults.
ScriptStep ScriptStep::console(uint64_t f, bool start, bool select, bool option) {
  ScriptStep s = stepAt(f, Action::Console);
  s.start = start;
  s.select = select;
  s.option = option;
  return s;
}
ScriptStep ScriptStep::stickTo(uint64_t f, int stick, Direction d) {
  ScriptStep s = stepAt(f, Action::Stick);
  s.stick = stick;
  s.direction = d;
  return s;
}
ScriptStep ScriptStep::fire(uint64_t f, int stick, bool held) {
  ScriptStep s = stepAt(f, Action::Fire);
  s.stick = stick;
  s.held = held;
  return s;
}
ScriptStep ScriptStep::key(uint64_t f, uint8_t code) {
  ScriptStep s = stepAt(f, Action::Key);
  s.kbcode = code;
  return s;
}
ScriptStep ScriptStep::releaseKey(uint64_t f) { return stepAt(f, Action::ReleaseKey); }
ScriptStep ScriptStep::reset(uint64_t f) { return stepAt(f, Action::Reset); }

// Serves both the script and the Machine's direct setters. The step's frame is not looked at here,
// so the caller decides when it is due.
void Machine::Impl::applyStep(const ScriptStep& s) {
  switch (s.action) {
    case ScriptStep::Action::Console: gtia.setConsole(s.start, s.select, s.option); break;
    case ScriptStep::Action::Stick: pia.setStick(s.stick, s.direction); break;
    case ScriptStep::Action::Fire: gtia.setTrigger(s.stick, s.held); break;
    case ScriptStep::Action::Key: pokey.pressKey(s.kbcode); break;
    case ScriptStep::Action::ReleaseKey: pokey.releaseKey(); break;
    // Just a flag: run() takes the RESET between instructions, ahead of any interrupt.
    case ScriptStep::Action::Reset: resetPending = true; break;
  }
}

// Relies on setScript() having sorted the steps. Testing <= also catches frames already past: with
// steps at 0, 3 and 5 and the clock in frame 3, the first two are applied and scriptNext stays on
// the third.
void Machine::Impl::applyScript() {
  while (scriptNext < script.size() && script[scriptNext].frame <= clock.frame)
    applyStep(script[scriptNext++]);
}

}  // namespace machine
