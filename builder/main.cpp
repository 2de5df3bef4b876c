// tarvolin: builds a menu cartridge for the Atari 8-bit XL/XE from a menu
// list of up to 255 binary-load programs. The build itself is the library
// (build.h); the program reads its inputs (inputs.h), prints the banner
// and the messages, runs the build's jobs on the machine's processors
// (threads.h), writes the CAR file whole or not at all (writeOutput,
// output_file.h) and says by its exit status whether it did.

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

#include "build.h"
#include "inputs.h"
#include "output_file.h"
#include "system.h"
#include "threads.h"

namespace {

const char creditText[] =
    "Builds a menu cartridge of up to 255 Atari XL/XE programs (CAR type 42 unless --type says).\n";
const char usageText[] =
    "use:\ntarvolin [--pack auto|all|none] [--type 41|42|75|106|107|108|109|110|111] menu.txt [logo.raw] "
    "file.car\n";

// The build date as "Mmm dd yyyy". The compiler's date pads a one-digit day
// with a blank ("Dec  8 2025"); the banner shows it as "Dec 08 2025".
const char *versionText() {
  static char text[] = __DATE__;
  if (text[4] == ' ') text[4] = '0';
  return text;
}

void print(const builder::Message &message) {
  std::string line = builder::messageText(message) + "\n";
  fwrite(line.data(), 1, line.size(), stdout);
}

void print(builder::MessageKind kind, const char *subject) { print(builder::Message{kind, subject, 0, 0}); }

// The threads the build's jobs run on: one per processor, or as many as
// TARVOLIN_THREADS says (a whole number from 1 to 1024; any other value is
// ignored).
unsigned threadCount() {
  if (const char *text = getenv("TARVOLIN_THREADS")) {
    char *end = nullptr;
    const long n = strtol(text, &end, 10);
    if (end != text && *end == '\0' && n >= 1 && n <= 1024) return unsigned(n);
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

// Takes the options from the front of the arguments: --pack and --type, in
// either order, each at most once, each with its word. Returns false for a
// word neither knows or an option given twice; argc and argv then name the
// rest (argv[0] stays first).
bool readOptions(int &argc, char **&argv, builder::Packing &packing, const cartridge::Profile *&profile) {
  bool packGiven = false, typeGiven = false;
  while (argc >= 3 && (strcmp(argv[1], "--pack") == 0 || strcmp(argv[1], "--type") == 0)) {
    const char *word = argv[2];
    if (strcmp(argv[1], "--pack") == 0) {
      if (packGiven) return false;
      packGiven = true;
      if (strcmp(word, "auto") == 0) packing = builder::Packing::automatic;
      else if (strcmp(word, "all") == 0) packing = builder::Packing::all;
      else if (strcmp(word, "none") == 0) packing = builder::Packing::none;
      else return false;
    } else {
      if (typeGiven) return false;
      typeGiven = true;
      // A whole number as written, no sign, blank or leading zero.
      char *end = nullptr;
      const unsigned long type = strtoul(word, &end, 10);
      if (!isdigit((unsigned char)word[0]) || word[0] == '0' || *end != '\0' || type > 0xFFFFFFFFul) return false;
      profile = builder::writableProfile(uint32_t(type));
      if (!profile) return false;
    }
    argv[2] = argv[0];
    argc -= 2;
    argv += 2;
  }
  return true;
}

bool writeCar(FILE *out, const void *context) {
  const builder::Bytes &car = *static_cast<const builder::Bytes *>(context);
  return fwrite(car.data(), 1, car.size(), out) == car.size();
}

// One build. Returns 0, or 1 when nothing was written: the menu list could
// not be opened or read or is a cartridge, an input is the output, or the
// output could not be written.
int build(const char *listPath, const char *logoPath, const char *outPath, builder::Packing packing,
          const cartridge::Profile &profile) {
  const Inputs inputs(outPath);
  builder::BuildInput input;
  input.packing = packing;
  input.profile = &profile;
  // A line a second on the console (standard error, beside the messages)
  // while packing takes longer than a second.
  const auto started = std::chrono::steady_clock::now();
  auto shown = started;
  input.packProgress = [started, &shown](uint32_t done, uint32_t total) {
    const auto now = std::chrono::steady_clock::now();
    if (now - started < std::chrono::seconds(1) || now - shown < std::chrono::seconds(1)) return;
    shown = now;
    fprintf(stderr, "Packing: %u of %u programs\n", done, total);
  };
  input.runJobs = [threads = threadCount()](size_t count, const std::function<void(size_t)> &work,
                                            const std::function<void()> &finished) {
    runOnThreads(threads, count, work, finished);
  };
  bool inputIsOutput = false;
  if (logoPath && inputs.readLogo(logoPath, input.logo) == InputRead::isOutput) {
    print(builder::MessageKind::inputIsOutput, logoPath);
    inputIsOutput = true;
  }
  switch (inputs.readMenuList(listPath, input.list)) {
    case InputRead::isOutput:
      print(builder::MessageKind::inputIsOutput, listPath);
      return 1;
    case InputRead::cannotOpen:
      print(builder::MessageKind::listUnopenable, listPath);
      return 1;
    case InputRead::read:
      break;
  }
  input.listName = listPath;
  input.loadProgram = [&inputs](const std::string &path, uint32_t limit) {
    return inputs.loadProgram(path, limit);
  };

  const builder::BuildResult result = builder::buildCartridge(input);
  for (const builder::Message &message : result.messages) print(message);
  if (!result.writable() || inputIsOutput) return 1;
  if (!writeOutput(outPath, writeCar, &result.car)) {
    print(builder::MessageKind::saveFailed, outPath);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  startProgram(argc, argv);
#ifdef SIGPIPE
  // Messages into a pipe whose reader has gone fail as into a full disk
  // (Write Error), and the cartridge is written all the same.
  signal(SIGPIPE, SIG_IGN);
#endif
  printf("Tarvolin - ver: %s\n", versionText());
  int status = 0;
  builder::Packing packing = builder::Packing::automatic;
  const cartridge::Profile *profile = &cartridge::writtenProfile;
  const bool optionsKnown = readOptions(argc, argv, packing, profile);
  if (optionsKnown && (argc == 3 || argc == 4)) {
    // The build's jobs go on with fewer threads where memory runs out
    // (threads.h); only where even one runs out does the build end here,
    // its memory given back as the exception leaves it.
    try {
      status = build(argv[1], argc == 4 ? argv[2] : nullptr, argv[argc - 1], packing, *profile);
    } catch (const std::bad_alloc &) {
      print(builder::MessageKind::outOfMemory, argv[1]);
      status = 1;
    }
  } else {
    fputs(creditText, stdout);
    fputs(usageText, stdout);
  }
  printf("\n");
  // Messages that could not be written (a full disk, a closed pipe) make
  // the run fail, as any command's lost output does; the cartridge, if
  // written, stays.
  if (fflush(stdout) != 0 || ferror(stdout)) {
    const std::string line = builder::messageText({builder::MessageKind::messagesLost, {}, 0, 0}) + "\n";
    fputs(line.c_str(), stderr);
    status = 1;
  }
  return status;
}
