#pragma once
// The UI toolkit's image loader of the game: an image whose address is not inside a UI
// package comes from the asset bundle "Assets.GameRes." + address, through the bundle
// manager. The boot scene installs it as the toolkit's loader type, so every loader the
// toolkit makes is one. It shows again when the download planner announces that its
// bundle has arrived, falling back from a language variant ("bg_en.png") to the plain
// image ("bg.png") when that reload fails. A loader asks for one image at a time: a result
// for a bundle other than the latest one asked for is ignored.
//
// The loader holds no bundle (it registers no owner), so the manager's sweep unloads the
// bundle once unused; the texture taken survives the unloading. Main thread only. A loader
// must be shared-owned (the toolkit's are), so that late results find it gone, not dangling.

#include <map>
#include <memory>
#include <string>

#include "engine/ui/ImageTexture.h"
#include "engine/ui/Loader.h"

namespace Quenrix::ABSystem {
class AssetBundleInfo;
}

namespace shell {

class GameLoader : public engine::ui::Loader {
  ENGINE_TYPE_NAME("GameLoader")

 public:
  // Fields in declared order.
  std::string loadPath;  // "Assets.GameRes." + the address of the current request
  std::string abPath;    // declared, never used
  std::map<std::string, std::shared_ptr<engine::ui::ImageTexture>> texs;  // wrappers made here, by asset path

  GameLoader();
  ~GameLoader() override;

  // Ends the download-over subscription, drops the wrappers, then the toolkit's disposal.
  void Dispose();
  void dispose() override { Dispose(); }

  // Asks the bundle manager for an asset path (priority 0, not a custom name).
  void LoadAsset(const std::string& path);
  // The download planner's announcement of a bundle that arrived (a dotted asset path).
  void OnAssetsLoadOver(const std::string& path);
  // The language fallback: the address without its "_en"/"_tc" variant, loaded again.
  void AgainLoadPath();
  void OnLoadSuccess(std::shared_ptr<engine::ui::ImageTexture> texture);
  void OnLoadFail(const std::string& error);

  // Bundle name of the latest request; results of requests for any other bundle are ignored
  // (compared with the name asked for: a record found by its short name has its own).
  const std::string& lastPath() const { return _lastPath; }

  // The toolkit's loader factory that makes GameLoaders.
  static std::shared_ptr<engine::ui::Loader> Create();

 protected:
  void loadExternal() override { LoadExternal(); }
  void freeExternal(const std::shared_ptr<engine::ui::ImageTexture>& texture) override { FreeExternal(texture); }

 public:
  void LoadExternal();
  void FreeExternal(const std::shared_ptr<engine::ui::ImageTexture>& texture);

 private:
  // Steps 2 to 4 of a first load: the record's main object shown, its wrapper reused.
  void ShowRecord(const std::string& path, const std::shared_ptr<Quenrix::ABSystem::AssetBundleInfo>& record);
  void Request(const std::string& path, bool reload);

  std::string _lastPath;
  bool subscribed_ = false;
  // Lives exactly as long as the loader; the download-over subscription reaches the loader
  // through it only. (A handle cannot be made in the constructor: nothing owns the loader yet.)
  std::shared_ptr<GameLoader*> life_ = std::make_shared<GameLoader*>(this);
};

}  // namespace shell
