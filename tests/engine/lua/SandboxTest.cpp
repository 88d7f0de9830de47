// What scripts can reach: the standard library as the sandbox gives it, what it refuses
// (one chunk per row, with the error it must give), the time limit of a run, the watchdog's
// warning and stop, and the memory ceiling.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/lua/LuaEnv.h"
#include "engine/lua/LuaError.h"
#include "engine/lua/Publish.h"
#include "engine/lua/ScriptWatch.h"
#include "support/TempDir.h"
#include "support/TestEngine.h"

namespace {

namespace fs = std::filesystem;
using engine::lua::LuaEnv;
using engine::lua::LuaError;
using engine::lua::ScriptWatch;

// The error a chunk raises, or "" when it runs through.
std::string errorOf(LuaEnv& env, const std::string& chunk) {
  try {
    // Results are dropped, since only the error matters here. The chunk is named "row", which is
    // what position prefixes in its errors would show.
    env.doString(chunk, "row");
  } catch (const LuaError& e) {
    // Only LuaError is turned into a result. Any other exception leaves this helper and fails the
    // test that called it.
    return e.message();
  }
  return "";
}

// Files the rows use: one in the package, one outside with a link to it from the data
// directory, a precompiled chunk and a script in the data directory.
struct Roots {
  testsupport::TestEngine t;
  testsupport::TempDir outside{"sandbox-outside"};
  Roots() {
    // The directory must exist before the link and the script are put into it below.
    fs::create_directories(t.persistent());
    testsupport::writeFile(t.streaming() / "packaged.txt", "packaged\n");
    testsupport::writeFile(outside / "secret.txt", "not for scripts\n");
    // The link's own path lies in the data directory while its target does not. A check on the
    // text of the path alone would let it through, so the link has to be resolved.
    fs::create_symlink(outside / "secret.txt", t.persistent() / "link.txt");
    // The script returns its first argument or 'ran'. That tells a run without arguments, as
    // dofile does it, from a loaded function called with a value.
    testsupport::writeFile(t.persistent() / "script.lua", "return ... or 'ran'\n");
  }
  // The directories are known only at run time, so the chunks refer to the two files through
  // globals. Each new environment needs this call before its chunk runs.
  void globals(LuaEnv& env) const {
    env.setGlobal("packaged", (t.streaming() / "packaged.txt").string());
    env.setGlobal("outside", (outside / "secret.txt").string());
  }
};

TEST(LuaSandbox, ScriptsHaveTheListedLibrariesAndNothingElse) {
  LuaEnv env;
  // Lists the keys of a table as one sorted string. pairs gives no fixed order, so without the
  // sort the comparisons would not be stable.
  const auto keys = [&](const std::string& table) {
    return env.doString("local names = {} for k in pairs(" + table +
                        ") do names[#names + 1] = k end table.sort(names) return table.concat(names, ' ')")[0]
        .as<std::string>();
  };
  // The whole list is compared, so a global that is added or lost by accident fails here, even if
  // no other test uses it.
  EXPECT_EQ(keys("_G"),
            "_G _VERSION assert collectgarbage coroutine debug dofile error getmetatable io ipairs load loadfile "
            "math next os package pairs pcall print rawequal rawget rawlen rawset require select setmetatable "
            "string table tonumber tostring type utf8 warn xpcall");
  EXPECT_EQ(keys("os"), "clock date difftime time");
  EXPECT_EQ(keys("io"), "close lines open type");
  EXPECT_EQ(keys("debug"), "traceback");
  EXPECT_EQ(keys("package"), "config loaded preload searchers");
  EXPECT_EQ(keys("package.loaded"), "_G coroutine debug io math os package string table utf8");
  // package.loaded is a second way to reach a library. Both ways must lead to the same reduced
  // table, or a script could get the full one through require.
  EXPECT_EQ(env.doString("return package.loaded.os == os and package.loaded.io == io and package.loaded.debug == debug")
                .at(0)
                .as<bool>(),
            true);
}

TEST(LuaSandbox, WhatScriptsHaveWorksInsideTheDataDirectoryAndThePackage) {
  Roots r;
  LuaEnv env;
  r.globals(env);
  // The chunk checks itself with assert, so the first step that fails turns up as the error text.
  // Relative paths refer to the data directory. load also accepts its text in pieces: the wrapped
  // coroutine gives 'return ' and then '3', and its end closes the chunk, which returns 3. The
  // created coroutine yields 1 + 1 = 2 and, resumed with 5, returns 10.
  const std::string error = errorOf(env, R"(
    local f = assert(io.open('notes/../note.txt', 'w')) f:write('one\ntwo\n') f:close()
    local lines = {} for line in io.lines('note.txt') do lines[#lines + 1] = line end
    assert(table.concat(lines, ',') == 'one,two', table.concat(lines, ','))
    f = assert(io.open(packaged)) assert(f:read('l') == 'packaged') assert(io.type(f) == 'file') io.close(f)
    for line in io.lines(packaged) do assert(line == 'packaged') end
    assert(dofile('script.lua') == 'ran')
    assert(assert(loadfile('script.lua', 't', {}))('given') == 'given')
    assert(load('return 1 + 1')() == 2)
    assert(load(coroutine.wrap(function() coroutine.yield('return ') coroutine.yield('3') end))() == 3)
    local co = coroutine.create(function(a) local b = coroutine.yield(a + 1) return b * 2 end)
    assert(select(2, coroutine.resume(co, 1)) == 2 and select(2, coroutine.resume(co, 5)) == 10)
    assert(not pcall(coroutine.wrap(function() error('inside') end)))
    assert(os.time() > 0 and os.clock() >= 0 and os.date('!%Y', 0) == '1970' and os.difftime(2, 1) == 1)
    assert(debug.traceback('here'):find('stack traceback', 1, true))
    assert(utf8.char(228) == '\u{e4}' and math.max(1, 2) == 2 and string.rep('ab', 2) == 'abab')
    package.preload.mine = function() return 'preloaded' end
    assert(require('mine') == 'preloaded' and require('string') == string)
  )");
  EXPECT_EQ(error, "");
  // The script opened 'notes/../note.txt'. The path must be reduced to note.txt without creating
  // the directory it passes through.
  EXPECT_FALSE(fs::exists(r.t.persistent() / "notes"));
  EXPECT_TRUE(fs::exists(r.t.persistent() / "note.txt"));
}

TEST(LuaSandbox, RefusesWhatScriptsMustNotReach) {
  struct Row {
    const char* chunk;
    std::string error;  // a part of the error the chunk must give
  };
  // Reading is allowed in two places and the message names both. The rows that open a file for
  // writing expect a text that names only the data directory, since the package can only be read.
  const std::string outsideRead = "is outside the data directory and the package";
  // Removed functions are plain nil, so calling one fails with Lua's own message naming the field.
  // io.open, load and loadfile report failure through return values, which is why those rows wrap
  // them in assert, while io.lines and dofile raise the error themselves. In the last row 2^30 +
  // 2^29 bytes are 1.5 GiB, above the 1 GiB ceiling.
  const Row rows[] = {
      {"os.execute('touch /tmp/sandbox-ran')", "attempt to call a nil value (field 'execute')"},
      {"io.popen('id')", "attempt to call a nil value (field 'popen')"},
      {"os.exit(3)", "attempt to call a nil value (field 'exit')"},
      {"os.getenv('HOME')", "attempt to call a nil value (field 'getenv')"},
      {"os.tmpname()", "attempt to call a nil value (field 'tmpname')"},
      {"os.remove(outside)", "attempt to call a nil value (field 'remove')"},
      {"os.rename(outside, 'taken')", "attempt to call a nil value (field 'rename')"},
      {"package.loadlib('libc.so.6', '*')", "attempt to call a nil value (field 'loadlib')"},
      {"package.searchpath('x', '/etc/?')", "attempt to call a nil value (field 'searchpath')"},
      {"package.path = '/etc/?' package.cpath = '/usr/lib/?.so' require('passwd')",
       "module 'passwd' not found:\n\tno field package.preload['passwd']"},
      {"debug.getinfo(1)", "attempt to call a nil value (field 'getinfo')"},
      {"debug.sethook()", "attempt to call a nil value (field 'sethook')"},
      {"debug.getregistry()", "attempt to call a nil value (field 'getregistry')"},
      {"io.write('x')", "attempt to call a nil value (field 'write')"},
      {"io.read()", "attempt to call a nil value (field 'read')"},
      {"io.input('/etc/passwd')", "attempt to call a nil value (field 'input')"},
      {"io.output('/tmp/sandbox-out')", "attempt to call a nil value (field 'output')"},
      {"io.tmpfile()", "attempt to call a nil value (field 'tmpfile')"},
      {"io.stdout:write('x')", "attempt to index a nil value (field 'stdout')"},
      {"assert(io.open('/etc/passwd'))", "io.open: the path \"/etc/passwd\" " + outsideRead},
      {"assert(io.open(outside))", outsideRead},
      {"assert(io.open('link.txt'))", "io.open: the path \"link.txt\" " + outsideRead},
      {"assert(io.open('../../../../../../../../etc/passwd'))", outsideRead},
      {"assert(io.open(packaged, 'a'))", "is outside the data directory"},
      {"assert(io.open(packaged, 'r+'))", "is outside the data directory"},
      {"assert(io.open('/tmp/sandbox-written', 'w'))", "is outside the data directory"},
      {"io.lines('/etc/passwd')", "io.lines: the path \"/etc/passwd\" " + outsideRead},
      {"io.lines()", "string expected, got no value"},
      {"io.close()", "FILE* expected, got no value"},
      {"dofile('/etc/passwd')", "dofile: the path \"/etc/passwd\" " + outsideRead},
      {"dofile('link.txt')", "dofile: the path \"link.txt\" " + outsideRead},
      {"dofile()", "string expected, got no value"},
      {"assert(loadfile('/etc/passwd'))", "loadfile: the path \"/etc/passwd\" " + outsideRead},
      {"loadfile()", "string expected, got no value"},
      // Only source text is loaded, whatever the mode says: a damaged precompiled chunk
      // crashed the VM.
      {"assert(load('\\27Lua' .. string.rep('\\255', 64), 'damaged', 'b'))", "attempt to load a binary chunk (mode is 't')"},
      {"assert(load(string.dump(function() end), 'dumped', 'bt'))", "attempt to load a binary chunk (mode is 't')"},
      {"assert(load(string.dump(function() end)))", "attempt to load a binary chunk (mode is 't')"},
      {"local f = assert(io.open('dumped.luac', 'wb')) f:write(string.dump(function() end)) f:close() "
       "assert(loadfile('dumped.luac', 'b'))",
       "attempt to load a binary chunk (mode is 't')"},
      {"dofile('dumped.luac')", "attempt to load a binary chunk (mode is 't')"},
      {"package.searchers[2] = function() return assert(load(string.dump(function() end))) end require('x')",
       "attempt to load a binary chunk (mode is 't')"},
      // The ceiling, 1 GiB by default (refused before anything is written).
      {"string.rep('x', 2^30 + 2^29)", "not enough memory"},
  };
  // The directories are shared by all rows, so their order matters: the row that writes
  // dumped.luac must come before the one that runs it with dofile.
  Roots r;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.chunk);
    // Each row gets a new environment, because some of them change package.path or
    // package.searchers, and that must not affect the rows after them.
    LuaEnv env;
    r.globals(env);
    const std::string error = errorOf(env, row.chunk);
    EXPECT_NE(error.find(row.error), std::string::npos) << error;
    // Lua's standard file searchers report "no file" for each path they tried. Its absence shows
    // that setting package.path did not bring a search of the disk back.
    EXPECT_EQ(error.find("no file"), std::string::npos) << "no file searcher: " << error;
  }
  // A correct message is not enough, so the disk is checked too: nothing was created outside, and
  // the file that rows tried to remove and rename is still there.
  EXPECT_FALSE(fs::exists("/tmp/sandbox-ran"));
  EXPECT_FALSE(fs::exists("/tmp/sandbox-written"));
  EXPECT_TRUE(fs::exists(r.outside / "secret.txt"));
}

