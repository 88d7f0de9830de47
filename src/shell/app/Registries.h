#pragma once
// The game's Lua surface, in few files: publishAll (PublishAll.cpp) calls one registry per
// room, each in lua_<room>.cpp beside the room's classes, and each registry calls the
// binding of every published class, in Foo_lua.cpp beside Foo.cpp. Needs no Lua header.

namespace engine::lua {
class LuaEnv;
class Publisher;
}  // namespace engine::lua

namespace shell {

// Publishes every class, enumeration and interface of the shell into `env`, then links the
// bases. Errors of publishing (a name taken twice, a base never published) throw.
void publishAll(engine::lua::LuaEnv& env);

void publishBoot(engine::lua::Publisher& lua);          // shell/boot/lua_boot.cpp
void publishCrypto(engine::lua::Publisher& lua);        // shell/crypto/lua_crypto.cpp
void publishPresentation(engine::lua::Publisher& lua);  // shell/presentation/lua_presentation.cpp
void publishDownload(engine::lua::Publisher& lua);      // shell/download/lua_download.cpp
void publishSdk(engine::lua::Publisher& lua);           // shell/sdk/lua_sdk.cpp
void publishNet(engine::lua::Publisher& lua);           // shell/net/lua_net.cpp
void publishAssetBundles(engine::lua::Publisher& lua);  // shell/assetbundles/lua_assetbundles.cpp
void publishLuaHost(engine::lua::Publisher& lua);       // shell/lua/lua_host.cpp

}  // namespace shell
