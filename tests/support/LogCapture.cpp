/*
 * Records log lines from construction to destruction. The sink appends under the same mutex that
 * the readers take, so a reader on another thread sees whole lines only.
 */
#include "support/LogCapture.h"

namespace testsupport {

LogCapture::LogCapture(engine::Log& log) : log_(log) {
  // The views are copied into strings, so a stored line does not depend on the caller's buffers.
  id_ = log_.addSink([this](engine::LogType type, std::string_view message, std::string_view trace) {
    std::lock_guard lock(mutex_);
    lines_.push_back({type, std::string(message), std::string(trace)});
  });
}

// The sink holds this, so it must be removed before the members it writes to are destroyed.
LogCapture::~LogCapture() { log_.removeSink(id_); }

std::vector<LogLine> LogCapture::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

std::string LogCapture::text() const {
  std::lock_guard lock(mutex_);
  std::string text;
  for (const auto& l : lines_) text += l.message + "\n";
  return text;
}

bool LogCapture::contains(std::string_view fragment) const {
  std::lock_guard lock(mutex_);
  for (const auto& l : lines_)
    if (l.message.find(fragment) != std::string::npos) return true;
  return false;
}

int LogCapture::count(std::string_view fragment, engine::LogType type) const {
  std::lock_guard lock(mutex_);
  int n = 0;
  for (const auto& l : lines_)
    if (l.type == type && l.message.find(fragment) != std::string::npos) ++n;
  return n;
}

void LogCapture::clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

}  // namespace testsupport
