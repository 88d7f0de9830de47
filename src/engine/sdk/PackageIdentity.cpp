/*
 * Keeps the package identifier in a service of the current engine, created with the default on
 * first use by either the getter or the setter.
 */
#include "engine/sdk/PackageIdentity.h"

#include "engine/core/Engine.h"

namespace engine {

namespace {
struct PackageIdentityService {
  std::string identifier = kDefaultPackageIdentifier;
};

PackageIdentityService& service() {
  auto& engine = Engine::current();
  if (auto* existing = engine.service<PackageIdentityService>()) return *existing;
  auto made = std::make_shared<PackageIdentityService>();
  engine.setService(made);
  return *made;
}
}  // namespace

const std::string& packageIdentifier() { return service().identifier; }

// Overwrites the string in place, so a reference obtained earlier from packageIdentifier() sees
// the new text.
void setPackageIdentifier(std::string identifier) { service().identifier = std::move(identifier); }

}  // namespace engine
