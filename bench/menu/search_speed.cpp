// search_speed: how many frames the menu's search takes to show its page of
// matches whole, on the test machine, from the frame in which a key goes
// down to the first frame whose title rows, as ANTIC fetched them, are all
// the new page's. A cartridge of 255 entries with titles of 35 characters
// made of common words; NTSC and PAL; a text typed letter by letter (a
// common letter first, which most titles hold), taken back with DELETE,
// typed again, a text no title holds, texts of characters that nearly every
// title holds but none or few in that order, a text of two such pairs that
// none holds together, a text that only the last title holds, and ESC,
// which shows the list where it was. Prints the worst beside its target.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "menu.h"

using namespace menutest;

namespace {

constexpr int kEntries = 255, kTarget = 6;
constexpr uint8_t kSlash = 0x26, kEsc = 0x1C, kDelete = 0x34, kSpace = 0x21;

// Titles of 35 characters: words drawn from a list, the same every run.
std::vector<std::string> titles() {
  static const char* words[] = {"Return", "of", "the", "Star", "Raiders", "Dungeon", "Master", "Rescue",
                                "on", "Fractalus", "River", "Boulder", "Dash", "Jumpman", "Mission",
                                "Space", "Quest", "Lee", "Fury", "Castle", "Wolf", "Pitfall", "II",
                                "Ghost", "Chase", "Drop", "Zone", "Mountain", "King", "Blue", "Max"};
  uint32_t seed = 12345;
  std::vector<std::string> list;
  for (int k = 0; k < kEntries; ++k) {
    std::string title;
    while (title.size() < 35) {
      seed = seed * 1103515245u + 12345u;
      if (!title.empty()) title += ' ';
      title += words[(seed >> 16) % (sizeof words / sizeof words[0])];
    }
    list.push_back(title.substr(0, 35));
  }
  return list;
}

std::string upper(std::string s) {
  for (char& c : s) c = char(std::toupper(uint8_t(c)));
  return s;
}

// The first page of the entries whose titles hold `text`, as the menu
// shows it (all entries for an empty text).
std::vector<std::string> firstPage(const std::vector<std::string>& list, const std::string& text) {
  std::vector<std::string> rows;
  for (const std::string& title : list) {
    std::string shown = title;
    shown.erase(shown.find_last_not_of(' ') + 1);
    if (rows.size() < 26 && upper(shown).find(upper(text)) != std::string::npos)
      rows.push_back(std::string("  ") + char('A' + rows.size()) + ". " + shown);
  }
  rows.resize(26);
  return rows;
}

uint8_t keyOf(char c) { return c == ' ' ? kSpace : machine::letterKeyCode(char(std::toupper(uint8_t(c)))); }

}  // namespace

int main() {
  const std::vector<std::string> list = titles();
  std::vector<ListEntry> entries;
  for (int k = 0; k < kEntries; ++k) entries.push_back({list[size_t(k)], markProgram(uint8_t(k + 1))});
  const Bytes car = buildCart(entries);
  // What is typed, and the text it leaves; ESC closes the search.
  struct Step {
    uint8_t key;
    std::string text;
  };
  std::vector<Step> steps;
  std::string text;
  auto typed = [&](const std::string& s) {
    for (char c : s) steps.push_back({keyOf(c), text += c});
  };
  auto deleted = [&](int n) {
    for (int i = 0; i < n; ++i) {
      text.pop_back();
      steps.push_back({kDelete, text});
    }
  };
  typed("e");
  typed("r");
  typed("s");
  deleted(3);
  typed("the st");
  deleted(2);
  typed("qx");
  // Adversarial texts: characters that nearly every title holds, one after
  // the other in none (" e", "ae", "ie", "up", two blanks) or in few
  // ("ee"), three whose two pairs many titles hold apart but none together
  // ("eri"), and one whose only match is the last entry.
  deleted(6);
  typed(" e");
  deleted(2);
  typed("ae");
  deleted(2);
  typed("ie");
  deleted(2);
  typed("up");
  deleted(2);
  typed("ee");
  deleted(2);
  typed("  ");
  deleted(2);
  typed("eri");
  deleted(3);
  typed("ne bo");
  steps.push_back({kEsc, ""});
  int worst = 0;
  long keys = 0, frames = 0;
  for (bool pal : {false, true}) {
    machine::Config config;
    config.pal = pal;
    auto m = boot(car, config);
    if (!m->runUntilPC(label("menu_loop")).reached()) {
      std::fprintf(stderr, "the menu does not come up\n");
      return 1;
    }
    std::printf("%s: the menu loop starts %llu frames after power-on, the titles folded\n", pal ? "PAL " : "NTSC",
                static_cast<unsigned long long>(m->frame()));
    m->runFrames(6);
    m->holdKey(kSlash);
    m->runFrames(2);
    m->releaseKey();
    m->runFrames(3);
    int worstHere = 0;
    for (const Step& step : steps) {
      const std::vector<std::string> want = firstPage(list, step.text);
      // The page shown, and the search line saying the key was taken (a
      // key may leave the page as it was).
      const std::string line = step.key == kEsc ? "/ find" : "/ " + upper(step.text) + "_";
      auto shown = [&] { return displayedRows(*m) == want && pageLine(*m).rfind(line, 0) == 0; };
      m->holdKey(step.key);
      int n = 0;
      while (n < 60 && !shown()) {
        m->runFrames(1);
        if (++n == 2) m->releaseKey();
      }
      m->releaseKey();
      if (n >= 60) {
        std::fprintf(stderr, "the page for \"%s\" never showed\n", step.text.c_str());
        const std::vector<std::string> shown = displayedRows(*m);
        for (size_t r = 0; r < 4 && r < shown.size(); ++r)
          std::fprintf(stderr, "  shows \"%s\", wanted \"%s\"\n", shown[r].c_str(), want[r].c_str());
        return 1;
      }
      worstHere = std::max(worstHere, n);
      if (std::getenv("SEARCH_SPEED_STEPS")) std::printf("  \"%s\": %d frames\n", step.text.c_str(), n);
      frames += n;
      ++keys;
      m->runFrames(3);
    }
    std::printf("%s: worst %d frames over %zu keys\n", pal ? "PAL " : "NTSC", worstHere, steps.size());
    worst = std::max(worst, worstHere);
  }
  std::printf("search keys: %ld, mean %.1f frames\n", keys, double(frames) / double(keys));
  std::printf("worst search page: %d frames (target: at most %d, 0.1 s)\n", worst, kTarget);
  return 0;
}
