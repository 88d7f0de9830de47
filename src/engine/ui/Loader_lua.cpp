// UILoader for scripts: made through the toolkit's loader factory, so once the game installs
// its loader type a new loader is one of those.

#include "engine/ui/ElementFactory.h"
#include "engine/ui/Elements_lua.h"
#include "engine/ui/Loader.h"

namespace engine::ui::binding {

void publishLoaders(engine::lua::Publisher& lua) {
  lua.publish<Loader>("UILoader", "Shows an image by URL.")
      .base<Element>()
      .factory(
          [](std::optional<std::string> name) {
            auto loader = ElementFactory::createLoader();
            loader->setName(name.value_or(""));
            return engine::lua::Owned<Loader>{std::move(loader)};
          },
          "UILoader.New(name): a loader of the toolkit's loader type (GameLoader once the game set it).", {"name?"})
      .property("url", [](Loader& l) { return live(l).url(); }, [](Loader& l, const std::string& u) { live(l).setUrl(u); },
                "The image: a resource path, ui://package/image, or what the loader type reads; setting it loads it.")
      .property("loadFailed", [](Loader& l) { return live(l).loadFailed(); }, "Whether the last load failed.");
}

}  // namespace engine::ui::binding
