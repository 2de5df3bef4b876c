// tarvolin-check: reads a cartridge built by tarvolin and says what is on
// it, how much room is left, and whether every entry the menu offers starts,
// by running it on the test machine. See report.h for what it finds. This
// file is the command line: the options, reading the cartridge, the threads
// and writing the picture; the rest is the library tarvolin_checker.
#include <sys/stat.h>
#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "cartridge.h"
#include "extract.h"
#include "output_file.h"
#include "printable.h"
#include "report.h"
#include "system.h"
#include "threads.h"

namespace {

const char usageText[] =
    "Checks a Tarvolin cartridge before it is flashed: its container, what it holds,\n"
    "the room left, and a start of every entry the menu offers on the test machine.\n"
    "use:\n"
    "tarvolin-check [--png FILE] [--json] [--jobs N] [--xe] [--pal] file.car\n"
    "tarvolin-check --extract FOLDER file.car\n"
    "  --png FILE  write the menu screen to FILE (PNG, twice the Atari's size)\n"
    "  --json      write the report as JSON instead of text\n"
    "  --jobs N    simulate on at most N threads (default: one per core)\n"
    "  --xe        simulate on a 130XE, with its extended memory (default: an 800XL)\n"
    "  --pal       simulate on a PAL machine (default: NTSC)\n"
    "  --extract FOLDER  write the menu list, programs and logo of the cartridge\n"
    "              into a new FOLDER, and the command that builds it again\n"
    "Exit status: 0 sound, 1 problems found, 2 usage or file errors.\n";

constexpr int statusSound = 0, statusProblems = 1, statusTrouble = 2;

constexpr unsigned maxJobs = 1024;

struct Options {
  std::string car, png, folder;
  bool havePng = false;
  bool haveFolder = false;
  bool json = false;
  unsigned jobs = 0;  // 0: one per core
  check::TestMachine machine;
};

bool parseJobs(const char* text, unsigned& jobs) {
  char* end = nullptr;
  errno = 0;
  const unsigned long n = std::strtoul(text, &end, 10);
  if (errno || end == text || *end || text[0] == '-' || n < 1 || n > maxJobs) return false;
  jobs = unsigned(n);
  return true;
}

bool parse(int argc, char** argv, Options& o) {
  bool optionsEnded = false;
  for (int i = 1; i < argc; i++) {
    const std::string arg = argv[i];
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && arg == "--json") {
      o.json = true;
    } else if (!optionsEnded && arg == "--xe") {
      o.machine.xe = true;
    } else if (!optionsEnded && arg == "--pal") {
      o.machine.pal = true;
    } else if (!optionsEnded && arg == "--png") {
      if (++i == argc || o.havePng || !*argv[i]) return false;
      o.png = argv[i];
      o.havePng = true;
    } else if (!optionsEnded && arg == "--extract") {
      if (++i == argc || o.haveFolder || !*argv[i]) return false;
      o.folder = argv[i];
      o.haveFolder = true;
    } else if (!optionsEnded && arg == "--jobs") {
      if (++i == argc || o.jobs || !parseJobs(argv[i], o.jobs)) return false;
    } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      return false;
    } else {
      if (!o.car.empty()) return false;
      o.car = arg;
    }
  }
  // An extraction writes files, not a report.
  if (o.haveFolder && (o.json || o.havePng || o.jobs || o.machine.xe || o.machine.pal)) return false;
  return !o.car.empty();
}

// Opens the cartridge. A FIFO is opened without waiting for a writer: with
// none, it reads as empty rather than blocking for ever.
std::FILE* openCartridge(const std::string& path) {
#ifdef _WIN32
  return openFileForReading(path.c_str());
#else
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return nullptr;
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  std::FILE* f = fdopen(fd, "rb");
  if (!f) close(fd);
  return f;
#endif
}

// Reads up to check::readLimit bytes. `length` is the file's length: from the
// file system for a regular file, else what was read, with `more` set when
// the stream goes on past check::readLimit. False with a reason when the file
// cannot be read.
bool readFile(const std::string& path, std::vector<uint8_t>& bytes, uint64_t& length, bool& more,
              std::string& why) {
  std::FILE* f = openCartridge(path);
  if (!f) {
    why = std::strerror(errno);
    return false;
  }
  const bool read = readStreamBytes(f, bytes, why, check::readLimit);
  struct stat info;
  const bool regular = fstat(fileno(f), &info) == 0 && S_ISREG(info.st_mode);
  std::fclose(f);
  if (!read) return false;
  more = bytes.size() > check::readLimit;
  bytes.resize(std::min(bytes.size(), check::readLimit));
  length = bytes.size();
  if (regular && uint64_t(info.st_size) >= length) {
    length = uint64_t(info.st_size);
    more = false;
  }
  return true;
}

bool writeBytes(std::FILE* out, const void* context) {
  const auto& bytes = *static_cast<const std::vector<uint8_t>*>(context);
  return std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
}

// Writes `bytes` as the new file `name` in `folder`; false with a message
// printed when it cannot.
bool writeNewFile(const std::string& folder, const std::string& name, const void* bytes,
                  size_t length) {
  const std::string path = folder + "/" + name;
  std::FILE* out = createNewFile(path.c_str());
  bool written = out && std::fwrite(bytes, 1, length, out) == length;
  if (out && std::fclose(out) != 0) written = false;
  if (!written)
    std::fprintf(stderr, "tarvolin-check: cannot write \"%s\": %s\n", printable(path).c_str(),
                 std::strerror(errno));
  return written;
}

