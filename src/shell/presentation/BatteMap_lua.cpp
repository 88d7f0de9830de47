// BatteMap for scripts: the looping video behind the scene.

#include "engine/lua/ComponentKinds.h"
#include "engine/lua/Publish.h"
#include "shell/presentation/BatteMap.h"

namespace shell {

// Registers BatteMap as a component kind and publishes its members on top of those of
// engine::Component. Only a getter is given for videoPlayer, so this table offers scripts no way
// to replace the handle that Paly and Dispose work with.
void publishBatteMap(engine::lua::Publisher& lua) {
  engine::lua::addComponentKind<BatteMap>();
  lua.publish<BatteMap>("BatteMap", "Plays a looping video behind the camera's scene.")
      .base<engine::Component>()
      .method("Paly", &BatteMap::Paly, "Plays a video file (by URL) in a loop on the camera's far plane.", {"url"})
      .method("Dispose", &BatteMap::Dispose, "Stops and removes the video player.")
      .property("videoPlayer", [](const BatteMap& b) { return b.videoPlayer; }, "The player it made, or nil.");
}

}  // namespace shell
