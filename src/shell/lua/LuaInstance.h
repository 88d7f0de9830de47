#pragma once
// The component through which the game's Lua scripts run, on the scene object "LuaObject".
// The boot scene fills its fields with the boot data and sets the class-wide environment
// before it activates the object; on creation the host builds the entry script's
// environment table (the boot data, "self", globals through "__index"), adds the script
// loader, runs the entry script and reads its life-cycle functions. From then on it calls
// them on the engine's events: the first frame ("start", "onInto"), every frame ("update",
// the garbage-collection tick, "onEscapeClick" while the back key is held), pause and
// resume, the download events, destruction ("ondestroy").
//
// Errors of the script functions are not caught here: they reach the engine (or, for the
// download events, the event's send), which logs them with their Lua traceback.

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeName.h"
#include "engine/lua/LuaEnv.h"
#include "engine/ui/Panel.h"
#include "shell/records/ManifestConfig.h"
#include "shell/records/VersionConfig.h"

namespace shell {

class LuaInstance : public engine::Component {
  ENGINE_TYPE_NAME("LuaInstance")

 public:
  // Seconds of game time between two garbage-collection ticks.
  static constexpr double GCInterval = 1.0;

  // The boot data, set by the boot scene before the object is activated.
  std::string luaScript = "";  // module name of the entry script ("Main")
  std::string serverListUrl = "";
  std::string version = "";
  bool isHexie = false;
  std::string platformId = "";
  std::string originalVersion = "";
  std::string serverGroup = "";
  SDKSystem sdkSystem = SDKSystem::CUSTOM;
  std::string host = "";
  std::string language = "";
  std::string noticeUrl = "";
  std::string port = "";
  bool isRelease = false;
  std::string luaHotfix = "";
  std::function<void()> onLoginAssetsLoaded;  // the boot scene's teardown, run once by DoLoginOver
  // Told once, with the error, when the entry script raises during its start (its chunk,
  // "awake", "start" or "onInto"); the error still reaches the engine.
  std::function<void(const std::string&)> onStartFailed;
  engine::ui::FitMode fitScreen = engine::ui::FitMode::None;
  int designWidth = 0;
  int designHeight = 0;
  std::vector<ManifestConfig> laterUpdateList;  // files still deferred to in-game download
  std::string downloadUrl = "";
  bool abMode = false;

  // Class-wide, one per engine: the game's Lua environment, and the game time of the last
  // garbage-collection tick.
  static std::shared_ptr<engine::lua::LuaEnv>& luaEnv();
  static double& lastGCTime();

  // The script's functions, read after the entry script ran ("onInto" after "start").
  std::function<void()> luaStart, luaUpdate, luaOnDestroy, luaPause, luaEscape, luaContinue, luaFrontAssetsLoadOver,
      luaInto;
  std::function<void(const std::string&)> luaAssetsLoadOver;  // "onAssetsLoadOver"(assetsName)
  std::function<void(const std::string&)> luaDownloadAssets;  // "onDownloadAssets"(assetsName)
  bool isPaused = false;  // the last pause state the engine reported
  engine::lua::LuaTable scriptEnv;

  // Runs the boot scene's teardown once: the second call finds nothing to run.
  void DoLoginOver();
  // A full garbage collection of the Lua environment.
  void GCLua();
  // Starts the boot flow again: this object goes and a fresh boot scene (the component type
  // "PatchScene", registered by the game's VM owner) starts with a fresh Lua environment.
  void BackToVersionCheck();
  // "onPause" when paused, "onContinue" when resumed.
  void pauseInvokeToLua();

  // The download events, passed on to the script.
  void OnAssetsDownloadOver(const std::string& assetsName);
  void OnDownloadAssets(const std::string& assetsName);
  void OnFrontAssetsDownloadOverAssets();

 protected:
  void onCreate() override;
  void onEnable() override;
  void onStart() override;
  void onUpdate() override;
  void onApplicationPause(bool paused) override;
  void onDestroy() override;

 private:
  void fillScriptEnv();
  void subscribeDownloadEvents();
  void unsubscribeDownloadEvents();
  void startFailed(const std::exception& error);

  std::shared_ptr<engine::lua::LuaEnv> env_;  // the environment the entry script runs in
  bool subscribed_ = false;
};

}  // namespace shell
