// The tarvolin program's inputs, read from files for a build: the menu
// list as the build reads it, no further, the logo, and the program files
// the list names. An input that is the output the program will write is
// never read, whatever name the output goes by.
#pragma once

#include <optional>
#include <string>

#include "build.h"
#include "output_file.h"

enum class InputRead { read, cannotOpen, isOutput };

class Inputs {
 public:
  // `outputPath` is the file the program will write.
  explicit Inputs(const char *outputPath);

  // The menu list, as a stream for the build to read (MenuList::stream).
  InputRead readMenuList(const char *path, builder::MenuList &list) const;
  // The logo's first builder::logoPixels bytes; none when the logo cannot
  // be opened or read, or is the output.
  InputRead readLogo(const char *path, std::optional<builder::Bytes> &logo) const;
  // A program file, for builder::BuildInput::loadProgram.
  builder::ProgramFile loadProgram(const std::string &path, uint32_t limit) const;

 private:
  bool isOutput(const char *path) const;
  FileIdentity output_;
};
