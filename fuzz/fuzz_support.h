// Shared parts of the fuzz targets: splitting an input into files, a
// loader that serves them to the build in memory, and the checks that every
// built image must pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "build.h"

namespace fuzz {

// A loader that serves `files` (name, bytes) to the build as the tarvolin
// program serves files: a name not among them cannot be loaded, a file
// longer than the limit is too long.
builder::ProgramLoader serveFiles(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files);

// Splits fuzz input at every occurrence of the separator line "\n@@\n".
std::vector<std::vector<uint8_t>> splitParts(const uint8_t* data, size_t size);

// Aborts with a message when `condition` is false; libFuzzer records the
// input as a finding.
void require(bool condition, const char* what);

// The checks that hold for every image a build gives. `programs` are the normalised programs that the
// entries may hold (what the normaliser returns for the files served);
// every placed entry must equal one of them byte for byte.
// `roms`: the cartridge ROMs an entry may hold, each in a bank of the
// block of ROM banks, in entry order from the top down.
void checkBuiltImage(const uint8_t* image, const std::vector<std::vector<uint8_t>>& programs,
                     const std::vector<std::vector<uint8_t>>& roms = {});

}  // namespace fuzz
