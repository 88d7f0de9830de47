#pragma once
// The desktop variant of CrashReporter: no SDK, nothing leaves the machine. Every call is
// logged with the prefix "[CrashReporter] "; a report is one warning line with its name,
// message, user id, scene and the data added. The application id is a secret of the
// build: it is neither logged nor kept, only whether one was given. Once the exception
// handler is enabled, every exception-level line of the engine log becomes a report.

#include <cstdint>
#include <map>
#include <string>

#include "engine/sdk/CrashReporter.h"

namespace engine {

class Log;

class CrashReporterDesktop : public CrashReporter {
 public:
  ~CrashReporterDesktop() override;

  void init(const std::string& appId, bool debugMode) override;
  void enableExceptionHandler() override;
  void setUserId(const std::string& userId) override;
  void setScene(int sceneId) override;
  void putUserData(const std::string& key, const std::string& value) override;
  void reportException(const std::string& name, const std::string& message, const std::string& stackTrace) override;
  void log(LogLevel level, const std::string& tag, const std::string& message) override;

  bool isInitialized() const override { return initialized_; }
  int reportCount() const override { return reports_; }
  bool hadAppId() const { return hadAppId_; }
  const std::string& userId() const { return userId_; }
  int scene() const { return scene_; }

 private:
  bool initialized_ = false;
  bool hadAppId_ = false;
  bool debug_ = false;
  bool reporting_ = false;  // inside a report: its own log line is no new exception
  std::string userId_;
  int scene_ = 0;
  std::map<std::string, std::string> data_;
  int reports_ = 0;
  Log* subscribedLog_ = nullptr;
  std::uint64_t subscription_ = 0;
};

}  // namespace engine
