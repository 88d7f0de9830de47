/*
 * Converts JSON documents to Lua values and back by recursion over the Lua stack. Going in, push
 * leaves one finished value on top for each JSON node; coming out, toJson reads the value at a
 * given index and carries a path for its error messages. Both stop at kMaxJsonDepth. JSON null
 * becomes one particular table per state, because a Lua table cannot hold nil and the key would be
 * lost. The public functions restore the stack on exit, so the helpers may throw with values still
 * on it.
 */
#include "engine/lua/LuaJson.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

#include "engine/core/Errors.h"
#include "engine/lua/Glue.h"
#include "engine/lua/LuaEnv.h"

namespace engine::lua {

namespace {

// Only the address matters: it is the registry key under which each state keeps its own null
// table.
char g_nullKey;

// Pushes the null value of the state, making it on first use.
void pushNull(lua_State* L) {
  if (lua_rawgetp(L, LUA_REGISTRYINDEX, &g_nullKey) == LUA_TTABLE) return;
  lua_pop(L, 1);
  lua_newtable(L);
  lua_newtable(L);
  lua_pushliteral(L, "null");
  lua_setfield(L, -2, "__name");
  lua_pushcfunction(L, [](lua_State* S) -> int {
    lua_pushliteral(S, "null");
    return 1;
  });
  lua_setfield(L, -2, "__tostring");
  lua_pushliteral(L, "the JSON null value");
  // With __metatable set, getmetatable in a script returns this text and setmetatable refuses to
  // change the table.
  lua_setfield(L, -2, "__metatable");
  lua_setmetatable(L, -2);
  // The copy goes into the registry and the original stays on top as the result.
  lua_pushvalue(L, -1);
  lua_rawsetp(L, LUA_REGISTRYINDEX, &g_nullKey);
}

// Compares identity, not content, so an ordinary empty table is not null. idx must be a positive
// index, because pushNull moves the top before the comparison.
bool isNullValue(lua_State* L, int idx) {
  if (!lua_istable(L, idx)) return false;
  pushNull(L);
  const bool same = lua_rawequal(L, idx, -1) != 0;
  lua_pop(L, 1);
  return same;
}

void push(lua_State* L, const Json& j, int depth) {
  if (depth > kMaxJsonDepth) throw engine::ArgumentError("the document is nested deeper than " +
                                                         std::to_string(kMaxJsonDepth) + " levels");
  // Reserved anew at each level, since the containers above stay on the stack while their children
  // are pushed.
  if (!lua_checkstack(L, 3)) throw std::runtime_error("Lua stack overflow");
  switch (j.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
      pushNull(L);
      return;
    case Json::value_t::boolean:
      lua_pushboolean(L, j.get<bool>());
      return;
    case Json::value_t::number_integer:
      lua_pushinteger(L, static_cast<lua_Integer>(j.get<std::int64_t>()));
      return;
    case Json::value_t::number_unsigned: {
      const auto u = j.get<std::uint64_t>();
      // Lua integers are signed 64-bit. 9223372036854775807 stays an integer, while anything
      // larger becomes a float and may be rounded: 18446744073709551615 turns into 2^64.
      if (u <= static_cast<std::uint64_t>(std::numeric_limits<lua_Integer>::max()))
        lua_pushinteger(L, static_cast<lua_Integer>(u));
      else
        lua_pushnumber(L, static_cast<lua_Number>(u));
      return;
    }
    case Json::value_t::number_float:
      lua_pushnumber(L, j.get<double>());
      return;
    case Json::value_t::string: {
      const auto& s = j.get_ref<const std::string&>();
      lua_pushlstring(L, s.data(), s.size());
      return;
    }
    case Json::value_t::array: {
      // The size is only a preallocation hint. Capping it at 1048576 keeps the cast within int,
      // and a longer array still fits because the table grows.
      lua_createtable(L, static_cast<int>(std::min<std::size_t>(j.size(), 1u << 20)), 0);
      lua_Integer i = 0;
      for (const auto& item : j) {
        push(L, item, depth + 1);
        // JSON element 0 lands at Lua index 1. A null element is stored as the null table, so it
        // leaves no hole in the sequence.
        lua_rawseti(L, -2, ++i);
      }
      return;
    }
    case Json::value_t::object: {
      lua_createtable(L, 0, static_cast<int>(std::min<std::size_t>(j.size(), 1u << 20)));
      for (const auto& [key, item] : j.items()) {
        lua_pushlstring(L, key.data(), key.size());
        push(L, item, depth + 1);
        lua_rawset(L, -3);
      }
      return;
    }
    case Json::value_t::binary:
      throw engine::ArgumentError("binary JSON values have no Lua form");
  }
}

// JSON text is UTF-8: a string of other bytes could not be written.
bool validUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length of the sequence; 0 marks a byte that cannot start one, such
    // as a stray continuation byte.
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > s.size() || (n == 2 && c < 0xC2)) return false;
    std::uint32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (std::size_t k = 1; k < n; ++k) {
      const auto d = static_cast<unsigned char>(s[i + k]);
      if ((d >> 6) != 0x2) return false;
      // Each continuation byte adds six bits: E2 82 AC starts with 0x2, becomes 0x82 and ends as
      // 0x20AC.
      cp = (cp << 6) | (d & 0x3F);
    }
    // Rejects values written in more bytes than they need, surrogates, and anything above
    // 0x10FFFF. E0 80 80 decodes to 0, below 0x800, and fails here; overlong two-byte forms were
    // already stopped by the 0xC2 test.
    if ((n == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
      return false;
    i += n;
  }
  return true;
}

// Callers check first that the value is a string. lua_tolstring would turn a number into a string
// in place, and doing that to a key breaks lua_next.
std::string text(lua_State* L, int idx, const std::string& where) {
  size_t len = 0;
  const char* s = lua_tolstring(L, idx, &len);
  if (!validUtf8(std::string_view(s, len))) throw engine::ArgumentError(where + ": the text is not valid UTF-8");
  return std::string(s, len);
}

// True when the keys of the table at idx are exactly 1..n for some n > 0.
bool isSequence(lua_State* L, int idx, lua_Integer* count) {
  lua_Integer n = 0, max = 0;
  lua_pushnil(L);
  while (lua_next(L, idx)) {
    lua_pop(L, 1);
    int isInt = 0;
    const lua_Integer k = lua_type(L, -1) == LUA_TNUMBER ? lua_tointegerx(L, -1, &isInt) : 0;
    if (!isInt || k < 1) {
      lua_pop(L, 1);
      return false;
    }
    ++n;
    if (k > max) max = k;
  }
  *count = n;
  // Table keys are distinct, so n positive integer keys with maximum n must be exactly 1..n. Keys
  // 1, 2, 4 give n = 3 and max = 4, which is no sequence. An empty table also fails and is written
  // as an object.
  return n > 0 && max == n;
}

// idx must be a positive index, because the loops push above it. A normal return leaves the stack
// as it was. where grows with the descent, for example "$.items[2]", and a table that contains
// itself ends at the depth limit.
Json toJson(lua_State* L, int idx, int depth, const std::string& where) {
  if (depth > kMaxJsonDepth)
    throw engine::ArgumentError(where + ": nested deeper than " + std::to_string(kMaxJsonDepth) +
                                " levels (or the table contains itself)");
  if (!lua_checkstack(L, 4)) throw std::runtime_error("Lua stack overflow");
  switch (lua_type(L, idx)) {
    case LUA_TNIL:
      return nullptr;
    case LUA_TBOOLEAN:
      return lua_toboolean(L, idx) != 0;
    case LUA_TNUMBER: {
      // The Lua subtype is kept: 1 is stored as an integer and 1.0 as a floating-point value.
      if (lua_isinteger(L, idx)) return static_cast<std::int64_t>(lua_tointeger(L, idx));
      const double d = lua_tonumber(L, idx);
      if (!std::isfinite(d)) throw engine::ArgumentError(where + ": JSON has no " + (std::isnan(d) ? "NaN" : "infinity"));
      return d;
    }
    case LUA_TSTRING:
      return text(L, idx, where);
    case LUA_TTABLE: {
      // Must come before the sequence test: the null table is empty and would otherwise be written
      // as an empty object.
      if (isNullValue(L, idx)) return nullptr;
      lua_Integer count = 0;
      if (isSequence(L, idx, &count)) {
        Json array = Json::array();
        for (lua_Integer i = 1; i <= count; ++i) {
          lua_rawgeti(L, idx, i);
          array.push_back(toJson(L, lua_gettop(L), depth + 1, where + "[" + std::to_string(i) + "]"));
          lua_pop(L, 1);
        }
        return array;
      }
      Json object = Json::object();
      lua_pushnil(L);
      while (lua_next(L, idx)) {
        std::string key;
        if (lua_type(L, -2) == LUA_TSTRING) {
          try {
            key = text(L, -2, where);
          } catch (...) {
            lua_pop(L, 2);
            throw;
          }
        } else if (lua_isinteger(L, -2)) {
          // The key is formatted from its value and not through lua_tolstring, which would change
          // it on the stack during the traversal. A table with the single key 5 becomes an object
          // with the key "5".
          key = std::to_string(lua_tointeger(L, -2));
        } else {
          const std::string kind = detail::typeNameAt(L, -2);
          lua_pop(L, 2);
          throw engine::ArgumentError(where + ": a key of kind " + kind + " has no JSON form (keys are strings)");
        }
        object[key] = toJson(L, lua_gettop(L), depth + 1, where + "." + key);
        // Pops the value only; lua_next needs the key to find the next entry.
        lua_pop(L, 1);
      }
      return object;
    }
    default:
      throw engine::ArgumentError(where + ": a " + detail::typeNameAt(L, idx) + " has no JSON form");
  }
}

}  // namespace

// Returns the same table on each call for an environment, so scripts can compare against it with
// ==.
LuaRef jsonNull(LuaEnv& env) {
  lua_State* L = env.state();
  StackRestore restore(L);
  pushNull(L);
  return LuaRef::fromStack(L, -1);
}

LuaRef jsonToLua(LuaEnv& env, const Json& document) {
  lua_State* L = env.state();
  StackRestore restore(L);
  push(L, document, 1);
  // The reference is built before restore drops the converted value from the stack.
  return LuaRef::fromStack(L, -1);
}

Json luaToJson(const LuaRef& value) {
  lua_State* L = value.state();
  // A reference without a state has nothing to read and converts to JSON null.
  if (!L) return nullptr;
  StackRestore restore(L);
  value.push(L);
  return toJson(L, lua_gettop(L), 1, "$");
}

}  // namespace engine::lua
