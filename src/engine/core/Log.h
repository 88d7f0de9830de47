#pragma once
// The engine log: four levels, sinks that write lines, and the log-message event.
//
// Any thread may log. Sinks (console, file) are called at once under the log's lock.
// Subscribers of the message event run on the main thread: a message logged on another
// thread reaches them at the start of the next frame.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace engine {

enum class LogType { Info, Warning, Error, Exception };

// The level word written in front of every console line: info, warning, error, exception.
std::string_view logTypeName(LogType type);

class Log {
 public:
  using Sink = std::function<void(LogType, std::string_view message, std::string_view stackTrace)>;
  using Subscriber = std::function<void(const std::string& message, const std::string& stackTrace, LogType)>;
  using SubscriptionId = std::uint64_t;

  Log();

  void info(std::string_view message);
  void warning(std::string_view message);
  void error(std::string_view message);
  void exception(std::string_view message, std::string_view stackTrace = {});
  void write(LogType type, std::string_view message, std::string_view stackTrace = {});

  // Sinks see every line immediately, on the logging thread.
  SubscriptionId addSink(Sink sink);
  void removeSink(SubscriptionId id);

  // The log-message event (message, stack trace, type); main thread only.
  SubscriptionId subscribe(Subscriber subscriber);
  void unsubscribe(SubscriptionId id);

  // Delivers messages queued by other threads; the frame loop calls it.
  void dispatchPending();

  // The thread that runs subscribers; the thread that constructed the log by default.
  void setMainThread(std::thread::id id);

 private:
  struct Pending {
    LogType type;
    std::string message;
    std::string stackTrace;
  };
  void notify(LogType type, const std::string& message, const std::string& stackTrace);

  std::mutex sinksMutex_;  // guards sinks_ and pending_
  std::vector<std::pair<SubscriptionId, Sink>> sinks_;
  std::vector<Pending> pending_;
  std::vector<std::pair<SubscriptionId, Subscriber>> subscribers_;  // main thread only
  SubscriptionId nextId_ = 1;
  std::thread::id mainThread_;
  int notifyDepth_ = 0;
};

// The log of the current engine, or a console fallback when no engine runs.
Log& log();
inline void logInfo(std::string_view m) { log().info(m); }
inline void logWarning(std::string_view m) { log().warning(m); }
inline void logError(std::string_view m) { log().error(m); }
inline void logException(std::string_view m, std::string_view trace = {}) { log().exception(m, trace); }

}  // namespace engine
