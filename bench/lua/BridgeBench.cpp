// Bound calls against hand-written lua_CFunctions doing the same work, side by side, and a
// Lua loop in a plain VM against the sandboxed environment. Each Lua loop runs kLoop calls
// (steps); the rows at the end give bridge time / hand time.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/lua/LuaVm.h"
#include "engine/lua/Publish.h"
#include "support/BenchRows.h"

namespace {

// The Lua script repeats this number as N. Change both together, or the times per call and the
// item counts come out wrong.
constexpr int kLoop = 1000;

// Both bindings call these same small methods, so the difference in time comes from the binding.
// Tick changes n, and Sum3 and Take add it to their results.
struct Counter {
  int n = 0;
  int x = 0;
  void Tick() { ++n; }
  int Sum3(int a, int b, int c) { return a + b + c + n; }
  std::size_t Take(const std::string& s) { return s.size() + static_cast<std::size_t>(n); }
};

// --- the hand-written binding ------------------------------------------------------------

Counter* check(lua_State* L) { return *static_cast<Counter**>(luaL_checkudata(L, 1, "HandCounter")); }
int handTick(lua_State* L) {
  check(L)->Tick();
  return 0;
}
int handSum3(lua_State* L) {
  Counter* c = check(L);
  lua_pushinteger(L, c->Sum3(int(luaL_checkinteger(L, 2)), int(luaL_checkinteger(L, 3)), int(luaL_checkinteger(L, 4))));
  return 1;
}
// Building the string from pointer and length keeps embedded zeros and gives Take the std::string
// its parameter needs.
int handTake(lua_State* L) {
  Counter* c = check(L);
  size_t len;
  const char* s = luaL_checklstring(L, 2, &len);
  lua_pushinteger(L, lua_Integer(c->Take(std::string(s, len))));
  return 1;
}
// Fields are tried first, then the methods table held as upvalue 1. For o:Tick() the comparison
// with "x" fails, a copy of the key is pushed, and the raw get replaces it with the function, or
// with nil for an unknown name.
int handIndex(lua_State* L) {
  Counter* c = check(L);
  const char* k = lua_tostring(L, 2);
  if (k && std::strcmp(k, "x") == 0) {
    lua_pushinteger(L, c->x);
    return 1;
  }
  lua_pushvalue(L, 2);
  lua_rawget(L, lua_upvalueindex(1));
  return 1;
}
int handNewIndex(lua_State* L) {
  Counter* c = check(L);
  const char* k = lua_tostring(L, 2);
  if (k && std::strcmp(k, "x") == 0) {
    c->x = int(luaL_checkinteger(L, 3));
    return 0;
  }
  // luaL_error jumps out to the enclosing protected call; the return only satisfies the compiler.
  return luaL_error(L, "no field %s", k);
}

// The leanest hand-written form, for reference: methods only, __index is the methods table.
int plainTick(lua_State* L) {
  (*static_cast<Counter**>(luaL_checkudata(L, 1, "PlainCounter")))->Tick();
  return 0;
}
// With a table as __index, Lua finds the method without calling into C. The first setfield stores
// plainTick in the methods table, the second moves that table into the metatable. The userdata
// holds only a pointer, so the Counter must outlive its use from Lua.
void publishPlain(lua_State* L, Counter* c) {
  luaL_newmetatable(L, "PlainCounter");
  lua_newtable(L);
  lua_pushcfunction(L, plainTick);
  lua_setfield(L, -2, "Tick");
  lua_setfield(L, -2, "__index");
  lua_pop(L, 1);
  *static_cast<Counter**>(lua_newuserdatauv(L, sizeof(Counter*), 0)) = c;
  luaL_setmetatable(L, "PlainCounter");
  lua_setglobal(L, "plain");
}

void publishHand(lua_State* L, Counter* c) {
  luaL_newmetatable(L, "HandCounter");
  lua_newtable(L);
  const luaL_Reg methods[] = {{"Tick", handTick}, {"Sum3", handSum3}, {"Take", handTake}, {nullptr, nullptr}};
  luaL_setfuncs(L, methods, 0);
  // The closure takes the methods table off the stack as its upvalue 1, which is where handIndex
  // looks. That leaves the metatable on top for the two setfield calls.
  lua_pushcclosure(L, handIndex, 1);
  lua_setfield(L, -2, "__index");
  lua_pushcfunction(L, handNewIndex);
  lua_setfield(L, -2, "__newindex");
  lua_pop(L, 1);
  *static_cast<Counter**>(lua_newuserdatauv(L, sizeof(Counter*), 0)) = c;
  luaL_setmetatable(L, "HandCounter");
  lua_setglobal(L, "hand");
}

// --- the fixture ---------------------------------------------------------------------------

// The Lua code of the loop pair: pure VM instructions, no call out of Lua.
constexpr const char* kLuaLoop = R"(
  function luaLoop() local s = 0 for i = 1, 1000 do s = s + i % 7 end return s end  -- kLoop
)";

