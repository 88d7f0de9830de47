/*
 * Looks up the session analytics instance in the current engine's services and creates it there
 * when none is registered.
 */
#include "engine/sdk/SessionAnalytics.h"

#include "engine/core/Engine.h"
#include "engine/sdk/SessionAnalyticsDesktop.h"

namespace engine {

std::shared_ptr<SessionAnalytics> SessionAnalytics::create() {
  // Only the desktop variant exists in this build.
  return std::make_shared<SessionAnalyticsDesktop>();
}

SessionAnalytics& SessionAnalytics::shared() {
  auto& engine = Engine::current();
  if (auto* existing = engine.service<SessionAnalytics>()) return *existing;
  auto made = create();
  engine.setService<SessionAnalytics>(made);
  return *made;
}

// Registers under the base type, the same key shared() looks up; a replacement registered under
// its own type would not be found.
void SessionAnalytics::install(std::shared_ptr<SessionAnalytics> analytics) {
  Engine::current().setService<SessionAnalytics>(std::move(analytics));
}

}  // namespace engine
