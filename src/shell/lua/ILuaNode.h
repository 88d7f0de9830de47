#pragma once
// The interface through which a per-object Lua component drives its Lua table: awake, start,
// update and ondestroy, each the table's function of that name, called with the table as
// its first argument. A table that lacks one of the functions simply has nothing to do at
// that step (scripts often define only some of them); a Lua error inside one propagates
// as engine::lua::LuaError.

#include <memory>

#include "engine/lua/LuaRef.h"
#include "engine/lua/TableInterface.h"

namespace shell {

class ILuaNode {
 public:
  virtual ~ILuaNode() = default;
  virtual void awake() = 0;
  virtual void start() = 0;
  virtual void update() = 0;
  virtual void ondestroy() = 0;
};

// A Lua table seen as an ILuaNode.
class LuaNodeTable : public ILuaNode, public engine::lua::TableInterface {
 public:
  explicit LuaNodeTable(const engine::lua::LuaTable& table) : TableInterface(table, "ILuaNode") {}

  void awake() override { callIfDefined("awake"); }
  void start() override { callIfDefined("start"); }
  void update() override { callIfDefined("update"); }
  void ondestroy() override { callIfDefined("ondestroy"); }

  // The table seen as an ILuaNode; null when the value is not a table.
  static std::shared_ptr<ILuaNode> From(const engine::lua::LuaRef& value) {
    if (!value.isTable()) return nullptr;
    return std::make_shared<LuaNodeTable>(engine::lua::LuaTable(value));
  }

 private:
  void callIfDefined(const char* function) {
    engine::lua::LuaFunction f(table().get<engine::lua::LuaRef>(function));
    if (f.isFunction()) f.call(table());
  }
};

}  // namespace shell
