#include "run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace tests {

std::string SystemCall::stringAt(unsigned long long address) const {
  std::string text;
  char chunk[256];
  for (;;) {
    struct iovec local = {chunk, sizeof chunk};
    struct iovec remote = {reinterpret_cast<void *>(address + text.size()), sizeof chunk};
    ssize_t n = process_vm_readv(pid, &local, 1, &remote, 1, 0);
    if (n <= 0) return text;
    for (ssize_t i = 0; i < n; i++) {
      if (chunk[i] == '\0') return text;
      text += chunk[i];
    }
  }
}

namespace {

// In the child, before exec: what a shell leaves a command, and no core
// file from a signal that ends it.
void ordinaryEnvironment() {
  for (int s = 1; s <= SIGRTMAX; s++) signal(s, SIG_DFL);
  struct rlimit noCore = {0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

// The child's environment: this process's with the variables `added` set
// over it. A traced child has LeakSanitizer's check at exit turned off in a
// sanitizer build: that check stops the program by tracing it from a thread
// of its own, which a process that is traced already cannot allow: it
// would fail the run and add a thread.
std::vector<std::string> childEnvironment(const std::vector<std::string> &added, bool traced) {
  std::vector<std::string> variables;
  bool sanitizerOptions = false;
  const auto name = [](const std::string &variable) { return variable.substr(0, variable.find('=') + 1); };
  for (char **v = environ; *v; v++) {
    std::string variable = *v;
    bool replaced = false;
    for (const std::string &a : added) replaced |= name(a) == name(variable);
    if (replaced) continue;
    if (traced && variable.rfind("ASAN_OPTIONS=", 0) == 0) {
      variable += ":detect_leaks=0";
      sanitizerOptions = true;
    }
    variables.push_back(variable);
  }
  variables.insert(variables.end(), added.begin(), added.end());
  if (traced && !sanitizerOptions) variables.push_back("ASAN_OPTIONS=detect_leaks=0");
  return variables;
}

bool setLimit(int resource, long long value) {
  if (value < 0) return true;
  struct rlimit limit;
  if (getrlimit(resource, &limit) != 0) return false;
  limit.rlim_cur = rlim_t(value);
  if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < limit.rlim_cur) limit.rlim_cur = limit.rlim_max;
  if (resource == RLIMIT_FSIZE) limit.rlim_max = limit.rlim_cur;
  return setrlimit(resource, &limit) == 0;
}

// Follows the traced child from its exec to its end, or until the hook lets
// it go. Returns the wait status when the child ended while traced, -1 when
// it was let go.
int trace(pid_t child, const std::function<bool(const SystemCall &)> &atSystemCall) {
  int status = 0;
  // The child stops with SIGTRAP once its exec is done.
  if (waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) return status;
  ptrace(PTRACE_SETOPTIONS, child, nullptr,
         reinterpret_cast<void *>(long(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL)));
  int pass = 0;  // a signal to hand on to the child
  for (;;) {
    if (ptrace(PTRACE_SYSCALL, child, nullptr, reinterpret_cast<void *>(long(pass))) != 0) return -1;
    pass = 0;
    if (waitpid(child, &status, 0) != child) return -1;
    if (WIFEXITED(status) || WIFSIGNALED(status)) return status;
    if (!WIFSTOPPED(status)) continue;
    if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
      pass = WSTOPSIG(status);  // a signal on its way to the child
      continue;
    }
    struct __ptrace_syscall_info info = {};
    if (ptrace(PTRACE_GET_SYSCALL_INFO, child, reinterpret_cast<void *>(sizeof info), &info) <= 0) continue;
    if (info.op != PTRACE_SYSCALL_INFO_ENTRY) continue;
    SystemCall call;
    call.pid = child;
    call.number = long(info.entry.nr);
    for (int i = 0; i < 6; i++) call.args[i] = info.entry.args[i];
    if (!atSystemCall(call)) {
      ptrace(PTRACE_DETACH, child, nullptr, nullptr);
      return -1;
    }
  }
}

}  // namespace

bool tracingAvailable() {
  static const bool available = [] {
    pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) _exit(ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) == 0 ? 0 : 1);
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }();
  return available;
}

RunResult runProgram(const std::string &program,
                     const std::vector<std::string> &args,
                     const RunOptions &options) {
  RunResult result;
  // Everything the child needs is made before the fork: after it, the child
  // only makes system calls.
  std::vector<char *> argv;
  argv.push_back(const_cast<char *>(program.c_str()));
  for (const std::string &arg : args) argv.push_back(const_cast<char *>(arg.c_str()));
  argv.push_back(nullptr);
  const bool traced = bool(options.atSystemCall);
  std::vector<std::string> environment = childEnvironment(options.environment, traced);
  std::vector<char *> envp;
  for (std::string &variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);

  int pipeEnds[2], errorEnds[2];
  if (pipe(pipeEnds) != 0) return result;
  if (pipe(errorEnds) != 0) {
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    return result;
  }
  int goneReader[2] = {-1, -1};
  if (options.standardOutput == "|" && pipe(goneReader) == 0) close(goneReader[0]);
  fflush(nullptr);
  pid_t child = fork();
  if (child < 0) {
    for (int end : {pipeEnds[0], pipeEnds[1], errorEnds[0], errorEnds[1]}) close(end);
    return result;
  }
  if (child == 0) {
    const int output = options.standardOutput.empty() ? pipeEnds[1]
                       : options.standardOutput == "|" ? goneReader[1]
                                                       : open(options.standardOutput.c_str(), O_WRONLY);
    if (output < 0 || dup2(output, STDOUT_FILENO) < 0) _exit(126);
    dup2(errorEnds[1], STDERR_FILENO);
    for (int end : {pipeEnds[0], pipeEnds[1], errorEnds[0], errorEnds[1]}) close(end);
    ordinaryEnvironment();
    if (!options.workingDir.empty() && chdir(options.workingDir.c_str()) != 0) _exit(126);
    if (!setLimit(RLIMIT_FSIZE, options.fileSizeLimit) || !setLimit(RLIMIT_STACK, options.stackLimit) ||
        !setLimit(RLIMIT_CPU, options.cpuSeconds) || !setLimit(RLIMIT_AS, options.addressSpaceLimit) ||
        !setLimit(RLIMIT_DATA, options.dataLimit))
      _exit(126);
    if (traced && ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(126);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  close(pipeEnds[1]);
  close(errorEnds[1]);
  if (goneReader[1] >= 0) close(goneReader[1]);
  int status = -1;
  // The child's output is small and buffered until it ends, so the pipes
  // hold it while the child is traced.
  if (traced) status = trace(child, options.atSystemCall);
  // Both streams at once, so a child that fills one pipe never waits on us.
  struct pollfd streams[2] = {{pipeEnds[0], POLLIN, 0}, {errorEnds[0], POLLIN, 0}};
  std::string *texts[2] = {&result.output, &result.errors};
  int open = 2;
  while (open > 0 && poll(streams, 2, -1) > 0) {
    for (int i = 0; i < 2; i++) {
      if (streams[i].fd < 0 || !(streams[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[4096];
      ssize_t n = read(streams[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        texts[i]->append(buffer, size_t(n));
      } else {
        close(streams[i].fd);
        streams[i].fd = -1;
        open--;
      }
    }
  }
  if (status == -1) {
    struct rusage usage;
    if (wait4(child, &status, 0, &usage) != child) return result;
    result.peakMemory = usage.ru_maxrss * 1024LL;  // Linux counts in kilobytes
  }
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

}  // namespace tests
