/*
 * Turns analytics enum values into their published names, and supplies the engine's analytics
 * instance: shared() creates the desktop variant on first use and stores it as an engine service,
 * while install() puts another in its place.
 */
#include "engine/sdk/GameAnalytics.h"

#include "engine/core/Engine.h"
#include "engine/sdk/GameAnalyticsDesktop.h"

namespace engine {

namespace {
// Searches the table in order. A value without an entry yields its number as text, so an unlisted
// 42 gives "42".
template <class E, std::size_t N>
std::string nameOf(const EnumValue<E> (&values)[N], E value) {
  for (const auto& v : values)
    if (v.value == value) return v.name;
  return std::to_string(static_cast<int>(value));
}
}  // namespace

std::string bonusSourceName(BonusSource source) { return nameOf(BonusSourceValues, source); }

std::string paySourceName(PaySource source) { return nameOf(PaySourceValues, source); }

std::shared_ptr<GameAnalytics> GameAnalytics::create() {
  // Only the desktop variant exists in this build.
  return std::make_shared<GameAnalyticsDesktop>();
}

GameAnalytics& GameAnalytics::shared() {
  auto& engine = Engine::current();
  if (auto* existing = engine.service<GameAnalytics>()) return *existing;
  auto made = create();
  engine.setService<GameAnalytics>(made);
  return *made;
}

void GameAnalytics::install(std::shared_ptr<GameAnalytics> analytics) {
  Engine::current().setService<GameAnalytics>(std::move(analytics));
}

}  // namespace engine
