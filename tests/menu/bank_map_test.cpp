// The menu's equates for the bank map (menu/bank.inc and the include files
// it names, exported by menu/bank.s) against the format library's numbers,
// by which the builder writes the entry table, the title rows and the logo.
#include <gtest/gtest.h>

#include "cartridge.h"
#include "support.h"

namespace {

using namespace cartridge;

uint16_t inBank0(uint32_t offset) { return uint16_t(windowStart + offset); }

TEST(BankMap, TheAssemblersEquatesAreTheFormatsNumbers) {
  const struct {
    const char* label;
    uint32_t value;
  } equates[] = {
      {"ENTRY_TABLE", inBank0(entryTable)},
      {"ENTRY_SLOTS", slotCount},
      {"SLOT_SIZE", slotSize},
      {"END_FLAG", endFlag},
      {"LAYOUT_MARK", inBank0(layoutMark)},
      {"LAYOUT_PAGED", layoutPaged},
      {"ENTRY_TOTAL", inBank0(entryTotal)},
      {"FURTHER_TITLES", inBank0(furtherTitles)},
      {"TITLE_BANK", titleBank},
      {"POS_LOW", inBank0(positionLow)},
      {"POS_HIGH", inBank0(positionHigh)},
      {"POS_BANK", inBank0(positionBank)},
      {"PAGE_ROWS", pageEntries},
      {"LOGO_AREA", inBank0(logoArea)},
      {"LOGO_LINES", logoLines},
      {"LINE_BYTES", logoLineBytes},
      {"LINE_BYTES", titleRowLength},
      {"TITLE_ROWS", inBank0(titleRows)},
      {"TITLE_COUNT", entryCount},
      {"ROW_LETTER", rowLetter},
      {"ROW_STOP", rowStop},
      {"ROW_TITLE", rowTitle},
      {"TITLE_CELLS", titleCells},
      {"DISPLAY_LIST", inBank0(displayList)},
      {"MENU_FONT", inBank0(menuFont)},
      {"MENU_START", menuStart},
      {"BANK_TAIL", inBank0(tailStart)},
      {"TAIL_LENGTH", tailLength},
      {"BANK_NUMBER", inBank0(tailStart + tailBankNumber)},
      {"CART_INIT", cartInit},
      {"CART_RTS", cartRts},
      {"FILL_BYTE", fillByte},
      {"IC_BLANK", blankCode},
      {"IC_STOP", stopCode},
      {"IC_A", letterCode(0)},
      {"CART_BANK0", bankSelect},
      {"CART_OFF", cartridgeOff},
      {"RUNAD", RUNAD},
      {"INITAD", INITAD},
      {"CART_PRESENT", cartPresent},
      {"CARTFG_START", cartFlags},
      {"LOADER_AREA", loaderAreaStart},
  };
  for (const auto& e : equates) EXPECT_EQ(menutest::label(e.label), e.value) << e.label;
}

// The bank tail as assembled: the cartridge header fields where the format
// puts them, pointing at the menu's start and its init entry.
TEST(BankMap, TheTailCarriesTheCartridgeHeader) {
  const uint8_t* tail = menutest::menuImage().data() + tailStart;
  ASSERT_EQ(menutest::menuImage().size(), bankSize);
  EXPECT_EQ(tail[tailCartcs] | tail[tailCartcs + 1] << 8, menuStart);
  EXPECT_EQ(tail[tailCart], cartPresent);
  EXPECT_EQ(tail[tailCartfg], cartFlags);
  EXPECT_EQ(tail[tailCartad] | tail[tailCartad + 1] << 8, cartInit);
  EXPECT_EQ(tail[tailBankNumber], fillByte);
}

}  // namespace
