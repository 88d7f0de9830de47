/*
 * Stands in for the attribution service by storing what it is told in members and writing log
 * lines. No method checks that init() ran first, so calls work in any order.
 */
#include "engine/sdk/AttributionAnalyticsDesktop.h"

#include "engine/core/Log.h"
#include "engine/sdk/SdkLogText.h"

namespace engine {

using sdklog::quoted;

void AttributionAnalyticsDesktop::setAppKey(const std::string& key) {
  // The key identifies the build's account with the service: it stays out of the log.
  hadKey_ = !key.empty();
  logInfo(std::string("[Attribution] setAppKey ") + (hadKey_ ? "(given)" : "(empty)"));
}

void AttributionAnalyticsDesktop::setAppId(const std::string& appId) {
  appId_ = appId;
  logInfo("[Attribution] setAppId " + quoted(appId));
}

void AttributionAnalyticsDesktop::init(const std::string& key, const std::string& callbackObject) {
  // An empty key here does not undo an earlier one: after setAppKey("k"), init("", "obj") leaves
  // the flag true, although its log line says "no key". Only setAppKey("") clears it.
  hadKey_ = hadKey_ || !key.empty();
  callbackObject_ = callbackObject;
  initialized_ = true;
  logInfo("[Attribution] init, callbacks to " + quoted(callbackObject) + (key.empty() ? ", no key" : ""));
}

void AttributionAnalyticsDesktop::setCustomerUserId(const std::string& userId) {
  customerUserId_ = userId;
  logInfo("[Attribution] setCustomerUserId " + quoted(userId));
}

std::string AttributionAnalyticsDesktop::attributionId() { return kDesktopId; }

void AttributionAnalyticsDesktop::trackRichEvent(const std::string& eventName, const Values& values) {
  // A long run keeps only the newest events.
  if (events_.size() >= kKeptEvents) events_.erase(events_.begin());
  // Room was made before this push, so with 256 events held the 257th call drops the first and
  // ends at 256 again, oldest still in front.
  events_.push_back({eventName, values});
  logInfo("[Attribution] trackRichEvent " + quoted(eventName) + " " + sdklog::object(values));
}

}  // namespace engine
