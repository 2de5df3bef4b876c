/*
 * Runs the tarvolin program on files written to a temporary folder and gives back its status, its
 * output and the CAR file as bytes. buildCart turns list entries into a menu and program files,
 * and buildCartridge writes them, runs the program and reads the result. The BuiltCar readers then
 * cut pieces out of the image, counting offsets from the end of the CAR header.
 */
#include "builds.h"

#include <stdexcept>

namespace tests {

std::string tarvolinProgram() { return TARVOLIN_PROGRAM; }

RunResult runTarvolin(const TempDir &dir, const std::vector<std::string> &args,
                      const std::vector<std::string> &environment) {
  RunOptions options;
  options.workingDir = dir.path();
  options.environment = environment;
  return runProgram(tarvolinProgram(), args, options);
}

Bytes BuiltCar::slot(uint32_t k) const { return bytes(cartridge::slotAt(k), cartridge::slotSize); }
Bytes BuiltCar::title(uint32_t k) const {
  return bytes(cartridge::writtenLayout.rowAt(k), cartridge::writtenLayout.titleCells);
}
Bytes BuiltCar::bytes(uint32_t offset, uint32_t length) const {
  // The header length is checked first because the subtraction is unsigned and would wrap for a
  // shorter file. A range outside the image gives empty bytes, not an exception.
  if (car.size() < cartridge::carHeaderLength || offset + length > car.size() - cartridge::carHeaderLength)
    return {};
  return Bytes(image() + offset, image() + offset + length);
}

Bytes position(bool flagged, uint32_t offset) {
  Bytes slot(cartridge::slotSize);
  cartridge::encodeSlot(slot.data(), offset, flagged);
  return slot;
}

Build buildCartridge(const TempDir &dir, const std::string &menu,
                     const std::vector<std::pair<std::string, Bytes>> &files,
                     const std::vector<std::string> &options) {
  writeText(dir / "menu.txt", menu);
  for (const auto &file : files) writeFile(dir / file.first, file.second);
  Build build;
  std::vector<std::string> args = options;
  // The names are relative, so they rely on runTarvolin making dir the working folder.
  args.insert(args.end(), {"menu.txt", "out.car"});
  RunResult run = runTarvolin(dir, args);
  build.status = run.status;
  build.output = run.output;
  build.cart.car = readFile(dir / "out.car");
  return build;
}

std::string messages(const std::string &output) {
  const std::string banner = "Tarvolin - ver: ";
  size_t lineEnd = output.find('\n');
  // The size test keeps the length below from wrapping: a banner line and one more newline is the
  // shortest output accepted, and gives an empty string.
  if (output.compare(0, banner.size(), banner) != 0 || lineEnd == std::string::npos ||
      output.size() < lineEnd + 2 || output.back() != '\n')
    return "<no banner>";
  // Only the final newline is cut: a banner line followed by "a\n\n" gives "a\n".
  return output.substr(lineEnd + 1, output.size() - lineEnd - 2);
}

Bytes buildCart(const std::vector<ListEntry> &entries, const std::vector<std::string> &options) {
  const TempDir dir;
  std::string menu;
  std::vector<std::pair<std::string, Bytes>> files;
  for (size_t k = 0; k < entries.size(); k++) {
    const ListEntry &e = entries[k];
    if (e.program.empty() && !e.missing) {
      menu += e.title + "\n";
      continue;
    }
    // Numbered by line, not by program: a plain title followed by a program gives p1.xex and no
    // p0.xex.
    const std::string name = "p" + std::to_string(k) + ".xex";
    menu += e.title + "|" + name + "\n";
    if (!e.missing) files.push_back({name, e.program});
  }
  const Build build = buildCartridge(dir, menu, files, options);
  if (build.status != 0 || build.cart.car.size() < cartridge::carHeaderLength)
    throw std::runtime_error("tarvolin failed: " + build.output);
  return build.cart.car;
}

}  // namespace tests
