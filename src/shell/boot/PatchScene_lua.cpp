// PatchScene for scripts: its one published member, the boot scene's own bundle load.

#include <optional>
#include <string>

#include "engine/assets/BundleArchive.h"
#include "engine/lua/Publish.h"
#include "shell/boot/PatchScene.h"

namespace shell {

void publishPatchScene(engine::lua::Publisher& lua) {
  using Archive = engine::lua::Owned<engine::BundleArchive>;
  lua.publish<PatchScene>("PatchScene", "The boot scene's component.")
      .base<engine::Component>()  // the engine's object and component members
      // Nothing else holds the archive: the script does, until it lets it go.
      .method("LoadLocalAB",
              [](PatchScene& scene, const std::string& bundleName) -> std::optional<Archive> {
                if (auto archive = scene.LoadLocalAB(bundleName)) return Archive{std::move(archive)};
                return std::nullopt;
              },
              "Loads the bundle archive of that name from the streaming assets, held by the script; nil (and an error line) when it fails.",
              {"bundleName"});
}

}  // namespace shell
