// The tarvolin program run as a hostile but ordinary user would: devices,
// FIFOs and links as the output, names planted where it writes, its own
// inputs as its output, limits, signals, inputs that never end or cannot be
// read, swapped arguments. In every case it writes only what it was asked
// to, whole or not at all, and leaves everything else in its folder as it
// was.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <thread>

#include "support.h"

namespace {

// What stands in a folder, name by name.
struct Entry {
  mode_t mode = 0;     // kind and permission bits
  dev_t device = 0;    // of a device node
  std::string link;    // of a link: where it points
  Bytes bytes;         // of a regular file

  bool operator==(const Entry &other) const {
    return mode == other.mode && device == other.device && link == other.link && bytes == other.bytes;
  }
};

std::map<std::string, Entry> lookInto(const TempDir &dir) {
  std::map<std::string, Entry> entries;
  for (const std::string &name : dir.list()) {
    struct stat info;
    if (lstat((dir / name).c_str(), &info) != 0) continue;
    Entry entry;
    entry.mode = info.st_mode;
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) entry.device = info.st_rdev;
    if (S_ISREG(info.st_mode)) entry.bytes = readFile(dir / name);
    if (S_ISLNK(info.st_mode)) {
      char target[4096];
      ssize_t n = readlink((dir / name).c_str(), target, sizeof target);
      if (n > 0) entry.link.assign(target, size_t(n));
    }
    entries[name] = entry;
  }
  return entries;
}

// Reads a FIFO in a thread of its own: up to `most` bytes, then it closes
// the FIFO (the writer then has no reader) or, with `holdOpen`, keeps it
// open without reading until finish(). The FIFO is opened at once, so a
// writer never waits for the reader, and a run that never writes to it
// leaves no thread waiting.
class FifoReader {
 public:
  FifoReader(const std::string &path, size_t most, bool holdOpen)
      : fd_(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)), thread_([this, most, holdOpen] {
          uint8_t buffer[65536];
          while (!holdOpen && bytes_.size() < most) {
            struct pollfd ready = {fd_, POLLIN, 0};
            poll(&ready, 1, 10);
            ssize_t n = read(fd_, buffer, std::min(sizeof buffer, most - bytes_.size()));
            if (n > 0) {
              bytes_.insert(bytes_.end(), buffer, buffer + n);
            } else if (n == 0) {
              // No writer: it is done, or none came and the run is over.
              if (!bytes_.empty() || over_) break;
              std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
          }
          while (holdOpen && !over_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
          close(fd_);
        }) {}
  ~FifoReader() { finish(); }
  FifoReader(const FifoReader &) = delete;
  FifoReader &operator=(const FifoReader &) = delete;

  // After the run: what was read.
  Bytes finish() {
    over_ = true;
    if (thread_.joinable()) thread_.join();
    return bytes_;
  }

 private:
  int fd_;
  Bytes bytes_;
  std::atomic<bool> over_{false};
  std::thread thread_;
};

const std::string standardMenu = "Demo|demo.xex\nMore|more.xex\n";
const Bytes earlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};

// One run: its folder and how it is started.
struct Scene {
  TempDir dir;
  std::vector<std::string> args = {"menu.txt", "out.car"};
  RunOptions options;
  std::optional<std::string> cartridgeMenu;  // the menu list whose cartridge is expected, if not menu.txt's
  std::unique_ptr<FifoReader> reader;
  Bytes received;                    // what the reader read
  std::vector<std::string> planted;  // names the run's hooks made in the folder
  int hits = 0;                      // how often the run's hooks acted
  bool flushedBeforeReplace = false;

  // Writes `menu` as menu.txt; the cartridge expected is that of `like`.
  void useMenu(const std::string &menu, const std::string &like) {
    writeText(dir / "menu.txt", menu);
    cartridgeMenu = like;
  }
  void writeEarlier(const std::string &name = "out.car") { writeFile(dir / name, earlier); }
};

void writeStandardFiles(const TempDir &dir) {
  writeText(dir / "menu.txt", standardMenu);
  writeFile(dir / "demo.xex", programOfLength(1000, 1));
  writeFile(dir / "more.xex", programOfLength(3000, 2));
}

