// CAR files read back: the faults found, all of them, and how they are said.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "carts.h"
#include "cartridge.h"

namespace {

using namespace cartridge;
using tests::Bytes;
using Faults = std::vector<CarFault>;

// Gives a full-length image whose first 4,096 bytes run through every byte value, since 13 is odd:
// byte 19 is 247 and byte 20 wraps from 260 to 4. The pattern sits at the front, so the cases that
// cut the image to 4, 8 or 16 banks still hold it.
Bytes anImage() {
  Bytes image(writtenProfile.imageLength(), fillByte);
  for (uint32_t i = 0; i < 4096; i++) image[i] = uint8_t(i * 13);
  return image;
}

TEST(CarContainer, WrittenHeaderReadsBack) {
  const Bytes image = anImage();
  const Bytes car = tests::carFile(image);
  // Bytes 4 to 7 hold the type with the high byte first, so type 42 is 0, 0, 0, 42.
  EXPECT_EQ(Bytes(car.begin(), car.begin() + 8), (Bytes{'C', 'A', 'R', 'T', 0, 0, 0, 42}));
  EXPECT_EQ(Bytes(car.begin() + 12, car.begin() + 16), (Bytes{0, 0, 0, 0}));
  const CarFile read = readCar(car.data(), car.size());
  EXPECT_TRUE(read.sound());
  EXPECT_FALSE(read.raw);
  EXPECT_EQ(read.type, writtenProfile.carType);
  // The reader hands back a pointer into the caller's buffer, just behind the header, not a copy.
  // The buffer must therefore outlive the CarFile.
  EXPECT_EQ(read.image, car.data() + carHeaderLength);
  EXPECT_EQ(read.imageBytes, writtenProfile.imageLength());
  EXPECT_EQ(read.storedChecksum, read.imageSum);
  EXPECT_EQ(read.imageSum, imageChecksum(image.data(), image.size()));
}

// The checksum is the sum of the bytes, whatever the length: whole blocks,
// bytes left over, and the largest sum of a full image.
TEST(CarContainer, ChecksumIsTheSumOfTheBytes) {
  // The lengths 63, 64 and 65 lie on both sides of a 64-byte block. The full image of $FF sums to
  // 1,048,576 * 255 = 267,386,880, which still fits in 32 bits.
  const struct {
    size_t length;
    uint8_t byte;
    uint32_t sum;
  } cases[] = {
      {0, 0xFF, 0},
      {1, 0xFF, 0xFF},
      {63, 0xFF, 63 * 0xFF},
      {64, 0xFF, 64 * 0xFF},
      {65, 0x80, 65 * 0x80},
      {129, 0x01, 129},
      {writtenProfile.imageLength(), 0xFF, writtenProfile.imageLength() * 0xFF},
  };
  for (const auto &c : cases) {
    // The extra byte also keeps the vector from being empty, so the case of length 0 passes a real
    // pointer.
    const Bytes bytes(c.length + 1, c.byte);  // one byte more, not counted
    EXPECT_EQ(imageChecksum(bytes.data(), c.length), c.sum) << c.length;
  }
  Bytes mixed(1000);
  uint32_t sum = 0;
  // The assignment yields the byte as stored, so the sum takes the value after it wraps: i = 36
  // adds 255, i = 37 adds 6 and not 262.
  for (size_t i = 0; i < mixed.size(); i++) sum += mixed[i] = uint8_t(i * 7 + 3);
  EXPECT_EQ(imageChecksum(mixed.data(), mixed.size()), sum);
}

// What startsAsCar takes for a cartridge: any CAR file's first bytes, and
// no text (a menu list whose first title begins with CART, say).
TEST(CarContainer, WhatStartsAsACarFile) {
  const Bytes image = anImage();
  const std::string cartoon = "CARTOON|cartoon.xex\n";
  // Seven bytes are the signature and the three high bytes of the type, which must be zero. In
  // CARTOON they are the letters O, O and N, and the case with high bytes has a 1 in byte 5.
  const struct {
    const char *what;
    Bytes start;
    bool car;
  } cases[] = {
      {"type 42", tests::carFile(image), true},
      {"type 75", tests::carFile(image, 75), true},
      {"the first seven bytes are enough", {'C', 'A', 'R', 'T', 0, 0, 0}, true},
      {"six are not", {'C', 'A', 'R', 'T', 0, 0}, false},
      {"a title starting with CART", Bytes(cartoon.begin(), cartoon.end()), false},
      {"a type with high bytes", {'C', 'A', 'R', 'T', 0, 1, 0, 42}, false},
      {"empty", {}, false},
  };
  for (const auto &c : cases) EXPECT_EQ(startsAsCar(c.start.data(), c.start.size()), c.car) << c.what;
}

// The reader gives the profile of the header's type, which every reader of
// the file goes by (its power-on bank, its banks). A raw image is of the
// type the builder writes; a type with no row has none.
TEST(CarContainer, TheHeadersTypePicksTheProfile) {
  const Bytes image = anImage();
  const struct {
    const char *what;
    Bytes file;
    const Profile *profile;
  } cases[] = {
      {"type 42", tests::carFile(image, 42), profileForCarType(42)},
      {"type 75", tests::carFile(image, 75), profileForCarType(75)},
      {"a raw image", image, &writtenProfile},
      {"type 41", tests::carFile(Bytes(image.begin(), image.begin() + 16 * bankSize), 41), profileForCarType(41)},
      {"type 106", tests::carFile(Bytes(image.begin(), image.begin() + 4 * bankSize), 106), profileForCarType(106)},
      {"type 111", tests::carFile(image, 111), profileForCarType(111)},
      {"type 43", tests::carFile(image, 43), nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // This compares addresses, so the reader must point at the very row that profileForCarType
    // returns, or at writtenProfile for a raw image. An equal copy would fail.
    EXPECT_EQ(readCar(c.file.data(), c.file.size()).profile, c.profile);
  }
}

TEST(CarContainer, FilesAndTheirFaults) {
  const Bytes image = anImage();
  const Bytes good = tests::carFile(image);
  Bytes badSum = good;
  // Byte 11 is the lowest byte of the stored checksum. The image stays as it was, so only the
  // comparison of the two sums can fail.
  badSum[11] ^= 1;
  Bytes cut = good;
  cut.resize(cut.size() - bankSize);
  Bytes longer = good;
  longer.push_back(0);
  Bytes otherTypeAndCut = tests::carFile(image, 43);
  // One byte short of the header and a full image. A type with no profile is still measured
  // against 1,048,576 bytes, which is why this file has two faults while the complete type 43 file
  // has one.
  otherTypeAndCut.resize(writtenCarLength - 1);
  Bytes noSignature = good;
  noSignature[0] = 'X';
  Bytes unusedSet = good;
  unusedSet[15] = 1;
  Bytes unusedAndSum = badSum;
  unusedAndSum[12] = 0x80;
  // The faults are compared as a list, so their order counts: type, length, checksum, unused
  // bytes. A wrong length leaves the checksum unreported: the header alone still carries the sum
  // of the whole image, yet only wrongLength is expected.
  const struct {
    const char *what;
    Bytes file;
    Faults faults;
  } cases[] = {
      {"type 42", good, {}},
      {"type 75", tests::carFile(image, 75), {}},
      {"a raw image", image, {}},
      {"an empty file", {}, {CarFault::noSignature}},
      {"no signature", noSignature, {CarFault::noSignature}},
      {"a header cut short", Bytes(good.begin(), good.begin() + 10), {CarFault::wrongLength}},
      {"a header alone", Bytes(good.begin(), good.begin() + 16), {CarFault::wrongLength}},
      {"type 43", tests::carFile(image, 43), {CarFault::unknownType}},
      {"type 41 of 128 KB", tests::carFile(Bytes(image.begin(), image.begin() + 16 * bankSize), 41), {}},
      {"type 41 of 1 MB", tests::carFile(image, 41), {CarFault::wrongLength}},
      {"type 106 of 64 KB", tests::carFile(Bytes(image.begin(), image.begin() + 8 * bankSize), 106),
       {CarFault::wrongLength}},
      {"a bank missing", cut, {CarFault::wrongLength}},
      {"a byte too many", longer, {CarFault::wrongLength}},
      {"type 43 and a byte missing", otherTypeAndCut, {CarFault::unknownType, CarFault::wrongLength}},
      {"a wrong checksum", badSum, {CarFault::badChecksum}},
      {"a header byte 15 of 1", unusedSet, {CarFault::unusedBytes}},
      {"a header byte 12 of $80 and a wrong checksum", unusedAndSum,
       {CarFault::badChecksum, CarFault::unusedBytes}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const CarFile car = readCar(c.file.data(), c.file.size());
    EXPECT_EQ(car.faults, c.faults);
    if (car.sound()) {
      ASSERT_NE(car.image, nullptr);
      // Must come before the comparison below, which would otherwise step past the end of the
      // image.
      ASSERT_LE(car.imageBytes, image.size());
      EXPECT_EQ(Bytes(car.image, car.image + car.imageBytes), Bytes(image.begin(), image.begin() + car.imageBytes));
    }
  }
}

TEST(CarContainer, FaultsAreSaidWithTheirNumbers) {
  const Bytes image = anImage();
  Bytes car = tests::carFile(image, 43);
  car[11] = uint8_t(car[11] + 1);
  // Takes off one bank of 8,192 bytes, which leaves the 1,040,384 that the message must name.
  car.resize(car.size() - bankSize);
  const CarFile cut = readCar(car.data(), car.size());
  EXPECT_EQ(describe(CarFault::unknownType, cut), "CAR type 43 is not type 42 (or 41, 75, 106, 107, 108, 109, 110, 111)");
  EXPECT_EQ(describe(CarFault::wrongLength, cut),
            "the CAR header is followed by 1,040,384 image bytes, not 1,048,576");
  const Bytes big = tests::carFile(image, 41);
  EXPECT_EQ(describe(CarFault::wrongLength, readCar(big.data(), big.size())),
            "the CAR header is followed by 1,048,576 image bytes, not 131,072");

  Bytes sum = tests::carFile(image);
  // The stored sum $0001F2A3 is 127,651. The pattern of anImage alone adds up to 16 * 32,640 =
  // 522,240, so the two differ whatever the fill byte is.
  sum[8] = 0x00, sum[9] = 0x01, sum[10] = 0xF2, sum[11] = 0xA3;
  const CarFile bad = readCar(sum.data(), sum.size());
  ASSERT_EQ(bad.faults, Faults{CarFault::badChecksum});
  char expected[80];
  snprintf(expected, sizeof expected, "checksum is $0001F2A3, the image sums to $%08X", bad.imageSum);
  EXPECT_EQ(describe(CarFault::badChecksum, bad), expected);

  Bytes unused = tests::carFile(image);
  unused[12] = 0x12, unused[13] = 0x34, unused[14] = 0x56, unused[15] = 0x78;
  EXPECT_EQ(describe(CarFault::unusedBytes, readCar(unused.data(), unused.size())),
            "the CAR header's bytes 12 to 15 are $12345678, not zero");

  // Shorter than the signature itself, so the reader has to check the length before it compares
  // four bytes.
  const uint8_t tooShort[] = {'C', 'A', 'R'};
  const CarFile none = readCar(tooShort, sizeof tooShort);
  EXPECT_EQ(describe(CarFault::noSignature, none),
            "not a CAR file: it does not start with \"CART\", and it is no image of 1,048,576 bytes");
  // Ten bytes end inside the checksum field. The fault is wrongLength as for a missing bank, but
  // with no whole header there is no image to count, so the wording differs.
  const CarFile header = readCar(sum.data(), 10);
  EXPECT_EQ(describe(CarFault::wrongLength, header), "the CAR header is cut short");
}

}  // namespace
