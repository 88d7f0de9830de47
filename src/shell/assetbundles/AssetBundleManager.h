#pragma once
// The one service through which the shell and the scripts load asset bundles: it reads the
// dependency file, turns a load request for an asset path into the bundle's loader, batches
// the requests of a frame and starts them on the next frame step with at most MAX_REQUEST
// archive loads running at once (highest priority first), polls the asynchronous loads and
// web requests registered with it, keeps the records of loaded bundles, reports batch
// progress and unloads unused bundles every 30 seconds.
//
// A singleton component; main thread only.

#include <deque>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/assets/BundleArchive.h"
#include "engine/core/AsyncOperation.h"
#include "engine/core/JobService.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeName.h"
#include "engine/web/WebRequest.h"
#include "shell/assetbundles/AssetBundleDataReader.h"
#include "shell/assetbundles/AssetBundleInfo.h"
#include "shell/assetbundles/AssetBundleLoadScheduler.h"
#include "shell/assetbundles/AssetBundleLoader.h"
#include "shell/assetbundles/AssetBundlePathResolver.h"
#include "shell/core/Singleton.h"

namespace Quenrix::ABSystem {

using LoadProgressHandler = std::function<void(const std::shared_ptr<AssetBundleLoadProgress>&)>;

class AssetBundleManager : public shell::Singleton<AssetBundleManager> {
  ENGINE_TYPE_NAME("AssetBundleManager")

 public:
  static constexpr const char* FullTypeName = "Quenrix.ABSystem.AssetBundleManager";
  static std::string version;  // "0.1.0", informational
  static std::string NAME;     // "AssetBundleManager", informational
  static bool enableLog;       // the detailed "[ABSystem] " lines
  static constexpr int MAX_REQUEST = 100;
  // The unused-bundle sweep: how often, and how many bundles one sweep unloads at most.
  static constexpr double UNUSED_CHECK_INTERVAL = 30.0;
  static constexpr int MAX_UNLOAD_PER_CHECK = 20;

  struct LoadingItem {
    std::shared_ptr<engine::AsyncOperation> reques;
    std::function<void()> completeCall;
  };
  struct WebLoadingItem {
    std::shared_ptr<engine::WebRequest> reques;
    std::function<void()> completeCall;
  };

  // Fields in declared order.
  std::vector<LoadingItem> LoadingList;
  std::vector<WebLoadingItem> WebLoadingList;
  std::deque<std::function<void()>> unloadQueue;
  std::deque<std::function<void()>> willUnloadQueue;
  LoadProgressHandler onProgress;
  std::shared_ptr<AssetBundlePathResolver> pathResolver = std::make_shared<AssetBundlePathResolver>();

  AssetBundleManager();
  ~AssetBundleManager() override;

  // Reads "dep.all" from the cache directory, or fetches the package's copy and stores it in
  // the cache, then calls `callback` (also when the file is missing or damaged: the error is
  // logged, and the last good dependency data is kept, or no bundle is known when there is
  // none). RemoveAll stops a running Init; its callback never runs.
  void Init(std::function<void()> callback);
  // Reads the dependency data from a stream, then calls `callback` if given.
  void Init(std::istream& depStream, std::function<void()> callback);

  // Requests the bundle of an asset path (or, with isCust, of a custom name); the handler
  // runs once with the record, or null when the bundle cannot be loaded. Returns the loader.
  std::shared_ptr<AssetBundleLoader> Load(const std::string& path, LoadAssetCompleteHandler handler, bool isCust = false);
  std::shared_ptr<AssetBundleLoader> Load(const std::string& path, int prority, LoadAssetCompleteHandler handler,
                                          bool isCust = false);

  std::optional<std::string> GetAssetBundleFullName(const std::string& shortFileName) const;
  std::shared_ptr<AssetBundleData> GetAssetBundleInfoByAssetPath(const std::string& assetsPath) const;
  // The loaded record of an asset path (or null).
  std::shared_ptr<AssetBundleInfo> GetBundleInfo(const std::string& key) const;

