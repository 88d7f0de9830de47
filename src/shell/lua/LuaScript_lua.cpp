// LuaScript for scripts, and the interface its tables implement.

#include "engine/lua/Publish.h"
#include "shell/lua/ILuaNode.h"
#include "shell/lua/LuaScript.h"

namespace shell {

// Registers ILuaNode before the component that exposes it, since the "iLuaNode" property below
// hands out the table behind such a node.
void publishLuaScript(engine::lua::Publisher& lua) {
  // The factory wraps a Lua table in a LuaNodeTable, so C++ code drives the table through ILuaNode
  // without touching Lua itself.
  lua.publishInterface<ILuaNode>(
      "ILuaNode", [](const engine::lua::LuaTable& t) { return std::make_shared<LuaNodeTable>(t); },
      "A table driven by a LuaScript: awake, start, update, ondestroy (each optional).",
      {{"awake", "awake()", "Once, when the component is created."},
       {"start", "start()", "Once, on the component's first frame."},
       {"update", "update()", "Every frame."},
       {"ondestroy", "ondestroy()", "Once, when the component is destroyed."}});
  lua.publish<LuaScript>("LuaScript", "A per-object component that runs its own Lua table.")
      .base<engine::Component>()  // the engine's object and component members
      .method("getLuaTarget", &LuaScript::getLuaTarget, "The table the module returned, or nil.")
      .field("luaPath", &LuaScript::luaPath, "Module name of the script; set before the component is created.")
      .property(
          "iLuaNode",
          [](const LuaScript& s) -> engine::lua::LuaRef {
            // The cast recovers the Lua table from the C++ interface. A null iLuaNode, or a node
            // that is no TableInterface, casts to null, and the script then gets an empty LuaRef.
            auto* node = dynamic_cast<const engine::lua::TableInterface*>(s.iLuaNode.get());
            return node ? engine::lua::LuaRef(node->table()) : engine::lua::LuaRef();
          },
          "The target as the component drives it through ILuaNode, or nil.");
}

}  // namespace shell
