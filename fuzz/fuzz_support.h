// Shared parts of the fuzz targets: a scratch folder for the files a target
// serves to the builder, and the checks that every built image must pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

// Moves the process into a fresh scratch folder (once) and sends the
// builder's console lines to /dev/null, so that relative paths in a fuzzed
// menu list stay inside the folder and the run is not slowed by printing.
void enterScratchFolder();

// Writes `bytes` to `name` in the scratch folder; removes the file when
// `present` is false.
void serveFile(const std::string& name, const std::vector<uint8_t>& bytes, bool present = true);

// Splits fuzz input at every occurrence of the separator line "\n@@\n".
std::vector<std::vector<uint8_t>> splitParts(const uint8_t* data, size_t size);

// An image as the build has it before the menu list is read: fill, bank
// tails and the menu bank image.
void prepareImage(uint8_t* image);

// Aborts with a message when `condition` is false; libFuzzer records the
// input as a finding.
void require(bool condition, const char* what);

// The checks that hold for every image after the menu list was read and the
// addresses were converted. `programs` are the normalised programs that the
// entries may hold (what the normaliser returns for the files served);
// every placed entry must equal one of them byte for byte.
void checkBuiltImage(const uint8_t* image, const std::vector<std::vector<uint8_t>>& programs);

}  // namespace fuzz
