// GameHotfixConfig for scripts: its fields come from its field table.

#include "engine/lua/Publish.h"
#include "shell/records/GameHotfixConfig.h"

namespace shell {

void publishGameHotfixConfig(engine::lua::Publisher& lua) {
  lua.publish<GameHotfixConfig>("GameHotfixConfig", "The hotfix server's answer.")
      .constructor<>("An answer with both texts empty.")
      .fields(GameHotfixConfig::fields());
}

}  // namespace shell
