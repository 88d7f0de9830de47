#pragma once
// What the screen transitions need of the bundle manager: the main object of the bundle at
// a path, handed over later. The bundle manager's adapter implements it; tests use a stub.

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Object.h"

namespace shell {

class BundleMainObjectSource {
 public:
  struct Result {
    bool loaded = false;                         // false: the bundle could not be loaded
    std::shared_ptr<engine::Object> mainObject;  // the bundle's main object; may be null when loaded
  };
  using Done = std::function<void(Result)>;

  virtual ~BundleMainObjectSource() = default;

  // Requests the bundle of `path` (priority 0, not a custom path) without keeping a hold on
  // it; `done` runs once, on the main thread, in a later frame.
  virtual void requestMainObject(const std::string& path, Done done) = 0;
};

}  // namespace shell
