#pragma once
// Faults the content service can be told to make, to try the client's error pages:
// `--fault ROUTE:KIND[:times=N]`, KIND one of delay=MS, status=CODE, drop, truncate. ROUTE is a
// route name (version, hotfix, manifest, files, analytics) or a request path prefix starting
// with "/" ("/files/AssetBundles/"). Each request takes at most one fault: the first that
// matches and has requests left.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace devserver {

struct Fault {
  enum class Kind { Delay, Status, Drop, Truncate };

  std::string route;  // a route name, or a path prefix starting with "/"
  Kind kind = Kind::Delay;
  std::chrono::milliseconds delay{0};
  int status = 0;
  std::int64_t times = -1;  // requests left; -1: every request

  // "delay=250", "status=503", "drop", "truncate", with ":times=N" when limited.
  std::string describe() const;
};

// One --fault value, or the reason it is not valid.
engine::Result<Fault> parseFault(const std::string& text);

// The faults of a run; safe to consult from the server's threads.
class FaultPlan {
 public:
  explicit FaultPlan(std::vector<Fault> faults = {}) : faults_(std::move(faults)) {}

  // The fault for a request to `route` at `path`, counting it against its times; nothing for
  // a request to be answered as usual. `round` tells which matching request this was (from 1).
  std::optional<Fault> take(const std::string& route, const std::string& path, std::int64_t* round = nullptr);

 private:
  std::mutex mutex_;  // guards faults_ and rounds_
  std::vector<Fault> faults_;
  std::vector<std::int64_t> rounds_ = std::vector<std::int64_t>(faults_.size(), 0);
};

}  // namespace devserver
