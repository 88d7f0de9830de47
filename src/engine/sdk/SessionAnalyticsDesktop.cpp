#include "engine/sdk/SessionAnalyticsDesktop.h"

#include "engine/core/Log.h"

namespace engine {

void SessionAnalyticsDesktop::setBackgroundSessionEnabled(bool enabled) {
  background_ = enabled;
  logInfo(std::string("[SessionAnalytics] background sessions ") + (enabled ? "enabled" : "disabled"));
}

void SessionAnalyticsDesktop::init(const std::string& appId, const std::string& channelId, const std::string& custom) {
  // The application id identifies the build to the service: it stays out of the log.
  hadAppId_ = !appId.empty();
  channelId_ = channelId;
  initialized_ = true;
  logInfo("[SessionAnalytics] init channel \"" + channelId + "\", custom " + std::to_string(custom.size()) +
          " chars" + (hadAppId_ ? "" : ", no application id"));
}

void SessionAnalyticsDesktop::start() {
  if (!initialized_) logWarning("[SessionAnalytics] start before init");
  started_ = true;
  logInfo("[SessionAnalytics] start");
}

}  // namespace engine
