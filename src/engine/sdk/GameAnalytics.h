#pragma once
// The analytics SDK of the game's own numbers, in two parts: app analytics (start, pages,
// custom events, the test device text) and game analytics (sign-in, levels, missions,
// bonuses, payments, item use). The application key is a secret of the build.
//
// create() picks the platform's variant (the desktop one logs the calls and never the key);
// shared() is the current engine's instance, made on first use.

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

// Where a bonus came from.
enum class BonusSource {
  GivenByPlayer = 1,
  Source2,
  Source3,
  Source4,
  Source5,
  Source6,
  Source7,
  Source8,
  Source9,
  Source10,
};

// How a payment was made.
enum class PaySource {
  AppStore = 1,
  Alipay,
  OnlineBank,
  Tenpay,
  MobileCarrier,
  UnicomCarrier,
  TelecomCarrier,
  Paypal,
  Source9,
  Source10,
  Source11,
  Source12,
  Source13,
  Source14,
  Source15,
  Source16,
  Source17,
  Source18,
  Source19,
  Source20,
};

// The value's name ("GivenByPlayer"); the number as text for a value without one.
std::string bonusSourceName(BonusSource source);
std::string paySourceName(PaySource source);

class GameAnalytics {
 public:
  using Values = std::map<std::string, std::string>;

  virtual ~GameAnalytics() = default;

  // App analytics.
  virtual void start(const std::string& appKey, const std::string& channelId) = 0;
  virtual void setLogEnabled(bool enabled) = 0;
  // A text that identifies this device to the service's test mode.
  virtual std::string testDeviceInfo() = 0;
  virtual void pageBegin(const std::string& pageName) = 0;
  virtual void pageEnd(const std::string& pageName) = 0;
  virtual void event(const std::string& eventName) = 0;
  virtual void event(const std::string& eventName, const std::string& label) = 0;
  virtual void event(const std::string& eventName, const Values& values) = 0;

  // Game analytics.
  virtual void profileSignIn(const std::string& userId) = 0;
  virtual void profileSignIn(const std::string& userId, const std::string& provider) = 0;
  virtual void profileSignOff() = 0;
  virtual void setUserLevel(int level) = 0;
  virtual void startLevel(const std::string& level) = 0;
  virtual void finishLevel(const std::string& level) = 0;
  virtual void bonus(double coins, BonusSource source) = 0;
  virtual void pay(double cash, PaySource source, double coins) = 0;
  virtual void use(const std::string& item, int amount, double price) = 0;

  static std::shared_ptr<GameAnalytics> create();
  static GameAnalytics& shared();
  // Replaces the current engine's instance (a test double, another variant).
  static void install(std::shared_ptr<GameAnalytics> analytics);
};

}  // namespace engine
