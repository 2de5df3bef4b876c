// Reading the program's inputs (inputs.h).

#include "inputs.h"

#include <sys/stat.h>

#include <algorithm>

#include "system.h"

Inputs::Inputs(const char *outputPath) : output_(identifyPath(outputPath)) {}

bool Inputs::isOutput(const char *path) const { return sameFile(identifyPath(path), output_); }

// Byte by byte, so that the list is read no further than a build reads it,
// and a reader that waits for more (a pipe, a terminal) is not asked for it.
// A folder opens on Linux but cannot be read; it counts as a list that
// cannot be opened.
InputRead Inputs::readMenuList(const char *path, builder::MenuList &list) const {
  if (isOutput(path)) return InputRead::isOutput;
  FILE *file = openFileForReading(path);
  if (!file) return InputRead::cannotOpen;
  struct stat info;
  if (fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode)) {
    fclose(file);
    return InputRead::cannotOpen;
  }
  builder::MenuListReadLimit limit;
  while (!limit.complete()) {
    int c = getc(file);
    if (c == EOF) {
      list.readFailed = ferror(file) != 0;
      break;
    }
    list.bytes.push_back(uint8_t(c));
    limit.add(uint8_t(c));
  }
  fclose(file);
  return InputRead::read;
}

InputRead Inputs::readLogo(const char *path, std::optional<builder::Bytes> &logo) const {
  logo.reset();
  if (isOutput(path)) return InputRead::isOutput;
  builder::Bytes pixels;
  std::string why;
  if (!readFileBytes(path, pixels, why, builder::logoPixels)) return InputRead::cannotOpen;
  pixels.resize(std::min(pixels.size(), size_t(builder::logoPixels)));
  logo = std::move(pixels);
  return InputRead::read;
}

// A file longer than the limit is told by the length of the whole file
// where the system knows it (a device or pipe may never end).
builder::ProgramFile Inputs::loadProgram(const std::string &path, uint32_t limit) const {
  builder::Bytes bytes;
  uint64_t length = 0;
  switch (readInputFile(path.c_str(), output_, bytes, limit, length)) {
    case InputFileRead::isOutput: return builder::ProgramFile::isOutput();
    case InputFileRead::cannotRead: return builder::ProgramFile::cannotLoad();
    case InputFileRead::read: break;
  }
  if (bytes.size() <= limit) return builder::ProgramFile::loaded(std::move(bytes));
  const uint64_t whole = std::max<uint64_t>(bytes.size(), length);
  return builder::ProgramFile::tooLong(whole, std::move(bytes));
}
