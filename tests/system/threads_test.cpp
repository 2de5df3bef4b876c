// Jobs on several threads (runOnThreads): every job once, finished() after
// each and never two at once, jobs side by side when there are threads for
// them, and a job's exception thrown again once every thread has ended.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

#include "threads.h"

namespace {

TEST(RunOnThreads, RunsEveryJobOnceAndFinishedAfterEachOneAtATime) {
  const struct {
    unsigned threads;
    size_t count;
  } cases[] = {{1, 0}, {1, 7}, {4, 0}, {4, 1}, {4, 3}, {8, 200}, {300, 10}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.threads) + " threads, " + std::to_string(c.count) + " jobs");
    std::vector<std::atomic<int>> runs(c.count);
    std::atomic<size_t> done{0};
    std::atomic<bool> inFinished{false};
    size_t finished = 0, overlaps = 0, early = 0;
    runOnThreads(
        c.threads, c.count,
        [&](size_t i) {
          runs[i]++;
          done++;
        },
        [&] {
          if (inFinished.exchange(true)) overlaps++;
          if (finished >= done) early++;  // a call for a job not yet done
          finished++;
          std::this_thread::yield();  // room for another call to come in, were it let in
          inFinished = false;
        });
    for (size_t i = 0; i < c.count; i++) EXPECT_EQ(runs[i], 1) << "job " << i;
    EXPECT_EQ(finished, c.count);
    EXPECT_EQ(overlaps, 0u);
    EXPECT_EQ(early, 0u);
  }
}

TEST(RunOnThreads, OneThreadRunsTheJobsInOrderOnTheCallingThread) {
  for (unsigned threads : {0u, 1u}) {
    std::vector<size_t> order;
    runOnThreads(threads, 5, [&](size_t i) { order.push_back(i); }, [&] { order.push_back(100); });
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<std::thread::id> where;
    runOnThreads(threads, 3, [&](size_t) { where.push_back(std::this_thread::get_id()); }, [] {});
    EXPECT_EQ(order, (std::vector<size_t>{0, 100, 1, 100, 2, 100, 3, 100, 4, 100}));
    EXPECT_EQ(where, std::vector<std::thread::id>(3, caller));
  }
}

// Two jobs that each wait for the other to start: they end only when they
// run at once (or, run one after the other, when the first gives up).
TEST(RunOnThreads, TwoThreadsRunTwoJobsAtOnce) {
  std::atomic<int> started{0};
  std::atomic<int> metTheOther{0};
  runOnThreads(2, 2, [&](size_t) {
    started++;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (started < 2 && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
    if (started == 2) metTheOther++;
  }, [] {});
  EXPECT_EQ(metTheOther, 2);
}

// A job or finished() that throws: its exception comes out once no job runs
// any more, and jobs not yet taken are left.
TEST(RunOnThreads, ThrowsTheFailureAgainOnceEveryThreadHasEnded) {
  const struct {
    unsigned threads;
    bool inFinished;  // finished() throws rather than the job
  } cases[] = {{1, false}, {1, true}, {4, false}, {4, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.threads) + (c.inFinished ? " threads, in finished()" : " threads, in a job"));
    constexpr size_t count = 200;
    std::atomic<int> running{0}, ran{0};
    size_t calls = 0;
    try {
      runOnThreads(c.threads, count, [&](size_t i) {
        running++;
        ran++;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        running--;
        if (i == 2 && !c.inFinished) throw std::runtime_error("job 2 failed");
      }, [&] {
        if (++calls == 3 && c.inFinished) throw std::runtime_error("finished failed");
      });
      ADD_FAILURE() << "nothing thrown";
    } catch (const std::runtime_error &e) {
      EXPECT_STREQ(e.what(), c.inFinished ? "finished failed" : "job 2 failed");
      EXPECT_EQ(running, 0) << "a job still ran";
    }
    EXPECT_LT(ran, int(count)) << "jobs went on after the failure";
  }
}

}  // namespace

// Memory that runs out while jobs run side by side: each job stands for one
// that needs room for itself, and the system has room for `room` at once
// (a job beyond it throws std::bad_alloc, as an allocation would). The jobs
// go on with fewer threads, each done once and finished() after it; only
// where not even one job finds room does std::bad_alloc come out.
TEST(RunOnThreads, MemoryThatRunsOutLeavesFewerThreadsDownToOne) {
  const struct {
    unsigned threads;
    int room;
    bool fails;
  } cases[] = {{8, 8, false}, {8, 3, false}, {8, 1, false}, {64, 1, false},
               {8, 0, true},  {1, 0, true},  {1, 1, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.threads) + " threads, room for " + std::to_string(c.room));
    constexpr size_t count = 100;
    std::vector<std::atomic<int>> done(count);
    std::atomic<int> inUse{0}, most{0};
    size_t finished = 0;
    bool threw = false;
    try {
      runOnThreads(c.threads, count, [&](size_t i) {
        const int now = ++inUse;
        if (now > c.room) {
          inUse--;
          throw std::bad_alloc();
        }
        int seen = most;
        while (now > seen && !most.compare_exchange_weak(seen, now)) {}
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        inUse--;
        done[i]++;
      }, [&] { finished++; });
    } catch (const std::bad_alloc &) {
      threw = true;
    }
    EXPECT_EQ(threw, c.fails);
    if (c.fails) continue;
    for (size_t i = 0; i < count; i++) EXPECT_EQ(done[i], 1) << "job " << i;
    EXPECT_EQ(finished, count);
    EXPECT_LE(most, c.room);
  }
}
