// Random numbers for scripts.

#include <cstdint>

#include "engine/core/Random.h"
#include "engine/lua/Publish.h"

namespace engine {

// Publishes the engine's generator to scripts as static members of Random. Each callback looks up
// Random::current() when it runs, so nothing is bound to an engine at publish time. The two Range
// overloads differ at the top end: Range(1, 3) yields 1 or 2, while Range(1, 2.5) can reach 2.5.
void publishRandom(lua::Publisher& lua) {
  lua.publish<Random>("Random", "Random numbers from the engine's generator.")
      .staticProperty("value", [] { return Random::current().value(); }, "A number in 0..1, both ends included.")
      .staticMethod("Range", [](std::int64_t min, std::int64_t max) { return Random::current().rangeInt(min, max); },
                    "With two integers: an integer from min up to max - 1 (min when max <= min).", {"min", "max"})
      .staticMethod("Range", [](double min, double max) { return Random::current().range(min, max); },
                    "With numbers that are not both integers: a number in min..max, both ends included.",
                    {"min", "max"})
      .staticMethod("InitState", [](std::int64_t seed) { Random::current().setSeed(static_cast<std::uint64_t>(seed)); },
                    "Seeds the generator: the same seed gives the same numbers again.", {"seed"});
}

}  // namespace engine
