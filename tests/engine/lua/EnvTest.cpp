// The environment: chunks and environments, require through the custom loader, print,
// references and callbacks, interfaces from tables, errors both ways, dispose.

#include <functional>
#include <string>
#include <thread>

#include "BridgeFixture.h"
#include "engine/lua/Publish.h"

using namespace bridgetest;
using engine::lua::LuaEnv;
using engine::lua::LuaError;
using engine::lua::LuaFunction;
using engine::lua::LuaRef;
using engine::lua::LuaTable;

namespace {

// The script's environment is a separate table whose metatable falls back to the real globals.
// Reads of absent keys pass through to the globals, while assignments land in the table itself
// because the metatable has no __newindex.
TEST(LuaEnvTest, ChunkRunsInItsEnvironmentTableWithGlobalsBehind) {
  LuaEnv env;
  LuaTable scriptEnv = env.newTable();
  LuaTable meta = env.newTable();
  meta.set("__index", env.globals());
  scriptEnv.setMetatable(meta);
  scriptEnv.set("designWidth", 1280);
  env.setGlobal("shared", "from globals");

  // The third argument stands in for the global table while the chunk runs. designWidth is found
  // in scriptEnv, so top becomes 1280 * 2 = 2560, and shared is absent there and comes through
  // __index.
  auto r = env.doString("top = designWidth * 2; return shared, top", "Main", scriptEnv);
  EXPECT_EQ(r.at(0).as<std::string>(), "from globals");
  EXPECT_EQ(r.at(1).as<int>(), 2560);
  EXPECT_EQ(scriptEnv.rawGet<int>("top"), 2560);  // top-level assignments stay in the env table
  // getGlobal looks in the real global table, so nil here shows that the script's assignment did
  // not leak to chunks that run without this environment.
  EXPECT_TRUE(env.getGlobal("top").isNil());
  // Reading through get() follows __index like a script does.
  EXPECT_EQ(scriptEnv.get<std::string>("shared"), "from globals");
  // rawGet skips the metatable, which shows that the value was looked up through the globals and
  // not copied into the environment table.
  EXPECT_TRUE(scriptEnv.rawGet("shared").isNil());
}

// Three kinds of failure arrive as the same C++ type: an error raised at run time, a chunk that
// does not compile, and an error value that is not a string.
TEST(LuaEnvTest, LuaErrorsBecomeLuaErrorWithMessageAndTraceback) {
  LuaEnv env;
  env.doString("function boom() error('it broke') end function outer() boom() end", "lib");
  try {
    // The failure starts two Lua calls deep, in boom below outer. The traceback can name boom only
    // if it is taken before the stack unwinds.
    env.getGlobal<LuaFunction>("outer").call();
    FAIL() << "no error";
  } catch (const LuaError& e) {
    // error() puts the chunk name and line in front of a string message. The whole library is one
    // line named "lib", hence "lib:1:".
    EXPECT_EQ(e.message(), "lib:1: it broke");
    EXPECT_NE(e.traceback().find("stack traceback:"), std::string::npos);
    EXPECT_NE(e.traceback().find("in function 'boom'"), std::string::npos) << e.traceback();
    // what() joins the message and the traceback with a newline, while message() gives the first
    // part alone.
    EXPECT_NE(std::string(e.what()).find("lib:1: it broke\nstack traceback:"), std::string::npos);
  }
  try {
    // This fails while compiling, before any of the chunk runs. Only the position is checked,
    // since the rest of the text is the parser's own wording.
    env.doString("local x = = 1", "bad");
    FAIL() << "no error";
  } catch (const LuaError& e) {
    EXPECT_NE(e.message().find("bad:1:"), std::string::npos) << e.message();
  }
  // Errors that are not strings still have a message.
  try {
    env.doString("error({})", "t");
    FAIL() << "no error";
  } catch (const LuaError& e) {
    EXPECT_EQ(e.message(), "(error object is a table value)");
  }
}

TEST(LuaEnvTest, CppExceptionsReachLuaAsCatchableErrors) {
  LuaEnv env;
  publishTestWorld(env);
  auto r = env.doString(R"(
    local ok, err = pcall(function() Widget.New():Fail('disk full') end)
    return ok, err
  )", "t");
  EXPECT_FALSE(r.at(0).as<bool>());
  EXPECT_EQ(r.at(1).as<std::string>(), "t:2: disk full");
  // The state is sound afterwards: a lot of failures leave nothing behind.
  env.doString("for i = 1, 1000 do pcall(Widget.New().Fail, Widget.New(), 'x') end", "t");
  // An empty stack after a thousand failed calls shows that neither the error path nor doString's
  // results leave values behind, which would otherwise pile up with every failure.
  EXPECT_EQ(lua_gettop(env.state()), 0);
}

TEST(LuaEnvTest, RequireUsesTheCustomLoaderAndReportsMissingModules) {
  LuaEnv env;
  std::vector<std::string> asked;
  // The loader has three outcomes: source text when it knows the module, nullopt when it does not,
  // and an exception when it knows the module but cannot deliver it. Each must lead to a different
  // result of require.
  env.addLoader([&](const std::string& name) -> std::optional<std::string> {
    asked.push_back(name);
    if (name == "ui.login.LoginView") return std::string("local M = {} M.title = 'login' return M");
    if (name == "broken") return std::string("return {");
    if (name == "cipher") throw engine::ArgumentError("cannot decipher cipher");
    return std::nullopt;
  });
  EXPECT_EQ(env.doString("return require('ui.login.LoginView').title", "t").at(0).as<std::string>(), "login");
  env.doString("require('ui.login.LoginView')", "t");  // cached by require
  // The second require finds the module's value in package.loaded and does not ask the loader
  // again, so the name was recorded once.
  EXPECT_EQ(asked.size(), 1u);

  // Returns a marker when nothing is raised, so a require that succeeds by mistake fails the
  // search below with readable output.
  auto errorOf = [&](const char* code) {
    try {
      env.doString(code, "t");
    } catch (const LuaError& e) {
      return e.message();
    }
    return std::string("<no error>");
  };
  // When no searcher has the module, the message gathers what each one reported, so it must show
  // both the preload table and the custom loader.
  const std::string missing = errorOf("require('no.such')");
  EXPECT_NE(missing.find("module 'no.such' not found:"), std::string::npos) << missing;
  EXPECT_NE(missing.find("no script 'no.such' from the script loader"), std::string::npos) << missing;
  EXPECT_NE(missing.find("no field package.preload['no.such']"), std::string::npos) << missing;
  // The loader did return text, but "return {" does not compile. This must be told apart from a
  // missing module, or the syntax error would stay hidden.
  EXPECT_NE(errorOf("require('broken')").find("error loading module 'broken' from the script loader"),
            std::string::npos);
  EXPECT_NE(errorOf("require('cipher')").find("cannot decipher cipher"), std::string::npos);
}

TEST(LuaEnvTest, PrintWritesAnInfoLine) {
  LuaEnv env;
  publishTestWorld(env);
  LogCapture log;
  env.doString("print('hello', 42, nil, true)", "t");
  ASSERT_FALSE(log.lines().empty());
  EXPECT_EQ(log.lines().back().type, engine::LogType::Info);
  // Each argument is turned into text as tostring does and joined with tabs. The nil in the middle
  // must not cut the line short.
  EXPECT_EQ(log.lines().back().message, "hello\t42\tnil\ttrue");
}

TEST(LuaEnvTest, CallbacksHoldTheirFunctionUntilDroppedThenItIsCollected) {
  LuaEnv env;
  publishTestWorld(env);
  auto w = std::make_shared<Widget>();
  env.setGlobal("w", w);
  // probe has weak values, so probe[1] does not keep f alive. Once the chunk ends its local is
  // gone, and the entry survives a collection only if C++ still holds the function.
  env.doString(R"(
    probe = setmetatable({}, { __mode = 'v' })
    received = nil
    local f = function(s) received = s end
    probe[1] = f
    w:Store(f)
  )", "t");
  // Weak entries are cleared only by a collection, so each check of probe needs a full one before
  // it, or it would prove nothing.
  env.fullGc();
  EXPECT_FALSE(env.doString("return probe[1] == nil", "t").at(0).as<bool>());  // held by C++
  w->Fire("done");
  EXPECT_EQ(env.getGlobal<std::string>("received"), "done");
  // Reading the field gives back the same Lua function.
  EXPECT_TRUE(env.doString("return w.onDone == probe[1]", "t").at(0).as<bool>());

  // Emptying the std::function drops the last strong hold on the Lua function, and the next full
  // collection can then clear the weak entry.
  w->onDone = nullptr;
  env.fullGc();
  EXPECT_TRUE(env.doString("return probe[1] == nil", "t").at(0).as<bool>());
}

TEST(LuaEnvTest, CallbackErrorsAreLoggedWithTracebackAndCallsAfterDisposeDoNothing) {
  auto env = std::make_unique<LuaEnv>();
  publishTestWorld(*env);
  auto w = std::make_shared<Widget>();
  env->setGlobal("w", w);
  // The function raises only for 'bad', and error() adds the position, which gives "cb:1: callback
  // failed: bad" in the log entry.
  env->doString("w:Store(function(s) if s == 'bad' then error('callback failed: ' .. s) end end)", "cb");
  LogCapture log;
  w->Fire("bad");  // does not throw
  ASSERT_FALSE(log.lines().empty());
  EXPECT_EQ(log.lines().back().type, engine::LogType::Exception);
  EXPECT_EQ(log.lines().back().message, "cb:1: callback failed: bad");
  EXPECT_NE(log.lines().back().stackTrace.find("stack traceback:"), std::string::npos);

  LuaRef kept = env->getGlobal("w");
  // dispose() runs while w still holds the callback and kept still refers to a Lua value. Both
  // outlive the Lua state and must cope with its absence: the callback does nothing and the
  // reference reads as nil.
  env->dispose();
  w->Fire("bad");  // environment gone: nothing happens
  EXPECT_TRUE(kept.isNil());
  EXPECT_THROW(env->doString("return 1"), engine::ObjectDisposedError);
  w->onDone = nullptr;  // releasing after dispose is harmless
}

// The inline call path of callbacks: what it must keep doing on every call.
TEST(LuaEnvTest, CallbacksLogBadResultsLeaveTheStackAndReleaseWhatOtherThreadsDropped) {
  LuaEnv env;
  lua_State* L = env.state();
  env.doString(R"(
    probe = setmetatable({}, { __mode = 'v' })
    probe[1] = {}
    function answer(v) if v < 0 then return 'no' end return v + 1 end
    -- Whether the probed table was collected, by a collection inside the call.
    function collected() collectgarbage() return probe[1] == nil end
  )", "cb");
  auto answer = env.getGlobal<std::function<int(int)>>("answer");
  // The stack height before the first callback. Every later call must return to it, whether it
  // succeeded or its result could not be converted.
  const int top = lua_gettop(L);
  LogCapture log;
  EXPECT_EQ(answer(1), 2);
  EXPECT_EQ(answer(-1), 0);  // a string where an integer is expected: logged, R{}
  EXPECT_EQ(log.lines().back().message, "Lua callback failed: integer expected, got string");
  EXPECT_EQ(lua_gettop(L), top);

  // A reference dropped on another thread is released before the callback runs.
  LuaRef held = env.doString("return probe[1]", "cb").at(0);
  // held still refers to the probed table, so the first call must find it alive even though the
  // function runs a full collection.
  auto collected = env.getGlobal<std::function<bool()>>("collected");
  EXPECT_FALSE(collected());
  // The reference is moved into the thread and reset there, and join() makes sure that is over
  // before the next call. That call has to carry out the release before it runs the function,
  // since the collection happens inside it.
  std::thread([ref = std::move(held)]() mutable { ref.reset(); }).join();
  EXPECT_TRUE(collected());
  EXPECT_EQ(lua_gettop(L), top);
}

// A callback made from a deep C frame: the stack check is skipped only for shallow ones.
TEST(LuaEnvTest, CallbacksFromADeepStackGrowIt) {
  LuaEnv env;
  lua_State* L = env.state();
  env.doString("function sum(a, b, c) return a + b + c end", "cb");
  auto sum = env.getGlobal<std::function<int(int, int, int)>>("sum");
  // With LUA_MINSTACK at 20 the depths are 0, 14, 15, 20 and 5000 occupied slots, so the callback
  // starts from an empty frame, from close to the guaranteed size, and from far beyond it.
  for (int depth : {0, LUA_MINSTACK - 6, LUA_MINSTACK - 5, LUA_MINSTACK, 5000}) {
    // lua_pushinteger does not check for room, so the space for the test's own values must be
    // reserved first. The callback has to find room for the function and its three arguments
    // itself.
    ASSERT_TRUE(lua_checkstack(L, depth));
    for (int i = 0; i < depth; ++i) lua_pushinteger(L, i);
    // Fill the frame to its guaranteed size and beyond, so nothing above the top is spare.
    EXPECT_EQ(sum(depth, 2, 3), depth + 5) << depth;
    // The callback may remove only what it pushed itself. The test's own values must still be
    // there: at depth 5000 the sum is 5005 and the height is 5000 again.
    EXPECT_EQ(lua_gettop(L), depth);
    lua_settop(L, 0);
  }
}

TEST(LuaEnvTest, CppCallbacksPushedToLuaAreCallable) {
  LuaEnv env;
  publishTestWorld(env);
  auto w = std::make_shared<Widget>();
  std::string got;
  w->onDone = [&](const std::string& s) { got = s; };
  env.setGlobal("w", w);
  // Reading the field hands Lua a callable value for the C++ function. Assigning that value back
  // exercises the opposite conversion, and the function must still work afterwards.
  env.doString("local f = w.onDone; f('from lua'); w.onDone = w.onDone", "t");
  EXPECT_EQ(got, "from lua");
  w->Fire("again");  // assigned back: still the C++ function
  EXPECT_EQ(got, "again");
}

TEST(LuaEnvTest, TablesImplementInterfaces) {
  LuaEnv env;
  publishTestWorld(env);
  // awake is defined with a colon and score with a dot and an explicit self. Both get the table as
  // their first argument, so calls through the interface must pass it.
  auto r = env.doString(R"(
    local node = { woke = 0 }
    function node:awake() self.woke = self.woke + 1 end
    function node.score(self, base) return base + self.woke end
    return node, { }
  )", "Node");
  auto node = env.as<INode>(r.at(0));
  ASSERT_TRUE(node);
  node->awake();
  // awake() has raised woke from 0 to 1, so the score is 10 + 1 = 11. The order of the two calls
  // matters.
  EXPECT_EQ(node->score(10), 11);
  // The count is read from the original table, which shows that the interface object works on that
  // table and not on a copy.
  EXPECT_EQ(LuaTable(r.at(0)).get<int>("woke"), 1);

  // A table without the functions still converts. The gap shows only when the missing function is
  // called, and the error then names the interface and the method.
  auto empty = env.as<INode>(r.at(1));
  ASSERT_TRUE(empty);
  try {
    empty->awake();
    FAIL() << "no error";
  } catch (const LuaError& e) {
    EXPECT_EQ(e.message(), "INode.awake: the table has no function 'awake'");
  }
  // A value that is not a table gives an empty result instead of an error, so callers can test it.
  EXPECT_FALSE(env.as<INode>(env.doString("return 5", "t").at(0)));
}

TEST(LuaEnvTest, ReferencesOutliveCallsAndGcTicksRun) {
  LuaEnv env;
  LuaTable t = env.newTable();
  t.set("n", 1);
  // C++ and the script now share one table: the script adds 1 to n, and the C++ reference sees 2.
  env.setGlobal("t", t);
  env.doString("t.n = t.n + 1; function add(a, b) return a + b end", "t");
  EXPECT_EQ(t.get<int>("n"), 2);
  auto add = env.getGlobal<LuaFunction>("add");
  EXPECT_EQ(add.call<int>(2, 3), 5);
  auto multi = add.callMulti(1, 1);
  ASSERT_EQ(multi.size(), 1u);
  EXPECT_EQ(multi[0].as<int>(), 2);
  EXPECT_THROW(env.getGlobal<LuaFunction>("missing").call(), engine::InvalidOperationError);

  // The tables become unreachable when garbage is set to nil. The memory is measured after that,
  // so the steps below have garbage to reclaim.
  env.doString("garbage = {} for i = 1, 10000 do garbage[i] = {} end garbage = nil", "t");
  const auto before = env.memoryInUse();
  // One step does only part of a collection cycle, so many are run before memory use is compared.
  for (int i = 0; i < 200; ++i) env.gcStep();
  EXPECT_LT(env.memoryInUse(), before);
  EXPECT_EQ(lua_gettop(env.state()), 0);
}

}  // namespace
