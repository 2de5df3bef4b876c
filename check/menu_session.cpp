// The menu session: the keys held and the frames waited, once for every
// part that drives the menu.
#include "menu_session.h"

#include <algorithm>

namespace check {

using machine::LineShot;
using machine::Machine;
using machine::RunResult;
using machine::ScriptStep;

namespace {

constexpr uint8_t keyNextPage = machine::kKeyGreater, keyPreviousPage = machine::kKeyLess;

}  // namespace

bool MenuLines::complete() const {
  for (int line : logo)
    if (line < 0) return false;
  for (const auto& row : rows)
    for (int line : row)
      if (line < 0) return false;
  return true;
}

// All or nothing: positions are filled in only after every line of a candidate has matched, so the
// result is either complete or -1 throughout. The topmost match wins.
MenuLines findMenuLines(const cartridge::Layout& layout, const std::vector<LineShot>& lines) {
  using cartridge::logoLines;
  MenuLines found;
  std::fill(std::begin(found.logo), std::end(found.logo), -1);
  found.rows.resize(layout.pageRows);
  for (auto& row : found.rows) std::fill(std::begin(row), std::end(row), -1);
  const int rowLines = int(layout.pageRows) * 8;
  // The bound keeps every index below inside `lines`, and a list too short for a menu gives no
  // pass. With 26 rows a menu takes 16 + 208 = 224 lines, so in a list of 240 l goes no further
  // than 16.
  for (int l = 0; l + int(logoLines) + rowLines <= int(lines.size()); l++) {
    auto shows = [&](int at, uint8_t mode, uint16_t address, int row) {
      const LineShot& s = lines[at];
      return s.kind == LineShot::Hires && s.mode == mode && s.address == address && s.row == row;
    };
    const uint16_t logo = lines[l].address;
    bool all = true;
    for (uint32_t i = 0; all && i < logoLines; i++)
      all = shows(l + int(i), 15, uint16_t(logo + i * layout.screenRowLength), 0);
    const int first = l + int(logoLines);
    const uint16_t rows = lines[first].address;
    for (int i = 0; all && i < rowLines; i++)
      all = shows(first + i, 2, uint16_t(rows + (i / 8) * layout.screenRowLength), i % 8);
    if (!all) continue;
    for (uint32_t i = 0; i < logoLines; i++) found.logo[i] = l + int(i);
    for (int i = 0; i < rowLines; i++) found.rows[size_t(i / 8)][size_t(i % 8)] = first + i;
    break;
  }
  return found;
}

std::unique_ptr<Machine> MenuSession::powerOn(const std::vector<uint8_t>& image,
                                               const cartridge::Profile& profile, machine::Config config) {
  auto m = std::make_unique<Machine>(config);
  m->loadCartridge(image, profile);
  m->powerOn();
  return m;
}

// The fraction is cut off before the one is added: 2.5 frames give 3, and so do exactly 2.
int MenuSession::framesFor(const Machine& m, double seconds) {
  return int(seconds * m.cyclesPerSecond() / (machine::kCyclesPerLine * m.linesPerFrame())) + 1;
}

// Machine and layout are held by reference and must outlive the session. A negative entry count is
// taken as 0.
MenuSession::MenuSession(Machine& m, const cartridge::Layout& layout, int entries)
    : m_(m), layout_(layout), pages_(int(layout.pageCount(uint32_t(std::max(entries, 0))))) {}

// Both are replaced together, also on failure, because the numbers in lines_ are indices into
// shown_.
bool MenuSession::look() {
  shown_ = m_.displayedLines();
  lines_ = findMenuLines(layout_, shown_);
  return lines_.complete();
}

MenuSession::Shown MenuSession::waitForMenu(int frames) {
  for (int frame = 0; frame < frames; frame++) {
    const RunResult run = m_.runFrames(1);
    if (!run.reached()) return {false, run};
    // Tested on a temporary, so lines_ and shown_ change only once the menu has settled. The
    // settling frames come on top of `frames`.
    if (!findMenuLines(layout_, m_.displayedLines()).complete()) continue;
    if (!m_.runFrames(settleFrames).reached()) continue;
    if (look()) return {true, {}};
  }
  return {false, {}};
}

uint64_t MenuSession::turnScript(int page, std::vector<ScriptStep>& script) {
  // Adding pages_ keeps the remainder from going negative for pages 0 to pages_ - 1. Of 5 pages,
  // going from 0 to 4 is 4 forward or 1 back, so < is pressed once; a tie goes forward.
  const int forward = (page - page_ + pages_) % pages_, back = pages_ - forward;
  const int turns = std::min(forward, back);
  uint64_t at = m_.frame();
  // Two turns from frame 100 press at 100 and 104, let go at 102 and 106, and return 108 + 8 =
  // 116.
  for (int i = 0; i < turns; i++, at += 2 * pageKeyFrames) {
    script.push_back(ScriptStep::key(at, forward <= back ? keyNextPage : keyPreviousPage));
    script.push_back(ScriptStep::releaseKey(at + pageKeyFrames));
  }
  if (turns) at += pageShownFrames;
  // Set before the keys have run: the caller must run the script up to the returned frame for this
  // to hold.
  page_ = page;
  return at;
}

MenuSession::Shown MenuSession::showPage(int page) {
  std::vector<ScriptStep> script;
  const uint64_t at = turnScript(page, script);
  m_.setScript(script);
  // With no page to turn, no frame is run and the current display is looked at.
  if (at > m_.frame()) {
    const RunResult run = m_.runFrames(int(at - m_.frame()));
    if (!run.reached()) return {false, run};
  }
  return {look(), {}};
}

RunResult MenuSession::choose(int entry) {
  std::vector<ScriptStep> script;
  // With 26 rows, entry 30 is on page 1 (0 first), and the remainder 4 gives E.
  const uint64_t at = turnScript(entry / int(layout_.pageRows), script);
  const char letter = char('A' + entry % int(layout_.pageRows));
  script.push_back(ScriptStep::key(at, machine::letterKeyCode(letter)));
  script.push_back(ScriptStep::releaseKey(at + keyFrames));
  m_.setScript(script);
  // EntryRun::run starts the entry's clock where this ends, so page turning does not use up its
  // time.
  return m_.runFrames(int(at - m_.frame()));
}

RunResult MenuSession::runToHandOver(int frames) {
  RunResult run;
  // Stands as the result when `frames` is 0 or less and the loop never runs.
  run.reason = machine::StopReason::FrameLimit;
  for (int frame = 0; frame < frames; frame++) {
    run = m_.runFrames(1);
    if (!run.reached() || !findMenuLines(layout_, m_.displayedLines()).complete()) break;
    // A frame that ran through with the menu still showing counts as the limit, unless a later one
    // breaks out with its own result.
    run.reason = machine::StopReason::FrameLimit;
  }
  m_.releaseKey();
  m_.setConsole(false, false, false);
  for (int stick : {0, 1}) {
    m_.setFire(stick, false);
    m_.setStick(stick, machine::Direction::None);
  }
  return run;
}

}  // namespace check
