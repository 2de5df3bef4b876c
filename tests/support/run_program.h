// Running a program as a child process, for black-box tests: its standard
// output is captured, and a file size limit can make its writes fail part
// way (RLIMIT_FSIZE, with SIGXFSZ ignored so the write returns short instead
// of killing the child).
#pragma once

#include <string>
#include <vector>

namespace tests {

struct RunResult {
  int status = -1;        // exit status, or -1 when the child did not exit
  std::string output;     // everything it wrote to standard output
};

struct RunOptions {
  std::string workingDir;           // empty: the test's own
  long long fileSizeLimit = -1;     // bytes; negative: no limit
};

RunResult runProgram(const std::string &program,
                     const std::vector<std::string> &args,
                     const RunOptions &options = {});

}  // namespace tests
