// The output's file operations on POSIX systems (see output_file.h).

#include "output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "system.h"

static_assert(PATH_MAX + 32 <= outputPathSize, "a resolved path and a temporary name fit");

namespace {

// The temporary file's name in the output's folder; mkstemps replaces the
// X's.
const char temporaryName[] = "tarvolin-XXXXXX.tmp";
const int temporarySuffixLength = 4;  // ".tmp"

// The signals whose default action ends the program, and the temporary
// file they remove first: those a user or another program sends (SIGINT,
// SIGTERM, SIGHUP, SIGQUIT, the timers', SIGUSR1 and SIGUSR2, the
// real-time signals, ...) and those of a crash (SIGSEGV, SIGBUS, SIGILL,
// SIGFPE, SIGABRT, ...), as far as a crashed program can still remove a
// file. SIGPIPE and SIGXFSZ are ignored while the output is written
// instead (ignoreWriteSignals), so that its write fails and is reported.
// SIGKILL and SIGSTOP cannot be caught. `armed` and `armedPath` change only
// while these signals are blocked, so the handler never sees them half
// written.
const int endSignals[] = {
    SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGUSR1, SIGSEGV, SIGUSR2,
    SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGIO
    SIGIO,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
};
volatile sig_atomic_t armed = 0;
char armedPath[outputPathSize];

// Every signal above, and the real-time signals where the system has them.
template <typename Each>
void forEachEndSignal(Each each) {
  for (int s : endSignals) each(s);
#if defined(SIGRTMIN) && defined(SIGRTMAX)
  for (int s = SIGRTMIN; s <= SIGRTMAX; s++) each(s);
#endif
}

#ifndef __EMSCRIPTEN__
// Room for the handler when a crash came from a stack that ran out.
alignas(16) char handlerStack[64 * 1024];
#endif

void removeAndEnd(int signal) {
  if (armed) unlink(armedPath);
  // The handler was reset to the default on entry (SA_RESETHAND), so the
  // signal, raised again, ends the program once the handler returns, with
  // the status the signal gives (a crash's signal comes again from the
  // instruction that caused it, just as well).
  raise(signal);
}

// Installs the handler once, for each signal that was not ignored when the
// program started (as under nohup, which must stay so) and that no one
// else handles already (a sanitizer's runtime). The handler runs on a
// stack of its own where this thread has none, so that it runs also when
// the program's stack ran out.
void installHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
#ifndef __EMSCRIPTEN__  // its C library has no signal stacks (nor crashes of that kind)
  stack_t current;
  if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
    stack_t own;
    memset(&own, 0, sizeof own);
    own.ss_sp = handlerStack;
    own.ss_size = sizeof handlerStack;
    sigaltstack(&own, nullptr);
  }
#endif
  forEachEndSignal([](int s) {
    struct sigaction old;
    if (sigaction(s, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) return;
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = removeAndEnd;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_ONSTACK;
    sigaction(s, &action, nullptr);
  });
}

// A write beyond the file size limit raises SIGXFSZ, and one into a FIFO
// without a reader SIGPIPE; both end the program by default. Ignored, the
// write fails and the output is reported as not written.
void ignoreWriteSignals() {
  signal(SIGXFSZ, SIG_IGN);
  signal(SIGPIPE, SIG_IGN);
}

class EndSignalsBlocked {
 public:
  EndSignalsBlocked() {
    sigset_t set;
    sigemptyset(&set);
    forEachEndSignal([&set](int s) { sigaddset(&set, s); });
    sigprocmask(SIG_BLOCK, &set, &old_);
  }
  ~EndSignalsBlocked() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
  EndSignalsBlocked(const EndSignalsBlocked &) = delete;
  EndSignalsBlocked &operator=(const EndSignalsBlocked &) = delete;

 private:
  sigset_t old_;
};

bool copyPath(const char *path, char *target, size_t size) {
  size_t length = strlen(path);
  if (length >= size) return false;
  memcpy(target, path, length + 1);
  return true;
}

FileIdentity identityOf(const struct stat &info) {
  FileIdentity identity;
  identity.known = true;
  identity.device = static_cast<unsigned long long>(info.st_dev);
  identity.file = static_cast<unsigned long long>(info.st_ino);
  return identity;
}

// The bits a file created by open() with mode 0666 gets.
mode_t newFileMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

bool sameFile(const FileIdentity &a, const FileIdentity &b) {
  return a.known && b.known && a.device == b.device && a.file == b.file;
}

FileIdentity identifyPath(const char *path) {
  struct stat info;
  if (stat(path, &info) != 0) return FileIdentity();
  return identityOf(info);
}

