// Shared part of the checker's fuzz targets: a cartridge file through the
// whole check, as tarvolin-check runs it but with limits of its own, and
// the checks that every report must pass.
#pragma once

#include <cstdint>
#include <vector>

namespace fuzz {

// Inspects `file`, simulates its image when it has one (on the calling
// thread), writes both reports and checks them.
void checkCartridgeFile(const std::vector<uint8_t>& file);

}  // namespace fuzz
