#include "shell/assetbundles/GameLoader.h"

#include "engine/assets/Texture.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "shell/assetbundles/AssetBundleInfo.h"
#include "shell/assetbundles/AssetBundleManager.h"
#include "shell/assetbundles/AssetBundleSupport.h"
#include "shell/crypto/BundleFileName.h"
// The one place the UI loader meets the download events: the planner announces arrived
// bundles through this header-only hub of the download room.
#include "shell/download/AssetsDownloaderEventBundle.h"

namespace shell {

namespace {

constexpr const char* kGameRes = "Assets.GameRes.";
constexpr const char* kLoaderError = "this error is from game loader";
constexpr const char* kHandlerName = "OnAssetsLoadOver";

std::string bundleNameOf(const std::string& path) { return shell::BundleFileName(path); }

// The main object of a record, or null (also when the archive holds no asset at all).
std::shared_ptr<engine::Object> mainObjectOf(const std::shared_ptr<Quenrix::ABSystem::AssetBundleInfo>& record) {
  if (!record) return nullptr;
  try {
    auto object = record->mainObject();
    return engine::Object::isNull(object.get()) ? nullptr : object;
  } catch (const engine::IndexError&) {
    return nullptr;
  }
}

}  // namespace

GameLoader::GameLoader() {
  // The call holds the loader only weakly: a send works on a snapshot of the subscribers, so
  // a loader freed by an earlier subscriber of the same send is still in it.
  AssetsDownloaderEventBundle::AddLoadAssetOverEvent(
      {this, kHandlerName, [life = std::weak_ptr<GameLoader*>(life_)](const std::string& path) {
         if (auto me = life.lock()) (*me)->OnAssetsLoadOver(path);
       }});
  subscribed_ = true;
}

GameLoader::~GameLoader() {
  // A loader dropped without Dispose must not stay subscribed with a dangling call.
  if (subscribed_) AssetsDownloaderEventBundle::RemoveLoadAssetOverEvent({this, kHandlerName, {}});
}

std::shared_ptr<engine::ui::Loader> GameLoader::Create() { return std::make_shared<GameLoader>(); }

void GameLoader::Dispose() {
  if (subscribed_) {
    AssetsDownloaderEventBundle::RemoveLoadAssetOverEvent({this, kHandlerName, {}});
    subscribed_ = false;
  }
  texs.clear();
  Loader::dispose();
}

void GameLoader::LoadExternal() {
  loadPath = kGameRes + url();
  LoadAsset(loadPath);
}

void GameLoader::LoadAsset(const std::string& path) { Request(path, false); }

void GameLoader::Request(const std::string& path, bool reload) {
  _lastPath = bundleNameOf(path);
  engine::Handle<GameLoader> self(this);
  auto* manager = Quenrix::ABSystem::AssetBundleManager::Instance();
  if (!manager) return;
  // The answer belongs to the bundle name asked for, not to the record's own name: a record
  // found by its short name has a full name of its own.
  manager->Load(path, 0, [self, path, reload, asked = _lastPath](
                             const std::shared_ptr<Quenrix::ABSystem::AssetBundleInfo>& record) {
    GameLoader* me = self.get();
    if (!me || me->isDisposed()) return;  // a late result for a loader that is gone
    if (mainObjectOf(record)) {
      if (me->_lastPath == asked) me->ShowRecord(path, record);  // else another image was asked for since
      return;
    }
    // A first load that fails does not fall back; a failed reload after a download does.
    if (reload) me->AgainLoadPath();
    me->OnLoadFail(kLoaderError);
  }, false);
}

void GameLoader::ShowRecord(const std::string& path, const std::shared_ptr<Quenrix::ABSystem::AssetBundleInfo>& record) {
  auto& wrapper = texs[path];
  if (!wrapper)
    wrapper = std::make_shared<engine::ui::ImageTexture>(std::dynamic_pointer_cast<engine::Texture>(mainObjectOf(record)));
  OnLoadSuccess(wrapper);
}

void GameLoader::OnAssetsLoadOver(const std::string& path) {
  if (path != loadPath || isDisposed()) return;
  Request(loadPath, true);
}

void GameLoader::AgainLoadPath() {
  const std::string address = url();
  for (const char* suffix : {"_en.jpg", "_en.png", "_tc.png", "_tc.jpg"}) {
    const auto at = address.find(suffix);
    if (at == std::string::npos) continue;
    std::string fallback = address;
    fallback.erase(at, std::string_view(suffix).size());
    const auto dot = address.rfind('.');
    fallback += "." + address.substr(dot + 1);
    // Setting the address loads it: the toolkit runs LoadExternal for it.
    setUrl(fallback);
    return;
  }
}

void GameLoader::OnLoadSuccess(std::shared_ptr<engine::ui::ImageTexture> texture) {
  if (url().empty() || isDisposed()) return;
  // The shown wrapper counts one more use; FreeExternal gives it back.
  if (texture) texture->addRef();
  onExternalLoadSuccess(std::move(texture));
  updateLayout();
}

void GameLoader::OnLoadFail(const std::string& error) {
  if (url().empty() || isDisposed()) return;
  engine::logWarning("load " + url() + " failed: " + error);
  onExternalLoadFailed();
}

void GameLoader::FreeExternal(const std::shared_ptr<engine::ui::ImageTexture>& texture) {
  if (texture) texture->release();
}

}  // namespace shell
