/*
 * Stands in for a crash agent by writing to the engine log. The setters store the user, scene and
 * data that reportException later joins into one line, so a report shows the values current at
 * that moment. Reports come from direct calls or from the log subscription made by
 * enableExceptionHandler.
 */
#include "engine/sdk/CrashReporterDesktop.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

// The agent is a service of its engine and goes before the engine's log does.
CrashReporterDesktop::~CrashReporterDesktop() {
  if (subscription_) subscribedLog_->unsubscribe(subscription_);
}

void CrashReporterDesktop::init(const std::string& appId, bool debugMode) {
  // The application id identifies the build to the service: it stays out of the log.
  hadAppId_ = !appId.empty();
  debug_ = debugMode;
  initialized_ = true;
  logInfo(std::string("[CrashReporter] init") + (debugMode ? " in debug mode" : "") +
          (hadAppId_ ? "" : ", no application id"));
}

void CrashReporterDesktop::enableExceptionHandler() {
  // A non-zero id means already subscribed; a second subscription would report each exception
  // twice.
  if (subscription_) return;
  // Kept so the destructor unsubscribes from this very log.
  subscribedLog_ = &Engine::current().log();
  subscription_ = subscribedLog_->subscribe(
      [this](const std::string& message, const std::string& stackTrace, LogType type) {
        if (type == LogType::Exception && !reporting_) reportException("exception", message, stackTrace);
      });
  logInfo("[CrashReporter] exception handler enabled");
}

void CrashReporterDesktop::setUserId(const std::string& userId) {
  userId_ = userId;
  logInfo("[CrashReporter] user id \"" + userId + "\"");
}

void CrashReporterDesktop::setScene(int sceneId) {
  scene_ = sceneId;
  logInfo("[CrashReporter] scene " + std::to_string(sceneId));
}

void CrashReporterDesktop::putUserData(const std::string& key, const std::string& value) {
  data_[key] = value;
  logInfo("[CrashReporter] user data \"" + key + "\" = \"" + value + "\"");
}

void CrashReporterDesktop::reportException(const std::string& name, const std::string& message,
                                           const std::string& stackTrace) {
  // An early report draws a warning but is still counted and written.
  if (!initialized_) logWarning("[CrashReporter] report before init");
  reporting_ = true;
  ++reports_;
  std::string data;
  // The map gives key order: a=1 and b=2 become "a=1, b=2".
  for (const auto& [k, v] : data_) data += (data.empty() ? "" : ", ") + k + "=" + v;
  logWarning("[CrashReporter] report \"" + name + "\": " + message + " (user \"" + userId_ + "\", scene " +
             std::to_string(scene_) + (data.empty() ? "" : ", data " + data) + ")" +
             (stackTrace.empty() ? "" : "\n" + stackTrace));
  reporting_ = false;
}

void CrashReporterDesktop::log(LogLevel level, const std::string& tag, const std::string& message) {
  // Outside debug mode Debug (4) and Verbose (5) exceed Info (3) and are dropped. Off is no level
  // for a line, so it logs nothing.
  if (level == LogLevel::Off || (!debug_ && level > LogLevel::Info)) return;
  const std::string line = "[CrashReporter] [" + tag + "] " + message;
  if (level == LogLevel::Error)
    logError(line);
  else if (level == LogLevel::Warning)
    logWarning(line);
  else
    logInfo(line);
}

}  // namespace engine
