// Menu input and selection: letter keys, random picks, one step per press of
// the console keys and joysticks, and the choose request.
#include <gtest/gtest.h>

#include <set>

#include "menu.h"

using namespace menutest;
using machine::Direction;

namespace {

// Runs a fresh machine to the label menu_loop, so a test's input arrives with the menu already
// polling. A boot that falls short is reported by EXPECT, but the machine is still returned. The
// seed goes into the machine's configuration; the random-pick tests vary it.
std::unique_ptr<machine::Machine> menu(const Bytes& car, uint32_t seed = 1) {
  machine::Config c;
  c.seed = seed;
  auto m = boot(car, c);
  EXPECT_TRUE(m->runUntilPC(label("menu_loop")).reached());
  return m;
}

const uint8_t kKeyA = machine::letterKeyCode('A'), kKeyB = machine::letterKeyCode('B'),
              kKeyE = machine::letterKeyCode('E'), kKeyF = machine::letterKeyCode('F'),
              kKeyZ = machine::letterKeyCode('Z');

}  // namespace

// runToLoader gives the chosen entry counted from 0, while the mark program stores its entry plus
// 1. Z in a menu of 26 therefore gives entry 25 and mark 26.
TEST(MenuInput, LetterKeyChoosesItsEntry) {
  struct Case {
    int size;
    uint8_t key;
    int entry;
  };
  const Case cases[] = {{5, kKeyA, 0}, {5, kKeyE, 4}, {26, kKeyZ, 25}, {26, 0x23 /* N */, 13}};
  for (const Case& c : cases) {
    SCOPED_TRACE("size " + std::to_string(c.size) + " entry " + std::to_string(c.entry));
    auto m = menu(markCart(c.size));
    m->holdKey(c.key);
    EXPECT_EQ(runToLoader(*m), c.entry);
    // And the program of that entry is the one that starts.
    ASSERT_TRUE(m->runUntilPC(kMarkCode + 5).reached());
    EXPECT_EQ(m->ram(kMarkAddr), c.entry + 1);
  }
}

// With five entries only A to E are valid letters. SHIFT and CONTROL set bits 6 and 7 of the key
// code, so A pressed with either must not count as plain A.
TEST(MenuInput, OtherKeysPickAnEntryAtRandom) {
  const struct {
    const char* name;
    uint8_t key;
  } keys[] = {{"F beyond the menu", kKeyF}, {"digit 1", 0x1F}, {"space", 0x21}, {"RETURN", 0x0C},
              {"ESC", 0x1C}, {"SHIFT+A", uint8_t(0x40 | kKeyA)}, {"CONTROL+A", uint8_t(0x80 | kKeyA)}};
  for (const auto& k : keys) {
    SCOPED_TRACE(k.name);
    std::set<int> picked;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
      auto m = menu(markCart(5), seed);
      // Waits 0 to 3 frames, so the moment of the key press varies along with the seed.
      m->runFrames(int(seed % 4));
      m->holdKey(k.key);
      int entry = runToLoader(*m);
      // runToLoader returns -1 when no load starts. The assertion ends the test there, before -1
      // could enter the set and count as a distinct pick.
      ASSERT_GE(entry, 0);
      EXPECT_LT(entry, 5);
      picked.insert(entry);
    }
    // Asks only that the pick varies over the 12 seeds, not that it is evenly spread.
    EXPECT_GE(picked.size(), 2u) << "the same entry every time";
  }
}

