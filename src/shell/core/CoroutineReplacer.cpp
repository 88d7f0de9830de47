#include "shell/core/CoroutineReplacer.h"

#include "engine/core/Errors.h"
#include "engine/core/Log.h"

namespace shell {

void CoroutineReplacer::AddLoading(std::shared_ptr<engine::WebRequest> webRequest,
                                   std::function<void()> completeCall) {
  if (!webRequest) {
    engine::logWarning("CoroutineReplacer received a null web request");
    return;
  }
  LoadingList.push_back(LoadingItem{std::move(webRequest), std::move(completeCall)});
}

void CoroutineReplacer::Poll() {
  // Newest first: entries appended by a callback wait for the next frame, and removing entry
  // i never moves an entry still to be visited. Removal by index allocates nothing.
  for (std::size_t i = LoadingList.size(); i-- > 0;) {
    auto& item = LoadingList[i];
    if (!item.webRequest || item.webRequest->isDestroyed()) {
      LoadingList.erase(LoadingList.begin() + std::ptrdiff_t(i));
      continue;
    }
    bool done = false;
    try {
      done = item.webRequest->isDone();
    } catch (const engine::ObjectDisposedError&) {
      // Disposed by its owner before it finished: dropped without a callback.
      LoadingList.erase(LoadingList.begin() + std::ptrdiff_t(i));
      continue;
    }
    if (!done) continue;
    auto call = std::move(item.completeCall);
    LoadingList.erase(LoadingList.begin() + std::ptrdiff_t(i));
    if (call) call();
  }
}

}  // namespace shell
