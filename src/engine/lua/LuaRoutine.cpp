#include "engine/lua/LuaRoutine.h"

#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Result.h"
#include "engine/lua/Glue.h"
#include "engine/lua/ScriptWatch.h"

namespace engine::lua {

namespace {

bool truthy(const LuaRef& value) { return value.type() != LUA_TNIL && !(value.type() == LUA_TBOOLEAN && !value.as<bool>()); }

// Reads `field` of a value through its metamethods; an error (a destroyed object) gives nil.
LuaRef fieldOf(const LuaRef& value, const char* field) {
  try {
    return LuaTable(value).get<LuaRef>(field);
  } catch (const std::exception&) {
    return LuaRef();
  }
}

// The wait a yielded value asks for, or (as the reason) the type of a value that asks for none we know.
Result<RoutineWait> waitFor(lua_State* co, int idx) {
  if (lua_isnoneornil(co, idx)) return nextFrame().wait;
  if (Stack<WaitForSeconds>::is(co, idx)) return waitSeconds(Stack<WaitForSeconds>::get(co, idx).seconds).wait;
  if (Stack<WaitForRealSeconds>::is(co, idx))
    return waitRealSeconds(Stack<WaitForRealSeconds>::get(co, idx).seconds).wait;
  LuaFunction condition;
  if (Stack<WaitUntil>::is(co, idx)) {
    condition = Stack<WaitUntil>::get(co, idx).condition;
  } else if (lua_isfunction(co, idx)) {
    condition = LuaFunction(LuaRef::fromStack(co, idx));
  }
  if (condition.isFunction()) {
    return waitUntil([condition] {
      try {
        return truthy(condition.call<LuaRef>());
      } catch (const LuaError& e) {
        engine::logException("a routine's wait condition failed: " + e.message(), e.traceback());
        return true;  // the wait ends; the routine goes on
      }
    }).wait;
  }
  const int type = lua_type(co, idx);
  if (type == LUA_TUSERDATA || type == LUA_TTABLE) {
    LuaRef value = LuaRef::fromStack(co, idx);
    if (fieldOf(value, "isDone").type() == LUA_TBOOLEAN)
      return waitUntil([value] {
        LuaRef done = fieldOf(value, "isDone");
        return done.type() != LUA_TBOOLEAN || done.as<bool>();
      }).wait;
  }
  return Failure(detail::typeNameAt(co, idx));
}

// The coroutine of a routine: the reference keeps the thread alive, and the thread's own
// state is used directly, so nothing is pushed onto a state that may be running Lua.
struct Thread {
  LuaRef ref;
  lua_State* co = nullptr;
};

// Runs the coroutine up to its next yield: the wait it asks for, or nothing once it has
// ended (returned, failed, or its environment is gone).
std::optional<RoutineWait> resume(const Thread& thread) {
  if (!thread.co || !thread.ref.state()) return std::nullopt;
  lua_State* co = thread.co;
  int results = 0;
  // The first resume finds the body alone on the thread's stack; later ones pass nothing back.
  ScriptWatch& watch = *bridge(co).core->watch;
  watch.prepareThread(co);
  watch.enter(co);
  const int status = lua_resume(co, nullptr, 0, &results);
  watch.leave(co);
  if (status == LUA_OK) {
    lua_settop(co, 0);
    return std::nullopt;
  }
  if (status != LUA_YIELD) {
    const char* msg = lua_tostring(co, -1);
    std::string message = msg ? msg : std::string("(error object is a ") + luaL_typename(co, -1) + " value)";
    luaL_traceback(co, co, nullptr, 0);
    std::string traceback = lua_tostring(co, -1) ? lua_tostring(co, -1) : "";
    lua_settop(co, 0);
    engine::logException("a Lua routine failed: " + message, traceback);
    return std::nullopt;
  }
  std::string why;
  std::optional<RoutineWait> wait;
  try {
    // The first yielded value counts; none at all waits for the next frame.
    if (results == 0)
      wait = nextFrame().wait;
    else if (auto asked = waitFor(co, lua_gettop(co) - results + 1))
      wait = std::move(*asked);
    else
      why = asked.error();
  } catch (const std::exception& e) {
    why = e.what();
  }
  lua_pop(co, results);
  if (!wait) engine::logError("a Lua routine yielded a " + why + ", which it cannot wait for; the routine ends");
  return wait;
}

}  // namespace

Routine luaRoutine(LuaFunction body) {
  Thread thread;
  if (lua_State* L = body.state()) {
    thread.co = lua_newthread(L);
    thread.ref = LuaRef::fromStack(L, -1);
    lua_pop(L, 1);
    body.push(thread.co);
  }
  body.reset();
  for (;;) {
    std::optional<RoutineWait> wait = resume(thread);
    if (!wait) co_return;
    // A named awaiter: GCC 12 may destroy a temporary of a co_await expression twice, and this
    // one holds a condition with references into Lua.
    RoutineAwaiter awaiter{std::move(*wait)};
    co_await awaiter;
  }
}

}  // namespace engine::lua
