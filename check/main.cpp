// tarvolin-check: reads a cartridge built by tarvolin and says what is on
// it, how much room is left, and whether every entry the menu offers starts,
// by running it on the test machine. See report.h for what it finds.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cartridge.h"
#include "report.h"
#include "system.h"

namespace {

const char usageText[] =
    "Checks a Tarvolin cartridge before it is flashed: its container, what it holds,\n"
    "the room left, and a start of every entry the menu offers on the test machine.\n"
    "use:\n"
    "tarvolin-check [--png FILE] [--json] file.car\n"
    "  --png FILE  write the menu screen to FILE (PNG, twice the Atari's size)\n"
    "  --json      write the report as JSON instead of text\n"
    "Exit status: 0 sound, 1 problems found, 2 usage or file errors.\n";

constexpr int statusSound = 0, statusProblems = 1, statusTrouble = 2;

// No cartridge file is larger; a longer file is read only this far.
constexpr size_t readLimit = 2 * cartridge::carLength;

struct Options {
  std::string car, png;
  bool json = false;
};

bool parse(int argc, char** argv, Options& o) {
  bool optionsEnded = false;
  for (int i = 1; i < argc; i++) {
    const std::string arg = argv[i];
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && arg == "--json") {
      o.json = true;
    } else if (!optionsEnded && arg == "--png") {
      if (++i == argc || !o.png.empty()) return false;
      o.png = argv[i];
    } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      return false;
    } else {
      if (!o.car.empty()) return false;
      o.car = arg;
    }
  }
  return !o.car.empty();
}

}  // namespace

int main(int argc, char** argv) {
  startProgram(argc, argv);
  Options options;
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(usageText, stdout);
    return statusSound;
  }
  if (!parse(argc, argv, options)) {
    std::fputs(usageText, stderr);
    return statusTrouble;
  }
  std::vector<uint8_t> file;
  std::string why;
  if (!readFileBytes(options.car.c_str(), file, why, readLimit)) {
    std::fprintf(stderr, "tarvolin-check: cannot read \"%s\": %s\n", options.car.c_str(),
                 why.c_str());
    return statusTrouble;
  }

  check::Report report;
  report.file = options.car;
  std::vector<uint8_t> image;
  if (file.size() > readLimit) {
    report.fileBytes = file.size();
    report.problems.push_back("not a cartridge: the file has more than " +
                              check::grouped(readLimit) + " bytes");
  } else {
    check::inspect(file, report, image);
  }
  bool pictureWritten = options.png.empty();
  if (!image.empty()) pictureWritten = check::simulate(image, report, options.png);

  if (options.json)
    check::writeJson(report, stdout);
  else
    check::writeText(report, stdout);
  std::fflush(stdout);

  if (!pictureWritten) {
    if (report.screen.up) {
      std::fprintf(stderr, "tarvolin-check: cannot write \"%s\"\n", options.png.c_str());
      return statusTrouble;
    }
    std::fprintf(stderr,
                 "tarvolin-check: no picture written to \"%s\": the menu screen does not show\n",
                 options.png.c_str());
  }
  return report.problems.empty() ? statusSound : statusProblems;
}
