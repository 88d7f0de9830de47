// The non-template half of the conversions: the list class and its metamethods, and the
// plain conversions of the Lua-free references. Functions here that may raise Lua errors
// keep no C++ object with a destructor alive at that point.

#include "engine/lua/Stack.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace engine::lua {

namespace {

using detail::raiseMemberError;

// Declared ahead because listIndex hands this function to scripts, while its definition needs
// listAssign further down.
int listAdd(lua_State* L);

// Returns only for a live list box in argument 1. luaL_error does not return, so callers may use
// *out and the result unchecked.
const ListOps* listOps(lua_State* L, Box** out) {
  Box* box = toBox(L, 1);
  if (!box || !box->cls->list) luaL_error(L, "not a list");
  if (box->gone()) luaL_error(L, "List has been destroyed");
  *out = box;
  return box->cls->list;
}

int listIndex(lua_State* L) {
  Box* box;
  const ListOps* ops = listOps(L, &box);
  if (lua_type(L, 2) == LUA_TNUMBER) {
    int isInt = 0;
    lua_Integer i = lua_tointegerx(L, 2, &isInt);
    const auto n = static_cast<lua_Integer>(ops->size(box->ptr));
    // With three elements, key 3 or 3.0 reads element 2 of the vector, while 0, 4 and 2.5 give
    // nil. That nil past the end is what stops ipairs.
    if (!isInt || i < 1 || i > n) {
      lua_pushnil(L);
      return 1;
    }
    return boundary(L, nullptr, [&]() { return ops->push(L, box->ptr, static_cast<std::size_t>(i - 1)); });
  }
  const char* key = lua_tostring(L, 2);
  if (key && std::strcmp(key, "Count") == 0) {
    lua_pushinteger(L, static_cast<lua_Integer>(ops->size(box->ptr)));
    return 1;
  }
  if (key && std::strcmp(key, "Add") == 0) {
    // The function is pushed unbound: a colon call such as list:Add(x) supplies the list again as
    // argument 1.
    lua_pushcfunction(L, &listAdd);
    return 1;
  }
  return raiseMemberError(L, "List", 2);
}

// Expects the new value at stack index 3 and i within 1..size+1, which both callers ensure. An i
// of size+1 appends.
int listAssign(lua_State* L, Box* box, const ListOps* ops, lua_Integer i) {
  return boundary(L, nullptr, [&]() {
    try {
      ops->assign(L, box->ptr, static_cast<std::size_t>(i - 1), 3);
    } catch (const BadArgument& e) {
      // The element is converted before the vector changes, so a refused value leaves the list as
      // it was.
      throw std::runtime_error("bad list element (" + e.expected + " expected, got " + detail::typeNameAt(L, 3) + ")");
    }
    return 0;
  });
}

int listNewIndex(lua_State* L) {
  Box* box;
  const ListOps* ops = listOps(L, &box);
  int isInt = 0;
  lua_Integer i = lua_tointegerx(L, 2, &isInt);
  const auto n = static_cast<lua_Integer>(ops->size(box->ptr));
  // The type test is needed besides isInt, because lua_tointegerx also converts numeric strings
  // such as "2".
  if (lua_type(L, 2) != LUA_TNUMBER || !isInt) return luaL_error(L, "List index must be an integer");
  // With three elements, 1 to 3 replace and 4 appends; 0 and 5 are refused, so no gaps can arise.
  if (i < 1 || i > n + 1) return luaL_error(L, "List index %d out of range (1..%d)", int(i), int(n + 1));
  return listAssign(L, box, ops, i);
}

int listAdd(lua_State* L) {
  Box* box;
  const ListOps* ops = listOps(L, &box);
  // Extra arguments are dropped and a missing value becomes nil, so the value is on top. The stack
  // then goes from (list, value) to (list, nil, value).
  lua_settop(L, 2);
  lua_pushnil(L);
  lua_insert(L, 2);  // the value goes to 3, where assign reads it
  int r = listAssign(L, box, ops, static_cast<lua_Integer>(ops->size(box->ptr)) + 1);
  return r;
}

int listLen(lua_State* L) {
  Box* box;
  const ListOps* ops = listOps(L, &box);
  lua_pushinteger(L, static_cast<lua_Integer>(ops->size(box->ptr)));
  return 1;
}

}  // namespace

const ClassInfo* makeListClass(lua_State* L, std::size_t slot, std::string name, const ListOps* ops) {
  Bridge& b = bridge(L);
  auto owned = std::make_unique<ClassInfo>();
  ClassInfo* cls = owned.get();
  cls->name = name;
  cls->path = std::move(name);
  cls->list = ops;
  // The bridge takes ownership here; cls stays usable because the descriptor itself does not move.
  b.classes.push_back(std::move(owned));
  lua_newtable(L);
  lua_pushcfunction(L, &listIndex);
  lua_setfield(L, -2, "__index");
  lua_pushcfunction(L, &listNewIndex);
  lua_setfield(L, -2, "__newindex");
  lua_pushcfunction(L, &listLen);
  lua_setfield(L, -2, "__len");
  lua_pushcfunction(L, &detail::objGc);
  lua_setfield(L, -2, "__gc");
  lua_pushcfunction(L, &detail::objToString);
  lua_setfield(L, -2, "__tostring");
  lua_pushcfunction(L, &detail::objEq);
  lua_setfield(L, -2, "__eq");
  lua_pushstring(L, "List");
  lua_setfield(L, -2, "__name");
  // luaL_ref pops the table, leaving the stack as it was on entry, and the registry reference
  // keeps the metatable alive.
  cls->metatable = luaL_ref(L, LUA_REGISTRYINDEX);
  // Filling the slot lets listClass find this descriptor next time instead of making another; it
  // comes last, once the metatable is set.
  detail::putSlot(b.classesByType, slot, cls);
  return cls;
}

namespace detail {

lua_Integer integerOfNumber(lua_State* L, int i) {
  int ok = 0;
  // Without the type test a numeric string would be converted too; as it is, ok stays 0 and the
  // argument is refused.
  const lua_Integer v = lua_type(L, i) == LUA_TNUMBER ? lua_tointegerx(L, i, &ok) : 0;
  if (!ok) throw BadArgument(i, "integer");
  return v;
}

void throwOutOfRange(int i, long long lo, long long hi) {
  throw BadArgument(i, "integer in the range of " + std::to_string(lo) + ".." + std::to_string(hi));
}

// The plain conversions of the Lua-free references.
#define ENGINE_LUA_PLAIN_CONVERSION(T)                                                        \
  void Conversion<T>::push(lua_State* L, const T& v) { Stack<T>::push(L, v); }               \
  T Conversion<T>::get(lua_State* L, int idx) { return fromStack<T>(L, idx); }                \
  bool Conversion<T>::is(lua_State* L, int idx) { return Stack<T>::is(L, idx); }
// get goes through fromStack, so a mismatch surfaces as ArgumentError, not BadArgument.
ENGINE_LUA_PLAIN_TYPES(ENGINE_LUA_PLAIN_CONVERSION)
#undef ENGINE_LUA_PLAIN_CONVERSION
void Conversion<std::string_view>::push(lua_State* L, std::string_view v) { Stack<std::string_view>::push(L, v); }
// A null pointer is pushed as nil.
void Conversion<const char*>::push(lua_State* L, const char* v) { Stack<const char*>::push(L, v); }
void Conversion<char*>::push(lua_State* L, char* v) { Stack<const char*>::push(L, v); }

}  // namespace detail

}  // namespace engine::lua
