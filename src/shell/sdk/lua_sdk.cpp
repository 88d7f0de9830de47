// The sdk room's Lua surface: the channel bridge with its records, and the analytics bridges.

#include "shell/sdk/lua_sdk.h"

namespace shell {

void publishChannelSdk(engine::lua::Publisher& lua);           // ChannelSdk_lua.cpp
void publishQuickSdkProxy(engine::lua::Publisher& lua);        // QuickSdkProxy_lua.cpp
void publishAppsFlyerProxy(engine::lua::Publisher& lua);       // AppsFlyerProxy_lua.cpp
void publishUmengProxy(engine::lua::Publisher& lua);           // UmengProxy_lua.cpp
void publishCustomAnalysisProxy(engine::lua::Publisher& lua);  // CustomAnalysisProxy_lua.cpp

void publishSdk(engine::lua::Publisher& lua) {
  publishChannelSdk(lua);
  publishQuickSdkProxy(lua);
  publishAppsFlyerProxy(lua);
  publishUmengProxy(lua);
  publishCustomAnalysisProxy(lua);
}

}  // namespace shell
