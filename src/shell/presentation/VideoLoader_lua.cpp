// VideoLoader for scripts: a packaged video made a plain file of the data directory.

#include "engine/lua/ComponentKinds.h"
#include "engine/lua/Publish.h"
#include "shell/presentation/VideoLoader.h"

namespace shell {

void publishVideoLoader(engine::lua::Publisher& lua) {
  engine::lua::addComponentKind<VideoLoader>();
  lua.publish<VideoLoader>("VideoLoader", "Copies a packaged video out to the data directory once, for playback.")
      .base<engine::Component>()
      .method("LoadVideo", &VideoLoader::LoadVideo,
              "LoadVideo(url, function(success, path)): the video's file in the data directory, copied when missing.",
              {"url", "onLoadOver"});
}

}  // namespace shell
