// The cartridge types the builder writes (--type): each type's size,
// header, menu, data limit and packing, and the options on the command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>

#include "menu_images.h"
#include "support.h"

namespace {

using cartridge::Cartridge;
using cartridge::Profile;

// Written out by hand rather than taken from the profiles, so that a change to either shows up.
// Keep it ascending: it is compared with a sorted list.
const uint32_t writtenTypes[] = {41, 42, 75, 106, 107, 108, 109, 110, 111};

// The type must have a row in the profiles, since the tests read through the profile pointer
// without checking it.
Cartridge cartridgeOf(uint32_t type) { return {cartridge::profileForCarType(type), &cartridge::writtenLayout}; }

TEST(CartridgeTypes, EveryWrittenTypeIsARowWithAMenuAndNoOtherIs) {
  for (const Profile &p : cartridge::profiles) {
    // Tested in both directions: a row marked as written must be found, and a row not so marked
    // must give null although the profile exists.
    EXPECT_EQ(builder::writableProfile(p.carType) != nullptr, p.written) << "type " << p.carType;
    if (p.written) EXPECT_NE(menuImageFor(p.carType), nullptr) << "type " << p.carType;
  }
  std::vector<uint32_t> written;
  for (const Profile &p : cartridge::profiles)
    if (p.written) written.push_back(p.carType);
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, std::vector<uint32_t>(std::begin(writtenTypes), std::end(writtenTypes)));
  // Mostly numbers right beside written ones, such as 43 after 42, 105 before 106 and 112 after
  // 111. They must be refused whether or not the profiles have a row for them.
  for (uint32_t type : {0u, 1u, 43u, 104u, 105u, 112u}) EXPECT_EQ(builder::writableProfile(type), nullptr) << type;
}

