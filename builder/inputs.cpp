// Reading the program's inputs (inputs.h).

#include "inputs.h"

#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include "system.h"

Inputs::Inputs(const char *outputPath) : output_(identifyPath(outputPath)) {}

bool Inputs::isOutput(const char *path) const { return sameFile(identifyPath(path), output_); }

// A stream that the build reads byte by byte as it goes: the list is never
// held whole, and it is read no further than the build reads it, so a
// reader that waits for more (a pipe, a terminal) is not asked for it. The
// file stays open as long as the stream is kept. A folder opens on Linux
// but cannot be read; it counts as a list that cannot be opened.
InputRead Inputs::readMenuList(const char *path, builder::MenuList &list) const {
  if (isOutput(path)) return InputRead::isOutput;
  std::shared_ptr<FILE> file(openFileForReading(path), [](FILE *f) {
    if (f) fclose(f);
  });
  if (!file) return InputRead::cannotOpen;
  struct stat info;
  if (fstat(fileno(file.get()), &info) == 0 && S_ISDIR(info.st_mode)) return InputRead::cannotOpen;
  list.stream = [file] {
    const int c = getc(file.get());
    if (c != EOF) return c;
    return ferror(file.get()) ? builder::MenuList::readError : builder::MenuList::endOfList;
  };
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
