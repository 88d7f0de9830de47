#pragma once
// Every line written to a log while the capture lives: the current engine's log (or the
// console fallback when no engine runs) unless another log is given. Lines may arrive from
// any thread, so reads take a snapshot.

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"

namespace testsupport {

struct LogLine {
  engine::LogType type;
  std::string message;
  std::string stackTrace;
};

class LogCapture {
 public:
  LogCapture() : LogCapture(engine::log()) {}
  explicit LogCapture(engine::Log& log);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogLine> lines() const;
  // The messages, each followed by a line break.
  std::string text() const;
  bool contains(std::string_view fragment) const;
  int count(std::string_view fragment, engine::LogType type) const;
  void clear();

 private:
  engine::Log& log_;
  engine::Log::SubscriptionId id_ = 0;
  mutable std::mutex mutex_;  // guards lines_
  std::vector<LogLine> lines_;
};

}  // namespace testsupport
