// The machine tests' 6502 fixtures (fixtures/*.s, one cartridge bank each,
// assembled by the test build) and the image that carries one in every bank.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "files.h"
#include "machine.h"

namespace machine_test {

using namespace machine;
using tests::readFile;

// A 1 MB image with the same 8 KB bank in all 128 banks. With `marked`,
// byte $A000 of bank n holds n, so a program can tell which bank it sees.
inline std::vector<uint8_t> everyBank(const std::vector<uint8_t>& bank, bool marked = false) {
  std::vector<uint8_t> image;
  for (int n = 0; n < 128; n++) {
    image.insert(image.end(), bank.begin(), bank.end());
    if (marked) image[size_t(n) * 0x2000] = uint8_t(n);
  }
  return image;
}

class Fixture : public ::testing::Test {
 protected:
  // Loads fixtures/<name>.bin and its labels; skips the test when the
  // fixtures were not assembled (no ca65/ld65).
  bool load(const std::string& name) {
    bank_ = readFile(std::string(FIXTURE_DIR) + "/" + name + ".bin");
    labels_ = readLabels(std::string(FIXTURE_DIR) + "/" + name + ".lbl");
    return bank_.size() == 0x2000;
  }
  uint16_t label(const std::string& name) {
    auto it = labels_.find(name);
    EXPECT_NE(it, labels_.end()) << "no label " << name;
    return it == labels_.end() ? 0 : it->second;
  }
  // Starts the fixture, in every bank, and runs it to its idle loop.
  void startToIdle(Machine& m) {
    m.loadImage(everyBank(bank_));
    m.powerOn();
    ASSERT_TRUE(m.runUntilPC(label("idle"), 10).reached());
  }
  std::vector<uint8_t> bank_;
  std::map<std::string, uint16_t> labels_;
};

#define LOAD_FIXTURE(name)                                               \
  do {                                                                   \
    if (!load(name)) GTEST_SKIP() << "fixture " name " not assembled"; \
  } while (0)

}  // namespace machine_test
