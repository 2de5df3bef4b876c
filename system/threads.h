// Independent jobs run on several threads at once, for the programs: the
// libraries leave threads to their callers (the studio's page has none),
// and tarvolin hands this to its build as the builder's JobRunner.
#pragma once

#include <cstddef>
#include <functional>

#include "jobs.h"

// Runs work(0) .. work(count - 1) on up to `threads` threads, the calling
// thread one of them (never more threads than jobs; with one, the jobs run
// in order on the calling thread alone). Each thread takes the next job not
// yet taken. After each job, finished() is called under a lock, one call at
// a time. The first exception that a job or finished() throws ends the
// taking of jobs (memory that runs out only where it fails the run, as
// below); once every thread has ended it is thrown again here.
//
// Where the system gives fewer threads than asked, the jobs run on those it
// gives. Where memory runs out, the jobs go on with fewer threads, down to
// one: a job that throws std::bad_alloc while other threads run is run
// again later and its thread ends (the last one stays), so that each job
// ends without an exception once, finished() following it. Only a job that
// runs out of memory with no other thread running fails the run. A job must
// therefore leave nothing half done behind when it throws std::bad_alloc
// (write its result only once it has it), so that running it again gives
// what it would have given the first time.
void runOnThreads(unsigned threads, size_t count, const std::function<void(size_t)> &work,
                  const std::function<void()> &finished);

// A JobRunner that runs its jobs so, on up to `threads` threads.
inline JobRunner onThreads(unsigned threads) {
  return [threads](size_t count, const std::function<void(size_t)> &work,
                   const std::function<void()> &finished) { runOnThreads(threads, count, work, finished); };
}
