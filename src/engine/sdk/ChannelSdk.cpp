/*
 * Looks up the channel SDK in the current engine's services and falls back to create() when none
 * is there.
 */
#include "engine/sdk/ChannelSdk.h"

#include "engine/core/Engine.h"
#include "engine/sdk/ChannelSdkDesktop.h"

namespace engine {

std::shared_ptr<ChannelSdk> ChannelSdk::create() {
  // Only the desktop variant exists in this build.
  return std::make_shared<ChannelSdkDesktop>();
}

ChannelSdk& ChannelSdk::shared() {
  auto& engine = Engine::current();
  if (auto* existing = engine.service<ChannelSdk>()) return *existing;
  auto made = create();
  engine.setService<ChannelSdk>(made);
  return *made;
}

// A reference taken from shared() earlier does not follow the replacement; call shared() again.
void ChannelSdk::install(std::shared_ptr<ChannelSdk> sdk) { Engine::current().setService<ChannelSdk>(std::move(sdk)); }

}  // namespace engine
