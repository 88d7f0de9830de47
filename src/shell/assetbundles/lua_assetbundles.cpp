// The asset bundle room's Lua surface, one binding file per class.

#include "shell/assetbundles/lua_assetbundles.h"

namespace Quenrix::ABSystem {
void publishAssetBundleData(engine::lua::Publisher& lua);          // AssetBundleData_lua.cpp
void publishAssetBundleInfo(engine::lua::Publisher& lua);          // AssetBundleInfo_lua.cpp
void publishAssetBundleLoader(engine::lua::Publisher& lua);        // AssetBundleLoader_lua.cpp
void publishAssetBundlePathResolver(engine::lua::Publisher& lua);  // AssetBundlePathResolver_lua.cpp
void publishAssetBundleManager(engine::lua::Publisher& lua);       // AssetBundleManager_lua.cpp
}  // namespace Quenrix::ABSystem

namespace shell {

void publishGameLoader(engine::lua::Publisher& lua);  // GameLoader_lua.cpp
void publishGameWindow(engine::lua::Publisher& lua);  // GameWindow_lua.cpp

void publishAssetBundles(engine::lua::Publisher& lua) {
  using namespace Quenrix::ABSystem;
  publishAssetBundleData(lua);
  publishAssetBundleInfo(lua);
  publishAssetBundleLoader(lua);
  publishAssetBundlePathResolver(lua);
  publishAssetBundleManager(lua);
  publishGameLoader(lua);
  publishGameWindow(lua);
}

}  // namespace shell
