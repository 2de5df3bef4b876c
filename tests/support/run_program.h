// Running a program as a child process, for black-box tests, in the
// environment a shell gives it: signals at their default, none blocked. Its
// standard output and standard error are captured. Limits can be set (a file size limit makes its
// writes fail part way; SIGXFSZ stays at its default, as shells leave it), and
// the child can be traced and stopped at its system calls, to act while a
// call is under way (plant a file, send a signal).
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace tests {

struct RunResult {
  int status = -1;        // exit status, or -1 when the child did not exit
  int signal = 0;         // the signal that ended it, or 0
  std::string output;     // everything it wrote to standard output
  std::string errors;     // everything it wrote to standard error
  long long peakMemory = 0;  // bytes: its largest resident set (0 when traced)
};

// A system call the traced child is about to make.
struct SystemCall {
  pid_t pid;
  long number;                   // SYS_... of <sys/syscall.h>
  unsigned long long args[6];
  // A NUL-ended string in the child's memory, such as a path argument.
  std::string stringAt(unsigned long long address) const;
};

struct RunOptions {
  std::string workingDir;           // empty: the test's own
  long long fileSizeLimit = -1;     // bytes; negative: no limit
  long long stackLimit = -1;        // bytes; negative: as the test has it
  long long cpuSeconds = 20;        // a program that runs away is ended (SIGXCPU)
  long long addressSpaceLimit = -1; // bytes (ulimit -v); negative: as the test has it
  long long dataLimit = -1;         // bytes (ulimit -d); negative: as the test has it
  // A file that takes the child's standard output in place of the pipe
  // (such as /dev/full); empty: captured in RunResult::output. "|" is a
  // pipe whose reader has gone.
  std::string standardOutput;
  // Variables set for the child, NAME=value, over this process's own.
  std::vector<std::string> environment;
  // When set, the child runs traced, and this is called as it enters each
  // system call. It returns false to let the child run on untraced from
  // there. A signal it sends the child arrives as that call returns.
  std::function<bool(const SystemCall &)> atSystemCall;
};

// Whether a child may be traced here (some containers forbid ptrace).
bool tracingAvailable();

RunResult runProgram(const std::string &program,
                     const std::vector<std::string> &args,
                     const RunOptions &options = {});

}  // namespace tests
