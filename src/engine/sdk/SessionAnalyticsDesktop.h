#pragma once
// The desktop variant of SessionAnalytics: no SDK, every call is logged with the prefix
// "[SessionAnalytics] " and remembered. The application id is a secret of the build: it is
// neither logged nor kept, only whether one was given.

#include <string>

#include "engine/sdk/SessionAnalytics.h"

namespace engine {

class SessionAnalyticsDesktop : public SessionAnalytics {
 public:
  void setBackgroundSessionEnabled(bool enabled) override;
  void init(const std::string& appId, const std::string& channelId, const std::string& custom) override;
  void start() override;

  bool isInitialized() const override { return initialized_; }
  bool isStarted() const override { return started_; }
  bool backgroundSessionEnabled() const { return background_; }
  bool hadAppId() const { return hadAppId_; }
  const std::string& channelId() const { return channelId_; }

 private:
  bool background_ = false;
  bool initialized_ = false;
  bool started_ = false;
  bool hadAppId_ = false;
  std::string channelId_;
};

}  // namespace engine
