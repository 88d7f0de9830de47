// AssetBundleManager for scripts: the service that loads bundles, with its progress record
// and handler types. The dependency file's stream form takes the file's bytes as a string.

#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "engine/lua/Publish.h"
#include "shell/assetbundles/AssetBundleManager.h"

namespace Quenrix::ABSystem {

void publishAssetBundleManager(engine::lua::Publisher& lua) {
  using engine::lua::select;
  using C = AssetBundleManager;
  using Action = std::function<void()>;

  lua.publish<LoadProgressHandler>("Quenrix.ABSystem.LoadProgressHandler",
                                   "Handler type function(progress): a loader of the current batch finished.")
      .factory([](LoadProgressHandler f) { return f; }, "Returns its function argument as this handler type.",
               {"handler"});

  lua.publish<AssetBundleLoadProgress>("Quenrix.ABSystem.AssetBundleLoadProgress", "Progress of the current load batch.")
      .readOnlyField("percent", &AssetBundleLoadProgress::percent, "Never set.")
      .readOnlyField("total", &AssetBundleLoadProgress::total, "Loaders of the batch when it was last started.")
      .readOnlyField("complete", &AssetBundleLoadProgress::complete, "total minus the loaders still unfinished.")
      .readOnlyField("loader", &AssetBundleLoadProgress::loader, "The loader that finished last.");

  lua.publish<C>("Quenrix.ABSystem.AssetBundleManager", "The one service that loads asset bundles, with their dependencies, and unloads unused ones.")
      .base<engine::Component>()  // the engine's object and component members
      .singleton(&C::Instance, "The bundle manager.")
      .staticField("version", &C::version, "Informational version, \"0.1.0\".")
      .staticField("NAME", &C::NAME, "Informational name, \"AssetBundleManager\".")
      .staticField("enableLog", &C::enableLog, "Writes the detailed \"[ABSystem] \" lines (on by default).")
      .method("Init", select<void(Action)>(&C::Init),
              "Reads dep.all from the cache, or the package's copy into the cache, then calls the callback (also on failure).",
              {"callback"})
      .method("Init",
              [](C& m, const std::string& depBytes, Action callback) {
                std::istringstream in(depBytes);
                m.Init(in, std::move(callback));
              },
              "Reads the dependency data from the bytes of a dep.all file (a string), then calls the callback if given.",
              {"depBytes", "callback?"})
      .method("Load", select<std::shared_ptr<AssetBundleLoader>(const std::string&, LoadAssetCompleteHandler, bool)>(&C::Load),
              "Requests the bundle of an asset path (isCust: of a custom name) at priority 0; the handler gets the record or nil.",
              {"path", "handler", "isCust?"})
      .method("Load",
              select<std::shared_ptr<AssetBundleLoader>(const std::string&, int, LoadAssetCompleteHandler, bool)>(&C::Load),
              "Requests the bundle of an asset path at a priority (higher first); the handler gets the record or nil.",
              {"path", "prority", "handler", "isCust?"})
      .method("AddLoading", select<void(std::shared_ptr<engine::AsyncOperation>, Action)>(&C::AddLoading),
              "Calls the action in the frame step that finds the asynchronous operation done.",
              {"operation", "callBack"})
      .method("AddLoading", select<void(std::shared_ptr<engine::WebRequest>, Action)>(&C::AddLoading),
              "Calls the action in the frame step that finds the web request done.",
              {"request", "callBack"})
      .method("GetAssetBundleFullName", &C::GetAssetBundleFullName, "The full name of a short name, or nil.",
              {"shortFileName"})
      .method("GetAssetBundleInfoByAssetPath", &C::GetAssetBundleInfoByAssetPath,
              "The dependency record whose full name is exactly the argument, or nil.", {"assetsPath"})
      .method("GetBundleInfo", &C::GetBundleInfo, "The loaded record of an asset path, or nil.", {"key"})
      .method("UnloadUnusedBundle", &C::UnloadUnusedBundle,
              "Disposes unused records, at most 20 per call and none while a batch runs.", {"force"})
      .method("RemoveBundle", &C::RemoveBundle, "Disposes the record of an asset path whatever holds it.", {"key"})
      .method("RemoveBundleNextFrame", &C::RemoveBundleNextFrame,
              "Unloads the archive, keeping the objects taken from it, within two frame steps.", {"archive"})
      .method("RemoveAll", &C::RemoveAll, "Stops Init, drops the load queues and loaders and disposes every record.")
      .property("isCurrentLoading", &C::isCurrentLoading, "A load batch is in progress.")
      .property("depInfoReader", [](const C& m) { return m.depInfoReader(); }, "The dependency data, or nil before Init read a file.")
      .field("onProgress", &C::onProgress, "Called after every finished loader of a batch with its progress; nil by default.")
      .field("pathResolver", &C::pathResolver, "Where bundles live.");
}

}  // namespace Quenrix::ABSystem
