#pragma once
// Every tween of one engine. The motion driver (MotionDriver) steps them once per frame with
// the frame's game time; a tween added during a frame takes its first step in the next one,
// whether it was added before or after the driver's turn.
// Killed tweens leave the service at the step after they were killed. Main thread only.

#include <cstdint>
#include <memory>
#include <random>
#include <string_view>
#include <vector>

#include "engine/motion/Tween.h"

namespace engine {
class Engine;
class Object;
}  // namespace engine

namespace engine::motion {

class TweenService {
 public:
  // The service of `engine`, made on first use.
  static TweenService& of(Engine& engine);
  static TweenService& current();

  // Takes the tween and makes sure the driver runs; returns it.
  TweenPtr add(TweenPtr tween);

  // One frame: scaled and unscaled seconds of game time.
  void update(double scaledDelta, double unscaledDelta);

  // Kill the tweens of a target, of an id, or all; with complete they first jump to their end.
  // Return how many were killed.
  int kill(const Object* target, bool complete = false);
  int kill(std::string_view id, bool complete = false);
  int killAll(bool complete = false);

  // Tweens neither killed nor removed yet.
  std::size_t activeCount() const;
  std::vector<TweenPtr> tweensOf(const Object* target) const;

  // Shakes draw their points from here; tests seed it to repeat a run.
  std::uint32_t nextSeed() { return random_(); }
  void seed(std::uint32_t value) { random_.seed(value); }

  explicit TweenService(Engine& engine);

 private:
  template <class Match>
  int killWhere(Match match, bool complete);

  struct Entry {
    TweenPtr tween;
    std::int64_t frame;  // the frame it was added in; it steps from the next one
  };

  Engine& engine_;
  std::vector<Entry> tweens_;
  std::vector<Entry> added_;  // added while stepping
  bool updating_ = false;
  std::mt19937 random_{0x5eedu};
};

}  // namespace engine::motion