// No entry is highlighted at first: a first step forward lands on entry 0, a first step back on
// the last. With three entries, four steps forward visit 0, 1, 2, 0 and four back visit 2, 1, 0,
// 2.
TEST(MenuInput, StepsThenChoose) {
  struct Case {
    const char* name;
    int size;
    std::vector<std::pair<int, Direction>> steps;  // stick -1: console SELECT/OPTION
    int entry;
  };
  const auto fwd = std::make_pair(-1, Direction::Down);  // SELECT
  const auto back = std::make_pair(-1, Direction::Up);   // OPTION
  const Case cases[] = {
      {"SELECT once", 3, {fwd}, 0},
      {"SELECT three times", 3, {fwd, fwd, fwd}, 2},
      {"SELECT wraps to the first", 3, {fwd, fwd, fwd, fwd}, 0},
      {"OPTION from the start: the last", 3, {back}, 2},
      {"OPTION three times", 3, {back, back, back}, 0},
      {"OPTION wraps to the last", 3, {back, back, back, back}, 2},
      {"stick 1 down twice", 5, {{0, Direction::Down}, {0, Direction::Down}}, 1},
      {"stick 2 down, stick 1 up", 5, {{1, Direction::Down}, {1, Direction::Down}, {0, Direction::Up}}, 0},
      {"stick 2 up", 5, {{1, Direction::Up}}, 4},
      {"left, right and diagonals do nothing", 5,
       {{0, Direction::Down}, {0, Direction::Left}, {0, Direction::Right}, {1, Direction::DownLeft},
        {0, Direction::UpRight}},
       0},
  };
  for (const Case& c : cases) {
    // Each case runs on a new machine per chooser, so no highlight or latch carries over.
    for (int chooser = 0; chooser < 3; ++chooser) {  // START, fire 1, fire 2
      SCOPED_TRACE(std::string(c.name) + ", chosen with " +
                   (chooser == 0 ? "START" : chooser == 1 ? "fire 1" : "fire 2"));
      auto m = menu(markCart(c.size));
      for (auto [which, d] : c.steps) {
        if (which < 0)
          tap(*m, d == Direction::Down ? selectKey(*m) : optionKey(*m));
        else
          tap(*m, stick(*m, which, d));
      }
      // The chooser is pressed after every step has been released, and stays down while the loader
      // is awaited.
      if (chooser == 0)
        startKey (*m)(true);
      else
        fire(*m, chooser - 1)(true);
      EXPECT_EQ(runToLoader(*m), c.entry);
    }
  }
}

TEST(MenuInput, ChooseBeforeAnyStepPicksAtRandom) {
  std::set<int> picked;
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    auto m = menu(markCart(4), seed);
    m->runFrames(int(seed % 3));
    // Odd seeds choose with START and even ones with the first stick's fire button, so both routes
    // add to the same set of picks.
    if (seed % 2) m->setConsole(true, false, false);
    else m->setFire(0, true);
    int entry = runToLoader(*m);
    ASSERT_GE(entry, 0);
    EXPECT_LT(entry, 4);
    picked.insert(entry);
  }
  EXPECT_GE(picked.size(), 2u);
}

