#include "threads.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// The jobs and the threads that take them. Everything here is guarded by
// `lock`, which finished() is called under too.
class JobTable {
 public:
  // Takes the room for every job to run again at once: a job is put back
  // after memory ran out, where another allocation could fail too and
  // would end the thread with the program.
  JobTable(size_t count, const std::function<void(size_t)> &work, const std::function<void()> &finished)
      : count_(count), work_(work), finished_(finished) {
    again_.reserve(count);
  }

  // Before a thread is started: it counts as running from here on.
  void joining() {
    const std::lock_guard<std::mutex> hold(lock_);
    running_++;
  }
  // A thread that could not be started after all.
  void notStarted() {
    const std::lock_guard<std::mutex> hold(lock_);
    running_--;
  }

  // One thread's part: jobs, one after another, until none is left, a job
  // fails, or this thread gives its place up to save memory.
  void takeJobs() {
    for (;;) {
      size_t job = 0;
      bool alone = false;  // no other thread ran when the job started
      {
        const std::lock_guard<std::mutex> hold(lock_);
        if (!take(job)) return leave();
        alone = running_ == 1;
      }
      try {
        work_(job);
      } catch (const std::bad_alloc &) {
        const std::lock_guard<std::mutex> hold(lock_);
        if (alone || stopped_) return fail(std::current_exception());
        // It ran beside others, which took memory too: it runs again, and
        // this thread ends unless it is the last.
        again_.push_back(job);
        if (running_ > 1) return leave();
        continue;
      } catch (...) {
        const std::lock_guard<std::mutex> hold(lock_);
        return fail(std::current_exception());
      }
      const std::lock_guard<std::mutex> hold(lock_);
      try {
        finished_();
      } catch (...) {
        return fail(std::current_exception());
      }
    }
  }

  void throwFailure() const {
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  bool take(size_t &job) {
    if (stopped_) return false;
    if (!again_.empty()) {
      job = again_.back();
      again_.pop_back();
      return true;
    }
    if (next_ >= count_) return false;
    job = next_++;
    return true;
  }
  void leave() { running_--; }
  // The first failure is kept; no job is taken after it.
  void fail(std::exception_ptr failure) {
    if (!failure_) failure_ = failure;
    stopped_ = true;
    leave();
  }

  const size_t count_;
  const std::function<void(size_t)> &work_;
  const std::function<void()> &finished_;
  std::mutex lock_;
  size_t next_ = 0;            // the first job never taken
  std::vector<size_t> again_;  // jobs that ran out of memory beside others
  unsigned running_ = 1;       // threads taking jobs, the calling one first
  bool stopped_ = false;
  std::exception_ptr failure_;
};

}  // namespace

void runOnThreads(unsigned threads, size_t count, const std::function<void(size_t)> &work,
                  const std::function<void()> &finished) {
  const size_t workers = std::min<size_t>(std::max(threads, 1u), count);
  if (workers <= 1) {
    for (size_t i = 0; i < count; i++) {
      work(i);
      finished();
    }
    return;
  }

  JobTable jobs(count, work, finished);
  std::vector<std::thread> others;
  try {
    others.reserve(workers - 1);
    for (size_t w = 1; w < workers; w++) {
      jobs.joining();
      try {
        others.emplace_back([&jobs] { jobs.takeJobs(); });
      } catch (...) {
        jobs.notStarted();
        throw;
      }
    }
  } catch (const std::system_error &) {
    // No more threads to be had: those started and this one take every job.
  } catch (const std::bad_alloc &) {
    // Nor memory for another thread.
  }
  jobs.takeJobs();
  for (std::thread &t : others) t.join();
  jobs.throwFailure();
}
