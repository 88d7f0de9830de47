#include "engine/sdk/GameAnalytics.h"

#include "engine/core/Engine.h"
#include "engine/sdk/GameAnalyticsDesktop.h"

namespace engine {

std::string bonusSourceName(BonusSource source) {
  const int n = static_cast<int>(source);
  if (source == BonusSource::GivenByPlayer) return "GivenByPlayer";
  if (n >= 2 && n <= 10) return "Source" + std::to_string(n);
  return std::to_string(n);
}

std::string paySourceName(PaySource source) {
  static const char* const named[] = {"AppStore",      "Alipay",        "OnlineBank",     "Tenpay",
                                      "MobileCarrier", "UnicomCarrier", "TelecomCarrier", "Paypal"};
  const int n = static_cast<int>(source);
  if (n >= 1 && n <= 8) return named[n - 1];
  if (n >= 9 && n <= 20) return "Source" + std::to_string(n);
  return std::to_string(n);
}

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
