/*
 * Draws game random numbers from one generator that the current engine holds as a service, so
 * callers of current() advance one shared sequence.
 */
#include "engine/core/Random.h"

#include <cmath>
#include <memory>
#include <utility>

#include "engine/core/Engine.h"

namespace engine {

Random& Random::current() {
  return Engine::current().ensureService<Random>();
}

Random::Random() : generator_(std::random_device{}()) {}

double Random::value() { return std::uniform_real_distribution<double>(0.0, std::nextafter(1.0, 2.0))(generator_); }

double Random::range(double min, double max) {
  if (max < min) std::swap(min, max);
  if (max == min) return min;
  // The distribution leaves out its upper bound, so the bound moves one representable step past
  // max.
  const double v = std::uniform_real_distribution<double>(min, std::nextafter(max, max + 1))(generator_);
  return v > max ? max : v;
}

std::int64_t Random::rangeInt(std::int64_t min, std::int64_t max) {
  if (max <= min) return min;
  return std::uniform_int_distribution<std::int64_t>(min, max - 1)(generator_);
}

}  // namespace engine
