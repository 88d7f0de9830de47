// The per-object component's life cycle. It hands itself to its module as "self", so it
// converts through the bridge's glue.

#include "shell/lua/LuaScript.h"

#include <nlohmann/json.hpp>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/lua/Publish.h"
#include "shell/lua/LuaInstance.h"
#include "shell/lua/ReadLuaHelper.h"

namespace shell {

using engine::lua::LuaFunction;
using engine::lua::LuaRef;
using engine::lua::LuaTable;

namespace {

// Gives the log lines below a capitalised boolean text, as in "hasLuaTarget=True".
const char* trueOrFalse(bool value) { return value ? "True" : "False"; }

// The registry of the per-object tables; the Lua host creates it.
LuaTable registry(engine::lua::LuaEnv& env) {
  // Looked up on every call instead of being cached. A value that is not a table, nil included,
  // throws, and in awake that error ends in onCreate's catch block.
  const LuaRef scripts = env.getGlobal("LuaScripts");
  if (!scripts.isTable())
    throw engine::InvalidOperationError("the global table \"LuaScripts\" is missing (the Lua host creates it)");
  return LuaTable(scripts);
}

}  // namespace

void LuaScript::configure(const nlohmann::json& fields) {
  // A missing field or one that is not a string leaves luaPath as it was, so a name set in code
  // survives a template without it.
  if (auto it = fields.find("luaPath"); it != fields.end() && it->is_string()) luaPath = it->get<std::string>();
}

void LuaScript::onCreate() {
  engine::logInfo("[LuaScript] Awake begin: " + luaPath);
  try {
    auto env = LuaInstance::luaEnv();
    if (!env || env->isDisposed()) {
      engine::logError("[LuaScript] LuaInstance.luaEnv is null: " + luaPath);
      setEnabled(false);
      return;
    }
    // Kept before awake runs, because getLuaTargetAs returns null while env_ is empty and the
    // module's own code may already reach this component through "self".
    env_ = env;
    awake(*env);
  } catch (const std::exception& e) {
    engine::logError("[LuaScript] Awake failed: " + luaPath + "\n" + e.what());
    // Rethrown after logging, so the caller learns of it too; whatever awake had set up by then
    // stays until onDestroy releases it.
    throw;
  }
}

void LuaScript::awake(engine::lua::LuaEnv& env) {
  scriptEnv = env.newTable();
  {
    LuaTable meta = env.newTable();
    meta.set("__index", env.globals());
    // Reads of names the module has not defined fall through to the globals, while its own global
    // assignments land in scriptEnv and stay out of other modules.
    scriptEnv.setMetatable(meta);
  }
  // Has to precede doString, since the module's top-level code may already use "self".
  scriptEnv.set("self", this);

  const auto source = ReadLuaHelper::GetStrFromFile(luaPath);
  // A missing and an empty file both just disable the component; a file that fails to decipher
  // throws instead and leaves through onCreate.
  if (!source || source->empty()) {
    engine::logError("[LuaScript] lua file empty or missing: " + luaPath);
    setEnabled(false);
    return;
  }
  const auto results = env.doString(*source, luaPath, scriptEnv);
  // Only the first returned value counts; anything but a table leaves luaTarget nil, which
  // disables the component below.
  if (!results.empty() && results.front().isTable()) luaTarget = LuaTable(results.front());
  const bool hasTarget = !luaTarget.isNil();
  engine::logInfo("[LuaScript] DoString done: " + luaPath + ", hasLuaTarget=" + trueOrFalse(hasTarget));
  if (!hasTarget) {
    engine::logError("[LuaScript] luaTarget is null: " + luaPath);
    setEnabled(false);
    return;
  }

  const LuaTable scripts = registry(env);
  // The key is the module name, so a second component of the same module replaces the first one's
  // entry.
  scripts.set(luaPath, luaTarget);
  // For luaPath "ui.Login" the hook's key is "__hotfixui.Login". It runs before the node is made
  // and before its awake, so both work on the patched table.
  if (const LuaRef hook = scripts.get("__hotfix" + luaPath); hook.isFunction()) LuaFunction(hook).call(luaTarget);

  luaTarget.set("ILuaNode", luaTarget);
  iLuaNode = LuaNodeTable::From(luaTarget.get("ILuaNode"));
  engine::logInfo("[LuaScript] ILuaNode ready: " + luaPath + ", hasNode=" + trueOrFalse(iLuaNode != nullptr));
  if (iLuaNode) {
    iLuaNode->awake();
    engine::logInfo("[LuaScript] iLuaNode.awake done: " + luaPath);
  } else {
    engine::logWarning("[LuaScript] iLuaNode is null: " + luaPath);
  }
}

void LuaScript::onStart() {
  engine::logInfo("[LuaScript] Start begin: " + luaPath);
  // The node is null when awake stopped early or the conversion gave none.
  if (!iLuaNode) {
    engine::logWarning("[LuaScript] Start skipped because iLuaNode is null: " + luaPath);
    return;
  }
  try {
    iLuaNode->start();
  } catch (const std::exception& e) {
    engine::logError("[LuaScript] Start failed: " + luaPath + "\n" + e.what());
    throw;
  }
  engine::logInfo("[LuaScript] iLuaNode.start done: " + luaPath);
}

void LuaScript::onUpdate() {
  if (iLuaNode) iLuaNode->update();
}

void LuaScript::onDestroy() {
  // The registry entry and the references go even when "ondestroy" fails; its error follows.
  std::exception_ptr failure;
  if (iLuaNode) {
    try {
      iLuaNode->ondestroy();
    } catch (...) {
      // Held back until the end, so a failing script cannot keep the entry and references below
      // alive.
      failure = std::current_exception();
    }
  }
  if (auto env = LuaInstance::luaEnv(); env && !env->isDisposed()) {
    // Another component of the same module may have taken the entry since: it stays its own.
    if (const LuaRef scripts = env->getGlobal("LuaScripts"); scripts.isTable() && !luaTarget.isNil()) {
      const LuaTable registry(scripts);
      if (registry.get(luaPath) == luaTarget) registry.set(luaPath, "");
    }
  }
  iLuaNode.reset();
  luaTarget.reset();
  scriptEnv.reset();
  // Goes last, so the Lua references above are dropped while this component still holds the
  // environment.
  env_.reset();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace shell
