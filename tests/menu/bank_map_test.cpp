// The menu's equates for the bank map (menu/bank.inc and the include files
// it names, exported by menu/bank.s) against the format library's numbers,
// by which the builder writes the entry table, the title rows and the logo.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>

#include "atari.h"
#include "cartridge.h"
#include "menu.h"

namespace {

using namespace cartridge;

// The format library counts from the start of a bank, while the assembler's labels are addresses
// as the 6502 sees them, so offsets are moved up by the window's start before the two are
// compared. Offset 0 becomes windowStart itself. The sum is cut to 16 bits, so only offsets inside
// the window give a meaningful address.
uint16_t inBank0(uint32_t offset) { return uint16_t(windowStart + offset); }

TEST(BankMap, TheAssemblersEquatesAreTheFormatsNumbers) {
  const struct {
    const char* label;
    uint32_t value;
  } equates[] = {
      {"WINDOW_START", windowStart},
      {"WINDOW_END", windowEnd},
      {"ENTRY_TABLE", inBank0(entryTable)},
      {"ENTRY_SLOTS", writtenLayout.slotCount()},
      {"SLOT_SIZE", slotSize},
      {"END_FLAG", endFlag},
      {"LAYOUT_MARK", inBank0(layoutMarkOffset)},
      {"LAYOUT_WIDE", writtenLayout.version},
      {"MENU_SIGNATURE", inBank0(menuSignatureOffset)},
      {"LAYOUT_VERSION", inBank0(layoutVersionOffset)},
      {"MENU_LAYOUT", writtenLayout.version},
      {"ENTRY_TOTAL", inBank0(writtenLayout.entryCountOffset)},
      {"FURTHER_TITLES", inBank0(writtenLayout.furtherTitlesOffset)},
      {"TITLE_BANK", writtenProfile.lastBank()},
      {"POS_LOW", inBank0(writtenLayout.positionLowOffset)},
      {"POS_HIGH", inBank0(writtenLayout.positionHighOffset)},
      {"POS_BANK", inBank0(writtenLayout.positionBankOffset)},
      {"PAGE_ROWS", writtenLayout.pageRows},
      {"LOGO_AREA", inBank0(logoArea)},
      {"LOGO_LINES", logoLines},
      {"LINE_BYTES", logoLineBytes},
      {"FIRST_TITLES", inBank0(writtenLayout.rowsOffset)},
      {"TITLE_COUNT", writtenLayout.pageRows},
      {"TITLE_CELLS", writtenLayout.titleCells},
      {"TITLE_CELLS", writtenLayout.rowLength},
      {"ROW_LENGTH", writtenLayout.screenRowLength},
      {"ROW_LETTER", writtenLayout.screenLetter},
      {"ROW_STOP", writtenLayout.screenStop},
      {"ROW_TITLE", writtenLayout.screenTitle},
      {"LOGO_PAD", writtenLayout.screenLogoPad},
      {"EXTENSION", inBank0(writtenCartridge.topStart(TopPart::menuExtension, {}) % bankSize)},
      {"EXTENSION_LENGTH", writtenLayout.extensionLength},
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
      {"CART_OFF", writtenProfile.cartridgeOff()},
      {"RUNAD", RUNAD},
      {"INITAD", INITAD},
      {"CART_PRESENT", cartPresent},
      {"CARTFG_START", cartFlags},
      {"LOADER_AREA", loaderAreaStart},
  };
  for (const auto& e : equates) EXPECT_EQ(menutest::label(e.label), e.value) << e.label;
}

// The menu is assembled for one cartridge profile (menu/profiles/type<N>/
// profile.inc, TARVOLIN_MENU_CAR_TYPE): the geometry it was built with is
// that row of the profile table, one the builder writes.
TEST(BankMap, TheMenuIsAssembledForAProfileTheBuilderWrites) {
  const Profile* profile = profileForCarType(menutest::label("PROFILE_CAR_TYPE"));
  ASSERT_NE(profile, nullptr);
  EXPECT_TRUE(profile->written);
  EXPECT_EQ(menutest::label("BANK_COUNT"), profile->banks);
  EXPECT_EQ(menutest::label("LAST_BANK"), profile->lastBank());
  EXPECT_EQ(menutest::label("CART_OFF"), profile->cartridgeOff());
  EXPECT_EQ(menutest::label("TITLE_BANK"), profile->lastBank())
      << "the further titles stand in the last bank";
}

// Every profile include, assembled in this build or not, holds the numbers
// of its row; every type the builder writes has one.
TEST(BankMap, EveryMenuProfileIncludeIsItsRowOfTheTable) {
  const std::regex equate(R"(^([A-Z_]+)\s*=\s*(\$[0-9A-Fa-f]+|[0-9]+)\b)");
  std::set<uint32_t> included;
  for (const auto& folder : std::filesystem::directory_iterator(MENU_SOURCE_DIR "/profiles")) {
    std::ifstream in(folder.path() / "profile.inc");
    ASSERT_TRUE(in) << folder.path();
    std::map<std::string, uint32_t> values;
    for (std::string line; std::getline(in, line);) {
      std::smatch m;
      if (!std::regex_search(line, m, equate)) continue;
      const std::string v = m[2];
      values[m[1]] = v[0] == '$' ? uint32_t(std::stoul(v.substr(1), nullptr, 16)) : uint32_t(std::stoul(v));
    }
    const Profile* profile = profileForCarType(values["PROFILE_CAR_TYPE"]);
    ASSERT_NE(profile, nullptr) << folder.path() << " names no type of the table";
    EXPECT_EQ(folder.path().filename().string(), "type" + std::to_string(profile->carType));
    EXPECT_EQ(values["BANK_COUNT"], profile->banks) << folder.path();
    EXPECT_EQ(bankSelect + values["NO_BANK"], profile->cartridgeOff()) << folder.path();
    included.insert(profile->carType);
  }
  for (const Profile& p : profiles)
    if (p.written) EXPECT_TRUE(included.count(p.carType)) << "type " << p.carType << " has no menu profile";
}

// The hardware and OS names of menu/hardware.inc and menu/os.inc (exported
// by menu/names.s) against the C++ side's, format/atari.h, by which the test
// machine, its stand-in OS and the checker know the same locations; every
// name the two files define is in the table, so a new one needs its C++
// name too.
TEST(BankMap, TheMenusHardwareAndOsNamesAreTheCppNames) {
  const std::map<std::string, uint32_t> names = {
      {"DMACTL", atari::DMACTL},
      {"CHBASE", atari::CHBASE},
      {"WSYNC", atari::WSYNC},
      {"VCOUNT", atari::VCOUNT},
      {"TRIG0", atari::TRIG0},
      {"TRIG1", atari::TRIG1},
      {"TRIG3", atari::TRIG3},
      {"PAL", atari::PAL},
      {"PAL_NTSC_BITS", atari::PAL_NTSC_BITS},
      {"COLPF1", atari::COLPF1},
      {"COLPF2", atari::COLPF2},
      {"CONSOL", atari::CONSOL},
      {"CONSOL_SELECT", atari::CONSOL_SELECT},
      {"CONSOL_KEYS", atari::CONSOL_KEYS},
      {"CONSOL_START_ONLY", atari::CONSOL_START_ONLY},
      {"CONSOL_SELECT_ONLY", atari::CONSOL_SELECT_ONLY},
      {"CONSOL_OPTION_ONLY", atari::CONSOL_OPTION_ONLY},
      {"KBCODE", atari::KBCODE},
      {"RANDOM", atari::RANDOM},
      {"SKSTAT", atari::SKSTAT},
      {"SKSTAT_KEY", atari::SKSTAT_KEY},
      {"PORTA", atari::PORTA},
      {"PORTB", atari::PORTB},
      {"PORTB_BASIC_OFF", atari::PORTB_BASIC_OFF},
      {"PBCTL", atari::PBCTL},
      {"PIA_CTL_OS", atari::PIA_CTL_OS},
      {"PORTB_POWER_ON", atari::PORTB_POWER_ON},
      {"STICK1_DOWN", atari::STICK1_DOWN},
      {"STICK2_DOWN", atari::STICK2_DOWN},
      {"STICK1_UP", atari::STICK1_UP},
      {"STICK2_UP", atari::STICK2_UP},
      {"STICK1_LEFT", atari::STICK1_LEFT},
      {"STICK2_LEFT", atari::STICK2_LEFT},
      {"STICK1_RIGHT", atari::STICK1_RIGHT},
      {"STICK2_RIGHT", atari::STICK2_RIGHT},
      {"CART_BANK0", bankSelect},
      {"NO_BANK", writtenProfile.cartridgeOff() - bankSelect},
      {"CART_OFF", writtenProfile.cartridgeOff()},
      {"CASINI", atari::CASINI},
      {"BOOTQ", atari::BOOTQ},
      {"DOSVEC", atari::DOSVEC},
      {"DOSINI", atari::DOSINI},
      {"RTCLOK", atari::RTCLOK},
      {"CRITIC", atari::CRITIC},
      {"RAMTOP", atari::RAMTOP},
      {"TRAMSZ", atari::TRAMSZ},
      {"RAMSIZ", atari::RAMSIZ},
      {"SDMCTL", atari::SDMCTL},
      {"SDLSTL", atari::SDLSTL},
      {"SDLSTH", atari::SDLSTH},
      {"COLDST", atari::COLDST},
      {"COLOR0", atari::COLOR0},
      {"COLOR1", atari::COLOR1},
      {"COLOR2", atari::COLOR2},
      {"COLOR4", atari::COLOR4},
      {"RUNAD", atari::RUNAD},
      {"INITAD", atari::INITAD},
      {"MEMTOP", atari::MEMTOP},
      {"CHBAS", atari::CHBAS},
      {"CH", atari::CH},
      {"ICCOM0", atari::ICCOM0},
      {"ICBAL0", atari::ICBAL0},
      {"ICAX1_0", atari::ICAX1_0},
      {"ICAX2_0", atari::ICAX2_0},
      {"CIO_OPEN", atari::CIO_OPEN},
      {"CIO_CLOSE", atari::CIO_CLOSE},
      {"CIO_READ_WRITE", atari::CIO_READ_WRITE},
      {"EOL", atari::EOL},
      {"BASICF", atari::BASICF},
      {"GINTLK", atari::GINTLK},
      {"CART_PRESENT", cartPresent},
      {"CARTFG_START", cartFlags},
      {"CIOV", atari::CIOV},
      {"COLDSV", atari::COLDSV},
  };
  for (const auto& [label, value] : names) EXPECT_EQ(menutest::label(label), value) << label;

  const std::regex equate(R"(^([A-Z][A-Z0-9_]*)\s*=)");
  for (const char* file : {"hardware.inc", "os.inc"}) {
    std::ifstream in(std::string(MENU_SOURCE_DIR "/") + file);
    ASSERT_TRUE(in) << file;
    int defined = 0;
    for (std::string line; std::getline(in, line);) {
      std::smatch m;
      if (!std::regex_search(line, m, equate)) continue;
      defined++;
      EXPECT_TRUE(names.count(m[1])) << m[1] << " of " << file << " has no C++ name in the table";
    }
    EXPECT_GT(defined, 10) << file;
  }
}

// The menu bank image carries its identification: the signature and the
// version of the layout its menu program reads, the one the builder writes.
TEST(BankMap, TheMenuBankCarriesItsIdentification) {
  const uint8_t* bank = menutest::menuImage().data();
  EXPECT_EQ(std::string(bank + menuSignatureOffset, bank + menuSignatureOffset + menuSignatureLength),
            menuSignature);
  EXPECT_EQ(bank[layoutVersionOffset], writtenLayout.version);
}

// The bank tail as assembled: the cartridge header fields where the format
// puts them, pointing at the menu's start and its init entry.
TEST(BankMap, TheTailCarriesTheCartridgeHeader) {
  const uint8_t* tail = menutest::menuImage().data() + tailStart;
  ASSERT_EQ(menutest::menuImage().size(), menuBankLength + writtenLayout.extensionLength);
  EXPECT_EQ(tail[tailCartcs] | tail[tailCartcs + 1] << 8, menuStart);
  EXPECT_EQ(tail[tailCart], cartPresent);
  EXPECT_EQ(tail[tailCartfg], cartFlags);
  EXPECT_EQ(tail[tailCartad] | tail[tailCartad + 1] << 8, cartInit);
  EXPECT_EQ(tail[tailBankNumber], fillByte);
}

}  // namespace
