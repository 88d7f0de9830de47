// The host's life cycle. It hands published objects to the script (itself as "self", its
// list of deferred files), so it converts through the bridge's glue.

#include "shell/lua/LuaInstance.h"

#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/lua/Publish.h"
#include "shell/download/AssetsDownloaderEventBundle.h"
#include "shell/lua/ReadLuaHelper.h"

namespace shell {

using engine::lua::LuaFunction;
using engine::lua::LuaRef;
using engine::lua::LuaTable;
using Events = AssetsDownloaderEventBundle;

namespace {

// What LuaInstance keeps class-wide, one per engine, so a new engine starts clean and the
// environment goes with the engine that made it.
struct LuaInstanceClassState {
  // Shared with the running host, which takes its own copy in onCreate and compares the two in
  // onDestroy.
  std::shared_ptr<engine::lua::LuaEnv> luaEnv;
  double lastGCTime = 0;
};

// Made on first use in the current engine; later calls find the same object. The returned
// reference relies on the engine holding the pointer given to setService.
LuaInstanceClassState& classState() {
  auto& engine = engine::Engine::current();
  if (auto* state = engine.service<LuaInstanceClassState>()) return *state;
  auto made = std::make_shared<LuaInstanceClassState>();
  engine.setService(made);
  return *made;
}

// A script function as a callback without arguments; empty when the script has none.
std::function<void()> action(const LuaRef& value) {
  // The empty result is what lets callers write `if (luaUpdate) luaUpdate();` for functions a
  // script may leave out.
  if (!value.isFunction()) return {};
  return [f = LuaFunction(value)] { f.call(); };
}

std::function<void(const std::string&)> nameCallback(const LuaRef& value) {
  if (!value.isFunction()) return {};
  return [f = LuaFunction(value)](const std::string& name) { f.call(name); };
}

// The subscriptions of one host: its address and the handler's name identify them.
Events::OnDownloadAssetOver assetsOverHandler(LuaInstance* host) {
  // Adding and removing each build a new handler, so the host and the name must be the same both
  // times for the removal to match. The callback goes through a Handle instead of the raw pointer,
  // so an event sent after the host is gone does nothing.
  return {host, "OnAssetsDownloadOver", [self = engine::Handle<LuaInstance>(host)](const std::string& name) {
            if (auto* me = self.get()) me->OnAssetsDownloadOver(name);
          }};
}
Events::OnAddDownloadAsset addAssetHandler(LuaInstance* host) {
  return {host, "OnDownloadAssets", [self = engine::Handle<LuaInstance>(host)](const std::string& name) {
            if (auto* me = self.get()) me->OnDownloadAssets(name);
          }};
}
Events::Action frontOverHandler(LuaInstance* host) {
  return {host, "OnFrontAssetsDownloadOverAssets", [self = engine::Handle<LuaInstance>(host)] {
            if (auto* me = self.get()) me->OnFrontAssetsDownloadOverAssets();
          }};
}

}  // namespace

// Returns a reference into the engine's state, so the boot scene can assign the environment
// through it.
std::shared_ptr<engine::lua::LuaEnv>& LuaInstance::luaEnv() { return classState().luaEnv; }
double& LuaInstance::lastGCTime() { return classState().lastGCTime; }

void LuaInstance::onEnable() { engine::logInfo("[LuaInstance] OnEnable"); }

// Takes the environment, builds the script's table, runs the entry script inside it, reads its
// functions and calls "awake". Without a usable environment or script text the host logs the
// reason and disables itself; a Lua error is passed to startFailed and then rethrown.
void LuaInstance::onCreate() {
  engine::logInfo("[LuaInstance] Awake begin");
  env_ = luaEnv();
  if (!env_ || env_->isDisposed()) {
    env_.reset();
    engine::logError("[LuaInstance] luaEnv is null before NewTable");
    setEnabled(false);
    return;
  }
  auto& env = *env_;
  // Reads of unknown names fall back to the globals, while assignments stay in this table because
  // the metatable has no "__newindex". A script's plain `function start()` therefore lands in
  // scriptEnv, where it is looked up below, and not among the globals.
  scriptEnv = env.newTable();
  LuaTable meta = env.newTable();
  meta.set("__index", env.globals());
  env.setGlobal("LuaScripts", env.newTable());
  scriptEnv.setMetatable(meta);
  meta.reset();

  // Filled before the script runs, so its top-level code can already read the boot data and
  // "self".
  fillScriptEnv();
  env.addLoader(&ReadLuaHelper::CustomLoader);

  const auto chunk = ReadLuaHelper::GetStrFromFile(luaScript);
  if (!chunk || chunk->empty()) {
    engine::logError("[LuaInstance] lua script is empty or missing: " + luaScript + " (looked in " +
                     ReadLuaHelper::ScriptLocation(luaScript) + ")");
    setEnabled(false);
    return;
  }
  engine::logInfo("[LuaInstance] DoString begin: " + luaScript);
  try {
    env.doString(*chunk, luaScript, scriptEnv);
  } catch (const std::exception& e) {
    // The boot scene's callback is told first; the bare throw then passes the same exception on to
    // the engine.
    startFailed(e);
    throw;
  }
  engine::logInfo("[LuaInstance] DoString done");

  const LuaRef awake = scriptEnv.get("awake");
  // These can be read only now, because running the chunk defines them. Each callback holds the
  // function found here: if "awake" assigns a new "update", luaUpdate still calls the earlier one.
  luaStart = action(scriptEnv.get("start"));
  luaUpdate = action(scriptEnv.get("update"));
  luaOnDestroy = action(scriptEnv.get("ondestroy"));
  luaPause = action(scriptEnv.get("onPause"));
  luaEscape = action(scriptEnv.get("onEscapeClick"));
  luaContinue = action(scriptEnv.get("onContinue"));
  luaAssetsLoadOver = nameCallback(scriptEnv.get("onAssetsLoadOver"));
  luaDownloadAssets = nameCallback(scriptEnv.get("onDownloadAssets"));
  luaFrontAssetsLoadOver = action(scriptEnv.get("onFrontAssetsLoadOver"));

  if (awake.isFunction()) {
    engine::logInfo("[LuaInstance] luaAwake begin");
    try {
      LuaFunction(awake).call();
    } catch (const std::exception& e) {
      startFailed(e);
      throw;
    }
    engine::logInfo("[LuaInstance] luaAwake done");
  } else {
    engine::logInfo("[LuaInstance] luaAwake is null");
  }
  engine::logInfo("[LuaInstance] Awake done");
}

void LuaInstance::fillScriptEnv() {
  scriptEnv.set("isEditor", false);
  // Must be set before the end of this method, which reads "self" back to reach the list through
  // it.
  scriptEnv.set("self", this);
  scriptEnv.set("serverListUrl", serverListUrl);
  scriptEnv.set("version", version);
  scriptEnv.set("platformId", platformId);
  scriptEnv.set("serverGroup", serverGroup);
  scriptEnv.set("language", language);
  scriptEnv.set("luaHotfix", luaHotfix);
  scriptEnv.set("originalVersion", originalVersion);
  scriptEnv.set("downloadUrl", downloadUrl);
  scriptEnv.set("port", port);
  scriptEnv.set("host", host);
  scriptEnv.set("noticeUrl", noticeUrl);
  scriptEnv.set("isHexie", isHexie);
  scriptEnv.set("isRelease", isRelease);
  scriptEnv.set("abMode", abMode);
  scriptEnv.set("sdkSystem", sdkSystem);
  scriptEnv.set("fitScreen", fitScreen);
  scriptEnv.set("designWidth", designWidth);
  scriptEnv.set("designHeight", designHeight);
  // The host's own list, as a live view: what the scripts read is the field itself.
  const LuaTable self(scriptEnv.rawGet("self"));
  scriptEnv.set("laterUpdateList", self.get("laterUpdateList"));
}

// Runs "start", then subscribes to the download events, then runs "onInto". If "start" raises,
// nothing has been subscribed and subscribed_ stays false.
void LuaInstance::onStart() {
  engine::logInfo("[LuaInstance] Start begin");
  if (luaStart) {
    try {
      luaStart();
    } catch (const std::exception& e) {
      engine::logError(std::string("[LuaInstance] Start failed\n") + e.what());
      startFailed(e);
      throw;
    }
  } else {
    engine::logInfo("[LuaInstance] luaStart is null");
  }
  engine::logInfo("[LuaInstance] Start done");

  subscribeDownloadEvents();

  // Read here and not in onCreate, so "start" may still define or replace it.
  luaInto = action(scriptEnv.get("onInto"));
  if (!luaInto) {
    engine::logError("[LuaInstance] onInto is null - login scene will not be created");
    return;
  }
  engine::logInfo("[LuaInstance] onInto begin");
  try {
    luaInto();
  } catch (const std::exception& e) {
    startFailed(e);
    throw;
  }
  engine::logInfo("[LuaInstance] onInto done");
}

void LuaInstance::onUpdate() {
  if (luaUpdate) luaUpdate();
  const double now = engine::time().time;
  // With an interval of 1.0 and the last tick at 12.0, a frame at 12.9 does nothing and one at
  // 13.02 collects and stores 13.02. The time moves only when a step ran, so without an
  // environment the check repeats each frame.
  if (now - lastGCTime() > GCInterval) {
    if (auto& env = luaEnv(); env && !env->isDisposed()) {
      env->gcStep();
      lastGCTime() = now;
    }
  }
  if (luaEscape && engine::input().getKey(engine::KeyCode::Escape)) luaEscape();
}

void LuaInstance::onApplicationPause(bool paused) {
  // Stored first, because pauseInvokeToLua chooses between "onPause" and "onContinue" by this
  // field.
  isPaused = paused;
  pauseInvokeToLua();
}

void LuaInstance::pauseInvokeToLua() {
  if (isPaused) {
    if (luaPause) luaPause();
  } else if (luaContinue) {
    luaContinue();
  }
}

void LuaInstance::OnAssetsDownloadOver(const std::string& assetsName) {
  if (luaAssetsLoadOver) luaAssetsLoadOver(assetsName);
}

void LuaInstance::OnDownloadAssets(const std::string& assetsName) {
  if (luaDownloadAssets) luaDownloadAssets(assetsName);
}

void LuaInstance::OnFrontAssetsDownloadOverAssets() {
  if (luaFrontAssetsLoadOver) luaFrontAssetsLoadOver();
}

void LuaInstance::subscribeDownloadEvents() {
  Events::AddLoadAssetOverEvent(assetsOverHandler(this));
  Events::AddLoadAssetEvent(addAssetHandler(this));
  Events::AddFrontAssetsLoadOverEvent(frontOverHandler(this));
  subscribed_ = true;
}

void LuaInstance::unsubscribeDownloadEvents() {
  // Covers a host destroyed before onStart got as far as subscribing, and a repeated call.
  if (!subscribed_) return;
  subscribed_ = false;
  Events::RemoveLoadAssetOverEvent(assetsOverHandler(this));
  Events::RemoveLoadAssetEvent(addAssetHandler(this));
  Events::RemoveFrontAssetsOverEvent(frontOverHandler(this));
}

void LuaInstance::startFailed(const std::exception& error) {
  if (!onStartFailed) return;
  // Moved out before the call, so a second failure or a call from inside the callback finds
  // nothing to tell. The explicit nullptr is needed because a moved-from std::function has an
  // unspecified value.
  auto told = std::move(onStartFailed);
  onStartFailed = nullptr;
  told(error.what());
}

void LuaInstance::DoLoginOver() {
  if (!onLoginAssetsLoaded) return;
  // Cleared before it runs, so a call from inside the teardown finds nothing either.
  auto teardown = std::move(onLoginAssetsLoaded);
  onLoginAssetsLoaded = nullptr;
  teardown();
}

void LuaInstance::GCLua() {
  // Works on the class-wide environment, not on env_, and does nothing when that is missing or
  // disposed.
  if (auto& env = luaEnv(); env && !env->isDisposed()) env->fullGc();
}

void LuaInstance::BackToVersionCheck() {
  auto& engine = engine::Engine::current();
  // Checked first: without a boot scene to start, the game keeps running.
  if (!engine.componentTypes().has("PatchScene")) {
    engine::logError("[LuaInstance] BackToVersionCheck: no component type \"PatchScene\" is registered; the game goes on");
    return;
  }
  GCLua();
  // This removes the host's own object, so the lines below use only locals and no member of the
  // host.
  engine::destroy(sceneObject());
  auto* object = engine::SceneObject::create("PatchScene");
  // Kept inactive until the component is attached, so activation finds the object complete.
  object->setActive(false);
  object->attach(engine.componentTypes().create("PatchScene"));
  object->setActive(true);
}

void LuaInstance::onDestroy() {
  // Comes first, so no download event reaches the script while it is being torn down.
  unsubscribeDownloadEvents();
  // A failing "ondestroy" is reported after the host has let go of the environment, so a
  // script error cannot keep an old environment alive.
  std::exception_ptr failure;
  if (luaOnDestroy) {
    try {
      luaOnDestroy();
    } catch (...) {
      failure = std::current_exception();
    }
  }
  scriptEnv.reset();
  luaStart = luaUpdate = luaOnDestroy = luaPause = luaContinue = nullptr;
  // Cleared only when it is still the environment this host ran in: a newer game keeps its own.
  if (auto& env = luaEnv(); env == env_) env.reset();
  // Until here env_ kept the environment alive even if the class-wide pointer was just cleared.
  // For a host created without an environment it is already null.
  env_.reset();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace shell
