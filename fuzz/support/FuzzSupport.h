#pragma once
// What the fuzz targets share: the input as text, an engine whose log has no sinks (so the
// parsers' warnings cost no printing and reach no terminal), and a check that stops the run
// when a property of a parser does not hold.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "engine/core/Engine.h"

namespace fuzz {

inline std::string_view asText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Made once and kept for the process, as in the player.
inline engine::Engine& quietEngine() {
  static engine::Engine* engine = new engine::Engine();
  return *engine;
}

[[noreturn]] inline void fail(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", file, line, what);
  std::abort();
}

}  // namespace fuzz

#define FUZZ_CHECK(condition) \
  do {                        \
    if (!(condition)) ::fuzz::fail(#condition, __FILE__, __LINE__); \
  } while (0)
