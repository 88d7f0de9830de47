// SDKSystem for scripts (the records of the version file are not published).

#include "engine/lua/Publish.h"
#include "shell/records/VersionConfig.h"

namespace shell {

void publishSDKSystem(engine::lua::Publisher& lua) {
  lua.publishEnum<SDKSystem>("SDKSystem", SDKSystemValues, "The channel SDK family of the package.");
}

}  // namespace shell
