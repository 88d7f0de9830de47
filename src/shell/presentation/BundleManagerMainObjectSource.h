#pragma once
// The bundle manager as a source of bundles' main objects: a request is a Load of priority 0
// (not a custom path) whose record is read and then let go, so the manager's sweep unloads the
// bundle once nothing else uses it; the object already taken stays valid.

#include "shell/presentation/BundleMainObjectSource.h"

namespace shell {

class BundleManagerMainObjectSource : public BundleMainObjectSource {
 public:
  void requestMainObject(const std::string& path, Done done) override;
};

}  // namespace shell
