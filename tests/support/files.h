// Files for the tests: a temporary folder that cleans up after itself, and
// whole files read and written at once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tests {

using Bytes = std::vector<uint8_t>;

// A fresh folder under the system's temporary folder ($TMPDIR or /tmp),
// removed with everything in it afterwards.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;
  const std::string &path() const { return path_; }
  std::string operator/(const std::string &name) const { return path_ + "/" + name; }
  // Names of the files in the folder.
  std::vector<std::string> list() const;

 private:
  std::string path_;
};

// The whole file; nothing when it cannot be read.
Bytes readFile(const std::string &path);
// Writes the file whole; throws std::runtime_error when that fails.
void writeFile(const std::string &path, const Bytes &bytes);
void writeText(const std::string &path, const std::string &text);
bool fileExists(const std::string &path);

}  // namespace tests
