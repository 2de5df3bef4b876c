// Reading a whole file, the same on every system: through
// openFileForReading, so that its name is UTF-8 everywhere.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "system.h"

namespace {

// readFileBytes, and the length of a regular file from the same open file
// when `length` is wanted.
bool readFile(const char *path, std::vector<uint8_t> &bytes, std::string &why, size_t limit,
              uint64_t *length) {
  bytes.clear();
  std::FILE *file = openFileForReading(path);
  if (!file) {
    why = std::strerror(errno);
    return false;
  }
  const bool read = readStreamBytes(file, bytes, why, limit);
  struct stat info;
  if (read && length && fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode))
    *length = uint64_t(info.st_size);
  std::fclose(file);
  return read;
}

}  // namespace

bool readFileBytes(const char *path, std::vector<uint8_t> &bytes, std::string &why, size_t limit) {
  return readFile(path, bytes, why, limit, nullptr);
}

bool readFileBytesAndLength(const char *path, std::vector<uint8_t> &bytes, std::string &why,
                            size_t limit, uint64_t &length) {
  length = 0;
  return readFile(path, bytes, why, limit, &length);
}

bool readStreamBytes(std::FILE *file, std::vector<uint8_t> &bytes, std::string &why, size_t limit) {
  bytes.clear();
  struct stat info;
  if (fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode)) {
    why = "it is a folder";
    return false;
  }
  // Read straight into the chunk: no stream buffer (which the C library
  // would size by another fstat) between the file and the bytes.
  std::setvbuf(file, nullptr, _IONBF, 0);
  const size_t most = limit == SIZE_MAX ? SIZE_MAX : limit + 1;
  uint8_t chunk[65536];
  while (bytes.size() < most) {
    const size_t want = most - bytes.size() < sizeof chunk ? most - bytes.size() : sizeof chunk;
    const size_t n = std::fread(chunk, 1, want, file);
    bytes.insert(bytes.end(), chunk, chunk + n);
    if (n < want) break;
  }
  if (std::ferror(file)) {
    bytes.clear();
    why = "read error";
    return false;
  }
  return true;
}