TEST(LuaSandbox, ARunWithATimeLimitFailsPastItEvenWhenItCatchesTheError) {
  LuaEnv env;
  env.doString("function spin() while true do end end", "lib");
  // Four ways to hang: a plain loop, a loop that catches the error each time, a loop inside a
  // coroutine, and a coroutine that is resumed forever. In the last one the coroutine is dead
  // after its first error, so the main loop itself must be stopped as well.
  const char* hangs[] = {
      "while true do end",
      "while true do pcall(spin) end",
      "coroutine.wrap(spin)()",
      "local co = coroutine.create(spin) while true do coroutine.resume(co) end",
  };
  for (const char* chunk : hangs) {
    SCOPED_TRACE(chunk);
    try {
      // Reaching the line after this call means the chunk returned by itself, which none of them
      // can do.
      env.doStringWithin(0.2, chunk, "chunk");
      ADD_FAILURE() << "not stopped";
    } catch (const LuaError& e) {
      EXPECT_NE(e.message().find("the run took longer than its time limit of 0.2 s and was stopped"), std::string::npos)
          << e.message();
      EXPECT_NE(e.message().find(":1: "), std::string::npos) << "names the line: " << e.message();
    }
  }
  // A chunk within its limit runs as usual, and later runs have no limit.
  EXPECT_EQ(env.doStringWithin(5, "return 6 * 7").at(0).as<int>(), 42);
  // This run takes 0.3 s, longer than the 0.2 s limit used earlier. It would fail if a limit
  // stayed behind after its run.
  EXPECT_EQ(env.doString("local t = os.clock() while os.clock() - t < 0.3 do end return 'done'").at(0).as<std::string>(),
            "done");
}

