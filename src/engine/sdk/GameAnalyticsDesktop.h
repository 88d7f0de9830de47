#pragma once
// The desktop variant of GameAnalytics: no SDK, every call is logged with the prefix
// "[GameAnalytics] " and its values, and remembered as one line of text ("event
// \"login\" label \"ok\""). The application key is neither logged nor kept, only whether
// one was given.

#include <cstddef>
#include <string>
#include <vector>

#include "engine/sdk/GameAnalytics.h"

namespace engine {

class GameAnalyticsDesktop : public GameAnalytics {
 public:
  void start(const std::string& appKey, const std::string& channelId) override;
  void setLogEnabled(bool enabled) override;
  std::string testDeviceInfo() override;
  void pageBegin(const std::string& pageName) override;
  void pageEnd(const std::string& pageName) override;
  void event(const std::string& eventName) override;
  void event(const std::string& eventName, const std::string& label) override;
  void event(const std::string& eventName, const Values& values) override;

  void profileSignIn(const std::string& userId) override;
  void profileSignIn(const std::string& userId, const std::string& provider) override;
  void profileSignOff() override;
  void setUserLevel(int level) override;
  void startLevel(const std::string& level) override;
  void finishLevel(const std::string& level) override;
  void bonus(double coins, BonusSource source) override;
  void pay(double cash, PaySource source, double coins) override;
  void use(const std::string& item, int amount, double price) override;

  bool isStarted() const { return started_; }
  bool hadAppKey() const { return hadKey_; }
  const std::string& channelId() const { return channelId_; }
  bool logEnabled() const { return logEnabled_; }
  // The newest calls as logged without the prefix, at most kKeptCalls.
  const std::vector<std::string>& calls() const { return calls_; }
  static constexpr std::size_t kKeptCalls = 256;

  // The device text the desktop reports.
  static constexpr const char* kDesktopDeviceInfo = "desktop-device";

 private:
  void record(std::string call);

  bool started_ = false;
  bool hadKey_ = false;
  bool logEnabled_ = false;
  std::string channelId_;
  std::vector<std::string> calls_;
};

}  // namespace engine
