// ManifestConfig for scripts, which read the deferred files as a list of these.

#include "engine/lua/Publish.h"
#include "shell/records/ManifestConfig.h"

namespace shell {

void publishManifestConfig(engine::lua::Publisher& lua) {
  lua.publish<ManifestConfig>("ManifestConfig", "One downloadable file of a game version.")
      .constructor<>("An entry with no path, size 0, no md5, not needed before the game starts.")
      .fields(ManifestConfig::fields())
      .method("Equals", &ManifestConfig::Equals, "True when path and md5 are equal; size and packToPackage do not count.",
              {"other"})
      .method("GetHashCode", &ManifestConfig::GetHashCode, "Alike for entries that are equal by Equals.");
}

}  // namespace shell
