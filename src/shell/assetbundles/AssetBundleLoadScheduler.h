#pragma once
// When the bundle manager's loads start. The loaders requested in one frame form a batch that
// starts on the next frame step; a loader whose dependencies are ready waits in the queue for
// one of the archive-load slots (MAX_REQUEST at first), highest priority first, then the
// lowest id; the batch is over when its last loader, and the last of any requested meanwhile,
// has finished. Only a loader that took a slot gives one back.
//
// Owned by the AssetBundleManager; main thread only.

#include <cstddef>
#include <memory>
#include <unordered_set>
#include <vector>

#include "shell/assetbundles/AssetBundleLoader.h"

namespace Quenrix::ABSystem {

// Progress of the current batch.
struct AssetBundleLoadProgress {
  float percent = 0;  // never set
  int total = 0;      // loaders of the batch when it was last started
  int complete = 0;   // total minus the loaders of the batch still unfinished
  std::shared_ptr<AssetBundleLoader> loader;  // the loader that finished last
};

class AssetBundleLoadScheduler {
 public:
  explicit AssetBundleLoadScheduler(int slots) : _requestRemain(slots) {}

  // A load request: the loader joins the batch, which begins if none runs.
  void Request(const std::shared_ptr<AssetBundleLoader>& loader);
  // The frame step while a batch runs: starts the loaders requested since the last step, then
  // gives the free slots to the queue.
  void Step();
  // A loader whose dependencies are ready waits for a slot.
  void Enqueue(const std::shared_ptr<AssetBundleLoader>& loader);
  // A loader finished, loaded or failed: the slot it took comes back and it leaves the batch.
  // With `report`, the batch's progress, brought up to date, for the progress listener.
  std::shared_ptr<AssetBundleLoadProgress> Finished(const std::shared_ptr<AssetBundleLoader>& loader, bool report);
  // Ends the batch once nothing of it is left (the listener may have requested more): the
  // records it loaded begin their minimum life time.
  void EndBatchIfOver();
  // Empties the queue and the batch (RemoveAll) and gives their loaders, the queue's first.
  std::vector<std::shared_ptr<AssetBundleLoader>> DropQueues();
  // Loading without a slot: the loader only waits, for a slot or for dependencies that wait.
  static bool IsWaiting(const AssetBundleLoader& loader);

  bool isCurrentLoading() const { return _isCurrentLoading; }
  int requestRemain() const { return _requestRemain; }
  std::size_t requestQueueSize() const { return _requestQueue.size(); }

 private:
  // A set that remembers the order loaders joined it.
  struct LoaderList {
    std::vector<std::shared_ptr<AssetBundleLoader>> items;
    std::unordered_set<AssetBundleLoader*> members;
    void add(const std::shared_ptr<AssetBundleLoader>& l) {
      if (members.insert(l.get()).second) items.push_back(l);
    }
    bool empty() const { return items.empty(); }
    void clear() {
      items.clear();
      members.clear();
    }
  };

  void StartNewLoaders();
  void ServeQueue();

  int _requestRemain;                                        // free archive-load slots
  std::vector<std::shared_ptr<AssetBundleLoader>> _requestQueue;  // ready, waiting for a slot
  std::unordered_set<std::shared_ptr<AssetBundleLoader>> _currentLoadQueue;  // started, unfinished
  LoaderList _nonCompleteLoaderSet;  // requested since the last frame step
  LoaderList _thisTimeLoaderSet;     // every loader of the batch
  bool _isCurrentLoading = false;
  std::shared_ptr<AssetBundleLoadProgress> _progress = std::make_shared<AssetBundleLoadProgress>();
};

}  // namespace Quenrix::ABSystem
