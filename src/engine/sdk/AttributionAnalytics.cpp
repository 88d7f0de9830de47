/*
 * Keeps one attribution instance in the current engine's service slot: shared() returns what it
 * finds there and calls create() only when the slot is empty, so an install() made beforehand
 * decides what callers get.
 */
#include "engine/sdk/AttributionAnalytics.h"

#include "engine/core/Engine.h"
#include "engine/sdk/AttributionAnalyticsDesktop.h"

namespace engine {

std::shared_ptr<AttributionAnalytics> AttributionAnalytics::create() {
  // Only the desktop variant exists in this build.
  return std::make_shared<AttributionAnalyticsDesktop>();
}

AttributionAnalytics& AttributionAnalytics::shared() {
  auto& engine = Engine::current();
  if (auto* existing = engine.service<AttributionAnalytics>()) return *existing;
  auto made = create();
  engine.setService<AttributionAnalytics>(made);
  return *made;
}

void AttributionAnalytics::install(std::shared_ptr<AttributionAnalytics> analytics) {
  Engine::current().setService<AttributionAnalytics>(std::move(analytics));
}

}  // namespace engine
