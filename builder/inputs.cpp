// Reading the program's inputs (inputs.h).

#include "inputs.h"

#include <sys/stat.h>

#include <algorithm>

#include "system.h"

namespace {

// A file that opens for binary reading. A folder opens on Linux but cannot
// be read; it counts as a file that cannot be opened.
class InputFile {
 public:
  explicit InputFile(const char *path) : file_(openFileForReading(path)) {
    struct stat info;
    if (file_ && fstat(fileno(file_), &info) == 0) {
      if (S_ISDIR(info.st_mode)) close();
      regular_ = S_ISREG(info.st_mode);
      size_ = uint64_t(info.st_size);
    }
  }
  ~InputFile() { close(); }
  InputFile(const InputFile &) = delete;
  InputFile &operator=(const InputFile &) = delete;

  FILE *get() const { return file_; }
  // The length of a regular file, as the system tells it.
  std::optional<uint64_t> size() const { return regular_ ? std::optional<uint64_t>(size_) : std::nullopt; }

 private:
  void close() {
    if (file_) fclose(file_);
    file_ = nullptr;
  }
  FILE *file_;
  bool regular_ = false;
  uint64_t size_ = 0;
};

}  // namespace

Inputs::Inputs(const char *outputPath) : output_(identifyPath(outputPath)) {}

bool Inputs::isOutput(const char *path) const { return sameFile(identifyPath(path), output_); }

InputRead Inputs::readMenuList(const char *path, builder::MenuList &list) const {
  if (isOutput(path)) return InputRead::isOutput;
  InputFile file(path);
  if (!file.get()) return InputRead::cannotOpen;
  builder::MenuListReadLimit limit;
  while (!limit.complete()) {
    int c = getc(file.get());
    if (c == EOF) {
      list.readFailed = ferror(file.get()) != 0;
      break;
    }
    list.bytes.push_back(uint8_t(c));
    limit.add(uint8_t(c));
  }
  return InputRead::read;
}

InputRead Inputs::readLogo(const char *path, std::optional<builder::Bytes> &logo) const {
  logo.reset();
  if (isOutput(path)) return InputRead::isOutput;
  InputFile file(path);
  if (!file.get()) return InputRead::cannotOpen;
  builder::Bytes pixels(builder::logoPixels);
  pixels.resize(fread(pixels.data(), 1, pixels.size(), file.get()));
  if (ferror(file.get())) return InputRead::cannotOpen;
  logo = std::move(pixels);
  return InputRead::read;
}

// One byte more than the limit is asked for, to find files that are too
// long; for those the length of the whole file is told where the system
// knows it (a device or pipe may never end).
builder::ProgramFile Inputs::loadProgram(const std::string &path, uint32_t limit) const {
  if (isOutput(path.c_str())) return builder::ProgramFile::isOutput();
  InputFile file(path.c_str());
  if (!file.get()) return builder::ProgramFile::cannotLoad();
  // Read in pieces, so that a small file costs no more than its own length.
  const size_t most = size_t(limit) + 1;
  builder::Bytes bytes;
  if (file.size()) bytes.reserve(size_t(std::min<uint64_t>(*file.size(), most)));
  uint8_t piece[65536];
  while (bytes.size() < most) {
    size_t wanted = std::min(sizeof piece, most - bytes.size());
    size_t got = fread(piece, 1, wanted, file.get());
    bytes.insert(bytes.end(), piece, piece + got);
    if (got < wanted) break;
  }
  if (ferror(file.get())) return builder::ProgramFile::cannotLoad();
  if (bytes.size() <= limit) return builder::ProgramFile::loaded(std::move(bytes));
  uint64_t length = bytes.size();
  if (file.size() && *file.size() > length) length = *file.size();
  return builder::ProgramFile::tooLong(length);
}
