/*
 * Forwards game events to the shared game-analytics SDK, writing a log line before most calls. The
 * application key is read when the bridge is constructed and handed over in Init, which starts the
 * SDK. The other operations keep no state of their own and pass their arguments straight on. One
 * form of CustomEvent can also send the event through CustomAnalysisProxy.
 */
#include "shell/sdk/UmengProxy.h"

#include "engine/core/Log.h"
#include "engine/sdk/SdkLogText.h"
#include "shell/core/BuildSettings.h"
#include "shell/sdk/CustomAnalysisProxy.h"

namespace shell {

namespace {
engine::GameAnalytics& sdk() { return engine::GameAnalytics::shared(); }

#ifdef NDEBUG
constexpr bool kDebugBuild = false;
#else
constexpr bool kDebugBuild = true;
#endif
}  // namespace

// The key is read once, here. If the build settings are loaded after the bridge is constructed,
// AndroidKey stays "" unless someone assigns the public field before Init.
UmengProxy::UmengProxy() {
  if (BuildSettings::IsLoaded()) AndroidKey = BuildSettings::Current()->umengAndroidKey;
}

// The platform id becomes part of the channel name: "10000" starts the SDK on channel "db10000".
// The SDK's own logging follows the build type, on unless NDEBUG is defined.
void UmengProxy::Init(const std::string& platformId) {
  engine::logInfo("on umeng proxy init platform id is " + platformId);
  sdk().start(AndroidKey, "db" + platformId);
  sdk().setLogEnabled(kDebugBuild);
}

std::string UmengProxy::GetDeviceId() { return sdk().testDeviceInfo(); }

void UmengProxy::ProfileSignIn(const std::string& userId, const std::string& channelId) {
  engine::logInfo("on set profile sign in " + userId);
  // An empty channel id selects the SDK's one-argument sign-in, so no blank channel is passed on.
  if (channelId.empty())
    sdk().profileSignIn(userId);
  else
    sdk().profileSignIn(userId, channelId);
}

void UmengProxy::ProfileSignOff() {
  engine::logInfo("on profile sign off");
  sdk().profileSignOff();
}

void UmengProxy::SetUserLevel(int level) {
  engine::logInfo("on set user level");
  sdk().setUserLevel(level);
}

void UmengProxy::StartMission(const std::string& levelName) {
  engine::logInfo("on enter mission " + levelName);
  sdk().startLevel(levelName);
}

void UmengProxy::FinishMission(const std::string& levelName) {
  engine::logInfo("on finish mission " + levelName);
  sdk().finishLevel(levelName);
}

void UmengProxy::OnGetBonus(int bonusNum, engine::BonusSource bonusSource) {
  engine::logInfo("on get bouns num is " + std::to_string(bonusNum));
  engine::logInfo("bonus source is " + engine::bonusSourceName(bonusSource));
  sdk().bonus(bonusNum, bonusSource);
}

void UmengProxy::OnPay(double cashNum, double coinsNum, engine::PaySource paySource) {
  engine::logInfo("on cashNum num is " + engine::sdklog::number(cashNum));
  engine::logInfo("on coinsNum num is " + engine::sdklog::number(coinsNum));
  // The SDK takes the source between the two amounts, unlike this method. Cash and coins are both
  // doubles, so swapping them would compile unnoticed.
  sdk().pay(cashNum, paySource, coinsNum);
}

void UmengProxy::BuyItem(const std::string& itemId, int itemCount, double price) {
  engine::logInfo("on buy item id is  " + itemId);
  engine::logInfo("itemCount is " + std::to_string(itemCount));
  engine::logInfo("price is " + engine::sdklog::number(price));
  sdk().use(itemId, itemCount, price);
}

void UmengProxy::PageBegin(const std::string& pageName) {
  engine::logInfo("on page begin " + pageName);
  sdk().pageBegin(pageName);
}

void UmengProxy::PageEnd(const std::string& pageName) {
  engine::logInfo("on page end " + pageName);
  sdk().pageEnd(pageName);
}

void UmengProxy::CustomEvent(const std::string& eventName, bool alsoCustom) {
  engine::logInfo("on send umeng custom event " + eventName);
  sdk().event(eventName);
  if (alsoCustom) CustomAnalysisProxy::Instance()->SendCustomEvent(eventName);
}

// String literals get here through the const char* overload in the header; without it a literal
// would convert to bool and choose the flag form.
void UmengProxy::CustomEvent(const std::string& eventName, const std::string& label) {
  engine::logInfo("on send umeng custom event " + eventName + " label is " + label);
  sdk().event(eventName, label);
}

// Only the event name is logged; the table's values go to the SDK alone.
void UmengProxy::CustomEvent(const std::string& eventName, const std::map<std::string, std::string>& desc) {
  engine::logInfo("on send umeng custom event with dictionary" + eventName);
  sdk().event(eventName, desc);
}

}  // namespace shell
