/*
 * Shares a limited number of load slots among bundle loaders, batch by batch. Request collects
 * loaders; Step starts them and then hands free slots to the loaders that came in through Enqueue,
 * in LoaderGoesFirst order. Finished must run before EndBatchIfOver, since it takes the loader out
 * of the set that has to be empty for the batch to end. The slot counter and the loader's
 * holdsSlot_ flag change together, which keeps taking and returning in balance.
 */
#include "shell/assetbundles/AssetBundleLoadScheduler.h"

#include <algorithm>

#include "shell/assetbundles/AssetBundleSupport.h"
#include "shell/core/ListPool.h"

namespace Quenrix::ABSystem {

void AssetBundleLoadScheduler::Request(const std::shared_ptr<AssetBundleLoader>& loader) {
  _isCurrentLoading = true;
  _nonCompleteLoaderSet.add(loader);
  _thisTimeLoaderSet.add(loader);
}

void AssetBundleLoadScheduler::Step() {
  if (!_isCurrentLoading) return;
  StartNewLoaders();
  ServeQueue();
}

void AssetBundleLoadScheduler::StartNewLoaders() {
  if (_nonCompleteLoaderSet.empty()) return;
  // Works on a copy, because Start may lead to new requests; those go into the cleared set and
  // wait for the next step.
  auto list = ListPool<std::shared_ptr<AssetBundleLoader>>::Get();
  list->assign(_nonCompleteLoaderSet.items.begin(), _nonCompleteLoaderSet.items.end());
  _nonCompleteLoaderSet.clear();
  // The whole list joins the unfinished set before the first Start: of three loaders, one that
  // finishes inside Start then reports 1 of 3 and leaves the batch open for the other two.
  for (const auto& loader : *list) _currentLoadQueue.insert(loader);
  _progress = std::make_shared<AssetBundleLoadProgress>();
  _progress->total = static_cast<int>(_currentLoadQueue.size());
  for (const auto& loader : *list) loader->Start();
  ListPool<std::shared_ptr<AssetBundleLoader>>::Release(std::move(list));
}

void AssetBundleLoadScheduler::ServeQueue() {
  if (_requestRemain <= 0) return;
  std::stable_sort(_requestQueue.begin(), _requestQueue.end(), LoaderGoesFirst);
  std::size_t taken = 0;
  while (taken < _requestQueue.size() && _requestRemain > 0) {
    // Copied out by index, since LoadBundle may append to the vector and move its elements.
    auto loader = _requestQueue[taken++];
    if (loader->isComplete()) continue;
    DetailLog("[ABSystem] LoadBundle start bundle=" + loader->bundleName + ", state=" + LoadStateName(loader->state) +
              ", type=" + loader->className());
    // The slot is taken before the load starts, so a load that ends at once still returns it.
    loader->holdsSlot_ = true;
    --_requestRemain;
    loader->LoadBundle();
  }
  // Should LoadBundle lead to DropQueues, the queue is empty by now; taking the smaller count
  // keeps the range inside it.
  _requestQueue.erase(_requestQueue.begin(),
                      _requestQueue.begin() + static_cast<std::ptrdiff_t>(std::min(taken, _requestQueue.size())));
}

void AssetBundleLoadScheduler::Enqueue(const std::shared_ptr<AssetBundleLoader>& loader) {
  if (_requestRemain < 0) _requestRemain = 0;
  _requestQueue.push_back(loader);
}

std::shared_ptr<AssetBundleLoadProgress> AssetBundleLoadScheduler::Finished(
    const std::shared_ptr<AssetBundleLoader>& loader, bool report) {
  // Completions of loaders that were loaded already must not raise the number of loads that
  // may run at once.
  if (loader->holdsSlot_) {
    loader->holdsSlot_ = false;
    ++_requestRemain;
  }
  _currentLoadQueue.erase(loader);
  if (!report) return nullptr;
  _progress->loader = loader;
  _progress->complete = _progress->total - static_cast<int>(_currentLoadQueue.size());
  return _progress;
}

void AssetBundleLoadScheduler::EndBatchIfOver() {
  if (!_currentLoadQueue.empty() || !_nonCompleteLoaderSet.empty()) return;
  _isCurrentLoading = false;
  for (const auto& l : _thisTimeLoaderSet.items)
    if (l->bundleInfo && l->bundleInfo->isReady()) l->bundleInfo->ResetLifeTime();
  _thisTimeLoaderSet.clear();
}

std::vector<std::shared_ptr<AssetBundleLoader>> AssetBundleLoadScheduler::DropQueues() {
  // A loader can be in both containers and then comes out twice, so the caller has to filter
  // duplicates.
  std::vector<std::shared_ptr<AssetBundleLoader>> loaders = std::move(_requestQueue);
  loaders.insert(loaders.end(), _currentLoadQueue.begin(), _currentLoadQueue.end());
  _requestQueue.clear();
  _currentLoadQueue.clear();
  return loaders;
}

bool AssetBundleLoadScheduler::IsWaiting(const AssetBundleLoader& loader) {
  return loader.state == LoadState::State_Loading && !loader.holdsSlot_;
}

}  // namespace Quenrix::ABSystem
