#include "engine/lua/LuaEnv.h"

#include <cstdlib>
#include <thread>

#include "engine/lua/Glue.h"
#include "engine/lua/Sandbox.h"
#include "engine/lua/ScriptWatch.h"

namespace engine::lua {

namespace detail {
std::vector<PublishedType> describe(lua_State* L);
}  // namespace detail

namespace {

// print(...) writes one info line: the arguments through tostring, separated by tabs.
int luaPrint(lua_State* L) {
  const int n = lua_gettop(L);
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  for (int i = 1; i <= n; ++i) {
    if (i > 1) luaL_addchar(&b, '\t');
    // luaL_tolstring honours __tostring and leaves its text on top of the stack, where
    // luaL_addvalue takes it. Arguments are read by positive index because the buffer may keep
    // slots of its own above them.
    luaL_tolstring(L, i, nullptr);
    luaL_addvalue(&b);
  }
  luaL_pushresult(&b);
  size_t len = 0;
  const char* s = lua_tolstring(L, -1, &len);
  // s points into the string still on the stack, so nothing may pop it before the line is written.
  // The explicit length keeps text with embedded zeros whole.
  return boundary(L, nullptr, [&]() {
    engine::logInfo(std::string_view(s, len));
    return 0;
  });
}

}  // namespace

// warn(...): off until "@on", as in the stand-alone interpreter; pieces of one warning are
// joined and logged as one line.
void LuaEnv::onWarning(void* ud, const char* message, int toBeContinued) {
  auto& w = *static_cast<LuaEnv::Warnings*>(ud);
  try {
    if (w.pending.empty() && !toBeContinued && message[0] == '@') {
      if (std::string_view(message) == "@on") w.on = true;
      if (std::string_view(message) == "@off") w.on = false;
      return;
    }
    w.pending += message;
    if (toBeContinued) return;
    if (w.on) engine::logWarning("[Lua] warning: " + w.pending);
    w.pending.clear();
  } catch (...) {
  }
}

namespace {

int onPanic(lua_State* L) {
  const char* msg = lua_tostring(L, -1);
  engine::logError(std::string("Lua panic: ") + (msg ? msg : "(no message)"));
  return 0;  // Lua aborts
}

}  // namespace

// The allocator: growth past the ceiling fails while scripts run, which Lua reports as a
// "not enough memory" error of the run. Host code that pushes values outside a run is not
// refused, since a Lua error there would have no protected call to land in.
void* LuaEnv::allocate(void* ud, void* block, std::size_t oldSize, std::size_t newSize) {
  auto& a = *static_cast<Allocation*>(ud);
  const std::size_t old = block ? oldSize : 0;
  if (newSize == 0) {
    std::free(block);
    a.used -= old;
    return nullptr;
  }
  if (newSize > old && a.watch && a.watch->running() && a.used - old + newSize > a.limit) return nullptr;
  void* grown = std::realloc(block, newSize);
  if (grown) a.used = a.used - old + newSize;
  return grown;
}

LuaEnv::LuaEnv() {
  allocation_ = std::make_unique<Allocation>();
  L_ = lua_newstate(&LuaEnv::allocate, allocation_.get());
  if (!L_) throw std::runtime_error("cannot create a Lua state");
  lua_setwarnf(L_, &onWarning, &warnings_);
  core_ = std::make_shared<EnvCore>();
  core_->L = L_;
  core_->mainThread = std::this_thread::get_id();
  bridge_ = std::make_unique<Bridge>();
  bridge_->core = core_;
  watch_ = std::make_unique<ScriptWatch>(L_);
  core_->watch = watch_.get();
  allocation_->watch = watch_.get();
  *static_cast<Bridge**>(lua_getextraspace(L_)) = bridge_.get();
  lua_atpanic(L_, &onPanic);
  detail::openSandbox(L_);
  installBuiltins();
}

LuaEnv::~LuaEnv() { dispose(); }

void LuaEnv::dispose() {
  if (!L_) return;
  lua_State* L = L_;
  // References see the environment as gone from here on, also those released by __gc.
  core_->L = nullptr;
  L_ = nullptr;
  // The watchdog goes first: it must not touch a state being closed. Finalizers still run
  // under the watch, so they stay within the memory ceiling.
  watch_->stopWatchdog();
  watch_->enter(L);
  lua_close(L);
  bridge_.reset();
  allocation_->watch = nullptr;
  core_->watch = nullptr;  // the core outlives the environment in references
  watch_.reset();
}

lua_State* LuaEnv::state() const {
  if (!L_) throw engine::ObjectDisposedError("the Lua environment is disposed");
  return L_;
}

void LuaEnv::installBuiltins() {
  lua_pushcfunction(L_, &luaPrint);
  lua_setglobal(L_, "print");
}

void LuaEnv::addLoader(Loader loader) {
  lua_State* L = state();
  loaders_.push_back(std::move(loader));
  // One searcher serves the whole list: the first loader installs it, later ones only need to be
  // in loaders_.
  if (loaders_.size() > 1) return;
  // Our searcher goes second: after package.preload, before the file searchers.
  StackRestore restore(L);
  lua_getglobal(L, "package");
  if (lua_getfield(L, -1, "searchers") != LUA_TTABLE) throw engine::InvalidOperationError("package.searchers is missing");
  const auto n = static_cast<lua_Integer>(lua_rawlen(L, -1));
  // Shifts from the top down so that no entry is overwritten before it is moved. With four
  // searchers, 4 goes to 5, 3 to 4 and 2 to 3, which frees slot 2.
  for (lua_Integer i = n; i >= 2; --i) {
    lua_rawgeti(L, -1, i);
    lua_rawseti(L, -2, i + 1);
  }
  // The closure keeps a bare pointer to this environment, which works because LuaEnv cannot be
  // copied and closes the state in its destructor.
  lua_pushlightuserdata(L, this);
  lua_pushcclosure(L, &LuaEnv::searcher, 1);
  lua_rawseti(L, -2, 2);
}

// Follows the searcher protocol of require: a compiled chunk plus an extra value (the module name)
// when found, or a string saying why not, which require adds to its own message. The first loader
// with an answer wins, and source that does not compile raises an error instead of passing to the
// next loader.
int LuaEnv::searcher(lua_State* L) {
  auto* self = static_cast<LuaEnv*>(lua_touserdata(L, lua_upvalueindex(1)));
  if (lua_type(L, 1) != LUA_TSTRING) return luaL_error(L, "module name must be a string");
  return boundary(L, nullptr, [&]() -> int {
    const std::string name = lua_tostring(L, 1);
    for (auto& loader : self->loaders_) {
      std::optional<std::string> source = loader(name);
      if (!source) continue;
      const std::string chunkName = "@" + name;
      if (luaL_loadbufferx(L, source->data(), source->size(), chunkName.c_str(), "t") != LUA_OK) {
        // The text is copied before the pop, since Lua may free the string once it leaves the
        // stack.
        std::string error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
        lua_pop(L, 1);
        throw std::runtime_error("error loading module '" + name + "' from the script loader:\n\t" + error);
      }
      lua_pushstring(L, name.c_str());
      return 2;
    }
    lua_pushfstring(L, "no script '%s' from the script loader", name.c_str());
    return 1;
  });
}

std::vector<LuaRef> LuaEnv::doString(std::string_view chunk, std::string_view chunkName, const LuaTable& env) {
  lua_State* L = state();
  core_->drainPending();
  StackRestore restore(L);
  const int handler = detail::pushMessageHandler(L);
  std::string name;
  name.reserve(chunkName.size() + 1);
  name.append("@").append(chunkName);
  // Text only: a precompiled chunk from outside could break the VM. Compiling counts as part
  // of the run, so its memory is within the ceiling.
  watch_->enter(L);
  const int status = luaL_loadbufferx(L, chunk.data(), chunk.size(), name.c_str(), "t");
  watch_->leave(L);
  if (status != LUA_OK) {
    std::string message = lua_tostring(L, -1) ? lua_tostring(L, -1) : "cannot load chunk";
    throw LuaError(std::move(message), "");
  }
  if (env.state()) {
    if (env.type() != LUA_TTABLE) throw engine::ArgumentError("doString: the environment must be a table");
    env.push(L);
    if (!lua_setupvalue(L, -2, 1)) lua_pop(L, 1);
  }
  detail::pcallOrThrow(L, 0, LUA_MULTRET, handler);
  std::vector<LuaRef> results;
  for (int i = handler + 1; i <= lua_gettop(L); ++i) results.push_back(LuaRef::fromStack(L, i));
  return results;
}

LuaTable LuaEnv::globals() const {
  lua_State* L = state();
  lua_pushglobaltable(L);
  LuaTable t(LuaRef::fromStack(L, -1));
  lua_pop(L, 1);
  return t;
}

LuaTable LuaEnv::newTable() const {
  lua_State* L = state();
  lua_newtable(L);
  LuaTable t(LuaRef::fromStack(L, -1));
  lua_pop(L, 1);
  return t;
}

std::vector<LuaRef> LuaEnv::doStringWithin(double seconds, std::string_view chunk, std::string_view chunkName,
                                          const LuaTable& env) {
  state();
  watch_->beginBudget(seconds);
  try {
    auto results = doString(chunk, chunkName, env);
    watch_->endBudget();
    return results;
  } catch (...) {
    watch_->endBudget();
    throw;
  }
}

void LuaEnv::watchRuns(double warnAfterSeconds) {
  state();
  watch_->startWatchdog(warnAfterSeconds);
}

void LuaEnv::setMemoryLimit(std::size_t bytes) { allocation_->limit = bytes; }
std::size_t LuaEnv::memoryLimit() const { return allocation_->limit; }

// Finalizers run inside collections: they count as runs, under the ceiling and the watch.
void LuaEnv::gcStep() {
  lua_State* L = state();
  core_->drainPending();
  watch_->enter(L);
  lua_gc(L, LUA_GCSTEP, 0);
  watch_->leave(L);
}

void LuaEnv::fullGc() {
  lua_State* L = state();
  core_->drainPending();
  watch_->enter(L);
  lua_gc(L, LUA_GCCOLLECT);
  watch_->leave(L);
}

std::size_t LuaEnv::memoryInUse() const {
  lua_State* L = state();
  // Lua reports whole kilobytes and the remaining bytes separately: 23 and 512 give 23 * 1024 +
  // 512 = 24064.
  return static_cast<std::size_t>(lua_gc(L, LUA_GCCOUNT)) * 1024 + static_cast<std::size_t>(lua_gc(L, LUA_GCCOUNTB));
}

std::vector<PublishedType> LuaEnv::published() const {
  lua_State* L = state();
  StackRestore restore(L);
  return detail::describe(L);
}

}  // namespace engine::lua