struct World {
  engine::lua::LuaEnv env;
  lua_State* plain = luaL_newstate();  // a VM without the sandbox, for the loop pair
  Counter handObject, bridgeObject;
  World() {
    // As the game's VM has it: the watchdog runs beside the scripts.
    env.watchRuns(engine::lua::LuaVm::kLongRunWarningSeconds);
    luaL_openlibs(plain);
    luaL_dostring(plain, kLuaLoop);
    env.doString(kLuaLoop, "loop");
    engine::lua::Publisher(env)
        .publish<Counter>("Counter")
        .method("Tick", &Counter::Tick)
        .method("Sum3", &Counter::Sum3)
        .method("Take", &Counter::Take)
        .field("x", &Counter::x);
    publishHand(env.state(), &handObject);
    publishPlain(env.state(), &handObject);
    env.setGlobal("bridge", &bridgeObject);
    env.doString(R"(
      local N = 1000  -- kLoop
      function loops(o)
        return {
          tick = function() for i = 1, N do o:Tick() end end,
          sum3 = function() for i = 1, N do o:Sum3(i, 2, 3) end end,
          take = function() for i = 1, N do o:Take('hello') end end,
          read = function() local s = 0 for i = 1, N do s = s + o.x end return s end,
          write = function() for i = 1, N do o.x = i end end,
        }
      end
      handLoops, bridgeLoops = loops(hand), loops(bridge)
      plainLoops = { tick = function() local o = plain for i = 1, N do o:Tick() end end }
      function callback(v) return v + 1 end
    )", "bench");
  }
};

// Built by whichever benchmark asks first, ahead of its timed loop, then shared by all of them.
// State carries over between runs: n keeps growing, and the hand and plain globals share one
// Counter.
World& world() {
  static World* w = new World();  // lives for the process
  return *w;
}

void runFunction(benchmark::State& state, lua_State* L) {
  const int fn = lua_gettop(L);
  for (auto _ : state) {
    lua_pushvalue(L, fn);
    if (lua_pcall(L, 0, 0, 0) != LUA_OK) {
      state.SkipWithError(lua_tostring(L, -1));
      break;
    }
  }
  lua_settop(L, 0);
  state.SetItemsProcessed(state.iterations() * kLoop);
}

void runLoop(benchmark::State& state, const char* set, const char* name) {
  lua_State* L = world().env.state();
  lua_getglobal(L, set);
  lua_getfield(L, -1, name);
  runFunction(state, L);
}

}  // namespace

