#pragma once
// The desktop variant of AttributionAnalytics: no SDK, every call is logged with the prefix
// "[Attribution] " and its values, and the events are remembered. The application key is
// neither logged nor kept, only whether one was given.

#include <cstddef>
#include <string>
#include <vector>

#include "engine/sdk/AttributionAnalytics.h"

namespace engine {

class AttributionAnalyticsDesktop : public AttributionAnalytics {
 public:
  struct Event {
    std::string name;
    Values values;
  };

  void setAppKey(const std::string& key) override;
  void setAppId(const std::string& appId) override;
  void init(const std::string& key, const std::string& callbackObject) override;
  void setCustomerUserId(const std::string& userId) override;
  std::string attributionId() override;
  void trackRichEvent(const std::string& eventName, const Values& values) override;

  bool hadAppKey() const { return hadKey_; }
  bool isInitialized() const { return initialized_; }
  const std::string& appId() const { return appId_; }
  const std::string& callbackObject() const { return callbackObject_; }
  const std::string& customerUserId() const { return customerUserId_; }
  // The newest events, at most kKeptEvents.
  const std::vector<Event>& events() const { return events_; }
  static constexpr std::size_t kKeptEvents = 256;

  // The id the desktop reports for itself.
  static constexpr const char* kDesktopId = "desktop-attribution-id";

 private:
  bool hadKey_ = false;
  bool initialized_ = false;
  std::string appId_;
  std::string callbackObject_;
  std::string customerUserId_;
  std::vector<Event> events_;
};

}  // namespace engine
