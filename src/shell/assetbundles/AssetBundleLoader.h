#pragma once
// A loader brings one bundle into memory for the bundle manager: its dependencies first,
// then a load slot, then its own archive, then the record (AssetBundleInfo) and the
// completion handlers of everybody who asked for it. This base class holds what every
// loader shares: the handlers, the state, the priority and the order among loaders.
//
// Main thread only. Loaders are shared-owned: the manager keeps one per requested name.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/assetbundles/AssetBundleData.h"
#include "shell/assetbundles/AssetBundleInfo.h"

namespace Quenrix::ABSystem {

class AssetBundleManager;

enum class LoadState : std::int32_t { State_None = 0, State_Loading = 1, State_Error = 2, State_Complete = 3 };

// "State_None", "State_Loading", "State_Error", "State_Complete".
const char* LoadStateName(LoadState state);

class AssetBundleLoader : public std::enable_shared_from_this<AssetBundleLoader> {
 public:
  // Source of `id` values, shared by all loaders.
  static int idCounter;

  std::vector<LoadAssetCompleteHandler> onComplete;  // called once each, then cleared
  std::string bundleName;                            // the full name; empty for a missing bundle
  std::shared_ptr<AssetBundleData> bundleData;
  std::shared_ptr<AssetBundleInfo> bundleInfo;       // once loaded
  AssetBundleManager* bundleManager = nullptr;
  LoadState state = LoadState::State_None;
  // One loader per dependency name, same order; made on the first load.
  std::optional<std::vector<std::shared_ptr<AssetBundleLoader>>> depLoaders;

  AssetBundleLoader() = default;
  virtual ~AssetBundleLoader() = default;
  AssetBundleLoader(const AssetBundleLoader&) = delete;
  AssetBundleLoader& operator=(const AssetBundleLoader&) = delete;

  // Negative when this loader goes first: higher priority first, then the lower id.
  virtual int CompareTo(const AssetBundleLoader& other) const;
  // Takes a new id; the loaders in use add the rest.
  virtual void Start();
  virtual void LoadBundle() {}
  virtual bool isComplete() const { return state == LoadState::State_Error || state == LoadState::State_Complete; }
  virtual void Complete();
  virtual void Error();

  int prority() const { return _prority; }
  // A different value is stored and raises the dependencies (RefreshPrority).
  void setPrority(int value);
  int id() const { return id_; }

  // Calls every waiting handler once with bundleInfo, then asks for the archive of a Root
  // bundle whose main object was taken to be unloaded on a later frame.
  void FireEvent();
  // Raises every dependency whose priority is lower than this loader's, all the way down.
  void RefreshPrority();

  // The class name the log lines show.
  virtual const char* className() const { return "AssetBundleLoader"; }

 protected:
  int _prority = 0;

 private:
  friend class AssetBundleLoadScheduler;
  int id_ = 0;
  bool holdsSlot_ = false;  // took one of the manager's load slots and has not given it back
};

// The manager's queue order.
inline bool LoaderGoesFirst(const std::shared_ptr<AssetBundleLoader>& a, const std::shared_ptr<AssetBundleLoader>& b) {
  return a->CompareTo(*b) < 0;
}

}  // namespace Quenrix::ABSystem
