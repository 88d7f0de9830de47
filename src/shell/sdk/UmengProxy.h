#pragma once
// The scripts' bridge to the game-analytics SDK: start-up with the build's application key
// and the channel "db" + platform id, sign-in and sign-off, levels, missions, bonuses,
// payments, item use, pages and custom events. The application key is never logged.

#include <map>
#include <string>

#include "engine/core/TypeName.h"
#include "engine/sdk/GameAnalytics.h"
#include "shell/core/Singleton.h"

namespace shell {

class UmengProxy : public Singleton<UmengProxy> {
  ENGINE_TYPE_NAME("UmengProxy")

 public:
  // The key the SDK is started with: the build settings' "umengAndroidKey" ("" without settings).
  std::string AndroidKey;
  // The other mobile platform's key; not used to start the SDK.
  std::string IosKey;

  UmengProxy();

  void Init(const std::string& platformId);
  std::string GetDeviceId();
  // The one-argument sign-in when channelId is "".
  void ProfileSignIn(const std::string& userId, const std::string& channelId = "");
  void ProfileSignOff();
  void SetUserLevel(int level);
  void StartMission(const std::string& levelName);
  void FinishMission(const std::string& levelName);
  void OnGetBonus(int bonusNum, engine::BonusSource bonusSource);
  void OnPay(double cashNum, double coinsNum, engine::PaySource paySource);
  // Reported as the SDK's item use.
  void BuyItem(const std::string& itemId, int itemCount, double price);
  void PageBegin(const std::string& pageName);
  void PageEnd(const std::string& pageName);
  // The event, and the same as a custom HTTP event when alsoCustom is true.
  void CustomEvent(const std::string& eventName, bool alsoCustom);
  void CustomEvent(const std::string& eventName, const std::string& label);
  // A literal label is a label, not a flag.
  void CustomEvent(const std::string& eventName, const char* label) { CustomEvent(eventName, std::string(label)); }
  void CustomEvent(const std::string& eventName, const std::map<std::string, std::string>& desc);
};

}  // namespace shell
