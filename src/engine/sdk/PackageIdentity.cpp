/*
 * Keeps the package identifier in a service of the current engine, so each engine has its own,
 * starting from the default until one is set.
 */
#include "engine/sdk/PackageIdentity.h"

#include "engine/core/Engine.h"

namespace engine {

namespace {
struct PackageIdentityService {
  std::string identifier = kDefaultPackageIdentifier;
};

PackageIdentityService& service() {
  return Engine::current().ensureService<PackageIdentityService>();
}
}  // namespace

const std::string& packageIdentifier() { return service().identifier; }

void setPackageIdentifier(std::string identifier) { service().identifier = std::move(identifier); }

}  // namespace engine