TEST(LuaSandbox, TheWatchdogWarnsOnceAboutALongRunAndLetsItFinish) {
  testsupport::TestEngine t;
  LuaEnv env;
  env.watchRuns(0.2);
  // The loop lasts 0.8 s, four times the threshold set above, so a watchdog that repeated itself
  // would have time for further warnings.
  env.doString("function busy() local t = os.clock() while os.clock() - t < 0.8 do end return 'done' end", "game/Busy");
  // The result goes through a local, so this is not a tail call and the caller stays on the stack.
  // The warning must still name game/Busy, where the script is at that moment, and not the chunk
  // that called it.
  EXPECT_EQ(env.doString("local got = busy() return got", "caller").at(0).as<std::string>(), "done");
  EXPECT_EQ(t.countLogged("[Lua] a script has run for 0.2 s without returning to the frame loop; it is at game/Busy:1 "
                          "(in function 'busy') and goes on running",
                          engine::LogType::Warning),
            1);
  // The earlier warning is removed first, or the check for a quick run would find it.
  t.clearLog();
  EXPECT_EQ(env.doString("return 'quick'").at(0).as<std::string>(), "quick");
  EXPECT_FALSE(t.logged("[Lua] a script has run"));
}

TEST(LuaSandbox, AfterAStopRequestARunThatGoesOnIsStoppedAndShortRunsAreLeftAlone) {
  LuaEnv env;
  // The threshold is far longer than this test should take, so it is the stop request that ends
  // the run and not the time spent.
  env.watchRuns(60);
  // The request is made on the class, not on an environment. A short run must still finish while
  // it is pending.
  ScriptWatch::requestStop();
  EXPECT_EQ(env.doString("return 'short'").at(0).as<std::string>(), "short");
  std::string error;
  try {
    // The loop catches errors with pcall and runs inside a coroutine, so the stop must get past
    // both to reach the caller.
    env.doString("local co = coroutine.wrap(function() while true do pcall(function() while true do end end) end end) co()",
                 "Main");
  } catch (const LuaError& e) {
    error = e.message();
  }
  // Cleared after the try block, so it happens whether or not the run raised a LuaError. A request
  // left pending would also affect later runs.
  ScriptWatch::clearStopRequest();
  EXPECT_NE(error.find("Main:1: the script was stopped: the program is quitting"), std::string::npos) << error;
  EXPECT_EQ(env.doString("return 'after'").at(0).as<std::string>(), "after");
}

