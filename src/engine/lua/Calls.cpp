// Calls from C++ into Lua and the Lua-free references: protected calls with their
// traceback, the conversion of a failed call into LuaError, table access run protected,
// releasing references (also from other threads), and the metatable of C++ callables.

#include "engine/lua/Calls.h"

#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/lua/Descriptors.h"

namespace engine::lua {

namespace {
// Only the addresses of these two variables matter: they serve as registry keys that no other code
// can collide with.
char g_tracebackKey;
char g_callableKey;

int rawGetFn(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_rawget(L, 1);
  return 1;
}
int getFn(lua_State* L) {
  // May run an __index metamethod and raise an error, so it is called through protectedGet and not
  // directly from C++.
  lua_gettable(L, 1);
  return 1;
}
int rawSetFn(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_rawset(L, 1);
  return 0;
}
int setFn(lua_State* L) {
  lua_settable(L, 1);
  return 0;
}

int callableGc(lua_State* L) {
  static_cast<Slot*>(lua_touserdata(L, 1))->~Slot();
  return 0;
}

}  // namespace

// --- references ------------------------------------------------------------------------

void EnvCore::release(int ref) {
  // Neither of these two refs occupies a registry slot, and without a state there is nothing left
  // to free.
  if (ref == LUA_NOREF || ref == LUA_REFNIL || !L) return;
  if (std::this_thread::get_id() == mainThread) {
    luaL_unref(L, LUA_REGISTRYINDEX, ref);
    return;
  }
  // A Lua state must not be touched from a second thread, so the ref is queued until drainSlow
  // frees it.
  std::lock_guard lock(pendingMutex);
  pendingUnrefs.push_back(ref);
  hasPending.store(true, std::memory_order_release);
}

void EnvCore::drainSlow() {
  std::vector<int> batch;
  {
    std::lock_guard lock(pendingMutex);
    // Cleared under the same mutex that guards the queue: a ref added after the swap sets the flag
    // again and is not forgotten. The unrefs then run without holding up releasing threads.
    hasPending.store(false, std::memory_order_relaxed);
    batch.swap(pendingUnrefs);
  }
  if (!L) return;
  for (int ref : batch) luaL_unref(L, LUA_REGISTRYINDEX, ref);
}

LuaRef::Cell::~Cell() {
  // Copies of a LuaRef share one cell, so the registry slot is freed when the last copy goes.
  if (core) core->release(ref);
}

void LuaRef::push(lua_State* L) const {
  if (!state())
    lua_pushnil(L);
  else
    lua_rawgeti(L, LUA_REGISTRYINDEX, cell_->ref);
}

LuaRef LuaRef::fromStack(lua_State* L, int idx) {
  LuaRef r;
  // luaL_ref pops what it stores, so a copy is pushed and the caller's value stays at idx. A nil
  // yields LUA_REFNIL and takes no slot.
  lua_pushvalue(L, idx);
  const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
  r.cell_ = std::make_shared<Cell>(bridge(L).core, ref);
  return r;
}

int LuaRef::type() const {
  lua_State* L = state();
  if (!L || cell_->ref == LUA_REFNIL) return LUA_TNIL;
  lua_rawgeti(L, LUA_REGISTRYINDEX, cell_->ref);
  const int t = lua_type(L, -1);
  lua_pop(L, 1);
  return t;
}

bool LuaRef::isNil() const { return type() == LUA_TNIL; }
bool LuaRef::isTable() const { return type() == LUA_TTABLE; }
bool LuaRef::isFunction() const { return type() == LUA_TFUNCTION; }

bool LuaRef::operator==(const LuaRef& other) const {
  // Either side's state will do. An empty reference pushes nil, so it equals a reference to nil;
  // the comparison is raw and runs no __eq.
  lua_State* L = state() ? state() : other.state();
  if (!L) return true;  // both nil
  push(L);
  other.push(L);
  const bool same = lua_rawequal(L, -1, -2);
  lua_pop(L, 2);
  return same;
}

void LuaTable::setMetatable(const LuaTable& metatable) const {
  lua_State* L = detail::liveState(*this);
  StackRestore restore(L);
  push(L);
  if (!lua_istable(L, -1)) throw engine::InvalidOperationError("setMetatable: the value is not a table");
  metatable.push(L);
  // Nil is accepted and removes the current metatable.
  if (!lua_istable(L, -1) && !lua_isnil(L, -1)) throw engine::ArgumentError("setMetatable: metatable must be a table");
  lua_setmetatable(L, -2);
}

LuaTable LuaTable::metatable() const {
  lua_State* L = state();
  if (!L) return {};
  StackRestore restore(L);
  push(L);
  // Nothing is pushed when there is no metatable.
  if (!lua_getmetatable(L, -1)) return {};
  return LuaTable(LuaRef::fromStack(L, -1));
}

std::size_t LuaTable::length() const {
  lua_State* L = state();
  if (!L) return 0;
  StackRestore restore(L);
  push(L);
  // Raw length: a __len metamethod is not consulted.
  return lua_rawlen(L, -1);
}

namespace detail {

void throwGone() { throw engine::InvalidOperationError("the Lua value is empty or its environment is gone"); }

lua_State* liveState(const LuaRef& ref) {
  lua_State* L = ref.state();
  if (!L) throwGone();
  // Refs queued by other threads are freed here, before the state is used again.
  bridge(L).core->drainPending();
  return L;
}

StackGuard::StackGuard(lua_State* L) : L_(L), top_(lua_gettop(L)) {}
StackGuard::~StackGuard() { lua_settop(L_, top_); }

int beginCall(lua_State* L, const LuaRef& fn, int nargs, bool checkNil) {
  // Room for the arguments, the handler and the function, with one slot to spare: two arguments
  // ask for 5. The caller pushes the arguments after this returns, above the function.
  if (!lua_checkstack(L, nargs + 3)) throw std::runtime_error("Lua stack overflow");
  const int handler = pushMessageHandler(L);
  fn.push(L);
  if (checkNil) checkCallable(L);
  return handler;
}

void finishCall(lua_State* L, int nargs, int nresults, int handler) { pcallOrThrow(L, nargs, nresults, handler); }

std::vector<LuaRef> resultsAbove(lua_State* L, int handler) {
  std::vector<LuaRef> out;
  // The call has replaced function and arguments by its results, so they start just above the
  // handler: with the handler at 5 and the top at 7, values 6 and 7 are collected.
  for (int i = handler + 1; i <= lua_gettop(L); ++i) out.push_back(LuaRef::fromStack(L, i));
  return out;
}

void logCallbackFailure(const std::exception* e) noexcept {
  try {
    if (auto* luaError = dynamic_cast<const LuaError*>(e))
      engine::logFailure(luaError->message(), luaError->traceback());
    else if (e)
      engine::logError(std::string("Lua callback failed: ") + e->what());
    else
      engine::logError("Lua callback failed");
  } catch (...) {
  }
}

void logBadResult(lua_State* L, const BadArgument& e) noexcept {
  try {
    // Reads the offending value from the stack, so the caller must not have popped it yet.
    const engine::ArgumentError error(e.expected + " expected, got " + typeNameAt(L, e.index));
    logCallbackFailure(&error);
  } catch (...) {
  }
}

void checkCallable(lua_State* L) {
  // Only nil is refused here; other values go on to the call, as a table or userdata may have
  // __call.
  if (lua_type(L, -1) == LUA_TNIL) throw engine::InvalidOperationError("attempt to call a nil Lua value");
}

int messageHandler(lua_State* L) {
  const char* msg = lua_tostring(L, 1);
  if (!msg) {
    if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING)
      msg = lua_tostring(L, -1);
    else
      msg = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
  }
  // The handler runs before the stack unwinds, the only moment the failing frames can still be
  // listed; level 1 leaves out the handler itself. As it can return just one value, the traceback
  // travels through the registry.
  luaL_traceback(L, L, nullptr, 1);
  lua_rawsetp(L, LUA_REGISTRYINDEX, &g_tracebackKey);
  lua_pushstring(L, msg);
  return 1;
}

int pushMessageHandler(lua_State* L) {
  lua_pushcfunction(L, &messageHandler);
  return lua_gettop(L);
}

void throwLuaError(lua_State* L, int status) {
  std::string message;
  // Lua does not run the message handler for memory errors, so the text is supplied here.
  if (status == LUA_ERRMEM) {
    message = "not enough memory";
  } else if (const char* s = lua_tostring(L, -1)) {
    message = s;
  } else {
    message = std::string("(error object is a ") + luaL_typename(L, -1) + " value)";
  }
  std::string traceback;
  if (lua_rawgetp(L, LUA_REGISTRYINDEX, &g_tracebackKey) == LUA_TSTRING) traceback = lua_tostring(L, -1);
  // The lookup pushed either a string or nil, so there are two values to pop in both cases: that
  // one and the error object.
  lua_pop(L, 2);
  // Clears the traceback so that a later failure without one does not report this one.
  lua_pushnil(L);
  lua_rawsetp(L, LUA_REGISTRYINDEX, &g_tracebackKey);
  throw LuaError(std::move(message), std::move(traceback));
}

void pcallOrThrow(lua_State* L, int nargs, int nresults, int handler) {
  ScriptWatch& watch = *bridge(L).core->watch;
  watch.enter(L);
  const int status = lua_pcall(L, nargs, nresults, handler);
  // lua_pcall returns a status instead of jumping, so leave() matches enter() after a failure too;
  // the throw comes only afterwards.
  watch.leave(L);
  if (status != LUA_OK) throwLuaError(L, status);
}

void protectedGet(lua_State* L, bool raw) {
  const int handler = pushMessageHandler(L);
  // Expects table and key on top. With them at 4 and 5, the handler is pushed at 6 and moved to 4,
  // hence handler - 2; the function then goes to 5, below its arguments. The result replaces the
  // function and the handler stays beneath it.
  lua_insert(L, -3);
  lua_pushcfunction(L, raw ? &rawGetFn : &getFn);
  lua_insert(L, -3);
  pcallOrThrow(L, 2, 1, handler - 2);
}

void protectedSet(lua_State* L, bool raw) {
  const int handler = pushMessageHandler(L);
  // Same shuffle with table, key and value at 4, 5 and 6: the handler is pushed at 7 and ends at
  // 4, hence handler - 3.
  lua_insert(L, -4);
  lua_pushcfunction(L, raw ? &rawSetFn : &setFn);
  lua_insert(L, -4);
  pcallOrThrow(L, 3, 0, handler - 3);
}

}  // namespace detail

void pushCallableMetatable(lua_State* L) {
  if (lua_rawgetp(L, LUA_REGISTRYINDEX, &g_callableKey) == LUA_TTABLE) return;
  lua_pop(L, 1);
  lua_newtable(L);
  lua_pushcfunction(L, &callableGc);
  // Must be in place before the metatable is given to a userdata, since Lua marks an object for
  // finalization at that moment.
  lua_setfield(L, -2, "__gc");
  lua_pushstring(L, "callback");
  lua_setfield(L, -2, "__name");
  // Storing pops one copy; the other stays on top for the caller, as on the early return.
  lua_pushvalue(L, -1);
  lua_rawsetp(L, LUA_REGISTRYINDEX, &g_callableKey);
}

}  // namespace engine::lua
