/*
 * Runs an Engine on the virtual clock, where a frame first waits for pending background work and
 * then advances game time by a fixed step without sleeping. The second test checks that run
 * returns the exit code given to quit.
 */
#include "engine/core/FrameLoop.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/core/BackgroundWork.h"
#include "engine/core/Engine.h"

using namespace engine;

TEST(FrameLoop, TheVirtualClockWaitsForBackgroundWorkAndNeverSleepsOtherwise) {
  Engine engine;
  FrameLoop loop(engine, ClockKind::Virtual, FrameLoop::kVirtualDelta, std::chrono::milliseconds(5000));
  std::atomic<bool> finished{false};
  // Taken before the thread starts, so the work already counts as pending when the frame begins.
  // After the reset below, only the worker still holds it.
  auto token = std::make_shared<BackgroundWork::Token>(BackgroundWork::begin());
  std::thread worker([&, token] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    finished = true;
    token->release();
  });
  token.reset();
  loop.runFrame();  // waits for the worker before the frame's game time passes
  EXPECT_TRUE(finished);
  worker.join();
  EXPECT_EQ(BackgroundWork::pending(), 0);

  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 600; ++i) loop.runFrame();
  // The waiting frame plus these 600 make 601 steps of a sixtieth of a second, about 10.017 s.
  EXPECT_NEAR(engine.time().time, 601.0 / 60.0, 1e-6);
  EXPECT_NEAR(engine.time().realtimeSinceStartup, 601.0 / 60.0, 1e-6);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));  // ten virtual seconds, no sleeping
}

TEST(FrameLoop, RunStopsWhenTheApplicationQuitsWithItsExitCode) {
  Engine engine;
  FrameLoop loop(engine, ClockKind::Virtual);
  int frames = 0;
  EXPECT_EQ(loop.run([&] {
    if (++frames == 10) engine.app().quit(3);
    return false;
  }), 3);
  EXPECT_EQ(engine.time().frameCount, 10);  // the frame in which it asked still runs
}
