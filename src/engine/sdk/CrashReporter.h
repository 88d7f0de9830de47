#pragma once
// The crash-report agent of the device SDKs, reached by the game scripts only: it is
// initialised with the application id of the build, catches uncaught exceptions once
// asked, and sends reports that carry the user id, a scene tag and key-value data the game
// adds. create() picks the platform's variant (the desktop one logs); shared() is the
// current engine's instance, made on first use.

#include <memory>
#include <string>

namespace engine {

class CrashReporter {
 public:
  // Levels of the agent's own log lines.
  enum class LogLevel { Off = 0, Error = 1, Warning = 2, Info = 3, Debug = 4, Verbose = 5 };

  virtual ~CrashReporter() = default;

  virtual void init(const std::string& appId, bool debugMode) = 0;
  // From now on, exceptions the engine logs are reported.
  virtual void enableExceptionHandler() = 0;
  virtual void setUserId(const std::string& userId) = 0;
  virtual void setScene(int sceneId) = 0;
  virtual void putUserData(const std::string& key, const std::string& value) = 0;
  virtual void reportException(const std::string& name, const std::string& message, const std::string& stackTrace) = 0;
  virtual void log(LogLevel level, const std::string& tag, const std::string& message) = 0;

  virtual bool isInitialized() const = 0;
  // Reports sent (or, on the desktop, written to the log) so far.
  virtual int reportCount() const = 0;

  static std::shared_ptr<CrashReporter> create();
  static CrashReporter& shared();
  // Replaces the current engine's instance (a test double, another variant).
  static void install(std::shared_ptr<CrashReporter> reporter);
};

}  // namespace engine
