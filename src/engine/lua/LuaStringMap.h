#pragma once
// Binding files only: maps with text keys cross into Lua as tables and back. A map reads as a
// fresh table (a copy: changing the table does not change the map) and is replaced whole by
// assigning a table whose keys are all strings.

#include <map>
#include <string>

#include "engine/lua/Publish.h"

namespace engine::lua {

template <class V>
struct Stack<std::map<std::string, V>> {
  using Map = std::map<std::string, V>;
  static constexpr StackKind kind = StackKind::Value;
  static std::string name(lua_State* L) { return "table of string to " + StackOf<V>::name(L); }
  static bool is(lua_State* L, int i) { return lua_istable(L, i) || lua_isnil(L, i); }
  static Map get(lua_State* L, int i) {
    Map out;
    if (lua_isnoneornil(L, i)) return out;
    if (!lua_istable(L, i)) throw BadArgument(i, name(L));
    const int table = lua_absindex(L, i);
    StackRestore restore(L);
    lua_pushnil(L);
    while (lua_next(L, table) != 0) {
      // The key stays as it is (lua_next needs it); a value converts as an argument would (a
      // number where a string is taken).
      if (lua_type(L, -2) != LUA_TSTRING) throw BadArgument(i, name(L));
      std::size_t size = 0;
      const char* key = lua_tolstring(L, -2, &size);
      try {
        out[std::string(key, size)] = StackOf<V>::get(L, -1);
      } catch (const BadArgument&) {
        throw BadArgument(i, name(L));
      }
      lua_pop(L, 1);
    }
    return out;
  }
  static int push(lua_State* L, const Map& map) {
    lua_createtable(L, 0, int(map.size()));
    for (const auto& [key, value] : map) {
      lua_pushlstring(L, key.data(), key.size());
      StackOf<V>::push(L, value);
      lua_rawset(L, -3);
    }
    return 1;
  }
};

}  // namespace engine::lua
