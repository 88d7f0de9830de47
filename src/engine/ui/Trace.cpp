/*
 * Passes changes of shown properties to one process-wide listener, unless a Quiet object exists.
 * The listener and the quiet count are shared without locks.
 */
#include "engine/ui/Trace.h"

#include <cmath>
#include <cstdio>

namespace engine::ui {

namespace {
TraceListener& listener() {
  static TraceListener instance;  // main thread only, like the UI
  return instance;
}
// A count and not a flag, so nested Quiet objects keep tracing off until the last is gone.
int quietDepth = 0;
}  // namespace

Trace::Quiet::Quiet() { ++quietDepth; }
Trace::Quiet::~Quiet() { --quietDepth; }

void setTraceListener(TraceListener l) { listener() = std::move(l); }

bool Trace::enabled() { return quietDepth == 0 && static_cast<bool>(listener()); }

void Trace::emit(const std::string& path, std::string_view property, const std::string& value) {
  if (auto& l = listener(); l && quietDepth == 0) l(path, std::string(property), value);
}

std::string Trace::formatNumber(double value) {
  char buffer[64];
  // The limit keeps the cast within long long. 512.0 gives "512", while 0.25 takes the other
  // branch.
  if (std::isfinite(value) && std::fabs(value) < 1e15 && value == std::floor(value)) {
    std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(value));
  } else {
    std::snprintf(buffer, sizeof buffer, "%.6g", value);
  }
  return buffer;
}

}  // namespace engine::ui
