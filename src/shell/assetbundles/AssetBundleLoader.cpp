/*
 * Orders loaders, passes priority down to dependencies and reports the end of a load. Complete and
 * Error both call the waiting handlers first and then tell the manager, so a handler that requests
 * another bundle does so before the manager decides whether the batch is over.
 */
#include "shell/assetbundles/AssetBundleLoader.h"

#include "engine/core/Log.h"
#include "shell/assetbundles/AssetBundleManager.h"
#include "shell/assetbundles/AssetBundleSupport.h"

namespace Quenrix::ABSystem {

int AssetBundleLoader::idCounter = 0;

const char* LoadStateName(LoadState state) {
  switch (state) {
    case LoadState::State_None: return "State_None";
    case LoadState::State_Loading: return "State_Loading";
    case LoadState::State_Error: return "State_Error";
    case LoadState::State_Complete: return "State_Complete";
  }
  return "State_Unknown";
}

int AssetBundleLoader::CompareTo(const AssetBundleLoader& other) const {
  // With priorities 5 and 2 the 5 goes first; with equal priorities the lower id, the earlier
  // start, goes first.
  if (_prority != other._prority) return _prority > other._prority ? -1 : 1;
  if (id_ != other.id_) return id_ < other.id_ ? -1 : 1;
  return 0;
}

void AssetBundleLoader::Start() { id_ = idCounter++; }

void AssetBundleLoader::setPrority(int value) {
  if (value == _prority) return;
  _prority = value;
  RefreshPrority();
}

void AssetBundleLoader::RefreshPrority() {
  // A work list: priorities only rise, so cycles end, and long chains need no deep stack.
  std::vector<AssetBundleLoader*> pending{this};
  while (!pending.empty()) {
    AssetBundleLoader* loader = pending.back();
    pending.pop_back();
    if (!loader->depLoaders) continue;
    for (const auto& dep : *loader->depLoaders) {
      // A loader at 5 lifts a dependency from 2 to 5 but leaves one at 7 alone.
      if (dep && dep->_prority < loader->_prority) {
        dep->_prority = loader->_prority;
        pending.push_back(dep.get());
      }
    }
  }
}

void AssetBundleLoader::FireEvent() {
  if (onComplete.empty()) return;
  DetailLog("[ABSystem] FireEvent bundle=" + bundleName + ", hasBundleInfo=" + BoolText(bundleInfo != nullptr));
  // The list is emptied before the calls, so a handler added by a running handler waits for the
  // next FireEvent.
  auto handlers = std::move(onComplete);
  onComplete.clear();
  auto info = bundleInfo;
  // One failing handler must not keep the others, or the batch, waiting.
  for (auto& handler : handlers) {
    try {
      handler(info);
    } catch (const std::exception& e) {
      engine::logException(std::string("[ABSystem] load handler of ") + bundleName + " failed: " + e.what());
    }
  }
  // willUnload is read after the handlers, since one of them may have just taken the main object.
  if (info && info->willUnload && info->bundle && bundleManager) bundleManager->RemoveBundleNextFrame(info->bundle);
}

void AssetBundleLoader::Complete() {
  DetailLog("[ABSystem] Loader Complete bundle=" + bundleName + ", type=" + className() +
            ", hasBundleInfo=" + BoolText(bundleInfo != nullptr));
  FireEvent();
  if (bundleManager) bundleManager->LoadComplete(shared_from_this());
}

void AssetBundleLoader::Error() {
  state = LoadState::State_Error;
  engine::logWarning("[ABSystem] Loader Error bundle=" + bundleName + ", type=" + className());
  FireEvent();
  if (bundleManager) bundleManager->LoadError(shared_from_this());
}

}  // namespace Quenrix::ABSystem
