/*
 * Gives tests a private folder and whole-file reads and writes. A TempDir creates its folder when
 * constructed and deletes the tree when destroyed, so paths built from it are good only during its
 * lifetime.
 */
#include "files.h"

#include <dirent.h>
#include <ftw.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "system.h"

namespace tests {

TempDir::TempDir() {
  const char *base = getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/tarvolin-test-XXXXXX";
  // mkdtemp writes the chosen name over the X's, so it needs a writable buffer with its own
  // terminating zero.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!mkdtemp(name.data())) throw std::runtime_error("mkdtemp failed");
  path_ = name.data();
}

static int removeEntry(const char *path, const struct stat *, int, struct FTW *) {
  return remove(path);
}

// FTW_DEPTH visits contents before their folder, since remove only deletes an empty one; FTW_PHYS
// removes symbolic links themselves instead of following them.
TempDir::~TempDir() { nftw(path_.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS); }

std::vector<std::string> TempDir::list() const {
  std::vector<std::string> names;
  if (DIR *dir = opendir(path_.c_str())) {
    while (struct dirent *entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  return names;
}

Bytes readFile(const std::string &path) {
  Bytes bytes;
  std::string why;
  readFileBytes(path.c_str(), bytes, why);
  return bytes;
}

void writeFile(const std::string &path, const Bytes &bytes) {
  FILE *file = fopen(path.c_str(), "wb");
  if (!file) throw std::runtime_error("cannot write " + path);
  bool written = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // Buffered bytes may fail to reach the disk only at fclose, so its result counts too. It is
  // tested first so that the file is closed even after a short write.
  if (fclose(file) != 0 || !written) throw std::runtime_error("cannot write " + path);
}

void writeText(const std::string &path, const std::string &text) {
  writeFile(path, Bytes(text.begin(), text.end()));
}

bool fileExists(const std::string &path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

}  // namespace tests
