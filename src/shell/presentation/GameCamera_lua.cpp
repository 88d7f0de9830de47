// The camera service for scripts.

#include "engine/lua/Publish.h"
#include "shell/presentation/GameCamera.h"

namespace shell {

// GetScreenSize gives (0, 0) to scripts that ask before the camera has been fitted and measured.
// The design sizes are read-only here, and refitting is left to native code because FitCamera is
// not published.
void publishGameCamera(engine::lua::Publisher& lua) {
  lua.publish<GameCamera>("GameCamera", "The scene camera's fit to the design size, and the visible world size.")
      .base<engine::Component>()
      .singleton([] { return GameCamera::Instance(); }, "The camera service.")
      .method("GetScreenSize", &GameCamera::GetScreenSize, "The main camera's visible width and height in world units.")
      .readOnlyField("devWidth", &GameCamera::devWidth, "The design width in world units.")
      .readOnlyField("devHeight", &GameCamera::devHeight, "The design height in world units.");
}

}  // namespace shell
