/*
 * Builds one constant description of what an entry script can read and define, as data for other
 * code to use. value() makes a property from a name and a type; function() makes a method and cuts
 * its name out of the signature. entryScript() lists the members once and returns the same object
 * on later calls. Nothing here touches Lua, so the list has to be kept in step with LuaInstance,
 * which fills the environment and calls the functions.
 */
#include "shell/lua/EntryScript.h"

namespace shell {

namespace {

// A property takes no parameters, so its last field stays an empty list.
engine::lua::PublishedMember value(const char* name, const char* type, const char* doc) {
  return {name, engine::lua::PublishedMember::Kind::Property, type, doc, false, {}};
}
// The types stand in the signature and the names in `params`, in the same order:
// "onAssetsLoadOver(string)" goes with {"assetsName"}.
engine::lua::PublishedMember function(const char* signature, const char* doc,
                                      std::vector<std::string> params = {}) {
  // The name is what precedes the first parenthesis: "onAssetsLoadOver(string)" gives
  // "onAssetsLoadOver". Without a parenthesis find returns npos and resize throws
  // std::length_error.
  std::string name = signature;
  name.resize(name.find('('));
  return {name, engine::lua::PublishedMember::Kind::Method, signature, doc, false, std::move(params)};
}

}  // namespace

const engine::lua::PublishedType& entryScript() {
  // Built on the first call, which C++ makes thread-safe for a local static, and kept until the
  // program ends, so callers may hold the reference. A value added to LuaInstance::fillScriptEnv,
  // or a function newly read in its onCreate or onStart, needs an entry here too.
  static const engine::lua::PublishedType script{
      "EntryScript",
      engine::lua::PublishedType::Kind::Interface,
      "",
      "The entry script's environment: the boot data and the host; every function below is optional (docs/lua-host.md).",
      {
          value("self", "LuaInstance", "The host running the script (reading it after the host is gone is an error)."),
          value("isEditor", "boolean", "Always false."),
          value("serverListUrl", "string", "Server list URL from the version check."),
          value("version", "string", "Installed version of the game files."),
          value("platformId", "string", "Platform id of the package."),
          value("serverGroup", "string", "Server group from the version check."),
          value("language", "string", "Language code as decimal text."),
          value("luaHotfix", "string", "The script hotfix text of the hotfix check, or empty."),
          value("originalVersion", "string", "Version of the package itself."),
          value("downloadUrl", "string", "Base URL of the downloadable files."),
          value("port", "string", "Game server port as text."),
          value("host", "string", "Game server host."),
          value("noticeUrl", "string", "Notice page URL."),
          value("isHexie", "boolean", "The version server chose the hexie look."),
          value("isRelease", "boolean", "Release build flag."),
          value("abMode", "boolean", "Assets come from asset bundles."),
          value("sdkSystem", "integer", "Channel SDK family (SDKSystem: QUICK is 4)."),
          value("fitScreen", "integer", "UI fit mode (2: fit the width, centred)."),
          value("designWidth", "integer", "Design width in pixels."),
          value("designHeight", "integer", "Design height in pixels."),
          value("laterUpdateList", "list of ManifestConfig",
                "The files still deferred to in-game download (a live view of the host's list)."),
          value("LuaScripts", "table",
                "Global: the per-object scripts' tables by module name (\"\" once gone), and their hotfix hooks."),
          function("awake()", "Once, when the host is created, right after the entry script ran."),
          function("start()", "Once, on the host's first frame."),
          function("onInto()", "After start: the login assets are ready; build the login scene, then self:DoLoginOver()."),
          function("update()", "Every frame."),
          function("onEscapeClick()", "Every frame while the back key (Escape) is held."),
          function("onPause()", "The application is paused."),
          function("onContinue()", "The application is resumed."),
          function("onAssetsLoadOver(string)", "A deferred bundle is complete: every file of it has been downloaded.", {"assetsName"}),
          function("onDownloadAssets(string)", "An asset was announced to the downloads (no sender in the shell; scripts may send it).", {"assetsName"}),
          function("onFrontAssetsLoadOver()", "The last file of the group asked for first (AddInFrontAssets) is stored."),
          function("ondestroy()", "Once, when the host is destroyed."),
      }};
  return script;
}

}  // namespace shell
