// GameLoader for scripts: the toolkit makes the loaders; scripts may dispose of one.

#include <string>

#include "engine/lua/Publish.h"
#include "shell/assetbundles/GameLoader.h"

namespace shell {

void publishGameLoader(engine::lua::Publisher& lua) {
  lua.publish<GameLoader>("GameLoader", "The UI loader that shows images from asset bundles (\"Assets.GameRes.\" + address).")
      .base<engine::Object>()
      .method("Dispose", &GameLoader::Dispose, "Ends its download-over subscription, drops its wrappers and disposes it.")
      .property("url", [](const GameLoader& l) { return l.url(); }, [](GameLoader& l, const std::string& u) { l.setUrl(u); },
                "The address of the image it shows; setting it loads that image.")
      .property("loadPath", [](const GameLoader& l) { return l.loadPath; }, "The asset path of its current request.");
}

}  // namespace shell
