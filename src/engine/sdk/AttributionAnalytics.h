#pragma once
// The attribution SDK: tells which campaign brought a player, and receives the game's rich
// events (a name and text values). The application key is a secret of the build's account
// with the service.
//
// create() picks the platform's variant (the desktop one logs the calls and never the key);
// shared() is the current engine's instance, made on first use.

#include <map>
#include <memory>
#include <string>

namespace engine {

class AttributionAnalytics {
 public:
  using Values = std::map<std::string, std::string>;

  virtual ~AttributionAnalytics() = default;

  virtual void setAppKey(const std::string& key) = 0;
  // The application's package identifier.
  virtual void setAppId(const std::string& appId) = 0;
  // Starts the SDK; `callbackObject` names the scene object that receives its callbacks.
  virtual void init(const std::string& key, const std::string& callbackObject) = 0;
  virtual void setCustomerUserId(const std::string& userId) = 0;
  // The SDK's id of this installation.
  virtual std::string attributionId() = 0;
  virtual void trackRichEvent(const std::string& eventName, const Values& values) = 0;

  static std::shared_ptr<AttributionAnalytics> create();
  static AttributionAnalytics& shared();
  // Replaces the current engine's instance (a test double, another variant).
  static void install(std::shared_ptr<AttributionAnalytics> analytics);
};

}  // namespace engine
