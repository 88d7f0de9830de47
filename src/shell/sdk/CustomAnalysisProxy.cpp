/*
 * Builds a small JSON record from the stored device, platform and user ids plus an event name, and
 * PUTs it to the configured endpoint. Init and SetUserId fill those ids, so an event sent before
 * them carries whatever the fields hold then.
 */
#include "shell/sdk/CustomAnalysisProxy.h"

#include <nlohmann/json.hpp>

#include "engine/core/JsonFields.h"

#include "engine/core/Log.h"
#include "engine/sdk/GameAnalytics.h"
#include "shell/core/BuildSettings.h"
#include "shell/download/HttpProxy.h"

namespace shell {

namespace {
std::string configuredUrl() { return BuildSettings::IsLoaded() ? BuildSettings::Current()->customAnalyticsUrl : ""; }
}  // namespace

std::string CustomSendData::ToJson() const {
  // A script's text that is not UTF-8 is sent with replacement characters rather than failing.
  return engine::fieldsToJson(*this).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

CustomAnalysisProxy::CustomAnalysisProxy() : sendUrl(configuredUrl()) {}

void CustomAnalysisProxy::Init(const std::string& platformId_) {
  // Read again because the constructor may have run before the build settings were loaded, when
  // configuredUrl() gives an empty string.
  sendUrl = configuredUrl();
  platformId = platformId_;
  deviceId = engine::GameAnalytics::shared().testDeviceInfo();
  engine::logInfo("on custom analysis inited device id is " + deviceId);
}

void CustomAnalysisProxy::SetUserId(const std::string& userId_) { userId = userId_; }

void CustomAnalysisProxy::SendCustomEvent(const std::string& eventName) {
  const CustomSendData data{deviceId, eventName, platformId, userId};
  const std::string json = data.ToJson();
  engine::logInfo("on send custom event " + eventName);
  if (sendUrl.empty()) {
    // The flag limits this notice to once per object; later events still log their name above and
    // then stop here.
    if (!toldNoEndpoint_) engine::logInfo("[CustomAnalysisProxy] no \"customAnalyticsUrl\" in the build settings: custom events are not sent");
    toldNoEndpoint_ = true;
    return;
  }
  HttpProxy::Instance()->Put(sendUrl, json, nullptr);
}

}  // namespace shell
