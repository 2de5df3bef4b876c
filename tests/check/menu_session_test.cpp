// The menu session that the checker, the studio's pictures and the tests
// drive the menu through: it waits for the menu, turns its pages by their
// keys the shorter way round, chooses an entry by its letter and runs on to
// the hand-over, after which the entry's own program starts.
#include <gtest/gtest.h>

#include "binary_load.h"
#include "builds.h"
#include "menu.h"
#include "menu_session.h"

using namespace tests;
using check::MenuSession;

namespace {

std::vector<uint8_t> imageOf(const Bytes& car) {
  return std::vector<uint8_t>(car.begin() + cartridge::carHeaderLength, car.end());
}

TEST(MenuSession, WaitsTurnsChoosesAndHandsOverAsAUserDoes) {
  const int n = 60;  // pages of 26, 26 and 8 entries
  const Bytes& car = menutest::markCart(n);
  for (const int entry : {0, 30, 55, 59}) {
    SCOPED_TRACE("entry " + std::to_string(entry));
    auto m = MenuSession::powerOn(imageOf(car), cartridge::writtenProfile);
    MenuSession menu(*m, cartridge::writtenLayout, n);
    EXPECT_EQ(menu.pages(), 3);
    const MenuSession::Shown up = menu.waitForMenu(MenuSession::framesFor(*m, 2.0));
    ASSERT_TRUE(up.up) << up.stop.text;
    EXPECT_TRUE(menu.lines().complete());
    EXPECT_EQ(menutest::displayedRows(*m), menutest::pageRows(n, 0));
    // Every page by its keys, the last one back from the first (the shorter
    // way round), then the first again.
    for (const int page : {2, 1, 0}) {
      const MenuSession::Shown shown = menu.showPage(page);
      ASSERT_TRUE(shown.up) << "page " << page << ": " << shown.stop.text;
      EXPECT_EQ(menu.page(), page);
      EXPECT_EQ(menutest::shownPage(*m), page);
      EXPECT_EQ(menutest::displayedRows(*m), menutest::pageRows(n, page));
    }
    ASSERT_TRUE(menu.choose(entry).reached());
    EXPECT_EQ(menutest::shownPage(*m), entry / 26);
    ASSERT_TRUE(menu.runToHandOver(60).reached());
    EXPECT_FALSE(check::findMenuLines(cartridge::writtenLayout, m->displayedLines()).complete());
    ASSERT_TRUE(menutest::runToProgramStart(*m).reached());
    ASSERT_TRUE(m->runUntilPC(kMarkCode + 5, 2).reached());
    EXPECT_EQ(m->ram(kMarkAddr), uint8_t(entry + 1)) << "the entry's own program";
  }
}

// Where the menu does not show, the session says so: a lone entry, which
// the menu starts at once, and a machine that stops.
TEST(MenuSession, SaysWhenTheMenuDoesNotShow) {
  const Bytes& lone = menutest::markCart(1);
  auto m = MenuSession::powerOn(imageOf(lone), cartridge::writtenProfile);
  MenuSession menu(*m, cartridge::writtenLayout, 1);
  const MenuSession::Shown shown = menu.waitForMenu(MenuSession::framesFor(*m, 2.0));
  EXPECT_FALSE(shown.up);
  EXPECT_TRUE(shown.stop.reached()) << "time ran out, the machine did not stop";
  EXPECT_EQ(m->ram(kMarkAddr), 1) << "its program runs";

  // The menu's code at $B000 made a BRK: the machine stops.
  std::vector<uint8_t> image = imageOf(menutest::markCart(2));
  image[cartridge::menuStart - cartridge::windowStart] = 0x00;
  auto broken = MenuSession::powerOn(image, cartridge::writtenProfile);
  MenuSession brokenMenu(*broken, cartridge::writtenLayout, 2);
  const MenuSession::Shown stopped = brokenMenu.waitForMenu(MenuSession::framesFor(*broken, 2.0));
  EXPECT_FALSE(stopped.up);
  EXPECT_FALSE(stopped.stop.reached());
  EXPECT_FALSE(stopped.stop.text.empty());
}

}  // namespace
