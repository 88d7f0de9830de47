// PatchScene for scripts: the one member they reach.

#include "engine/assets/BundleArchive.h"
#include "engine/lua/Publish.h"
#include "shell/boot/PatchScene.h"

namespace shell {

void publishPatchScene(engine::lua::Publisher& lua) {
  lua.publish<PatchScene>("PatchScene", "The boot scene's component.")
      .method("LoadLocalAB", &PatchScene::LoadLocalAB,
              "The bundle archive of that name in the streaming assets, or nil (the failure is logged).");
}

}  // namespace shell
