#pragma once
// Random numbers for game code: one generator per engine, seeded from the system at first
// use unless a seed is set, so a test (or a replay) can make the numbers repeat.

#include <cstdint>
#include <random>

namespace engine {

class Random {
 public:
  // The current engine's generator; throws InvalidOperationError without an engine.
  static Random& current();
  Random();

  // The same numbers again for the same seed.
  void setSeed(std::uint64_t seed) { generator_.seed(seed); }
  // A number in 0..1, both ends included.
  double value();
  // A number in min..max, both ends included (the ends may come in either order).
  double range(double min, double max);
  // An integer from min up to max - 1; min when max <= min.
  std::int64_t rangeInt(std::int64_t min, std::int64_t max);

 private:
  std::mt19937_64 generator_;
};

}  // namespace engine
