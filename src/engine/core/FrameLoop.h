#pragma once
// Runs an engine's frames on one of two clocks:
//   Real:    wall-clock deltas, paced to the target frame rate by sleeping between frames;
//   Virtual: a fixed delta per frame and no sleeping, for tests and unattended runs. Before a
//            virtual frame the loop waits (up to a limit) for pending background work, so
//            game time does not run ahead of web requests and extraction.

#include <chrono>
#include <functional>

namespace engine {

class Engine;

enum class ClockKind { Real, Virtual };

class FrameLoop {
 public:
  static constexpr double kVirtualDelta = 1.0 / 60.0;
  static constexpr double kMaxDelta = 1.0 / 3.0;  // a long stall counts as one slow frame, not a burst

  static constexpr std::chrono::milliseconds kBackgroundWait{50};

  FrameLoop(Engine& engine, ClockKind clock, double virtualDelta = kVirtualDelta,
            std::chrono::milliseconds backgroundWait = kBackgroundWait);

  // One frame (sleeping first on the real clock when the previous frame was short).
  void runFrame();
  // Frames until the application quits or `stop` says so; returns the exit code.
  int run(const std::function<bool()>& stop = {});

  ClockKind clock() const { return clock_; }

 private:
  Engine& engine_;
  ClockKind clock_;
  double virtualDelta_;
  std::chrono::milliseconds backgroundWait_;
  std::chrono::steady_clock::time_point last_;
  std::chrono::steady_clock::time_point nextFrame_;
};

}  // namespace engine
