/*
 * Turns analytics calls into short lines of text and passes them to record(), which logs them and
 * keeps them for calls(). start() and setLogEnabled() also store what they were told; the other
 * calls leave nothing but their line. No method checks whether start() came first, so a call made
 * too early is recorded like any other.
 */
#include "engine/sdk/GameAnalyticsDesktop.h"

#include "engine/core/Log.h"
#include "engine/sdk/SdkLogText.h"

namespace engine {

using sdklog::number;
using sdklog::quoted;

// Takes the text by value because it is used twice: it is read for the log line, then moved into
// the list.
void GameAnalyticsDesktop::record(std::string call) {
  logInfo("[GameAnalytics] " + call);
  // A long run keeps only the newest calls.
  if (calls_.size() >= kKeptCalls) calls_.erase(calls_.begin());
  // With 256 lines already kept, the oldest has just been erased, so the size is 256 again after
  // this append.
  calls_.push_back(std::move(call));
}

void GameAnalyticsDesktop::start(const std::string& appKey, const std::string& channelId) {
  // The application key belongs to the build's account with the service: never logged.
  hadKey_ = !appKey.empty();
  channelId_ = channelId;
  started_ = true;
  record("start channel " + quoted(channelId) + (hadKey_ ? "" : ", no application key"));
}

void GameAnalyticsDesktop::setLogEnabled(bool enabled) {
  // The flag is only stored for logEnabled(); record() does not consult it, so turning it off
  // silences nothing.
  logEnabled_ = enabled;
  record(std::string("setLogEnabled ") + (enabled ? "true" : "false"));
}

// Returns a constant and leaves no line in calls(), unlike the reporting methods.
std::string GameAnalyticsDesktop::testDeviceInfo() { return kDesktopDeviceInfo; }

void GameAnalyticsDesktop::pageBegin(const std::string& pageName) { record("pageBegin " + quoted(pageName)); }
void GameAnalyticsDesktop::pageEnd(const std::string& pageName) { record("pageEnd " + quoted(pageName)); }
void GameAnalyticsDesktop::event(const std::string& eventName) { record("event " + quoted(eventName)); }

void GameAnalyticsDesktop::event(const std::string& eventName, const std::string& label) {
  record("event " + quoted(eventName) + " label " + quoted(label));
}

void GameAnalyticsDesktop::event(const std::string& eventName, const Values& values) {
  // The values come from a std::map, so they are written in key order whatever order the caller
  // added them in.
  record("event " + quoted(eventName) + " " + sdklog::object(values));
}

void GameAnalyticsDesktop::profileSignIn(const std::string& userId) { record("profileSignIn " + quoted(userId)); }

void GameAnalyticsDesktop::profileSignIn(const std::string& userId, const std::string& provider) {
  record("profileSignIn " + quoted(userId) + " provider " + quoted(provider));
}

void GameAnalyticsDesktop::profileSignOff() { record("profileSignOff"); }
void GameAnalyticsDesktop::setUserLevel(int level) { record("setUserLevel " + std::to_string(level)); }
void GameAnalyticsDesktop::startLevel(const std::string& level) { record("startLevel " + quoted(level)); }
void GameAnalyticsDesktop::finishLevel(const std::string& level) { record("finishLevel " + quoted(level)); }

// For example, bonus(6.5, BonusSource::GivenByPlayer) records "bonus 6.5 from GivenByPlayer".
void GameAnalyticsDesktop::bonus(double coins, BonusSource source) {
  record("bonus " + number(coins) + " from " + bonusSourceName(source));
}

void GameAnalyticsDesktop::pay(double cash, PaySource source, double coins) {
  record("pay cash " + number(cash) + " by " + paySourceName(source) + " for coins " + number(coins));
}

void GameAnalyticsDesktop::use(const std::string& item, int amount, double price) {
  record("use " + quoted(item) + " amount " + std::to_string(amount) + " price " + number(price));
}

}  // namespace engine
