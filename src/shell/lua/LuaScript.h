#pragma once
// A per-object Lua component: it runs the module `luaPath` in an environment of its own
// ("self" is this component, globals through "__index"), takes the table the module returns
// as the object's Lua target, registers it in the global table "LuaScripts" under the module
// name, lets a hotfix hook patch it ("LuaScripts"["__hotfix" .. luaPath](target)), and then
// drives it through ILuaNode: "awake" on creation, "start" on the first frame, "update" every
// frame, "ondestroy" on destruction. The module name is set before the component is created
// (in code, or as the field "luaPath" of a template).

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/TypeName.h"
#include "engine/lua/LuaEnv.h"
#include "shell/lua/ILuaNode.h"

namespace shell {

class LuaScript : public engine::Component {
  ENGINE_TYPE_NAME("LuaScript")

 public:
  std::string luaPath = "";            // module name of the script
  std::shared_ptr<ILuaNode> iLuaNode;  // the target through ILuaNode; null when there is none
  engine::lua::LuaTable luaTarget;     // the table the module returned
  engine::lua::LuaTable scriptEnv;     // the module's environment

  engine::lua::LuaTable getLuaTarget() const { return luaTarget; }
  // The target through any interface the bridge maps tables to; null without a target.
  // Needs engine/lua/Publish.h where it is used.
  template <class T>
  std::shared_ptr<T> getLuaTargetAs() const {
    if (!env_ || env_->isDisposed() || luaTarget.isNil()) return nullptr;
    return env_->as<T>(luaTarget);
  }

  // Template fields: "luaPath".
  void configure(const nlohmann::json& fields) override;

 protected:
  void onCreate() override;
  void onStart() override;
  void onUpdate() override;
  void onDestroy() override;

 private:
  void awake(engine::lua::LuaEnv& env);

  std::shared_ptr<engine::lua::LuaEnv> env_;  // the host's environment at creation
};

}  // namespace shell