// Usage errors print the usage text, build nothing and exit with 0, as any
// wrong argument count does.
TEST(CartridgeTypes, UnknownTypesAndRepeatedOptionsPrintTheUsage) {
  // The type must be spelled exactly: no leading zero, sign or trailing letter. 4294967338 is 2 to
  // the 32nd plus 42, so a parser that wraps at 32 bits would take it for type 42. Options may not
  // repeat, even with the same value, and must come before the file names.
  const std::vector<std::vector<std::string>> cases = {
      {"--type", "43", "menu.txt", "out.car"},
      {"--type", "104", "menu.txt", "out.car"},
      {"--type", "042", "menu.txt", "out.car"},
      {"--type", "+42", "menu.txt", "out.car"},
      {"--type", "42x", "menu.txt", "out.car"},
      {"--type", "", "menu.txt", "out.car"},
      {"--type", "4294967338", "menu.txt", "out.car"},
      {"--type", "41", "--type", "41", "menu.txt", "out.car"},
      {"--pack", "all", "--pack", "all", "menu.txt", "out.car"},
      {"--type", "41", "--pack", "all", "--type", "42", "menu.txt", "out.car"},
      {"--type", "41", "--pack", "most", "menu.txt", "out.car"},
      {"--type", "41", "menu.txt"},
      {"--type", "41", "--pack", "all", "menu.txt", "logo.raw", "out.car", "more"},
      {"menu.txt", "--type", "41", "out.car"},
  };
  // Each case gets a fresh directory with a menu and a program that exist, so the arguments alone
  // can be the reason that nothing is built.
  for (const auto &args : cases) {
    TempDir dir;
    writeText(dir / "menu.txt", "Demo|demo.xex\n");
    writeFile(dir / "demo.xex", programOfLength(100));
    std::string line;
    for (const std::string &a : args) line += a + " ";
    SCOPED_TRACE(line);
    RunResult run = runTarvolin(dir, args);
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find("use:\ntarvolin [--pack auto|all|none] [--type 41|42|75|106|107|108|109|110|111]"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(dir.list().size(), 2u) << "only menu.txt and demo.xex";
  }
}

// --type 42 is the default byte for byte; --type and --pack go in either
// order.
TEST(CartridgeTypes, TheOptionsGoInEitherOrderAndTypeFortyTwoIsTheDefault) {
  TempDir dir;
  const std::vector<std::pair<std::string, Bytes>> files = {{"a.xex", programOfLength(3000, 1)},
                                                            {"b.xex", programOfLength(5000, 2)}};
  const std::string list = "A|a.xex\nB|b.xex\n";
  const Build plain = buildCartridge(dir, list, files);
  EXPECT_EQ(buildCartridge(dir, list, files, {"--type", "42"}).cart.car, plain.cart.car);
  const Build typeFirst = buildCartridge(dir, list, files, {"--type", "41", "--pack", "all"});
  const Build packFirst = buildCartridge(dir, list, files, {"--pack", "all", "--type", "41"});
  ASSERT_EQ(typeFirst.status, 0) << typeFirst.output;
  EXPECT_EQ(typeFirst.cart.car, packFirst.cart.car);
  EXPECT_EQ(messages(typeFirst.output), messages(packFirst.output));
  // Equal files alone would also result if --type were ignored in both orders; the size of 16
  // banks shows that type 41 was really written.
  EXPECT_EQ(typeFirst.cart.car.size(), carHeaderLength + 16 * bankSize);
}

// Each type: its header and size, its menu in bank 0 and the extension at
// its top, the bank tail in every bank no program reaches, and its data
// limit: a list that fills it exactly fits, a byte more does not.
TEST(CartridgeTypes, EachTypeHasItsSizeMenuTailsAndDataLimit) {
  for (uint32_t type : writtenTypes) {
    SCOPED_TRACE("type " + std::to_string(type));
    const Cartridge cart = cartridgeOf(type);
    const Profile &profile = *cart.profile;
    const MenuImage &menu = *menuImageFor(type);
    // The limit depends on the number of entries, so it is asked for the two entries built below.
    // Unpacked, 1000 and room - 1000 bytes fill the room exactly.
    const uint32_t room = cart.dataLimit({2}) - dataStart;
    const std::string option = std::to_string(type);
    TempDir dir;
    const Build full = buildCartridge(dir, "A|a.xex\nB|b.xex\n",
                                      {{"a.xex", programOfLength(1000, 1)}, {"b.xex", programOfLength(room - 1000, 2)}},
                                      {"--type", option, "--pack", "none"});
    ASSERT_EQ(full.status, 0) << full.output;
    EXPECT_EQ(messages(full.output), "");
    const Bytes &car = full.cart.car;
    ASSERT_EQ(car.size(), carHeaderLength + profile.imageLength());
    // The type follows the four letters as a big-endian 32-bit number: type 75 ends in 00 4B. The
    // two upper bytes can be plain zeros because no type here needs them.
    EXPECT_EQ(Bytes(car.begin(), car.begin() + 8),
              (Bytes{'C', 'A', 'R', 'T', 0, 0, uint8_t(type >> 8), uint8_t(type)}));
    const cartridge::CarFile read = cartridge::readCar(car.data(), car.size());
    EXPECT_TRUE(read.sound());
    const uint8_t *image = full.cart.image();
    EXPECT_EQ(image[cartridge::writtenLayout.entryCountOffset], 2);
    // Position 2 is one past the last of the two entries, and so gives the end of the second
    // program's data.
    EXPECT_EQ(cart.readPosition(image, 2), cart.dataLimit({2})) << "the second ends at the data limit";
    // The menu's code, font and tail as the menu assembled for the type.
    EXPECT_TRUE(std::equal(image + 0x1000, image + bankSize, menu.bytes + 0x1000)) << "the menu's code";
    // The extension lies at different offsets on the two sides: in the menu image it follows the
    // menu bank, in the cartridge it stands where topStart puts it for two entries.
    const uint32_t extension = cart.topStart(cartridge::TopPart::menuExtension, {2});
    EXPECT_TRUE(std::equal(image + extension, image + extension + cartridge::writtenLayout.extensionLength,
                           menu.bytes + cartridge::menuBankLength))
        << "the extension right below the last bank's tail";
    // The menu image has its tail at the end of its own bank, and the last bank must carry the
    // same bytes at the same place. The tail's final 13 bytes are left out of the comparison.
    const uint32_t lastTail = profile.lastBank() * bankSize + cartridge::tailStart;
    EXPECT_TRUE(std::equal(image + lastTail, image + lastTail + cartridge::tailLength - 13,
                           menu.bytes + cartridge::tailStart))
        << "the last bank's tail";

    // With room - 999 in place of room - 1000 the sum is one byte over. The first program still
    // fits, so the message must name B and ask for exactly 1 byte.
    const Build over = buildCartridge(dir, "A|a.xex\nB|b.xex\n",
                                      {{"a.xex", programOfLength(1000, 1)}, {"b.xex", programOfLength(room - 999, 2)}},
                                      {"--type", option, "--pack", "none"});
    EXPECT_EQ(messages(over.output), "Error with \"B\", need 1 bytes.\n");
  }
}

// Where the list fits only packed, automatic packing packs to fit each
// type's room; on type 41, whose decoder cannot write under the window, a
// segment there stays plain.
TEST(CartridgeTypes, AutomaticPackingFitsEachTypesRoom) {
  for (uint32_t type : writtenTypes) {
    SCOPED_TRACE("type " + std::to_string(type));
    const Cartridge cart = cartridgeOf(type);
    // Programs of zeros, together half as long again as the room.
    const uint32_t each = std::min<uint32_t>(cart.dataLimit({}) / 2, 0x8000);
    // The division rounds down and the added 1 makes up for it: a room of 120000 with programs of
    // 32768 gives 180000 / 32768 = 5, so 6 programs, 196608 bytes. The 64-bit step keeps the
    // tripled room from overflowing.
    const uint32_t count = uint32_t(uint64_t(cart.dataLimit({}) - dataStart) * 3 / 2 / each + 1);
    const uint32_t room = cart.dataLimit({count}) - dataStart;
    // The room was taken again for the real number of entries. If the programs fitted it plain,
    // the build would not need packing and the checks below would prove nothing.
    ASSERT_GT(count * each, room);
    const Bytes zeros = xex({{0x2000, Bytes(each, 0)}, runSegment(0x2000)});
    std::string list;
    std::vector<std::pair<std::string, Bytes>> files;
    for (uint32_t k = 0; k < count; k++) {
      list += "P" + std::to_string(k) + "|p" + std::to_string(k) + ".xex\n";
      files.push_back({"p" + std::to_string(k) + ".xex", zeros});
    }
    TempDir dir;
    const Build build = buildCartridge(dir, list, files, {"--type", std::to_string(type)});
    ASSERT_EQ(build.status, 0) << build.output;
    EXPECT_EQ(build.cart.image()[cartridge::writtenLayout.entryCountOffset], count) << build.output;
    EXPECT_NE(messages(build.output).find("Packed \"P0\""), std::string::npos) << build.output;
  }
  // Two equal runs of zeros, one at $2000 and one at $A000 under the window. Both would pack well,
  // so a segment left plain is due to its address and not to its contents.
  const Bytes under = xex({{0x2000, Bytes(4000, 0)}, {0xA000, Bytes(4000, 0)}, runSegment(0x2000)});
  for (uint32_t type : {41u, 42u}) {
    TempDir dir;
    const Build build = buildCartridge(dir, "A|a.xex\n", {{"a.xex", under}}, {"--type", std::to_string(type), "--pack", "all"});
    ASSERT_EQ(build.status, 0) << build.output;
    const uint8_t *image = build.cart.image();
    // With a single entry, position 1 is the end of its data, so the stream runs from the data
    // start to there.
    const uint32_t end = cartridgeOf(type).readPosition(image, 1);
    const cartridge::StreamReading reading = cartridge::readStored(image + dataStart, end - dataStart);
    ASSERT_GE(reading.segments.size(), 2u);
    EXPECT_TRUE(reading.segments[0].packed) << "type " << type << ": below the window, packed";
    // Type 42 is the counter-check: the same segment must be packed there, even though type 41
    // keeps it plain.
    EXPECT_EQ(reading.segments[1].packed, type != 41) << "type " << type << ": under the window";
  }
}

}  // namespace

