/*
 * Owns one Lua state from creation to close and runs text chunks in it. The constructor ties the
 * state to a shared core and a bridge, opens the standard libraries and then puts its own print in
 * place; dispose undoes this in reverse. Work on an environment starts at state(), which throws
 * once L_ is null, so a disposed environment is refused before Lua is touched. Sources for require
 * come from the loaders_ list, walked by a single searcher placed in package.searchers.
 */
#include "engine/lua/LuaEnv.h"

#include <thread>

#include "engine/lua/Glue.h"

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

int onPanic(lua_State* L) {
  const char* msg = lua_tostring(L, -1);
  engine::logError(std::string("Lua panic: ") + (msg ? msg : "(no message)"));
  return 0;  // Lua aborts
}

}  // namespace

// The bridge pointer goes into the state's extra space before any library or binding can look for
// it. installBuiltins comes after luaL_openlibs, whose base library would otherwise overwrite
// print.
LuaEnv::LuaEnv() {
  L_ = luaL_newstate();
  if (!L_) throw std::runtime_error("cannot create a Lua state");
  core_ = std::make_shared<EnvCore>();
  core_->L = L_;
  core_->mainThread = std::this_thread::get_id();
  bridge_ = std::make_unique<Bridge>();
  bridge_->core = core_;
  *static_cast<Bridge**>(lua_getextraspace(L_)) = bridge_.get();
  lua_atpanic(L_, &onPanic);
  luaL_openlibs(L_);
  installBuiltins();
}

LuaEnv::~LuaEnv() { dispose(); }

void LuaEnv::dispose() {
  if (!L_) return;
  lua_State* L = L_;
  // References see the environment as gone from here on, also those released by __gc.
  core_->L = nullptr;
  L_ = nullptr;
  // Closing runs the remaining __gc methods while the extra space still points at the bridge, so
  // the bridge is released only afterwards.
  lua_close(L);
  bridge_.reset();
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
  // Text only: a precompiled chunk from outside could break the VM.
  int status = luaL_loadbufferx(L, chunk.data(), chunk.size(), name.c_str(), "t");
  if (status != LUA_OK) {
    std::string message = lua_tostring(L, -1) ? lua_tostring(L, -1) : "cannot load chunk";
    // A chunk that does not compile has run nothing, so the traceback is empty and what() is the
    // message alone.
    throw LuaError(std::move(message), "");
  }
  // A default LuaTable has no state and means the global table. For a loaded chunk, upvalue 1 is
  // _ENV; lua_setupvalue pops the table only on success, hence the pop on failure.
  if (env.state()) {
    if (env.type() != LUA_TTABLE) throw engine::ArgumentError("doString: the environment must be a table");
    env.push(L);
    if (!lua_setupvalue(L, -2, 1)) lua_pop(L, 1);
  }
  detail::pcallOrThrow(L, 0, LUA_MULTRET, handler);
  std::vector<LuaRef> results;
  // The results replace the chunk just above the handler. With the handler at 1, the chunk sat at
  // 2 and two results are at 2 and 3.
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

void LuaEnv::gcStep() {
  lua_State* L = state();
  core_->drainPending();
  lua_gc(L, LUA_GCSTEP, 0);
}

void LuaEnv::fullGc() {
  lua_State* L = state();
  core_->drainPending();
  lua_gc(L, LUA_GCCOLLECT);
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
