#pragma once
// Calls from C++ into Lua: the protected call with its traceback handler, and callbacks,
// a Lua function seen as std::function. Calls from C++ into Lua always go through
// lua_pcall and come back as LuaError. Part of the glue (engine/lua/Glue.h).

#include <lua.hpp>

#include <exception>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/lua/Boundary.h"
#include "engine/lua/Callable.h"
#include "engine/lua/LuaError.h"
#include "engine/lua/LuaRef.h"
#include "engine/lua/ScriptWatch.h"
#include "engine/lua/Stack.h"

namespace engine::lua {

namespace detail {
void checkCallable(lua_State* L);         // the value on top is not nil
int pushMessageHandler(lua_State* L);     // returns its stack index
int messageHandler(lua_State* L);         // adds the traceback of a failed call
[[noreturn]] void throwLuaError(lua_State* L, int status);
void pcallOrThrow(lua_State* L, int nargs, int nresults, int handler);

// What the callback path reads of a reference without the calls of the Lua-free facade.
struct RefAccess {
  // The environment's core, or null for an empty reference.
  static EnvCore* core(const LuaRef& r) { return r.cell_ ? r.cell_->core.get() : nullptr; }
  static int ref(const LuaRef& r) { return r.cell_->ref; }
};

// A result of the wrong type, logged as "Lua callback failed: ..." (the value is on the stack).
void logBadResult(lua_State* L, const BadArgument& e) noexcept;
}  // namespace detail

// ---------------------------------------------------------------------------------------
// Callbacks: a Lua function seen as std::function. It holds a reference that is released
// with the last copy; after the environment is gone it does nothing; a Lua error inside it
// is logged with its traceback (use LuaFunction::call where the error must propagate).

namespace detail {
// The call path of callbacks, inline: C++ calls into Lua through callbacks far more often
// than through LuaFunction. A failure is logged and R{} returned. Every call still checks
// that the environment lives and releases references dropped on other threads first (one
// atomic load when there are none); the stack is restored by hand on every path, so the
// result is converted with nothing to unwind. `core` is null for an empty reference.
template <class R, class... A>
[[gnu::always_inline]] inline R callLoggedInline(EnvCore* core, int ref, A&&... args) noexcept {
  lua_State* L = core ? core->L : nullptr;
  if (!L) {
    if constexpr (std::is_void_v<R>)
      return;
    else
      return R{};
  }
  const int top = lua_gettop(L);
  try {
    core->drainPending();
    // Lua gives every C function (and the host's base level) LUA_MINSTACK free slots above
    // its arguments, so a frame this shallow needs no check: the common case, and the check
    // is a fifth of the call's overhead.
    constexpr int needed = int(sizeof...(A)) + 3;
    if (top + needed > LUA_MINSTACK && !lua_checkstack(L, needed)) throw std::runtime_error("Lua stack overflow");
    lua_pushcfunction(L, &messageHandler);
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    (StackOf<A>::push(L, std::forward<A>(args)), ...);
    ScriptWatch& watch = *core->watch;
    watch.enter(L);
    const int status = lua_pcall(L, int(sizeof...(A)), std::is_void_v<R> ? 0 : 1, top + 1);
    watch.leave(L);
    if (status != LUA_OK) throwLuaError(L, status);
    if constexpr (std::is_void_v<R>) {
      lua_settop(L, top);
      return;
    } else {
      R result(StackOf<R>::get(L, -1));
      lua_settop(L, top);
      return result;
    }
  } catch (const BadArgument& e) {
    logBadResult(L, e);
  } catch (const std::exception& e) {
    logCallbackFailure(&e);
  } catch (...) {
    logCallbackFailure(nullptr);
  }
  lua_settop(L, top);
  if constexpr (!std::is_void_v<R>) return R{};
}
}  // namespace detail

template <class Sig>
struct LuaCallback;
template <class R, class... A>
struct LuaCallback<R(A...)> {
  explicit LuaCallback(LuaFunction f)
      : function(std::move(f)),
        core(detail::RefAccess::core(function)),
        ref(core ? detail::RefAccess::ref(function) : LUA_NOREF) {}
  LuaFunction function;  // keeps the reference, and with it `core`, alive
  // Read from `function` once: a call is then one load away from the state.
  EnvCore* core;
  int ref;
  R operator()(A... args) const { return detail::callLoggedInline<R>(core, ref, std::forward<A>(args)...); }
};

void pushCallableMetatable(lua_State* L);

template <class R, class... A>
struct Stack<std::function<R(A...)>> {
  static constexpr StackKind kind = StackKind::Value;
  using Fn = std::function<R(A...)>;
  static std::string name(lua_State*) { return "function"; }
  static bool is(lua_State* L, int i) { return lua_isfunction(L, i) || lua_isnil(L, i); }
  static Fn get(lua_State* L, int i) {
    if (lua_isnoneornil(L, i)) return {};
    if (!lua_isfunction(L, i)) throw BadArgument(i, "function");
    return LuaCallback<R(A...)>(LuaFunction(LuaRef::fromStack(L, i)));
  }
  // A callback that came from Lua goes back as the same function; others become closures.
  static int push(lua_State* L, const Fn& f) {
    if (!f) {
      lua_pushnil(L);
      return 1;
    }
    if (auto* cb = f.template target<LuaCallback<R(A...)>>()) {
      cb->function.push(L);
      return 1;
    }
    void* mem = lua_newuserdatauv(L, sizeof(TypedCallSlot<Fn>), 0);
    auto* slot = new (mem) TypedCallSlot<Fn>(f);
    slot->name = "callback";
    slot->kind = Slot::Kind::Callback;
    initCallSlot<Fn>(*slot);
    pushCallableMetatable(L);
    lua_setmetatable(L, -2);
    lua_pushcclosure(L, &closureEntry<Fn>, 1);
    return 1;
  }
};

}  // namespace engine::lua