// The cartridge that an ordinary build of `menu`, with the standard files,
// writes.
Bytes cartridgeOf(const std::string &menu) {
  TempDir dir;
  writeStandardFiles(dir);
  Build build = buildCartridge(dir, menu);
  EXPECT_EQ(build.status, 0);
  return build.cart.car;
}

bool isWrite(long number) { return number == SYS_write || number == SYS_writev || number == SYS_pwrite64; }

bool isRename(long number) {
#ifdef SYS_rename
  if (number == SYS_rename) return true;
#endif
#ifdef SYS_renameat
  if (number == SYS_renameat) return true;
#endif
  return number == SYS_renameat2;
}

// A hook that sends `signal` as the program starts to write its output (any
// file but standard output and standard error), then lets it run.
std::function<bool(const SystemCall &)> signalAtFirstWrite(Scene &scene, int signal) {
  return [&scene, signal](const SystemCall &call) {
    if (!isWrite(call.number) || call.args[0] < 3) return true;
    kill(call.pid, signal);
    scene.hits++;
    return false;
  };
}

bool runningAsRoot() { return geteuid() == 0; }

bool underAddressSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#endif
#endif
  return false;
}

bool makeDevice(const TempDir &dir, const std::string &name, unsigned major, unsigned minor) {
  return runningAsRoot() && mknod((dir / name).c_str(), S_IFCHR | 0666, makedev(major, minor)) == 0;
}

struct Case {
  std::string name;
  // Makes what the case needs beyond the standard files; false when that
  // cannot be made here (a device node without root): the case is skipped.
  std::function<bool(Scene &)> arrange;
  int status;           // the exit status; -1 when a signal ends the program
  int signal;           // that signal, or 0
  std::string messages; // between banner and final empty line (lost with a signal)
  // Names that hold the cartridge afterwards. Everything else in the folder
  // stays as it was, and nothing else appears.
  std::vector<std::string> written;
  std::function<void(Scene &)> check = nullptr;  // anything more to look at
};

const std::string name255 = std::string(251, 'o') + ".car";
const std::string longLine = std::string(lineLimit + 1, 'x');

