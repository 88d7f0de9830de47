// The central list of the game's Lua surface: one registry per room.

#include "shell/app/PublishAll.h"

#include "engine/lua/Publish.h"
#include "engine/lua/Registries.h"
#include "shell/assetbundles/lua_assetbundles.h"
#include "shell/boot/lua_boot.h"
#include "shell/crypto/lua_crypto.h"
#include "shell/download/lua_download.h"
#include "shell/lua/lua_host.h"
#include "shell/net/lua_net.h"
#include "shell/presentation/lua_presentation.h"
#include "shell/records/lua_records.h"
#include "shell/sdk/lua_sdk.h"

namespace shell {

// One Publisher collects the classes of the engine's registry and then of each shell registry. Its
// finish() links bases and so must stay last: a registry added after it would miss the linking,
// while the registries before it may name bases that another one publishes.
void publishAll(engine::lua::LuaEnv& env) {
  engine::lua::Publisher lua(env);
  engine::lua::publishEngine(lua);
  publishRecords(lua);
  publishBoot(lua);
  publishCrypto(lua);
  publishDownload(lua);
  publishSdk(lua);
  publishPresentation(lua);
  publishNet(lua);
  publishAssetBundles(lua);
  publishLuaHost(lua);
  lua.finish();
}

}  // namespace shell
