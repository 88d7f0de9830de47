#pragma once
// The userdata of every object handed to Lua, and the type slots that index the bridge's
// tables by C++ type. Part of the glue (engine/lua/Glue.h).

#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/core/Object.h"

namespace engine::lua {

struct ClassInfo;

// ---------------------------------------------------------------------------------------
// Type slots: a dense index per C++ type, so lookups on the call path are array reads.

std::size_t nextTypeSlot();
template <class T>
std::size_t typeSlot() {
  static const std::size_t slot = nextTypeSlot();
  return slot;
}

// ---------------------------------------------------------------------------------------
// The userdata of every object handed to Lua.

inline constexpr std::uint64_t kBoxMagic = 0x786f42617561754cULL;

struct Box {
  std::uint64_t magic = kBoxMagic;
  const ClassInfo* cls = nullptr;
  void* ptr = nullptr;                   // the object, as a pointer to cls's C++ type
  std::shared_ptr<void> strong;          // owning hold (records, services, copies)
  std::weak_ptr<void> weak;              // engine objects: a reference that never owns
  const engine::Object* object = nullptr;  // engine object for the destroyed test, or null
  bool weakOnly = false;                 // held by `weak` alone

  // Destroyed engine object, or an engine object that no longer exists.
  bool gone() const {
    if (!object) return false;
    if (weakOnly && weak.expired()) return true;
    return object->isDestroyed();
  }
};

// The box at idx, or null when the value is not one of ours.
inline Box* toBox(lua_State* L, int idx) {
  if (lua_type(L, idx) != LUA_TUSERDATA || lua_rawlen(L, idx) != sizeof(Box)) return nullptr;
  auto* box = static_cast<Box*>(lua_touserdata(L, idx));
  return box->magic == kBoxMagic ? box : nullptr;
}

// A new box on top of the stack, with the metatable of `cls`.
void pushBox(lua_State* L, const ClassInfo* cls, void* ptr, std::shared_ptr<void> strong,
             std::weak_ptr<void> weak, const engine::Object* object, bool weakOnly);

// True for nil and for handles of destroyed engine objects: the bridge's null test.
bool isNull(lua_State* L, int idx);

namespace detail {
// The metamethods every box shares (Box.cpp).
int objGc(lua_State* L);
int objToString(lua_State* L);
int objEq(lua_State* L);
}  // namespace detail

}  // namespace engine::lua
