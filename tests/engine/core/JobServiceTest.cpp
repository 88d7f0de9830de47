/*
 * Checks that work given to a JobService runs on a worker, or at once in inline mode, and that its
 * result reaches a second callback on the main thread during a later frame. Atomics steer the
 * timing: a job raises started and spins on release, so the test can act while it is surely
 * running. Flags written by workers are atomic, while those written by delivery callbacks can be
 * plain. Jobs capture locals by reference, so a test that blocks a job must release it before it
 * ends.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/core/BackgroundWork.h"
#include "engine/core/JobService.h"
#include "support/TestEngine.h"

using namespace engine;
using testsupport::TestEngine;

namespace {

TEST(JobService, DeliversTheResultOnTheMainThreadInALaterFrame) {
  TestEngine t;
  const auto mainThread = std::this_thread::get_id();
  std::atomic<bool> ranOnWorker{false};
  std::optional<int> delivered;
  std::thread::id deliveredOn;
  auto job = t->jobs().submit(
      "sum",
      [&] {
        ranOnWorker = std::this_thread::get_id() != mainThread;
        return 42;
      },
      [&](int v) {
        delivered = v;
        deliveredOn = std::this_thread::get_id();
      });
  // No frame has run yet, so nothing can have been delivered, however fast the worker was.
  EXPECT_FALSE(delivered);
  ASSERT_TRUE(t.runUntilWall([&] { return delivered.has_value(); }));
  EXPECT_EQ(*delivered, 42);
  EXPECT_TRUE(ranOnWorker);
  EXPECT_EQ(deliveredOn, mainThread);
  EXPECT_TRUE(job.finished());
  EXPECT_EQ(t->jobs().pending(), 0);
}

TEST(JobService, ACancelledJobIsNeverDeliveredAndItsWorkSeesTheFlag) {
  TestEngine t;
  std::atomic<bool> started{false};
  std::atomic<bool> release{false};
  std::atomic<bool> sawCancel{false};
  bool delivered = false;
  auto job = t->jobs().submit(
      "wait",
      [&](const JobState& s) {
        started = true;
        while (!release) std::this_thread::yield();
        sawCancel = s.cancelled();
      },
      [&] { delivered = true; });
  while (!started) std::this_thread::yield();
  // Cancelling comes before release, so the work is certain to see the flag when it leaves its
  // loop.
  job.cancel();
  release = true;
  ASSERT_TRUE(t.runUntilWall([&] { return job.finished(); }));
  t.frames(2);
  EXPECT_TRUE(sawCancel);
  EXPECT_FALSE(delivered);
}

TEST(JobService, AJobCancelledWhileQueuedNeverRunsItsWork) {
  TestEngine t;
  // A separate pool with a single worker, so that one blocked job is enough to keep the next in
  // the queue.
  JobService jobs(t.engine(), JobService::Mode::Pool, 1);
  std::atomic<bool> started{false};
  std::atomic<bool> release{false};
  std::atomic<bool> queuedRan{false};
  bool delivered = false;
  jobs.submit("busy", [&] {
    started = true;
    while (!release) std::this_thread::yield();
  });
  while (!started) std::this_thread::yield();
  // The one worker is busy, so this job waits in the queue when it is cancelled.
  auto queued = jobs.submit("queued", [&] { queuedRan = true; }, [&] { delivered = true; });
  queued.cancel();
  release = true;
  ASSERT_TRUE(t.runUntilWall([&] { return queued.finished() && jobs.pending() == 0; }));
  t.frames(2);
  EXPECT_FALSE(queuedRan);
  EXPECT_FALSE(delivered);
}

TEST(JobService, HoldsBackgroundWorkUntilItsResultIsQueued) {
  TestEngine t;
  // The count is not tied to one engine, so it is compared with its value at the start.
  const int before = BackgroundWork::pending();
  std::atomic<bool> release{false};
  bool delivered = false;
  t->jobs().submit("hold", [&] { while (!release) std::this_thread::yield(); }, [&] { delivered = true; });
  EXPECT_EQ(BackgroundWork::pending(), before + 1);
  release = true;
  // Idle before any frame runs: a virtual frame that waits for background work must not wait
  // for the delivery that only it can make.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (BackgroundWork::pending() != before && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  EXPECT_EQ(BackgroundWork::pending(), before);
  EXPECT_FALSE(delivered);
  t.frames(1);
  EXPECT_TRUE(delivered);
}

TEST(JobService, AFailingJobIsLoggedByNameAndNotDelivered) {
  TestEngine t;
  bool delivered = false;
  // The return type is written out because a body that only throws would give void, while the
  // delivery takes an int.
  auto job = t->jobs().submit("broken", []() -> int { throw std::runtime_error("disk gone"); },
                              [&](int) { delivered = true; });
  ASSERT_TRUE(t.runUntilWall([&] { return job.finished(); }));
  t.frames(2);
  EXPECT_FALSE(delivered);
  EXPECT_TRUE(t.logged("job \"broken\" failed: disk gone"));
}

TEST(JobService, TheInlineTwinRunsAtOnceAndDeliversNextFrame) {
  TestEngine t;
  // The mode has to change before submit; the work then runs inside that call, but delivery still
  // waits for a frame.
  t->jobs().setMode(JobService::Mode::Inline);
  bool ran = false;
  std::string delivered;
  t->jobs().submit("inline", [&] { ran = true; return std::string("done"); },
                   [&](std::string s) { delivered = std::move(s); });
  EXPECT_TRUE(ran);
  EXPECT_EQ(delivered, "");
  t.frames(1);
  EXPECT_EQ(delivered, "done");
}

TEST(JobService, AnEngineEndingWithQueuedWorkDropsItQuietly) {
  std::atomic<int> ran{0};
  {
    // The engine ends inside this block while ran lives outside it, so jobs still running at
    // shutdown have a valid counter.
    TestEngine t;
    for (int i = 0; i < 50; ++i) t->jobs().submit("many", [&] { ++ran; }, [] {});
  }
  // How many jobs get to run depends on timing, so only the upper limit is fixed. The pending
  // count has to return to zero, also for jobs that were dropped.
  EXPECT_LE(ran.load(), 50);
  EXPECT_EQ(BackgroundWork::pending(), 0);
}

}  // namespace
