// The boot scene's own bundle load, the one member scripts reach.

#include "engine/assets/BundleArchive.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/storage/ArchiveReader.h"
#include "shell/boot/PatchScene.h"
#include "shell/boot/PatchSceneSupport.h"

namespace shell {

std::shared_ptr<engine::BundleArchive> PatchScene::LoadLocalAB(const std::string& bundleName) {
  // The name comes from scripts: it must stay inside the streaming assets.
  if (auto normal = engine::ArchiveReader::normalizeEntryName(bundleName); !normal) {
    engine::logError("[PatchScene] LoadLocalAB refused \"" + bundleName + "\": " + normal.error());
    return nullptr;
  }
  const std::string path = patchscene::combine(engine::app().streamingAssetsPath(), bundleName);
  auto loaded = engine::BundleArchive::loadFromFile(path);
  if (!loaded.archive) engine::logError("加载 AssetBundle 失败: " + path);
  return loaded.archive;
}

}  // namespace shell
