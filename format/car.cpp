// The CAR container: writing its header, reading and checking a file.
#include <cstdio>
#include <algorithm>
#include <cstring>

#include "cartridge.h"
#include "numbers.h"

namespace cartridge {

namespace {

const char signature[4] = {'C', 'A', 'R', 'T'};

uint32_t bigEndian(const uint8_t *p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

void putBigEndian(uint8_t *p, uint32_t value) {
  for (int i = 0; i < 4; i++) p[i] = uint8_t(value >> (24 - 8 * i));
}

}  // namespace

// In blocks of a fixed count, which the compiler turns into vector
// instructions at the usual optimisation level (a byte at a time took a
// noticeable part of a whole build), then the bytes left over.
uint32_t imageChecksum(const uint8_t *image, size_t length) {
  constexpr size_t block = 64;
  uint32_t sum = 0;
  size_t i = 0;
  for (; i + block <= length; i += block) {
    uint32_t part = 0;
    for (size_t j = 0; j < block; j++) part += image[i + j];
    sum += part;
  }
  for (; i < length; i++) sum += image[i];
  return sum;
}

void writeCarHeader(uint8_t *header, uint32_t checksum, uint32_t type) {
  memcpy(header, signature, sizeof signature);
  putBigEndian(header + 4, type);
  putBigEndian(header + 8, checksum);
  putBigEndian(header + 12, 0);
}

constexpr bool typesHaveZeroHighBytes() {
  for (const Profile &p : profiles)
    if (p.carType >= 0x100) return false;
  return true;
}
static_assert(typesHaveZeroHighBytes(), "startsAsCar takes every type read for three zero high bytes");

bool startsAsCar(const uint8_t *start, size_t size) {
  return size >= carSignatureLength && memcmp(start, signature, sizeof signature) == 0 && start[4] == 0 &&
         start[5] == 0 && start[6] == 0;
}

CarFile readCar(const uint8_t *file, size_t size) {
  CarFile car;
  const bool signed_ = size >= sizeof signature && memcmp(file, signature, sizeof signature) == 0;
  if (!signed_) {
    // An image as a flash tool or an emulator saves it; its first bytes are
    // the entry table, never "CART".
    if (size != writtenProfile.imageLength()) {
      car.faults.push_back(CarFault::noSignature);
      return car;
    }
    car.raw = true;
    car.type = writtenProfile.carType;
    car.profile = &writtenProfile;
    car.image = file;
    car.imageBytes = size;
    car.imageSum = car.storedChecksum = imageChecksum(file, size);
    return car;
  }
  if (size < carHeaderLength) {
    car.faults.push_back(CarFault::wrongLength);
    return car;
  }
  car.type = bigEndian(file + 4);
  car.storedChecksum = bigEndian(file + 8);
  car.unused = bigEndian(file + 12);
  car.image = file + carHeaderLength;
  car.imageBytes = size - carHeaderLength;
  car.imageSum = imageChecksum(car.image, car.imageBytes);
  car.profile = profileForCarType(car.type);
  // A type without a profile is measured against the written one's length.
  const Profile &measure = car.profile ? *car.profile : writtenProfile;
  if (!car.profile) car.faults.push_back(CarFault::unknownType);
  if (car.imageBytes != measure.imageLength())
    car.faults.push_back(CarFault::wrongLength);
  else if (car.storedChecksum != car.imageSum)
    car.faults.push_back(CarFault::badChecksum);
  // Nothing reads them, but a file that a CAR writer wrote has them zero: a
  // header with them set was damaged or edited, as one with a wrong
  // checksum was.
  if (car.unused != 0) car.faults.push_back(CarFault::unusedBytes);
  return car;
}

std::string describe(CarFault fault, const CarFile &car) {
  switch (fault) {
    case CarFault::noSignature:
      return "not a CAR file: it does not start with \"CART\", and it is no image of " +
             numbers::grouped(writtenProfile.imageLength()) + " bytes";
    case CarFault::unknownType: {
      // "type 42 (or 75)": the written type, then the others read.
      std::vector<uint32_t> read;
      for (const Profile &p : profiles)
        if (&p != &writtenProfile) read.push_back(p.carType);
      std::sort(read.begin(), read.end());
      std::string others;
      for (uint32_t type : read) others += (others.empty() ? "" : ", ") + std::to_string(type);
      return "CAR type " + std::to_string(car.type) + " is not type " +
             std::to_string(writtenProfile.carType) + (others.empty() ? "" : " (or " + others + ")");
    }
    case CarFault::wrongLength:
      if (car.imageBytes == 0 && car.image == nullptr) return "the CAR header is cut short";
      return "the CAR header is followed by " + numbers::grouped(car.imageBytes) + " image bytes, not " +
             numbers::grouped((car.profile ? *car.profile : writtenProfile).imageLength());
    case CarFault::badChecksum:
      return "checksum is " + numbers::hex(car.storedChecksum, 8) + ", the image sums to " +
             numbers::hex(car.imageSum, 8);
    case CarFault::unusedBytes:
      return "the CAR header's bytes 12 to 15 are " + numbers::hex(car.unused, 8) + ", not zero";
  }
  return "";
}

}  // namespace cartridge
