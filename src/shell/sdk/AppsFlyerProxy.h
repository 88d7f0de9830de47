#pragma once
// The scripts' bridge to the attribution SDK: start-up, the customer user id and the game's
// purchase, login, register and novice events, plus events of the scripts' own making
// (DoReport). Values are passed on as text, exactly as the scripts give them.

#include <map>
#include <string>

#include "engine/core/TypeName.h"
#include "shell/core/Singleton.h"

namespace shell {

class AppsFlyerProxy : public Singleton<AppsFlyerProxy> {
  ENGINE_TYPE_NAME("AppsFlyerProxy")

 public:
  // The scene object that receives the SDK's callbacks.
  static constexpr const char* kCallbackObject = "AppsFlyerTrackerCallbacks";

  // Starts the SDK with `key`; the application's package identifier stands for `appId`.
  void Init(const std::string& key, const std::string& appId);
  void setUserID(const std::string& userId);
  std::string getAppsFlyerId();
  void OnPay(const std::string& payName, const std::string& currency, const std::string& revenue,
             const std::string& quantity);
  void LoginIn(const std::string& userId);
  void Register(const std::string& userId);
  void Novice(const std::string& userId);
  // Sends `eventName` with the pairs of `data`: "key|value|key|value...".
  void DoReport(const std::string& eventName, const std::string& data);

  // The values of a DoReport text: pieces split at every "|", taken as key and value in turn;
  // a later key replaces an earlier one, and a last piece without a value is dropped.
  static std::map<std::string, std::string> ParseReportData(const std::string& data);
};

}  // namespace shell
