#include "shell/presentation/BundleManagerMainObjectSource.h"

#include <exception>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "shell/assetbundles/AssetBundleManager.h"

namespace shell {

void BundleManagerMainObjectSource::requestMainObject(const std::string& path, Done done) {
  auto* manager = Quenrix::ABSystem::AssetBundleManager::Instance();
  if (engine::Object::isNull(manager)) {
    // The manager has ended with the run: nothing can load any more.
    engine::Engine::current().post([done] { done({}); });
    return;
  }
  manager->Load(path, 0, [path, done](const std::shared_ptr<Quenrix::ABSystem::AssetBundleInfo>& info) {
    Result result;
    result.loaded = info != nullptr;
    if (info) {
      try {
        result.mainObject = info->mainObject();
      } catch (const std::exception& e) {
        // A bundle without assets has no main object; the effect goes on without one.
        engine::logWarning("[SceneSwitcher] the bundle \"" + path + "\" has no main object: " + e.what());
      }
    }
    done(std::move(result));
  }, false);
}

}  // namespace shell
