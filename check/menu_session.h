// The menu on the test machine, driven as a user drives it: power on, wait
// until the menu shows, turn to a page by its keys, press an entry's
// letter, run on to the hand-over. The checker (its screen check and every
// entry's start), the studio's pictures and the tests drive the menu
// through this one session, so that they all hold the keys as long and wait
// as long, and all know the menu's screen by the same test.
//
//   auto m = check::MenuSession::powerOn(image, profile, config);
//   check::MenuSession menu(*m, layout, entries);
//   if (menu.waitForMenu(menu.framesFor(2.0)).up) {
//     menu.showPage(1);                     // by the > key
//     menu.choose(30);                      // page 2's letter E, let go
//     menu.runToHandOver(120);
//   }
//
// The menu's screen is known by what the display shows, wherever its
// memory lies (bank 0's window, or RAM): the logo's 16 lines of mode F, one
// after the other in memory, and right below them the page's title rows of
// mode 2, 8 scan lines each, one after the other in memory.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "cartridge.h"
#include "machine.h"

namespace check {

// Which display lines show the logo and each title row, by scan line; -1
// where none does.
struct MenuLines {
  int logo[cartridge::logoLines];
  std::vector<std::array<int, 8>> rows;  // a page's title rows
  bool complete() const;
};

// Where the display lines show the menu of `layout`.
MenuLines findMenuLines(const cartridge::Layout& layout, const std::vector<machine::LineShot>& lines);

class MenuSession {
 public:
  // How long the session holds and waits, in frames: the menu runs
  // settleFrames after its screen first shows before it is looked at (it
  // draws its rows over a few frames, and its loop takes keys a frame
  // after its screen shows on PAL); a letter is held keyFrames; a page key
  // is held pageKeyFrames and let go as long, and the page is looked at
  // pageShownFrames after the last one.
  static constexpr int settleFrames = 3;
  static constexpr int keyFrames = 3;
  static constexpr int pageKeyFrames = 2;
  static constexpr int pageShownFrames = 8;

  // A machine of `config` with the image in as a cartridge of `profile`,
  // powered on: its banking shows the profile's power-on bank.
  static std::unique_ptr<machine::Machine> powerOn(const std::vector<uint8_t>& image,
                                                   const cartridge::Profile& profile,
                                                   machine::Config config = {});
  // The frames of `seconds` of the machine's time (one more, so never 0).
  static int framesFor(const machine::Machine& m, double seconds);

  // Drives `m`, which shows a menu of `layout` offering `entries` entries
  // (its pages follow from them), now at its first page.
  MenuSession(machine::Machine& m, const cartridge::Layout& layout, int entries);

  machine::Machine& machine() { return m_; }
  int pages() const { return pages_; }
  int page() const { return page_; }  // the page shown, 0 first
  // Where the display showed the menu when the session last looked.
  const MenuLines& lines() const { return lines_; }
  const std::vector<machine::LineShot>& shownLines() const { return shown_; }

  struct Shown {
    bool up = false;           // the menu shows whole
    machine::RunResult stop;   // unless the machine stopped: then why
  };
  // Runs frame by frame, at most `frames`, until the display shows the
  // whole menu, then settleFrames more, and looks again.
  Shown waitForMenu(int frames);
  // Turns to page `page` (0 first) by the page keys, > forward and <
  // back, the shorter way round, and looks once it shows.
  Shown showPage(int page);
  // Turns to entry `entry`'s page as showPage does, but without looking,
  // and presses its letter, held keyFrames, then let go. Returns with the
  // machine at the frame the letter goes down (or where it stopped); the
  // session's script lets it go.
  machine::RunResult choose(int entry);
  // Runs until the menu hands over, at most `frames`: the display no longer
  // shows the menu (it turns ANTIC off for the hand-over; a frame limit when
  // it still shows). Lets go of every input there, as the user lifts the
  // finger that chose.
  machine::RunResult runToHandOver(int frames);

 private:
  machine::Machine& m_;
  const cartridge::Layout& layout_;
  int pages_;
  int page_ = 0;
  MenuLines lines_;
  std::vector<machine::LineShot> shown_;

  // The page keys from the page shown to `page`, in a script from now on;
  // returns the frame after the last one is let go.
  uint64_t turnScript(int page, std::vector<machine::ScriptStep>& script);
  bool look();
};

}  // namespace check
