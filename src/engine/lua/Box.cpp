// Boxes: their creation, the metamethods every box shares, type slots and the null test.

#include "engine/lua/Box.h"

#include <atomic>
#include <new>

#include "engine/lua/Descriptors.h"

namespace engine::lua {

namespace {
std::atomic<std::size_t> g_nextSlot{0};
}  // namespace

// Returns the value before the increment, so slots run 0, 1, 2 and so on. The counter is atomic
// because types may ask for their first slot on different threads.
std::size_t nextTypeSlot() { return g_nextSlot.fetch_add(1); }

namespace detail {

int objGc(lua_State* L) {
  // Lua frees the userdata's memory itself; only the destructor is run here, which lets go of the
  // strong and weak holds.
  if (Box* box = toBox(L, 1)) box->~Box();
  return 0;
}

int objToString(lua_State* L) {
  Box* box = toBox(L, 1);
  if (!box) return luaL_error(L, "not an object");
  // Tested before name() is called, since an expired weak handle points to an object that no
  // longer exists.
  if (box->gone()) {
    lua_pushfstring(L, "%s (destroyed)", box->cls->name.c_str());
  } else if (box->object) {
    lua_pushfstring(L, "%s (%s)", box->object->name().c_str(), box->cls->name.c_str());
  } else {
    lua_pushfstring(L, "%s: %p", box->cls->name.c_str(), box->ptr);
  }
  return 1;
}

int objEq(lua_State* L) {
  Box* a = toBox(L, 1);
  Box* b = toBox(L, 2);
  // Engine objects compare by their Object pointer, because ptr is typed to each box's class and
  // may differ for one object seen through two classes. A box with an object never equals one
  // without.
  bool same = a && b && (a->object || b->object ? a->object == b->object : a->ptr == b->ptr);
  lua_pushboolean(L, same);
  return 1;
}

}  // namespace detail

void pushBox(lua_State* L, const ClassInfo* cls, void* ptr, std::shared_ptr<void> strong, std::weak_ptr<void> weak,
             const engine::Object* object, bool weakOnly) {
  void* mem = lua_newuserdatauv(L, sizeof(Box), 0);
  // The Box is constructed before the metatable is attached, so __gc cannot meet raw memory.
  auto* box = new (mem) Box();
  box->cls = cls;
  box->ptr = ptr;
  box->strong = std::move(strong);
  box->weak = std::move(weak);
  box->object = object;
  box->weakOnly = weakOnly;
  lua_rawgeti(L, LUA_REGISTRYINDEX, cls->metatable);
  lua_setmetatable(L, -2);
}

bool isNull(lua_State* L, int idx) {
  if (lua_isnoneornil(L, idx)) return true;
  Box* box = toBox(L, idx);
  // A value that is neither nil nor a box is not null.
  return box && (box->ptr == nullptr || box->gone());
}

}  // namespace engine::lua