// One look at the path tells the identity, and the file is opened only
// once it is known not to be the output, so that it is never opened where
// it was not before. It is opened without waiting for a FIFO's writer (a
// FIFO without one reads as empty), and a file that is not regular (a
// device, a FIFO) and gives no byte at all cannot be read: it never would.
// Anything but a regular file is read as readStreamBytes reads it.
InputFileRead readInputFile(const char *path, const FileIdentity &output, std::vector<uint8_t> &bytes,
                            size_t limit, uint64_t &length) {
  bytes.clear();
  length = 0;
  struct stat info;
  if (stat(path, &info) != 0) return InputFileRead::cannotRead;
  if (sameFile(identityOf(info), output)) return InputFileRead::isOutput;
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return InputFileRead::cannotRead;
  const int flags = fcntl(fd, F_GETFL);
  if (flags == -1 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1 || fstat(fd, &info) != 0) {
    close(fd);
    return InputFileRead::cannotRead;
  }
  if (!S_ISREG(info.st_mode)) {
    FILE *file = fdopen(fd, "rb");
    if (!file) {
      close(fd);
      return InputFileRead::cannotRead;
    }
    std::string why;
    const bool read = readStreamBytes(file, bytes, why, limit);
    fclose(file);
    return read && !bytes.empty() ? InputFileRead::read : InputFileRead::cannotRead;
  }
  // Room for the whole file and a byte more, so that one read takes it all
  // and the next shows its end; more if it grows meanwhile.
  const uint64_t most = limit == SIZE_MAX ? SIZE_MAX : uint64_t(limit) + 1;
  bytes.resize(size_t(std::min(uint64_t(info.st_size) + 1, most)));
  size_t filled = 0;
  bool failed = false;
  while (filled < most) {
    if (filled == bytes.size()) bytes.resize(size_t(std::min(uint64_t(bytes.size()) * 2, most)));
    const ssize_t n = read(fd, bytes.data() + filled, bytes.size() - filled);
    if (n <= 0) {
      failed = n < 0;
      break;
    }
    filled += size_t(n);
  }
  close(fd);
  bytes.resize(failed ? 0 : filled);
  if (failed) return InputFileRead::cannotRead;
  length = uint64_t(info.st_size);
  return InputFileRead::read;
}

OutputKind examineOutput(const char *path, char *target, size_t size) {
  struct stat info;
  if (stat(path, &info) != 0) {
    // Nothing there, or a link that names nothing: a new file may be made
    // in the first case only.
    struct stat link;
    if (errno == ENOENT && lstat(path, &link) != 0 && errno == ENOENT)
      return copyPath(path, target, size) ? OutputKind::missing : OutputKind::unusable;
    return OutputKind::unusable;
  }
  // A device or FIFO is opened by the path as given, which also serves
  // names like /dev/stdout whose link does not lead to a path.
  if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) || S_ISFIFO(info.st_mode))
    return copyPath(path, target, size) ? OutputKind::inPlace : OutputKind::unusable;
  if (!S_ISREG(info.st_mode)) return OutputKind::unusable;
  struct stat link;
  if (lstat(path, &link) == 0 && S_ISLNK(link.st_mode)) {
    char resolved[PATH_MAX];
    if (!realpath(path, resolved)) return OutputKind::unusable;
    return copyPath(resolved, target, size) ? OutputKind::regular : OutputKind::unusable;
  }
  return copyPath(path, target, size) ? OutputKind::regular : OutputKind::unusable;
}

FILE *openOutputInPlace(const char *target) {
  ignoreWriteSignals();
  int fd = open(target, O_WRONLY | O_NOCTTY);
  if (fd < 0) return nullptr;
  FILE *file = fdopen(fd, "wb");
  if (!file) close(fd);
  return file;
}

FILE *createTemporaryBeside(const char *target, bool targetExists, char *temp, size_t size) {
  const char *slash = strrchr(target, '/');
  size_t folderLength = slash ? size_t(slash - target) + 1 : 0;
  if (folderLength + sizeof temporaryName > size || folderLength + sizeof temporaryName > sizeof armedPath)
    return nullptr;
  memcpy(temp, target, folderLength);
  memcpy(temp + folderLength, temporaryName, sizeof temporaryName);

  struct stat old;
  bool keepOld = targetExists && stat(target, &old) == 0 && S_ISREG(old.st_mode);
  ignoreWriteSignals();
  installHandlers();
  int fd;
  {
    EndSignalsBlocked blocked;
    fd = mkstemps(temp, temporarySuffixLength);  // O_CREAT | O_EXCL
    if (fd >= 0) {
      memcpy(armedPath, temp, strlen(temp) + 1);
      armed = 1;
    }
  }
  if (fd < 0) return nullptr;

  if (keepOld) {
    // The owner first: changing it may clear the set-user-ID bits.
    if (fchown(fd, old.st_uid, old.st_gid) != 0 && fchown(fd, uid_t(-1), old.st_gid) != 0) {
      // Not the user's to give away: the file stays the user's.
    }
    fchmod(fd, old.st_mode & 07777);
  } else {
    fchmod(fd, newFileMode());
  }
  FILE *file = fdopen(fd, "wb");
  if (!file) {
    close(fd);
    removeTemporary(temp);
  }
  return file;
}

bool flushToDisk(FILE *file) { return fflush(file) == 0 && fsync(fileno(file)) == 0; }

bool replaceWithTemporary(const char *temp, const char *target) {
  EndSignalsBlocked blocked;
  if (rename(temp, target) != 0) return false;
  armed = 0;
  return true;
}

void removeTemporary(const char *temp) {
  EndSignalsBlocked blocked;
  unlink(temp);
  armed = 0;
}