// The reporter pairs results by these two prefixes, so what follows them must be identical.
// PAIR(FieldRead, "read") defines BM_Hand_FieldRead and BM_Bridge_FieldRead.
#define PAIR(NAME, KEY)                                                                      \
  static void BM_Hand_##NAME(benchmark::State& s) { runLoop(s, "handLoops", KEY); }        \
  static void BM_Bridge_##NAME(benchmark::State& s) { runLoop(s, "bridgeLoops", KEY); }    \
  BENCHMARK(BM_Hand_##NAME);                                                                \
  BENCHMARK(BM_Bridge_##NAME);

PAIR(MethodNoArgs, "tick")
PAIR(MethodThreeInts, "sum3")
PAIR(MethodString, "take")
PAIR(FieldRead, "read")
PAIR(FieldWrite, "write")

// Against the methods-only form (no fields possible): for reference.
static void BM_Hand_MethodNoArgsTableIndex(benchmark::State& s) { runLoop(s, "plainLoops", "tick"); }
// The same loop as BM_Bridge_MethodNoArgs, registered again under the name the reporter needs to
// pair with the table form.
static void BM_Bridge_MethodNoArgsTableIndex(benchmark::State& s) { runLoop(s, "bridgeLoops", "tick"); }
BENCHMARK(BM_Hand_MethodNoArgsTableIndex);
BENCHMARK(BM_Bridge_MethodNoArgsTableIndex);

// kLoop steps of a Lua loop in a plain VM (luaL_openlibs, no hook) against the sandboxed
// environment with its watchdog: what the sandbox costs Lua code (a count hook would double it).
static void BM_Hand_LuaLoop(benchmark::State& s) {
  lua_State* L = world().plain;
  lua_getglobal(L, "luaLoop");
  runFunction(s, L);
}
static void BM_Bridge_LuaLoop(benchmark::State& s) {
  lua_State* L = world().env.state();
  lua_getglobal(L, "luaLoop");
  runFunction(s, L);
}
BENCHMARK(BM_Hand_LuaLoop);
BENCHMARK(BM_Bridge_LuaLoop);

// C++ calling a Lua function kLoop times: raw API against a bridged std::function. Both
// do what a callback must: a traceback handler for the error log, a checked status and a
// checked result.
int traceback(lua_State* L) {
  // The error message is at index 1. Level 1 starts the trace at the function that raised the
  // error, leaving out this handler.
  luaL_traceback(L, L, lua_tostring(L, 1), 1);
  return 1;
}
static void BM_Hand_Callback(benchmark::State& state) {
  lua_State* L = world().env.state();
  lua_getglobal(L, "callback");
  // luaL_ref pops the function and keeps it in the registry, so the loop fetches it by integer
  // instead of by global name.
  const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
  long sum = 0;
  for (auto _ : state) {
    for (int i = 0; i < kLoop; ++i) {
      lua_pushcfunction(L, traceback);
      lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
      lua_pushinteger(L, i);
      // The stack holds handler, function and argument, so -3 is the handler. A successful call
      // leaves handler and result, and the pop of two below removes both; otherwise the stack
      // would grow with each call.
      if (lua_pcall(L, 1, 1, -3) != LUA_OK) std::abort();
      if (!lua_isinteger(L, -1)) std::abort();
      sum += long(lua_tointeger(L, -1));
      lua_pop(L, 2);
    }
  }
  benchmark::DoNotOptimize(sum);
  luaL_unref(L, LUA_REGISTRYINDEX, ref);
  state.SetItemsProcessed(state.iterations() * kLoop);
}
static void BM_Bridge_Callback(benchmark::State& state) {
  // The conversion to std::function happens once, outside the timing. As in the hand version, i
  // from 0 to 999 adds 500500 to the sum per iteration.
  auto fn = world().env.getGlobal<std::function<int(int)>>("callback");
  long sum = 0;
  for (auto _ : state) {
    for (int i = 0; i < kLoop; ++i) sum += fn(i);
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * kLoop);
}
BENCHMARK(BM_Hand_Callback);
BENCHMARK(BM_Bridge_Callback);

int main(int argc, char** argv) {
  // One row per pair: bridge time against the hand-written binding doing the same work.
  std::vector<bench::RowSpec> rows;
  for (const char* pair : {"MethodNoArgs", "MethodThreeInts", "MethodString", "FieldRead", "FieldWrite",
                           "MethodNoArgsTableIndex", "LuaLoop", "Callback"}) {
    std::optional<double> goal;
    if (std::strcmp(pair, "Callback") == 0) goal = 1.2;
    rows.push_back(bench::timeRatio(std::string("lua/") + pair, std::string("BM_Bridge_") + pair,
                                    std::string("BM_Hand_") + pair, "hand-written C API", goal, "us"));
  }
  // Pairs run interleaved and repeated: the machine may be busy, and a ratio of medians taken
  // side by side is what we want to read.
  return bench::main(argc, argv, rows,
                     {"--benchmark_repetitions=5", "--benchmark_enable_random_interleaving=true",
                      "--benchmark_report_aggregates_only=true"});
}
