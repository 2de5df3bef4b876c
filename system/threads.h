// Independent jobs run on several threads at once, for the programs: the
// libraries leave threads to their callers (the studio's page has none),
// and tarvolin hands this to its build as the builder's JobRunner.
#pragma once

#include <cstddef>
#include <functional>

#include "jobs.h"

// Runs work(0) .. work(count - 1), each once, on up to `threads` threads,
// the calling thread one of them (never more threads than jobs; with one,
// the jobs run in order on the calling thread alone). Each thread takes the
// next job not yet taken. After each job, finished() is called under a
// lock, one call at a time. The first exception that a job or finished()
// throws ends the taking of jobs; once every thread has ended it is thrown
// again here. Where the system gives fewer threads than asked, the jobs
// run on those it gives.
void runOnThreads(unsigned threads, size_t count, const std::function<void(size_t)> &work,
                  const std::function<void()> &finished);

// A JobRunner that runs its jobs so, on up to `threads` threads.
inline JobRunner onThreads(unsigned threads) {
  return [threads](size_t count, const std::function<void(size_t)> &work,
                   const std::function<void()> &finished) { runOnThreads(threads, count, work, finished); };
}
