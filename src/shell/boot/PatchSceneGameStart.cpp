// The boot scene's last stages: the changed dependency files of the bundles come first, then
// the game start: the bundle manager loads its dependency data, and "LuaObject" starts with
// the boot data. From then on the scripts own the game; they end this scene.

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/RunRecord.h"
#include "engine/core/SceneObject.h"
#include "shell/assetbundles/AssetBundleData.h"
#include "shell/assetbundles/AssetBundleDataReader.h"
#include "shell/assetbundles/AssetBundleManager.h"
#include "shell/boot/PatchScene.h"
#include "shell/boot/PatchSceneSupport.h"
#include "shell/download/AssetsDownloadManager.h"
#include "shell/download/AssetsDownloader.h"
#include "shell/lua/LuaInstance.h"

namespace shell {

using patchscene::boolText;

namespace {
constexpr double kDownloaderDelaySeconds = 0.3;
constexpr double kWatchdogSeconds = 1.5;
}  // namespace

void PatchScene::OnDownLoadDepFiles() {
  SetTipPage(DOWNLOAD_DEP_FILES);
  engine::Handle<PatchScene> self(this);
  engine::Timer::registerTimer(
      kDownloaderDelaySeconds,
      [self] {
        if (auto* me = self.get()) me->StartDepDownload();
      },
      {}, false, false, this);
}

void PatchScene::StartDepDownload() {
  auto* object = engine::SceneObject::create("depdownloader");
  auto* downloader = object->addComponent<AssetsDownloader>();
  depDownloader = downloader;
  const std::string platform = cacheVersionConfig ? cacheVersionConfig->platformId : std::string();
  downloader->SetDownLoads(DEP_DOWNLOAD_ID, platform, downloadUrl, depUpdateList);
  // Every changed dependency file is fetched again, whatever an earlier run stored.
  downloader->ClearDownLoadRecord();
  engine::Handle<PatchScene> self(this);
  downloader->StarDownLoad(
      [self] {
        auto* me = self.get();
        if (!me) return;
        if (auto* dep = me->depDownloader.get()) engine::destroy(dep->sceneObject());
        me->depDownloader = {};
        me->OnDownLoadHotfixAssets();
      },
      {},
      [self] {
        if (auto* me = self.get()) me->OnDownLoadDepFilesFailed();
      });
}

void PatchScene::OnDownLoadDepFilesFailed() {
  SetTipPage(DOWNLOAD_DEP_FILES_FAILED);
  confirmAction = [this] {
    SetTipPage(DOWNLOAD_DEP_FILES);
    if (auto* dep = depDownloader.get()) dep->ContinueDownload();
  };
}

void PatchScene::OnStartGame() {
  if (hasStartedGameFlow) {
    engine::logWarning("[PatchScene] OnStartGame ignored because game flow already started");
    return;
  }
  hasStartedGameFlow = true;
  engine::logInfo("[PatchScene] OnStartGame begin");
  engine::runBegin("game start");
  if (galleryTimer) galleryTimer->cancel();
  galleryTimer.reset();
  auto* manager = abManager.get();
  if (!manager) {
    engine::logError("[PatchScene] there is no bundle manager; the game cannot start");
    return;
  }
  engine::Handle<PatchScene> self(this);
  manager->Init([self] {
    engine::logInfo("[PatchScene] abManager.Init callback");
    auto* me = self.get();
    if (!me) return;
    // Deferred bundles that arrive complete are announced by the debug name of their
    // dependency record, which only the bundle manager knows.
    AssetsDownloadManager::Instance()->bundleDebugNameOf =
        [manager = me->abManager](const std::string& bundleName) -> std::optional<std::string> {
      auto* abm = manager.get();
      const auto& reader = abm ? abm->depInfoReader() : nullptr;
      auto record = reader ? reader->GetAssetBundleInfo(bundleName) : nullptr;
      if (!record) return std::nullopt;
      return record->debugName;
    };
    me->LoadObjects();
  });
}

void PatchScene::LoadObjects() {
  if (hasLoadedObjects) {
    engine::logWarning("[PatchScene] LoadObjects ignored because objects are already loaded");
    return;
  }
  hasLoadedObjects = true;
  engine::logInfo("[PatchScene] LoadObjects start");
  laterUpdateList = AssetsDownloadManager::Instance()->CheckLoadingList();
  engine::logInfo("[PatchScene] CheckLoadingList done, laterUpdateList=" + std::to_string(laterUpdateList.size()));
  // The deferred files are the game's from here; the planner ends the stage when none is owed.
  if (!laterUpdateList.empty()) engine::runBegin("deferred downloads");

  auto* object = engine::SceneObject::create("LuaObject");
  object->setActive(false);  // the host's creation waits for its fields
  engine::logInfo("[PatchScene] LuaObject created");
  auto* lua = object->addComponent<LuaInstance>();
  luaInstance_ = lua;
  engine::logInfo("[PatchScene] LuaInstance added");
  LuaInstance::luaEnv() = luaEnv;
  engine::logInfo(std::string("[PatchScene] luaEnv set, luaEnv is ") + (luaEnv ? "valid" : "null"));
  FillLuaInstance(*lua);
  engine::logInfo("[PatchScene] LuaInstance properties set, activating LuaObject");
  engine::Handle<PatchScene> self(this);
  engine::Handle<LuaInstance> host(lua);
  lua->onLoginAssetsLoaded = [self, host] {
    if (auto* me = self.get()) me->OnLoginAssetsLoaded(host.get());
  };
  CountLaunch(*lua);
  object->setActive(true);
  engine::logInfo("[PatchScene] LoadObjects done, luaObj active");
  engine::runEnd("game start");
  engine::Timer::registerTimer(
      kWatchdogSeconds,
      [self] {
        if (auto* me = self.get()) me->LuaWatchdog();
      },
      {}, false, false, this);
}

void PatchScene::LuaWatchdog() {
  auto* lua = luaInstance_.get();
  if (!lua) return;
  const bool patchAlive = uiPanel.get() != nullptr;
  engine::logInfo(std::string("[PatchScene] Lua watchdog: patchAlive=") + boolText(patchAlive) +
                  ", luaObjActive=" + boolText(lua->sceneObject()->activeInHierarchy()) +
                  ", luaObjEnabled=" + boolText(lua->enabled()));
}

}  // namespace shell