// The first step highlights entry 0, so an expected entry of 0 means one step was counted and 1
// means two. Each drive ends with its inputs released, then START reveals where the highlight
// stands.
TEST(MenuInput, OnePressOneStep) {
  struct Case {
    const char* name;
    std::function<void(machine::Machine&)> drive;
    int entry;
  };
  const Case cases[] = {
      {"SELECT held for 40 frames",
       [](machine::Machine& m) { tap(m, selectKey(m), 40); }, 0},
      {"SELECT released for one frame and pressed again",
       [](machine::Machine& m) { tap(m, selectKey(m), 3, 1); tap(m, selectKey(m), 3, 1); }, 1},
      {"SELECT then SELECT+OPTION clears the latch",
       [](machine::Machine& m) {
         m.setConsole(false, true, false); m.runFrames(3);
         m.setConsole(false, true, true); m.runFrames(3);   // nothing, latch cleared
         m.setConsole(false, true, false); m.runFrames(3);  // so a second step
         m.setConsole(false, false, false); m.runFrames(2);
       }, 1},
      {"stick held down, then diagonal, then down again",
       [](machine::Machine& m) {
         // The first Down steps to entry 0. The diagonal makes no step but ends the press, so the
         // second Down steps to entry 1 although the stick was never centred.
         m.setStick(0, Direction::Down); m.runFrames(3);
         m.setStick(0, Direction::DownRight); m.runFrames(3);
         m.setStick(0, Direction::Down); m.runFrames(3);
         m.setStick(0, Direction::None); m.runFrames(2);
       }, 1},
      {"both sticks down at once do nothing and clear the latch",
       [](machine::Machine& m) {
         m.setStick(0, Direction::Down); m.runFrames(3);
         m.setStick(1, Direction::Down); m.runFrames(3);
         // Centring the second stick leaves the first one still down. As the latch was cleared,
         // that counts as a new press and makes the second step.
         m.setStick(1, Direction::None); m.runFrames(3);
         m.setStick(0, Direction::None); m.runFrames(2);
       }, 1},
      {"START with another console key does nothing",
       [](machine::Machine& m) {
         tap(m, selectKey(m));
         // START goes straight from being paired with OPTION to being paired with SELECT, never
         // down alone, so neither a choice nor a further step may follow the first tap.
         m.setConsole(true, false, true); m.runFrames(5);
         m.setConsole(true, true, false); m.runFrames(5);
         m.setConsole(false, false, false); m.runFrames(2);
       }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = menu(markCart(5));
    c.drive(*m);
    // Bit 7 of $00 must still be clear before START is pressed; otherwise the drive itself made
    // the choice and the entry checked below would prove nothing about START.
    EXPECT_EQ(m->ram(0x00) & 0x80, 0) << "no choice yet";
    m->setConsole(true, false, false);
    EXPECT_EQ(runToLoader(*m), c.entry);
  }
}

TEST(MenuInput, DirectionHeldWithFireChoosesOnceTheStickIsCentred) {
  auto m = menu(markCart(5));
  m->setStick(1, Direction::Down);
  m->setFire(1, true);
  EXPECT_EQ(runToLoader(*m, 20), -1) << "chosen while the direction is held";
  // The low bits of $00 hold the highlight counted from 1, so 1 is entry 0: the direction made its
  // single step even with fire down.
  EXPECT_EQ(m->ram(0x00), 1);
  // Fire stays held throughout, so centring the stick is the only change that lets the choice
  // through.
  m->setStick(1, Direction::None);
  EXPECT_EQ(runToLoader(*m), 0);
}

TEST(MenuInput, LetterKeyWhileSelectIsHeldChoosesTheLetter) {
  auto m = menu(markCart(5));
  m->setConsole(false, true, false);
  m->runFrames(3);
  // SELECT is still down and has already highlighted entry 0, so a result of 4 can come only from
  // the letter.
  m->holdKey(kKeyE);
  EXPECT_EQ(runToLoader(*m), 4);
}

TEST(MenuInput, StartHeldWhileTheMenuStartsPicksAtRandom) {
  // Uses boot rather than menu, because START has to be down before the menu loop is first
  // reached.
  auto m = boot(markCart(5));
  m->setConsole(true, false, false);
  int entry = runToLoader(*m);
  EXPECT_GE(entry, 0);
  EXPECT_LT(entry, 5);
}

// A line without a program hides nothing: the entries after it move up and
// every one can be chosen, by its letter, by the highlight and at random.
TEST(MenuInput, EntriesAfterAnEmptyLineMoveUpAndCanAllBeChosen) {
  auto entries = markEntries(5);
  entries[2] = {"Gone", {}, true};
  entries[0] = {"Gone too", {}, true};
  const Bytes car = buildCart(entries);  // entries B, D, E as A, B, C
  // Marks keep the numbers of the original five lines, so letter B, now entry 1, must start the
  // program marked 4.
  const uint8_t marks[] = {2, 4, 5};
  for (int letter = 0; letter < 3; ++letter) {
    auto m = menu(car);
    m->holdKey(machine::letterKeyCode(char('A' + letter)));
    EXPECT_EQ(runToLoader(*m), letter);
    ASSERT_TRUE(m->runUntilPC(kMarkCode + 5).reached());
    EXPECT_EQ(m->ram(kMarkAddr), marks[letter]);
  }
  std::set<int> picked;
  for (uint32_t seed = 1; seed <= 16; ++seed) {
    auto m = menu(car, seed);
    m->holdKey(kKeyE);  // no entry on that row: any entry
    int entry = runToLoader(*m);
    EXPECT_TRUE(entry >= 0 && entry < 3) << entry;
    picked.insert(entry);
  }
  // All three remaining entries must turn up within the 16 seeds, so one that random picks cannot
  // reach fails here.
  EXPECT_EQ(picked.size(), 3u);
  auto m = menu(car);
  tap(*m, optionKey(*m));  // from the start: the last entry
  // The highlight counts from 1 over the remaining entries, so the last is 3; a 5 would mean the
  // empty lines were still counted.
  EXPECT_EQ(m->ram(0x00), 3);
}