  // The frame step calls `callBack` once the operation (request) is done.
  void AddLoading(std::shared_ptr<engine::AsyncOperation> operation, std::function<void()> callBack);
  void AddLoading(std::shared_ptr<engine::WebRequest> request, std::function<void()> callBack);

  // Disposes unused records, at most MAX_UNLOAD_PER_CHECK per call and none during a batch.
  void UnloadUnusedBundle(bool force);
  // Disposes the record of an asset path whatever holds it.
  void RemoveBundle(const std::string& key);
  // Unloads the archive (keeping the objects taken from it) two frame steps from now at most.
  void RemoveBundleNextFrame(const std::shared_ptr<engine::BundleArchive>& archive);
  // Stops Init, drops the load queues and loaders, disposes every record.
  void RemoveAll();

  bool isCurrentLoading() const { return scheduler_.isCurrentLoading(); }
  const std::shared_ptr<AssetBundleDataReader>& depInfoReader() const { return _depInfoReader; }

  // --- used by the loaders ---
  // The loader of a requested name: cached, shared by every name that reaches the same full
  // name, or a missing-bundle loader (not cached).
  std::shared_ptr<AssetBundleLoader> CreateLoader(const std::string& abFileName, const std::optional<std::string>& oriName);
  // The loader factory.
  virtual std::shared_ptr<AssetBundleLoader> CreateLoader();
  void Enqueue(const std::shared_ptr<AssetBundleLoader>& loader);
  void LoadComplete(const std::shared_ptr<AssetBundleLoader>& loader);
  void LoadError(const std::shared_ptr<AssetBundleLoader>& loader);
  std::shared_ptr<AssetBundleInfo> CreateBundleInfo(const std::shared_ptr<AssetBundleLoader>& loader,
                                                    std::shared_ptr<AssetBundleInfo> abi,
                                                    std::shared_ptr<engine::BundleArchive> archive);
  AssetBundlePathResolver& resolver();
  // Dependency cycles of the dependency data (AssetBundleDataReader::Cycles): bundles of one
  // cycle load without waiting for one another. NoteCycle logs a cycle once.
  bool InSameCycle(const std::string& a, const std::string& b);
  void NoteCycle(const std::string& fullName);

  // Read-only views for tests and tools.
  int requestRemain() const { return scheduler_.requestRemain(); }
  std::size_t requestQueueSize() const { return scheduler_.requestQueueSize(); }
  const std::unordered_map<std::string, std::shared_ptr<AssetBundleInfo>>& loadedBundles() const {
    return _loadedAssetBundle;
  }
  std::size_t loaderCacheSize() const { return _loaderCache.size(); }

 protected:
  void onCreate() override;
  void onUpdate() override;
  void onDestroy() override;

 private:
  engine::Routine LoadDependFile();
  void InitFromBytes(const std::vector<std::uint8_t>& bytes);
  // A dependency file that cannot be read or is damaged: logged; the last good data stays.
  void RefuseDependencyData(const std::string& why);

  // The batches, the queue and the load slots.
  AssetBundleLoadScheduler scheduler_{MAX_REQUEST};
  std::unordered_map<std::string, std::shared_ptr<AssetBundleInfo>> _loadedAssetBundle;
  std::unordered_map<std::string, std::shared_ptr<AssetBundleLoader>> _loaderCache;
  std::shared_ptr<AssetBundleDataReader> _depInfoReader;
  bool depDataGood_ = false;  // _depInfoReader holds a dependency file read whole
  std::function<void()> _initCallback;

  // Loaders by full name, so two requested names of one bundle share its loader.
  std::unordered_map<std::string, std::shared_ptr<AssetBundleLoader>> _loaderByFullName;
  engine::JobHandle initJob_;
  // The cycles of the current dependency data already logged, by their first member.
  std::unordered_set<std::string> loggedCycles_;
};

}  // namespace Quenrix::ABSystem
