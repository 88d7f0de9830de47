#include "engine/lua/Sandbox.h"

#include <cstring>
#include <string>

#include "engine/lua/Glue.h"
#include "engine/lua/ScriptWatch.h"
#include "engine/storage/Files.h"

namespace engine::lua::detail {

namespace {

// --- files: through the engine's confinement --------------------------------------------

// Pushes the file system path that argument `arg` names, resolved and confined as the
// engine's file APIs do it (links resolved; writes in the data directory, reads there or in
// the package). Raises the refusal as a Lua error.
void pushConfinedPath(lua_State* L, int arg, bool write, const char* what) {
  std::size_t length = 0;
  const char* path = luaL_checklstring(L, arg, &length);
  boundary(L, nullptr, [&] {
    const auto resolved =
        Files::resolve(std::string_view(path, length), write ? Files::Access::Write : Files::Access::Read, what);
    lua_pushstring(L, resolved.c_str());
    return 1;
  });
}

// As pushConfinedPath, but a refusal leaves fail and the message (the convention of io.open
// and loadfile) and returns false.
bool pushConfinedPathOrFail(lua_State* L, int arg, bool write, const char* what) {
  std::size_t length = 0;
  const char* path = luaL_checklstring(L, arg, &length);
  bool ok = false;
  boundary(L, nullptr, [&] {
    try {
      const auto resolved =
          Files::resolve(std::string_view(path, length), write ? Files::Access::Write : Files::Access::Read, what);
      lua_pushstring(L, resolved.c_str());
      ok = true;
      return 1;
    } catch (const engine::ArgumentError& e) {
      luaL_pushfail(L);
      lua_pushstring(L, e.what());
      return 2;
    }
  });
  return ok;
}

// Calls the upvalue `original` with the values from `first` to the top; returns its results.
int callOriginal(lua_State* L, int original, int first) {
  lua_pushvalue(L, lua_upvalueindex(original));
  lua_insert(L, first);
  lua_call(L, lua_gettop(L) - first, LUA_MULTRET);
  return lua_gettop(L) - first + 1;
}

// load(chunk [, chunkname [, mode [, env]]]): text only, whatever the mode says.
int sandboxLoad(lua_State* L) {
  if (lua_gettop(L) < 3) lua_settop(L, 3);
  lua_pushliteral(L, "t");
  lua_replace(L, 3);
  return callOriginal(L, 1, 1);
}

// The loaded chunk with `env` as its first upvalue, or fail and the message.
int loaded(lua_State* L, int status, int env) {
  if (status != LUA_OK) {
    luaL_pushfail(L);
    lua_insert(L, -2);
    return 2;
  }
  if (env != 0) {
    lua_pushvalue(L, env);
    if (!lua_setupvalue(L, -2, 1)) lua_pop(L, 1);
  }
  return 1;
}

// loadfile(filename [, mode [, env]]): a confined file, text only. No file name would read
// standard input, so one is required.
int sandboxLoadfile(lua_State* L) {
  const int env = !lua_isnone(L, 3) ? 3 : 0;
  if (!pushConfinedPathOrFail(L, 1, false, "loadfile")) return 2;
  return loaded(L, luaL_loadfilex(L, lua_tostring(L, -1), "t"), env);
}

int dofileContinue(lua_State* L, int, lua_KContext) { return lua_gettop(L) - 1; }

// dofile(filename): a confined file, text only; its errors propagate.
int sandboxDofile(lua_State* L) {
  pushConfinedPath(L, 1, false, "dofile");
  lua_replace(L, 1);
  lua_settop(L, 1);
  if (luaL_loadfilex(L, lua_tostring(L, 1), "t") != LUA_OK) return lua_error(L);
  lua_callk(L, 0, LUA_MULTRET, 0, dofileContinue);
  return dofileContinue(L, 0, 0);
}

bool writes(const char* mode) { return std::strpbrk(mode, "wa+") != nullptr; }

// io.open(filename [, mode]): upvalue 1 is the library's open.
int sandboxOpen(lua_State* L) {
  const char* mode = luaL_optstring(L, 2, "r");
  if (!pushConfinedPathOrFail(L, 1, writes(mode), "io.open")) return 2;
  lua_replace(L, 1);
  lua_settop(L, 2);
  return callOriginal(L, 1, 1);
}

// io.lines(filename, ...): a file name is required (none would read standard input).
int sandboxLines(lua_State* L) {
  pushConfinedPath(L, 1, false, "io.lines");
  lua_replace(L, 1);
  return callOriginal(L, 1, 1);
}

// io.close(file): only the file given (none would close standard output).
int sandboxClose(lua_State* L) {
  luaL_checkudata(L, 1, LUA_FILEHANDLE);
  lua_settop(L, 1);
  return callOriginal(L, 1, 1);
}

// --- coroutines: resumed under the environment's watch ----------------------------------

// Moves `narg` values to `co` and resumes it: the number of results moved back, or -1 with
// the error message on top.
int resumeWatched(lua_State* L, lua_State* co, int narg) {
  if (!lua_checkstack(co, narg)) {
    lua_pushliteral(L, "too many arguments to resume");
    return -1;
  }
  lua_xmove(L, co, narg);
  ScriptWatch& watch = *bridge(L).core->watch;
  watch.prepareThread(co);
  int results = 0;
  watch.enter(co);
  const int status = lua_resume(co, L, narg, &results);
  watch.leave(co);
  if (status == LUA_OK || status == LUA_YIELD) {
    if (!lua_checkstack(L, results + 1)) {
      lua_pop(co, results);
      lua_pushliteral(L, "too many results to resume");
      return -1;
    }
    lua_xmove(co, L, results);
    return results;
  }
  lua_xmove(co, L, 1);
  return -1;
}

lua_State* coroutineArgument(lua_State* L, int arg) {
  lua_State* co = lua_tothread(L, arg);
  luaL_argexpected(L, co, arg, "coroutine");
  return co;
}

int sandboxResume(lua_State* L) {
  lua_State* co = coroutineArgument(L, 1);
  const int r = resumeWatched(L, co, lua_gettop(L) - 1);
  if (r < 0) {
    lua_pushboolean(L, 0);
    lua_insert(L, -2);
    return 2;
  }
  lua_pushboolean(L, 1);
  lua_insert(L, -(r + 1));
  return r + 1;
}

int wrapped(lua_State* L) {
  lua_State* co = lua_tothread(L, lua_upvalueindex(1));
  const int r = resumeWatched(L, co, lua_gettop(L));
  if (r >= 0) return r;
  int status = lua_status(co);
  if (status != LUA_OK && status != LUA_YIELD) {
    status = lua_resetthread(co);  // closes its to-be-closed variables
    lua_xmove(co, L, 1);
  }
  if (status != LUA_ERRMEM && lua_type(L, -1) == LUA_TSTRING) {
    luaL_where(L, 1);
    lua_insert(L, -2);
    lua_concat(L, 2);
  }
  return lua_error(L);
}

int sandboxWrap(lua_State* L) {
  luaL_checktype(L, 1, LUA_TFUNCTION);
  lua_State* co = lua_newthread(L);
  lua_pushvalue(L, 1);
  lua_xmove(L, co, 1);
  lua_pushcclosure(L, &wrapped, 1);
  return 1;
}

// --- assembling -------------------------------------------------------------------------

// Runs a library's opener and leaves its whole table on the stack, without registering it.
void openWhole(lua_State* L, lua_CFunction opener) {
  lua_pushcfunction(L, opener);
  lua_call(L, 0, 1);
}

// Registers the table on top as global `name` and package.loaded[name], and pops it.
void registerLibrary(lua_State* L, const char* name) {
  luaL_getsubtable(L, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
  lua_pushvalue(L, -2);
  lua_setfield(L, -2, name);
  lua_pop(L, 1);
  lua_setglobal(L, name);
}

// Copies field `name` of the table at `from` into the table on top.
void copyField(lua_State* L, int from, const char* name) {
  lua_getfield(L, from, name);
  lua_setfield(L, -2, name);
}

// Sets field `name` of the table on top to a closure of `fn` over field `original` of the
// table at `from`.
void setOverOriginal(lua_State* L, int from, const char* original, const char* name, lua_CFunction fn) {
  lua_getfield(L, from, original);
  lua_pushcclosure(L, fn, 1);
  lua_setfield(L, -2, name);
}

}  // namespace

void openSandbox(lua_State* L) {
  const int top = lua_gettop(L);

  // The pure libraries, whole.
  const luaL_Reg whole[] = {{LUA_GNAME, luaopen_base},         {LUA_LOADLIBNAME, luaopen_package},
                            {LUA_COLIBNAME, luaopen_coroutine}, {LUA_TABLIBNAME, luaopen_table},
                            {LUA_STRLIBNAME, luaopen_string},   {LUA_MATHLIBNAME, luaopen_math},
                            {LUA_UTF8LIBNAME, luaopen_utf8}};
  for (const auto& lib : whole) {
    luaL_requiref(L, lib.name, lib.func, 1);
    lua_pop(L, 1);
  }

  // The base library loads source text only, and files only where the file APIs may read.
  lua_pushglobaltable(L);
  setOverOriginal(L, -1, "load", "load", &sandboxLoad);
  lua_pushcfunction(L, &sandboxLoadfile);
  lua_setfield(L, -2, "loadfile");
  lua_pushcfunction(L, &sandboxDofile);
  lua_setfield(L, -2, "dofile");
  lua_pop(L, 1);

  // require: package.preload, then the environment's script loaders (added later); no file
  // searchers and no native modules.
  lua_getglobal(L, LUA_LOADLIBNAME);
  lua_getfield(L, -1, "searchers");
  lua_createtable(L, 2, 0);
  lua_rawgeti(L, -2, 1);
  lua_rawseti(L, -2, 1);
  lua_setfield(L, -3, "searchers");
  lua_pop(L, 1);
  for (const char* field : {"path", "cpath", "loadlib", "searchpath"}) {
    lua_pushnil(L);
    lua_setfield(L, -2, field);
  }
  lua_pop(L, 1);

  // Coroutines are resumed under the watch, so a stop or a time limit reaches them too.
  lua_getglobal(L, LUA_COLIBNAME);
  lua_pushcfunction(L, &sandboxResume);
  lua_setfield(L, -2, "resume");
  lua_pushcfunction(L, &sandboxWrap);
  lua_setfield(L, -2, "wrap");
  lua_pop(L, 1);

  // os: the clock and the calendar only.
  openWhole(L, luaopen_os);
  const int os = lua_gettop(L);
  lua_createtable(L, 0, 4);
  for (const char* field : {"time", "clock", "date", "difftime"}) copyField(L, os, field);
  registerLibrary(L, LUA_OSLIBNAME);
  lua_pop(L, 1);

  // io: confined open and lines, the handles they return, type and close of a handle.
  openWhole(L, luaopen_io);
  const int io = lua_gettop(L);
  lua_createtable(L, 0, 4);
  setOverOriginal(L, io, "open", "open", &sandboxOpen);
  setOverOriginal(L, io, "lines", "lines", &sandboxLines);
  setOverOriginal(L, io, "close", "close", &sandboxClose);
  copyField(L, io, "type");
  registerLibrary(L, LUA_IOLIBNAME);
  lua_pop(L, 1);

  // debug: the traceback only.
  openWhole(L, luaopen_debug);
  const int debug = lua_gettop(L);
  lua_createtable(L, 0, 1);
  copyField(L, debug, "traceback");
  registerLibrary(L, LUA_DBLIBNAME);
  lua_pop(L, 1);

  lua_settop(L, top);
}

}  // namespace engine::lua::detail
