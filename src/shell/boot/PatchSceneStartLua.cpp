// The hand-over of the boot data to the Lua host, and the player's --start-lua: after the
// install the scripts start at once, with the persistent version file's values, so game
// scripts can be written and tried without any server.

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/RunRecord.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Packages.h"
#include "shell/assetbundles/AssetBundleManager.h"
#include "shell/boot/PatchScene.h"
#include "shell/boot/PatchSceneSupport.h"
#include "shell/lua/LuaInstance.h"

namespace shell {

namespace {

// Starts the Lua host without the network stages and holds the code that copies boot data into it.
// The switch is stored as an engine service and read back by StartLuaAfterInstall. StartLuaOffline
// loads the persistent record, builds an inactive host, fills it through FillLuaInstance and
// activates it last. When the host reports its login assets loaded, OnLoginAssetsLoaded takes down
// the boot scene.
struct StartLuaOption {
  bool on = false;
};

// The persistent version record; nothing when the file is missing or unusable (logged).
std::optional<VersionConfig> persistentVersion(const std::string& dataDirectory) {
  const std::filesystem::path path = patchscene::combine(dataDirectory, "version");
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    engine::logWarning("[PatchScene] --start-lua: no persistent version file at " + path.string() +
                       "; the game start's defaults are used");
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  auto config = VersionConfig::Parse(text.str(), path.string());
  if (!config) {
    engine::logError("[PatchScene] --start-lua: " + config.error() + "; the game start's defaults are used");
    return std::nullopt;
  }
  return std::move(*config);
}

}  // namespace

void PatchScene::SetStartLuaAfterInstall(engine::Engine& engine, bool on) {
  engine.setService(std::make_shared<StartLuaOption>(StartLuaOption{on}));
}

bool PatchScene::StartLuaAfterInstall() {
  // With no current engine, or with the option never set, the answer is false.
  auto* engine = engine::Engine::tryCurrent();
  auto* option = engine ? engine->service<StartLuaOption>() : nullptr;
  return option && option->on;
}

void PatchScene::StartLuaOffline() {
  // Nothing is checked on this road: the boot screen's tip says nothing while the scripts start.
  SetTipPage(0);
  engine::runBegin("game start");
  engine::logInfo("[PatchScene] --start-lua: the network stages are skipped; the scripts start with the persistent "
                  "version file");
  cacheVersionConfig = persistentVersion(persisUrl);
  laterUpdateList.clear();
  // Scripts load bundles from their first line: the dependency data comes first, from the
  // installed or the packaged "dep.all", as for the game start.
  auto* manager = abManager.get();
  if (!manager) {
    engine::logError("[PatchScene] --start-lua: there is no bundle manager; the scripts start without bundles");
    StartLuaHostOffline();
    return;
  }
  engine::Handle<PatchScene> self(this);
  manager->Init([self] {
    engine::logInfo("[PatchScene] --start-lua: the bundle manager has its dependency data");
    if (auto* me = self.get()) me->StartLuaHostOffline();
  });
}

void PatchScene::StartLuaHostOffline() {
  auto* object = engine::SceneObject::create("LuaObject");
  object->setActive(false);  // the host's creation waits for its fields
  auto* lua = object->addComponent<LuaInstance>();
  LuaInstance::luaEnv() = luaEnv;
  FillLuaInstance(*lua);
  engine::Handle<PatchScene> self(this);
  engine::Handle<LuaInstance> host(lua);
  lua->onLoginAssetsLoaded = [self, host] {
    if (auto* me = self.get()) me->OnLoginAssetsLoaded(host.get());
  };
  CountLaunch(*lua);
  object->setActive(true);
  engine::logInfo("[PatchScene] --start-lua: LuaObject active");
  engine::runEnd("game start", "network stages skipped (--start-lua)");
}

void PatchScene::FillLuaInstance(LuaInstance& lua) {
  lua.designHeight = designHeight;
  lua.fitScreen = fitScreen;
  lua.designWidth = designWidth;
  lua.luaScript = "Main";
  lua.isHexie = isHexie;
  lua.originalVersion = originalVersionStr;
  lua.serverGroup = serverGroup;
  lua.serverListUrl = serverListUrl;
  lua.laterUpdateList = laterUpdateList;
  lua.downloadUrl = downloadUrl;
  lua.abMode = abMode;
  lua.luaHotfix = hotfixConfig ? hotfixConfig->LuaHotfix : "";
  // Points into the optional and is valid only while cacheVersionConfig is not reassigned. When
  // null, each field below takes its default, so scripts see version 1.0.0, platform 10000 and
  // language 3.
  const VersionConfig* record = cacheVersionConfig ? &*cacheVersionConfig : nullptr;
  lua.version = record ? record->version : "1.0.0";
  lua.platformId = record ? record->platformId : "10000";
  lua.sdkSystem = record ? record->sdkSystem : SDKSystem::CUSTOM;
  engine::logInfo(std::string("[PatchScene] cacheVersionConfig: ") + (record ? "VersionConfig" : "null"));
  lua.host = record ? record->host : "";
  lua.port = record ? record->port : "";
  lua.noticeUrl = record ? record->noticeUrl : "";
  lua.isRelease = record ? record->isRelease : false;
  lua.language = record ? record->language : "3";
}

void PatchScene::OnLoginAssetsLoaded(LuaInstance* lua) {
  // Removed from the host so that it does not trigger this teardown again.
  if (lua) lua->onLoginAssetsLoaded = nullptr;
  engine::logInfo("patch scene destoryed `");
  if (auto* panel = uiPanel.get()) engine::destroy(panel->sceneObject());
  engine::ui::Packages::removePackage("PreloadAssets/UI/Patch");
  // The scene's own object goes last, since the lines above still use its members.
  engine::destroy(sceneObject());
}

}  // namespace shell
