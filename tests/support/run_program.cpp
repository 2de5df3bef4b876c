#include "run_program.h"

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace tests {

RunResult runProgram(const std::string &program,
                     const std::vector<std::string> &args,
                     const RunOptions &options) {
  RunResult result;
  int pipeEnds[2], errorEnds[2];
  if (pipe(pipeEnds) != 0) return result;
  if (pipe(errorEnds) != 0) {
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    return result;
  }
  fflush(nullptr);
  pid_t child = fork();
  if (child < 0) {
    for (int end : {pipeEnds[0], pipeEnds[1], errorEnds[0], errorEnds[1]}) close(end);
    return result;
  }
  if (child == 0) {
    dup2(pipeEnds[1], STDOUT_FILENO);
    dup2(errorEnds[1], STDERR_FILENO);
    for (int end : {pipeEnds[0], pipeEnds[1], errorEnds[0], errorEnds[1]}) close(end);
    if (!options.workingDir.empty() && chdir(options.workingDir.c_str()) != 0)
      _exit(126);
    if (options.fileSizeLimit >= 0) {
      signal(SIGXFSZ, SIG_IGN);
      struct rlimit limit;
      limit.rlim_cur = rlim_t(options.fileSizeLimit);
      limit.rlim_max = rlim_t(options.fileSizeLimit);
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    }
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(program.c_str()));
    for (const std::string &arg : args) argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(pipeEnds[1]);
  close(errorEnds[1]);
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
  int status = 0;
  if (waitpid(child, &status, 0) == child && WIFEXITED(status)) result.status = WEXITSTATUS(status);
  return result;
}

}  // namespace tests
