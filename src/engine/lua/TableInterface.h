#pragma once
// The base of C++ interface adapters over Lua tables: a subclass implements a C++
// interface by calling the table's functions by name, with the table as first argument
// (so both `function t.f()` and `function t:f()` work).
//
//   struct LuaNodeTable : ILuaNode, engine::lua::TableInterface {
//     using TableInterface::TableInterface;
//     void awake() override { call("awake"); }
//   };
//
// A missing function is a LuaError naming the interface and the function; Lua errors
// inside the function propagate as LuaError. Needs no Lua header (arguments other than the
// plain ones need engine/lua/Publish.h where the adapter is defined).

#include <string>
#include <utility>

#include "engine/lua/LuaError.h"
#include "engine/lua/LuaRef.h"

namespace engine::lua {

class TableInterface {
 public:
  TableInterface(LuaTable table, std::string interfaceName)
      : table_(std::move(table)), interfaceName_(std::move(interfaceName)) {}
  virtual ~TableInterface() = default;

  const LuaTable& table() const { return table_; }
  const std::string& interfaceName() const { return interfaceName_; }

  // Whether the table has a function of that name.
  bool has(const char* function) const { return table_.get<LuaRef>(function).isFunction(); }

 protected:
  template <class R = void, class... A>
  R call(const char* function, A&&... args) const {
    LuaFunction f(table_.get<LuaRef>(function));
    if (!f.isFunction())
      throw LuaError(interfaceName_ + "." + function + ": the table has no function '" + function + "'", "");
    return f.call<R>(table_, std::forward<A>(args)...);
  }

 private:
  LuaTable table_;
  std::string interfaceName_;
};

}  // namespace engine::lua
