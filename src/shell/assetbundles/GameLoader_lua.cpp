// GameLoader for scripts: the toolkit makes the loaders (UILoader.New too, once the boot scene
// set the loader type); its URL and the rest come from UILoader.

#include <string>

#include "engine/lua/Publish.h"
#include "engine/ui/Elements_lua.h"
#include "shell/assetbundles/GameLoader.h"

namespace shell {

void publishGameLoader(engine::lua::Publisher& lua) {
  lua.publish<GameLoader>("GameLoader", "The UI loader that shows images from asset bundles (\"Assets.GameRes.\" + address).")
      .base<engine::ui::Loader>()
      .method("Dispose", &GameLoader::Dispose, "Ends its download-over subscription, drops its wrappers and disposes it.")
      .property("loadPath", [](GameLoader& l) { return engine::ui::binding::live(l).loadPath; },
                "The asset path of its current request.");
}

}  // namespace shell
