// Reading the machine tests' data files: fixtures and the CPU test image.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The whole file, or nothing when it cannot be read.
inline std::vector<uint8_t> readFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes.push_back(uint8_t(c));
    std::fclose(f);
  }
  return bytes;
}