TEST(HostileUse, TheProgramWritesOnlyWhatItIsAskedToWholeOrNotAtAll) {
  std::vector<Case> cases = {
      // Devices and FIFOs are written in place, never replaced.
      {"a character device as the output is written, not replaced",
       [](Scene &s) { return makeDevice(s.dir, "out.car", 1, 3); }, 0, 0, "", {}},
      {"a device that is full gives Save Error and stays",
       [](Scene &s) { return makeDevice(s.dir, "out.car", 1, 7); }, 1, 0, "Save Error \"out.car\".\n", {}},
      {"a FIFO with a reader gets the cartridge and stays a FIFO",
       [](Scene &s) {
         if (mkfifo((s.dir / "out.car").c_str(), 0644) != 0) return false;
         s.reader = std::make_unique<FifoReader>(s.dir / "out.car", SIZE_MAX, false);
         return true;
       },
       0, 0, "", {},
       [](Scene &s) { EXPECT_TRUE(s.received == cartridgeOf(standardMenu)); }},
      {"a FIFO whose reader goes away gives Save Error",
       [](Scene &s) {
         if (mkfifo((s.dir / "out.car").c_str(), 0644) != 0) return false;
         s.reader = std::make_unique<FifoReader>(s.dir / "out.car", 1000, false);
         return true;
       },
       1, 0, "Save Error \"out.car\".\n", {}},
      {"SIGINT while a FIFO's reader does not read ends the program, the FIFO stays",
       [](Scene &s) {
         if (mkfifo((s.dir / "out.car").c_str(), 0644) != 0) return false;
         s.reader = std::make_unique<FifoReader>(s.dir / "out.car", 0, true);
         s.options.atSystemCall = signalAtFirstWrite(s, SIGINT);
         return true;
       },
       -1, SIGINT, "", {}, [](Scene &s) { EXPECT_EQ(s.hits, 1); }},

      // The temporary file.
      {"a link planted where the temporary file is created is not written through",
       [](Scene &s) {
         s.writeEarlier("victim");
         s.options.atSystemCall = [&s](const SystemCall &call) {
           unsigned long long path = 0, flags = 0;
           if (call.number == SYS_openat) path = call.args[1], flags = call.args[2];
#ifdef SYS_open
           if (call.number == SYS_open) path = call.args[0], flags = call.args[1];
#endif
           if (!(flags & O_CREAT)) return true;
           std::string name = call.stringAt(path);
           if (name.find('/') != std::string::npos) return true;  // relative to the folder
           if (symlink("victim", (s.dir / name).c_str()) == 0) s.planted.push_back(name);
           return false;
         };
         return true;
       },
       0, 0, "", {"out.car"},
       [](Scene &s) {
         ASSERT_EQ(s.planted.size(), 1u) << "the temporary file is created in the output's folder";
         EXPECT_EQ(lookInto(s.dir)[s.planted[0]].link, "victim");
       }},
      {"an output name of 255 bytes", [](Scene &s) { s.args = {"menu.txt", name255}; return true; }, 0, 0,
       "", {name255}},
      {"the temporary file is flushed to disk before it replaces the output",
       [](Scene &s) {
         s.options.atSystemCall = [&s](const SystemCall &call) {
           if (call.number == SYS_fsync || call.number == SYS_fdatasync) s.hits++;
           if (!isRename(call.number)) return true;
           s.flushedBeforeReplace = s.hits > 0;
           return false;
         };
         return true;
       },
       0, 0, "", {"out.car"}, [](Scene &s) { EXPECT_TRUE(s.flushedBeforeReplace); }},

      // Links and permissions of an earlier output.
      {"a link as the output stays; the file it names is replaced",
       [](Scene &s) {
         s.writeEarlier("real.car");
         return symlink("real.car", (s.dir / "out.car").c_str()) == 0;
       },
       0, 0, "", {"real.car"}},
      {"a dangling link as the output gives Save Error and stays",
       [](Scene &s) { return symlink("nowhere.car", (s.dir / "out.car").c_str()) == 0; }, 1, 0,
       "Save Error \"out.car\".\n", {}},
      {"a folder as the output gives Save Error",
       [](Scene &s) { return mkdir((s.dir / "out.car").c_str(), 0755) == 0; }, 1, 0,
       "Save Error \"out.car\".\n", {}},
      {"an earlier output keeps its permission bits",
       [](Scene &s) {
         s.writeEarlier();
         return chmod((s.dir / "out.car").c_str(), 0604) == 0;
       },
       0, 0, "", {"out.car"},
       [](Scene &s) {
         struct stat info;
         ASSERT_EQ(stat((s.dir / "out.car").c_str(), &info), 0);
         EXPECT_EQ(info.st_mode & 07777, 0604u);
       }},
      {"a new output gets the bits of any new file", [](Scene &) { return true; }, 0, 0, "", {"out.car"},
       [](Scene &s) {
         mode_t mask = umask(0);
         umask(mask);
         struct stat info;
         ASSERT_EQ(stat((s.dir / "out.car").c_str(), &info), 0);
         EXPECT_EQ(info.st_mode & 07777, 0666 & ~mask);
       }},

      // The build's own inputs as its output.
      {"the output is the menu list",
       [](Scene &s) { s.args = {"menu.txt", "menu.txt"}; return true; }, 1, 0,
       "Input Error \"menu.txt\" is the output file.\n", {}},
      {"the output is a program file spelled another way",
       [](Scene &s) {
         s.args = {"menu.txt", "sub/../more.xex"};
         return mkdir((s.dir / "sub").c_str(), 0755) == 0;
       },
       1, 0, "Input Error \"more.xex\" is the output file.\n", {}},
      {"the output is another name of the logo",
       [](Scene &s) {
         writeFile(s.dir / "logo.raw", Bytes(4096, 1));
         s.args = {"menu.txt", "logo.raw", "out.car"};
         return link((s.dir / "logo.raw").c_str(), (s.dir / "out.car").c_str()) == 0;
       },
       1, 0, "Input Error \"logo.raw\" is the output file.\n", {}},
      {"the output is a link to a program file",
       [](Scene &s) { return symlink("demo.xex", (s.dir / "out.car").c_str()) == 0; }, 1, 0,
       "Input Error \"demo.xex\" is the output file.\n", {}},
      {"swapped arguments: the menu list is a cartridge",
       [](Scene &s) {
         writeFile(s.dir / "out.car", cartridgeOf(standardMenu));
         s.args = {"out.car", "menu.txt"};
         return true;
       },
       1, 0, "Open Error \"out.car\" is a cartridge, not a menu list; the arguments look swapped.\n", {}},
      {"a first title starting with CART is no cartridge",
       [](Scene &s) {
         s.useMenu("CARTOON|demo.xex\n", "CARTOON|demo.xex\n");
         return true;
       },
       0, 0, "", {"out.car"}},

      // Limits and signals.
      {"a file size limit below the cartridge, SIGXFSZ at its default",
       [](Scene &s) {
         s.writeEarlier();
         s.options.fileSizeLimit = 500000;
         return true;
       },
       1, 0, "Save Error \"out.car\".\n", {}},
      {"a stack limit of 1 MB", [](Scene &s) { s.options.stackLimit = 1 << 20; return true; }, 0, 0, "",
       {"out.car"}},
      {"SIGTERM while a new output is written leaves nothing",
       [](Scene &s) {
         s.options.atSystemCall = signalAtFirstWrite(s, SIGTERM);
         return true;
       },
       -1, SIGTERM, "", {}, [](Scene &s) { EXPECT_EQ(s.hits, 1); }},

      // Inputs that never end a line or cannot be read.
      {"a menu list that never ends a line",
       [](Scene &s) {
         s.args = {"/dev/zero", "out.car"};
         s.cartridgeMenu = "";
         return true;
       },
       0, 0, "Line Error \"/dev/zero\" line 1 is longer than 8192 bytes; the list ends there.\n",
       {"out.car"}},
      {"an overlong line ends the list",
       [](Scene &s) {
         s.useMenu("Demo|demo.xex\n" + longLine + "|more.xex\nMore|more.xex\n", "Demo|demo.xex\n");
         return true;
       },
       0, 0, "Line Error \"menu.txt\" line 2 is longer than 8192 bytes; the list ends there.\n",
       {"out.car"}},
      {"a line of 8192 bytes is still read to its end",
       [](Scene &s) {
         s.useMenu("Demo|demo.xex\nLong|" + std::string(lineLimit - 5, 'p') + "\nMore|more.xex\n",
                   "Demo|demo.xex\n\nMore|more.xex\n");
         return true;
       },
       0, 0, "Load Error \"" + std::string(pathLimit, 'p') + "\".\n", {"out.car"}},
      {"a byte-order mark takes none of the first line's 8192 bytes",
       [](Scene &s) {
         s.useMenu("\xEF\xBB\xBF" + std::string(lineLimit, 'x') + "\n" + standardMenu, "\n" + standardMenu);
         return true;
       },
       0, 0, "", {"out.car"}},
      {"a line past the 65536 lines read is told",
       [](Scene &s) {
         s.useMenu(std::string(builder::listLineLimit, '\n') + "Late|more.xex\n", "");
         return true;
       },
       0, 0, "Line Error \"menu.txt\" line 65537 is past 65536 lines; the list ends there.\n", {"out.car"}},
      {"a menu list whose read fails",
       [](Scene &s) {
         s.writeEarlier();
         s.args = {"/proc/self/mem", "out.car"};
         return true;
       },
       1, 0, "Open Error \"/proc/self/mem\".\n", {}},
      {"a program file that is a FIFO no one writes, or a device that gives nothing",
       [](Scene &s) {
         s.useMenu("Pipe|pipe.xex\nNull|/dev/null\n" + standardMenu, "\n\n" + standardMenu);
         return mkfifo((s.dir / "pipe.xex").c_str(), 0644) == 0;
       },
       0, 0, "Load Error \"pipe.xex\".\nLoad Error \"/dev/null\".\n", {"out.car"}},
      {"a program file whose read fails",
       [](Scene &s) {
         s.useMenu("Bad|/proc/self/mem\n" + standardMenu, "\n" + standardMenu);
         return true;
       },
       0, 0, "Load Error \"/proc/self/mem\".\n", {"out.car"}},

      // Messages never carry raw control bytes.
      {"unprintable bytes in paths and titles are escaped",
       [](Scene &s) {
         writeFile(s.dir / "big.xex", programOfLength(programLimit + 1));
         s.useMenu("A|\x1b[31mred\x7f.xex\nB|\xff\xfe.xex\nC|\xc2\x9b.xex\nD|\xc5\xbc\xc3\xb3\xc5\x82w.xex\n"
                   "E\x01|big.xex\n",
                   "");
         return true;
       },
       0, 0,
       "Load Error \"\\x1B[31mred\\x7F.xex\".\nLoad Error \"\\xFF\\xFE.xex\".\n"
       "Load Error \"\\xC2\\x9B.xex\".\nLoad Error \"\xc5\xbc\xc3\xb3\xc5\x82w.xex\".\n"
       "Error with \"E\\x01\", need 1 bytes.\n",
       {"out.car"}},
  };
  // Every signal whose default action ends the program, sent while the
  // output is written: the earlier output stays, no temporary file is
  // left, and the signal ends the program. A crash's signals too, but
  // under AddressSanitizer, whose own handler reports them.
  std::vector<std::pair<int, std::string>> endSignals = {
      {SIGINT, "SIGINT"},       {SIGTERM, "SIGTERM"},     {SIGHUP, "SIGHUP"},     {SIGQUIT, "SIGQUIT"},
      {SIGUSR1, "SIGUSR1"},     {SIGUSR2, "SIGUSR2"},     {SIGALRM, "SIGALRM"},   {SIGVTALRM, "SIGVTALRM"},
      {SIGPROF, "SIGPROF"},     {SIGIO, "SIGIO"},         {SIGPWR, "SIGPWR"},     {SIGXCPU, "SIGXCPU"},
      {SIGRTMIN, "SIGRTMIN"},   {SIGRTMIN + 7, "SIGRTMIN+7"}, {SIGRTMAX, "SIGRTMAX"}, {SIGABRT, "SIGABRT"},
      {SIGSYS, "SIGSYS"},       {SIGTRAP, "SIGTRAP"}};
  if (!underAddressSanitizer())
    endSignals.insert(endSignals.end(), {{SIGSEGV, "SIGSEGV"}, {SIGBUS, "SIGBUS"}, {SIGILL, "SIGILL"},
                                         {SIGFPE, "SIGFPE"}});
  for (const auto &[signal, name] : endSignals)
    cases.push_back({name + " while the output is written",
                     [signal = signal](Scene &s) {
                       s.writeEarlier();
                       s.options.atSystemCall = signalAtFirstWrite(s, signal);
                       return true;
                     },
                     -1, signal, "", {}, [](Scene &s) { EXPECT_EQ(s.hits, 1); }});

  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene;
    writeStandardFiles(scene.dir);
    if (!c.arrange(scene)) {
      std::cout << "[ SKIPPED  ] " << c.name << " (cannot be made here)\n";
      continue;
    }
    if (scene.options.atSystemCall && !tracingAvailable()) {
      std::cout << "[ SKIPPED  ] " << c.name << " (ptrace is not allowed here)\n";
      continue;
    }
    const auto before = lookInto(scene.dir);
    scene.options.workingDir = scene.dir.path();
    RunResult run = runProgram(tarvolinProgram(), scene.args, scene.options);
    if (scene.reader) scene.received = scene.reader->finish();

    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.signal, c.signal);
    if (c.signal == 0) EXPECT_EQ(messages(run.output), c.messages);
    const auto after = lookInto(scene.dir);
    const Bytes cartridge =
        c.written.empty() ? Bytes() : cartridgeOf(scene.cartridgeMenu.value_or(standardMenu));
    for (const std::string &name : c.written) {
      bool holdsIt = after.count(name) && S_ISREG(after.at(name).mode) && after.at(name).bytes == cartridge;
      EXPECT_TRUE(holdsIt) << name << " holds the cartridge";
    }
    for (const auto &[name, entry] : before) {
      if (std::find(c.written.begin(), c.written.end(), name) != c.written.end()) continue;
      EXPECT_TRUE(after.count(name) && after.at(name) == entry) << name << " stays as it was";
    }
    for (const auto &[name, entry] : after) {
      bool expected = before.count(name) ||
                      std::find(c.written.begin(), c.written.end(), name) != c.written.end() ||
                      std::find(scene.planted.begin(), scene.planted.end(), name) != scene.planted.end();
      EXPECT_TRUE(expected) << name << " is left behind";
    }
    if (c.check) c.check(scene);
  }
}

}  // namespace
