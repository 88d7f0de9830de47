/*
 * Turns a clock into engine steps: run() calls runFrame() until a quit is requested or `stop`
 * returns true, and each runFrame() makes one step() call, with a fixed delta or a measured one.
 */
#include "engine/core/FrameLoop.h"

#include <algorithm>
#include <thread>

#include "engine/core/BackgroundWork.h"
#include "engine/core/Engine.h"

namespace engine {

FrameLoop::FrameLoop(Engine& engine, ClockKind clock, double virtualDelta, std::chrono::milliseconds backgroundWait)
    : engine_(engine), clock_(clock), virtualDelta_(virtualDelta), backgroundWait_(backgroundWait) {
  last_ = nextFrame_ = std::chrono::steady_clock::now();
}

void FrameLoop::runFrame() {
  if (clock_ == ClockKind::Virtual) {
    if (backgroundWait_.count() > 0) BackgroundWork::waitIdle(backgroundWait_);
    engine_.step(virtualDelta_, virtualDelta_);
    return;
  }
  using namespace std::chrono;
  const int fps = engine_.app().targetFrameRate() > 0 ? engine_.app().targetFrameRate() : 60;
  const auto period = duration_cast<steady_clock::duration>(duration<double>(1.0 / fps));
  auto now = steady_clock::now();
  if (now < nextFrame_) {
    std::this_thread::sleep_until(nextFrame_);
    now = steady_clock::now();
  }
  // Counting from the old deadline keeps small sleep overshoots from adding up. A late frame
  // resets the deadline to now, so missed frames are not made up in a burst.
  nextFrame_ = std::max(nextFrame_ + period, now);
  const double delta = duration<double>(now - last_).count();
  last_ = now;
  // After a 2 s stall the step gets 1/3 s of game time but 2 s of wall time.
  engine_.step(std::min(delta, kMaxDelta), delta);
}

int FrameLoop::run(const std::function<bool()>& stop) {
  while (!engine_.app().quitRequested() && !(stop && stop())) runFrame();
  return engine_.app().exitCode();
}

}  // namespace engine
