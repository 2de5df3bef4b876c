#include "threads.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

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

  std::atomic<size_t> next{0};
  std::mutex lock;  // held for finished() and for keeping the first failure
  std::exception_ptr failure;
  const auto worker = [&] {
    for (size_t i; (i = next++) < count;) {
      try {
        work(i);
        const std::lock_guard<std::mutex> hold(lock);
        finished();
      } catch (...) {
        const std::lock_guard<std::mutex> hold(lock);
        if (!failure) failure = std::current_exception();
        next = count;  // no job is taken after a failure
      }
    }
  };
  std::vector<std::thread> others;
  others.reserve(workers - 1);  // so that starting a thread is all that may fail below
  try {
    for (size_t w = 1; w < workers; w++) others.emplace_back(worker);
  } catch (const std::system_error &) {
    // No more threads to be had: those started and this one take every job.
  }
  worker();
  for (std::thread &t : others) t.join();
  if (failure) std::rethrow_exception(failure);
}