// The cartridge as files in a new folder: the menu list, the programs and
// the logo, then the command that builds it again.
int extractInto(const Options& options, const std::vector<uint8_t>& file, uint64_t length,
                bool more) {
  const std::string car = printable(options.car), folder = printable(options.folder);
  const check::Limits limits;
  check::Report report;
  report.file = options.car;
  report.moreBytes = more;
  std::vector<uint8_t> image;
  check::inspect(file, length, limits, report, image);
  if (image.empty() || !check::extractable(report)) {
    std::fprintf(stderr, "tarvolin-check: \"%s\" is no Tarvolin cartridge; nothing is extracted\n",
                 car.c_str());
    return statusTrouble;
  }
  const check::Extraction x = check::extract(file, image, report);
  std::string why;
  if (!makeEmptyFolder(options.folder.c_str(), why)) {
    std::fprintf(stderr, "tarvolin-check: cannot extract into \"%s\": %s\n", folder.c_str(),
                 why.c_str());
    return statusTrouble;
  }
  if (!writeNewFile(options.folder, check::extractedListName, x.menuList.data(), x.menuList.size()))
    return statusTrouble;
  for (const check::ExtractedFile& program : x.programs)
    if (!writeNewFile(options.folder, program.name, program.bytes.data(), program.bytes.size()))
      return statusTrouble;
  if (x.logo && !writeNewFile(options.folder, check::extractedLogoName, x.logo->data(), x.logo->size()))
    return statusTrouble;

  const std::string carName = options.car.substr(options.car.find_last_of("/\\") + 1);
  const size_t n = x.programs.size();
  std::printf("Extracted \"%s\" into \"%s\": %s, %zu %s%s.\n", car.c_str(), folder.c_str(),
              check::extractedListName, n, n == 1 ? "program" : "programs",
              x.logo ? (std::string(" and ") + check::extractedLogoName).c_str() : "");
  for (const std::string& note : x.notes) std::printf("Note: %s.\n", printable(note).c_str());
  const std::string command = printable(check::rebuildCommand(x, carName));
  if (x.rebuildOptions)
    std::printf("In \"%s\", this builds the same cartridge byte for byte:\n  %s\n", folder.c_str(),
                command.c_str());
  else
    std::printf("No options of this tarvolin build the same cartridge byte for byte (another release\n"
                "built it). In \"%s\", this builds one with the same entries in this release's layout:\n"
                "  %s\n",
                folder.c_str(), command.c_str());
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? statusSound : statusTrouble;
}

// Whether what was written to standard output reached it; says why not. A
// text that does not reach its reader (a full disk, a closed output) is a
// failure, as it is for cat and compilers.
bool outputWritten(const char* what) {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
  std::fprintf(stderr, "tarvolin-check: cannot write %s: %s\n", what, std::strerror(errno));
  return false;
}

int checkCartridge(int argc, char** argv) {
  Options options;
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(usageText, stdout);
    return outputWritten("the usage text") ? statusSound : statusTrouble;
  }
  if (!parse(argc, argv, options)) {
    std::fputs(usageText, stderr);
    return statusTrouble;
  }
  const std::string car = printable(options.car), png = printable(options.png);
  if (options.havePng &&
      sameFile(identifyPath(options.png.c_str()), identifyPath(options.car.c_str()))) {
    std::fprintf(stderr, "tarvolin-check: \"%s\" is the cartridge; no picture is written over it\n",
                 png.c_str());
    return statusTrouble;
  }
  std::vector<uint8_t> file;
  uint64_t length = 0;
  bool more = false;
  std::string why;
  if (!readFile(options.car, file, length, more, why)) {
    std::fprintf(stderr, "tarvolin-check: cannot read \"%s\": %s\n", car.c_str(), why.c_str());
    return statusTrouble;
  }

  if (options.haveFolder) return extractInto(options, file, length, more);

  const check::Limits limits;
  check::Report report;
  report.file = options.car;
  report.machine = options.machine;
  report.moreBytes = more;
  std::vector<uint8_t> image;
  check::inspect(file, length, limits, report, image);
  std::vector<uint8_t> picture;
  unsigned jobs = options.jobs ? options.jobs : std::max(1u, std::thread::hardware_concurrency());
  if (!image.empty())
    check::simulate(image, limits, onThreads(jobs), report, options.havePng ? &picture : nullptr);

  if (options.json)
    check::writeJson(report, stdout);
  else
    check::writeText(report, limits, stdout);
  // Without its report there is no check; the picture is still written.
  const bool trouble = !outputWritten("the report");

  if (options.havePng) {
    if (picture.empty()) {
      std::fprintf(stderr,
                   "tarvolin-check: no picture written to \"%s\": the menu screen does not show\n",
                   png.c_str());
    } else if (!writeOutput(options.png.c_str(), writeBytes, &picture)) {
      std::fprintf(stderr, "tarvolin-check: cannot write \"%s\"; an earlier file stays as it was\n",
                   png.c_str());
      return statusTrouble;
    }
  }
  if (trouble) return statusTrouble;
  return report.problems.empty() ? statusSound : statusProblems;
}

}  // namespace

int main(int argc, char** argv) {
  startProgram(argc, argv);
  // The entries go on with fewer threads where threads or memory run out
  // (threads.h); this is when even one cannot run.
  try {
    return checkCartridge(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("tarvolin-check: not enough memory to check the cartridge, even on one thread\n", stderr);
  } catch (const std::system_error& e) {
    std::fprintf(stderr, "tarvolin-check: cannot check the cartridge: %s\n", e.what());
  }
  return statusTrouble;
}