namespace {

// README's table of the types gives each type's banks, power-on bank and
// room for programs as the profiles and the layout make them.
TEST(CartridgeTypes, TheReadmesTableIsTheProfiles) {
  std::ifstream in(README_PATH);
  ASSERT_TRUE(in);
  // Captures the type, banks, power-on bank, room and entry limit; the second column is matched
  // but not read. Heading and ruler lines have no number in their first cell and so are passed
  // over.
  const std::regex row(R"(^\| (\d+)[^|]*\| [^|]+ \| (\d+) \| (\d+) \| ([\d,]+) bytes \| (\d+) \|$)");
  std::set<uint32_t> seen;
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (!std::regex_match(line, m, row)) continue;
    const uint32_t type = uint32_t(std::stoul(m[1]));
    const Profile *profile = cartridge::profileForCarType(type);
    ASSERT_NE(profile, nullptr) << line;
    std::string room = m[4];
    // Without this, stoul would stop at the first comma and read 1,234 as 1.
    room.erase(std::remove(room.begin(), room.end(), ','), room.end());
    EXPECT_EQ(std::stoul(m[2]), profile->banks) << line;
    EXPECT_EQ(std::stoul(m[3]), profile->powerOnBank) << line;
    EXPECT_EQ(std::stoul(room), cartridgeOf(type).dataCapacity()) << line;
    EXPECT_EQ(std::stoul(m[5]), cartridge::writtenLayout.maxEntries) << line;
    seen.insert(type);
  }
  // Lines that do not match are skipped silently, so this is what catches a missing row, or one
  // whose layout no longer fits the pattern.
  EXPECT_EQ(seen, std::set<uint32_t>(std::begin(writtenTypes), std::end(writtenTypes)));
}

}  // namespace