TEST(LuaSandbox, MemoryPastTheCeilingIsALuaErrorAndTheEnvironmentGoesOn) {
  LuaEnv env;
  EXPECT_EQ(env.memoryLimit(), LuaEnv::kDefaultMemoryLimit);
  // 32 shifted left by 20 bits is 32 MiB, low enough for the chunks below to reach it quickly.
  env.setMemoryLimit(std::size_t(32) << 20);
  // The ceiling is hit in different ways: one block of 40 MiB, a flood of small tables, and a
  // table filled with strings. The loops count to 1e8, far more than fits in 32 MiB.
  const char* hogs[] = {
      "local s = string.rep('x', 40 * 2^20)",
      "local t = {} for i = 1, 1e8 do t[i] = {} end",
      "local t = {} for i = 1, 1e8 do t[#t + 1] = ('x'):rep(100) .. i end",
  };
  for (const char* chunk : hogs) {
    SCOPED_TRACE(chunk);
    // The text is compared whole: Lua's memory error carries no chunk name or line.
    EXPECT_EQ(errorOf(env, chunk), "not enough memory");
    // The same failure inside pcall must reach the script as an ordinary error value. It runs
    // before the full collection, so the environment has to work right after the failed chunk.
    EXPECT_EQ(env.doString("return select(2, pcall(string.rep, 'x', 2^30))").at(0).as<std::string>(), "not enough memory");
    env.fullGc();
    // The chunks kept their data in locals, so nothing refers to it after the error and the
    // collection must bring the use far below the ceiling.
    EXPECT_LT(env.memoryInUse(), std::size_t(4) << 20);
    // A string of 2^20 characters fits under the ceiling, so normal work goes on after each
    // failure.
    EXPECT_EQ(env.doString("return #string.rep('x', 2^20)").at(0).as<int>(), 1 << 20);
  }
}

// A callback (a Lua function C++ holds as a std::function) is a run like any other: the memory
// ceiling holds in it and its failure is logged, not an abort.
TEST(LuaSandbox, ACallbackFromCppIsARunForTheCeiling) {
  testsupport::TestEngine t;
  LuaEnv env;
  env.setMemoryLimit(std::size_t(32) << 20);
  env.doString("function hog() local s = string.rep('x', 40 * 2^20) return #s end", "game/Hog");
  auto hog = env.getGlobal<std::function<int()>>("hog");
  // The function asks for 40 MiB under a ceiling of 32 MiB. No exception reaches the caller, which
  // gets the default value of int, so the log is the only trace of the failure.
  EXPECT_EQ(hog(), 0);  // failed, logged, R{}
  EXPECT_TRUE(t.logged("not enough memory"));
  // The environment must still serve ordinary runs after a callback has failed on memory.
  EXPECT_EQ(env.doString("return #string.rep('x', 2^20)").at(0).as<int>(), 1 << 20);
}

}  // namespace
