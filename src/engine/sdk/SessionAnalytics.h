#pragma once
// The analytics SDK that counts sessions from start-up: enable background sessions,
// initialise with the application id, channel id and a custom string, then start.
// create() picks the platform's variant (the desktop one logs the calls and never the
// application id); shared() is the current engine's instance, made on first use.

#include <memory>
#include <string>

namespace engine {

class SessionAnalytics {
 public:
  virtual ~SessionAnalytics() = default;

  virtual void setBackgroundSessionEnabled(bool enabled) = 0;
  virtual void init(const std::string& appId, const std::string& channelId, const std::string& custom) = 0;
  virtual void start() = 0;

  virtual bool isInitialized() const = 0;
  virtual bool isStarted() const = 0;

  static std::shared_ptr<SessionAnalytics> create();
  static SessionAnalytics& shared();
  // Replaces the current engine's instance (a test double, another variant).
  static void install(std::shared_ptr<SessionAnalytics> analytics);
};

}  // namespace engine
