// The error plumbing of bound code: the message a failure leaves for the boundary to raise,
// the texts of bad arguments, and the errors of the bridge's own checks.

#include "engine/lua/Boundary.h"

#include <cstdlib>
#include <string>

#include "engine/core/Errors.h"
#include "engine/lua/Descriptors.h"

namespace engine::lua::detail {

namespace {
// Carries the message from the closed C++ scope to raiseStored. It outlives the binding's locals,
// so lua_error jumps past no string that still needs its destructor, and each thread has its own.
thread_local std::string g_pendingError;
}  // namespace

int raiseMemberError(lua_State* L, const char* className, int keyIdx) {
  // The type is tested first because lua_tostring would turn a number key into a string in place.
  // A key of 3 is reported as [number].
  if (lua_type(L, keyIdx) == LUA_TSTRING) return luaL_error(L, "%s has no member '%s'", className, lua_tostring(L, keyIdx));
  return luaL_error(L, "%s has no member [%s]", className, luaL_typename(L, keyIdx));
}

void storeError(std::string_view message) noexcept {
  try {
    // Assigning may allocate and throw, which a noexcept function must not let out; the message is
    // then empty, but an error is still raised.
    g_pendingError.assign(message);
  } catch (...) {
    g_pendingError.clear();
  }
}

std::string typeNameAt(lua_State* L, int idx) {
  // A box answers with its class name, where Lua itself would only say "userdata".
  if (Box* box = toBox(L, idx)) return box->cls->name;
  return luaL_typename(L, idx);
}

std::string slotLabel(const Slot* slot) {
  if (!slot) return "?";
  if (slot->kind == Slot::Kind::Callback || !slot->owner) return slot->name;
  return slot->owner->name + (slot->kind == Slot::Kind::Method ? ":" : ".") + slot->name;
}

void storeBadArgument(lua_State* L, const Slot* slot, const BadArgument& e) noexcept {
  try {
    const std::string got = typeNameAt(L, e.index);
    const std::string label = slotLabel(slot);
    if (dynamic_cast<const FieldSlot*>(slot)) {
      // For a field, index 1 is the object it is read from or written to; another index is the
      // value being assigned.
      if (e.index == 1)
        storeError("bad self for '" + label + "' (" + e.expected + " expected, got " + got + ")");
      else
        storeError("bad value for '" + label + "' (" + e.expected + " expected, got " + got + ")");
      return;
    }
    const bool method = slot && slot->kind == Slot::Kind::Method;
    // Lua passes a method's object as argument 1, so the number shown is one lower: index 3
    // becomes #2 for a method and stays #3 for a plain function. Index 1 of a method becomes 0,
    // which is reported as a bad self.
    const int shown = method ? e.index - 1 : e.index;
    if (method && shown == 0)
      storeError("calling '" + label + "' on bad self (" + e.expected + " expected, got " + got + ")");
    else
      storeError("bad argument #" + std::to_string(shown) + " to '" + label + "' (" + e.expected + " expected, got " +
                 got + ")");
  } catch (...) {
    storeError("bad argument");
  }
}

void storeCurrentException(lua_State* L, const Slot* slot) noexcept {
  try {
    // Rethrows the exception being handled to sort it by type, so this must run inside a catch
    // block; with no active exception, throw ends the program. BadArgument has to come before
    // std::exception, whose handler would reduce it to the bare text of what().
    throw;
  } catch (const BadArgument& e) {
    storeBadArgument(L, slot, e);
  } catch (const LuaError& e) {
    storeError(e.message());
  } catch (const std::exception& e) {
    storeError(e.what());
  } catch (...) {
    storeError("unknown C++ exception");
  }
}

void raiseStored(lua_State* L) {
  // Level 1 is the function that called the bound one, so the message starts with the script's
  // position when Lua knows it.
  luaL_where(L, 1);
  // Lua copies the bytes, so the stored message may be overwritten by the next failure.
  lua_pushlstring(L, g_pendingError.data(), g_pendingError.size());
  lua_concat(L, 2);
  lua_error(L);
  std::abort();  // lua_error does not return
}

void throwUnpublished(const char* typeName) {
  throw engine::InvalidOperationError(std::string("type is not published to Lua: ") + typeName);
}

void throwNotShared(const engine::Object* object) {
  throw engine::InvalidOperationError(std::string(object->typeName()) + " \"" + object->name() +
                                      "\" is not shared-owned, so Lua could not tell when it is gone; "
                                      "make it with std::make_shared (scene objects and components are)");
}

}  // namespace engine::lua::detail
