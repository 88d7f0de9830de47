#pragma once
// The one place that waits for web requests. Callers register a request with a completion
// callback; once a frame the pump asks every registered request whether it is done and, if
// so, takes it off the list and runs the callback. Main thread only.

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/TypeName.h"
#include "engine/web/WebRequest.h"
#include "shell/core/Singleton.h"

namespace shell {

class CoroutineReplacer : public Singleton<CoroutineReplacer> {
  ENGINE_TYPE_NAME("CoroutineReplacer")
 public:
  struct LoadingItem {
    std::shared_ptr<engine::WebRequest> webRequest;  // watched, never disposed here
    std::function<void()> completeCall;              // may be empty
  };

  // Registers `webRequest`; a null request is refused with a warning and its callback never runs.
  void AddLoading(std::shared_ptr<engine::WebRequest> webRequest, std::function<void()> completeCall);

  // The registered requests, oldest first.
  std::vector<LoadingItem> LoadingList;

  // The polling step; the frame loop runs it once a frame.
  void Poll();

 protected:
  void onUpdate() override { Poll(); }
};

}  // namespace shell
