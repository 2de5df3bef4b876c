// A way to run independent jobs, which a caller hands to the libraries: the
// builder packs its programs through one, the checker starts its entries
// through one. The libraries start no threads of their own (the studio's
// page has none); the programs run the jobs on the machine's processors
// (threads.h), the studio's page one after another.
#pragma once

#include <cstddef>
#include <functional>

// Runs work(0) .. work(count - 1), each exactly once, in any order and on
// any threads, and returns once all are done. After each job it calls
// finished(), one call at a time: never two at once, and never while
// another finished() runs. The jobs are independent (each reads its own
// input and writes its own result), so the result is the same however they
// are run. If a job or finished() throws, the runner may leave jobs not yet
// started undone, and throws the exception again once no job runs any more;
// or, for std::bad_alloc, it may run the job again (with fewer at once): a
// job writes its result only once it has it.
using JobRunner = std::function<void(size_t count, const std::function<void(size_t)> &work,
                                     const std::function<void()> &finished)>;

// The jobs one after another on the calling thread.
inline void runInOrder(size_t count, const std::function<void(size_t)> &work,
                       const std::function<void()> &finished) {
  for (size_t i = 0; i < count; i++) {
    work(i);
    finished();
  }
}
