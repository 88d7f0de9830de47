/*
 * Messages pass through write, which calls the sinks under the lock on the logging thread. On the
 * main thread it then runs the subscribers at once; on another thread it queues a copy, which
 * waits for dispatchPending. Both ways end in notify. The free function log() picks the log set by
 * setCurrentLog, or a stderr fallback when none is set.
 */
#include "engine/core/Log.h"

#include <atomic>
#include <cstdio>

#include "engine/core/LogRouting.h"
#include "engine/core/LogText.h"

namespace engine {

namespace {
std::atomic<Log*> g_current{nullptr};

Log& fallbackLog() {
  static Log* fallback = [] {
    auto* l = new Log();  // lives for the process; logging may happen during static destruction
    l->addSink([](LogType type, std::string_view message, std::string_view) {
      const std::string shown = printableText(message, std::string_view::npos, LineBreaks::Kept);
      std::fprintf(stderr, "%.*s %.*s\n", int(logTypeName(type).size()), logTypeName(type).data(),
                   int(shown.size()), shown.data());
    });
    return l;
  }();
  return *fallback;
}
}  // namespace

std::string_view logTypeName(LogType type) {
  switch (type) {
    case LogType::Info: return "info";
    case LogType::Warning: return "warning";
    case LogType::Error: return "error";
    case LogType::Exception: return "exception";
  }
  // Reached only by a value outside the enumeration.
  return "info";
}

Log::Log() : mainThread_(std::this_thread::get_id()) {}

void Log::info(std::string_view message) { write(LogType::Info, message); }
void Log::warning(std::string_view message) { write(LogType::Warning, message); }
void Log::error(std::string_view message) { write(LogType::Error, message); }
void Log::exception(std::string_view message, std::string_view stackTrace) {
  write(LogType::Exception, message, stackTrace);
}

void Log::write(LogType type, std::string_view message, std::string_view stackTrace) {
  const bool onMain = std::this_thread::get_id() == mainThread_;
  {
    std::lock_guard lock(sinksMutex_);
    // The lock is held while sinks run, so a sink must not log here or add or remove sinks: the
    // mutex is not recursive.
    for (auto& [id, sink] : sinks_) sink(type, message, stackTrace);
    if (!onMain) {
      // Copied into strings because the caller's views may be gone before the main thread reads
      // them.
      pending_.push_back({type, std::string(message), std::string(stackTrace)});
      return;
    }
  }
  // Runs after the lock is released, so a subscriber may itself log or subscribe.
  notify(type, std::string(message), std::string(stackTrace));
}

void Log::notify(LogType type, const std::string& message, const std::string& stackTrace) {
  // A subscriber that logs would recurse without end; its own lines reach the sinks only.
  if (notifyDepth_ > 0 || subscribers_.empty()) return;
  ++notifyDepth_;
  // Iterating a copy lets a subscriber change the list; one removed midway still gets this
  // message.
  auto snapshot = subscribers_;
  for (auto& [id, subscriber] : snapshot) {
    try {
      subscriber(message, stackTrace, type);
    } catch (...) {
      // A failing subscriber must not take the logger down with it.
    }
  }
  --notifyDepth_;
}

Log::SubscriptionId Log::addSink(Sink sink) {
  std::lock_guard lock(sinksMutex_);
  sinks_.emplace_back(nextId_, std::move(sink));
  return nextId_++;
}

void Log::removeSink(SubscriptionId id) {
  std::lock_guard lock(sinksMutex_);
  std::erase_if(sinks_, [id](auto& s) { return s.first == id; });
}

Log::SubscriptionId Log::subscribe(Subscriber subscriber) {
  std::lock_guard lock(sinksMutex_);
  subscribers_.emplace_back(nextId_, std::move(subscriber));
  return nextId_++;
}

void Log::unsubscribe(SubscriptionId id) {
  std::erase_if(subscribers_, [id](auto& s) { return s.first == id; });
}

void Log::dispatchPending() {
  std::vector<Pending> batch;
  {
    std::lock_guard lock(sinksMutex_);
    // Lines queued during delivery land in the emptied pending_ and wait for the next call.
    batch.swap(pending_);
  }
  for (auto& p : batch) notify(p.type, p.message, p.stackTrace);
}

void Log::setMainThread(std::thread::id id) { mainThread_ = id; }

Log& log() {
  Log* current = g_current.load(std::memory_order_acquire);
  return current ? *current : fallbackLog();
}

void setCurrentLog(Log* log) { g_current.store(log, std::memory_order_release); }

}  // namespace engine
