// LuaInstance for scripts: the host operations and the boot data; the environment it runs in.

#include "engine/lua/Publish.h"
#include "shell/lua/LuaInstance.h"

namespace shell {

// Methods and fields are bound by member pointer, so scripts reach the C++ members themselves; the
// properties are given as lambdas that fetch the value from the object or the class. The
// environment's class is published first, then the host whose luaEnv property returns an object of
// it.
void publishLuaInstance(engine::lua::Publisher& lua) {
  using engine::lua::LuaEnv;
  // GcStep is the step the host also runs from onUpdate when more than GCInterval (1.0) seconds
  // have passed: after a tick at 10.0, an update at 10.9 runs none and one at 11.1 does.
  lua.publish<LuaEnv>("LuaEnv", "The game's Lua environment.")
      .property("Global", [](const LuaEnv& env) { return env.globals(); }, "The global table.")
      .method("GcStep", &LuaEnv::gcStep, "One incremental garbage-collection step.")
      .method("FullGc", &LuaEnv::fullGc, "A full garbage collection.")
      .property("MemoryInUse", [](const LuaEnv& env) { return env.memoryInUse(); }, "Bytes in use by Lua.");

  using C = LuaInstance;
  // Most of these fields also reach the entry script as plain globals, which fillScriptEnv sets
  // once during creation: after a script assigns self.version, the global version still holds the
  // earlier text. DoLoginOver empties onLoginAssetsLoaded before running it, so a later read finds
  // no teardown. The luaEnv property hands out the raw pointer of the class-wide shared pointer:
  // it does not keep the environment alive, and it is null once the host's onDestroy has cleared
  // that pointer.
  lua.publish<LuaInstance>("LuaInstance", "The component that hosts the game's scripts, on the scene object \"LuaObject\".")
      .base<engine::Component>()  // the engine's object and component members
      .method("DoLoginOver", &C::DoLoginOver, "Ends the boot screen: runs the boot scene's teardown once.")
      .method("GCLua", &C::GCLua, "A full garbage collection of the Lua environment.")
      .method("BackToVersionCheck", &C::BackToVersionCheck,
              "Starts the boot flow again with a fresh boot scene and a fresh Lua environment.")
      .field("luaScript", &C::luaScript, "Module name of the entry script.")
      .field("serverListUrl", &C::serverListUrl, "Server list URL from the version check.")
      .field("version", &C::version, "Installed version of the game files.")
      .field("isHexie", &C::isHexie, "The version server chose the hexie look.")
      .field("platformId", &C::platformId, "Platform id of the package.")
      .field("originalVersion", &C::originalVersion, "Version of the package itself.")
      .field("serverGroup", &C::serverGroup, "Server group from the version check.")
      .field("sdkSystem", &C::sdkSystem, "Channel SDK family.")
      .field("host", &C::host, "Game server host.")
      .field("language", &C::language, "Language code as decimal text.")
      .field("noticeUrl", &C::noticeUrl, "Notice page URL.")
      .field("port", &C::port, "Game server port as text.")
      .field("isRelease", &C::isRelease, "Release build flag.")
      .field("luaHotfix", &C::luaHotfix, "The script hotfix text of the hotfix check, or empty.")
      .field("onLoginAssetsLoaded", &C::onLoginAssetsLoaded, "The boot scene's teardown, run once by DoLoginOver.")
      .field("fitScreen", &C::fitScreen, "UI fit mode as an integer (2: fit the width, centred).")
      .field("designWidth", &C::designWidth, "Design width in pixels.")
      .field("designHeight", &C::designHeight, "Design height in pixels.")
      .field("laterUpdateList", &C::laterUpdateList, "The files still deferred to in-game download (ManifestConfig).")
      .field("downloadUrl", &C::downloadUrl, "Base URL of the downloadable files.")
      .field("abMode", &C::abMode, "Assets come from asset bundles.")
      .staticProperty("luaEnv", [] { return LuaInstance::luaEnv().get(); }, "The game's Lua environment, or nil.");
}

}  // namespace shell
