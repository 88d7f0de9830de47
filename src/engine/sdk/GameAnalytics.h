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

#include "engine/core/RecordFields.h"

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

inline constexpr EnumValue<BonusSource> BonusSourceValues[] = {
    {"GivenByPlayer", BonusSource::GivenByPlayer, "given by another player"},
    {"Source2", BonusSource::Source2, "the game's bonus source 2"},
    {"Source3", BonusSource::Source3, "the game's bonus source 3"},
    {"Source4", BonusSource::Source4, "the game's bonus source 4"},
    {"Source5", BonusSource::Source5, "the game's bonus source 5"},
    {"Source6", BonusSource::Source6, "the game's bonus source 6"},
    {"Source7", BonusSource::Source7, "the game's bonus source 7"},
    {"Source8", BonusSource::Source8, "the game's bonus source 8"},
    {"Source9", BonusSource::Source9, "the game's bonus source 9"},
    {"Source10", BonusSource::Source10, "the game's bonus source 10"},
};

inline constexpr EnumValue<PaySource> PaySourceValues[] = {
    {"AppStore", PaySource::AppStore, "the platform's app store"},
    {"Alipay", PaySource::Alipay, "Alipay"},
    {"OnlineBank", PaySource::OnlineBank, "online banking"},
    {"Tenpay", PaySource::Tenpay, "Tenpay"},
    {"MobileCarrier", PaySource::MobileCarrier, "the China Mobile carrier"},
    {"UnicomCarrier", PaySource::UnicomCarrier, "the China Unicom carrier"},
    {"TelecomCarrier", PaySource::TelecomCarrier, "the China Telecom carrier"},
    {"Paypal", PaySource::Paypal, "PayPal"},
    {"Source9", PaySource::Source9, "the game's payment source 9"},
    {"Source10", PaySource::Source10, "the game's payment source 10"},
    {"Source11", PaySource::Source11, "the game's payment source 11"},
    {"Source12", PaySource::Source12, "the game's payment source 12"},
    {"Source13", PaySource::Source13, "the game's payment source 13"},
    {"Source14", PaySource::Source14, "the game's payment source 14"},
    {"Source15", PaySource::Source15, "the game's payment source 15"},
    {"Source16", PaySource::Source16, "the game's payment source 16"},
    {"Source17", PaySource::Source17, "the game's payment source 17"},
    {"Source18", PaySource::Source18, "the game's payment source 18"},
    {"Source19", PaySource::Source19, "the game's payment source 19"},
    {"Source20", PaySource::Source20, "the game's payment source 20"},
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
