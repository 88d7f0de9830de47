// Web requests from Lua: a GET whose body a file download handler writes into the data
// directory, waited for by a routine; local reads, download files and bundle archives confined
// as File is.

#include <gtest/gtest.h>

#include <string>

#include "engine/lua/LuaEnv.h"
#include "engine/lua/Publish.h"
#include "engine/lua/Registries.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestEngine.h"

namespace {

using testsupport::ScriptedResponse;

// Runs three requests one after another in a Lua routine and reads their results from C++, then
// checks which paths are refused.
TEST(WebLua, AFileDownloadHandlerWritesTheBodyAndARoutineWaitsForTheRequest) {
  testsupport::TestEngine t;
  testsupport::LoopbackHttpServer server;
  // The length is passed because the body has a zero byte in it: 4 + 1 + 5 = 10. Without it the
  // string would end after "hero".
  server.route("GET", "/hero.bin", ScriptedResponse(200, std::string("hero\0bytes", 10), "application/octet-stream"));
  server.route("GET", "/missing", ScriptedResponse(404, "no"));
  engine::lua::LuaEnv env;
  {
    // The publisher is needed only while the engine's types are being registered, and its scope
    // ends before any script runs.
    engine::lua::Publisher lua(env);
    engine::lua::publishEngine(lua);
  }
  env.setGlobal("base", server.url(""));
  // The Camera is there only as a component to start the routine on. Each yield of a sent request
  // resumes the routine once that request is done. The table done is global so that C++ can read
  // it, and done.finished is set last, so seeing it means the other fields are filled.
  env.doString(R"lua(
    local host = SceneObject.New('downloads'):AddComponent('Camera')
    done = {}
    host:StartRoutine(function()
      local request = WebRequest.Get(base .. '/hero.bin')
      request:SetRequestHeader('X-Game', 'demo')
      request.timeout = 10
      request:SetDownloadHandler(FileDownloadHandler.New('cache/hero.bin'))
      coroutine.yield(request:SendWebRequest())
      done.result = WebResult.GetName(request.result)
      done.code = request.responseCode
      done.file = File.ReadAllBytes('cache/hero.bin')
      done.inMemory = #request.data
      request:Dispose()
      local missing = WebRequest.Get(base .. '/missing'):SendWebRequest()
      coroutine.yield(missing)
      done.missing = WebResult.GetName(missing.result) .. ' ' .. missing.responseCode .. ' ' .. missing.text
      File.WriteAllText('local.txt', 'read locally')
      local localRead = WebRequest.Get('file://' .. Application.persistentDataPath .. '/local.txt'):SendWebRequest()
      coroutine.yield(localRead)
      done.localText = localRead.text
      done.finished = true
    end)
  )lua", "test");
  // Comparing with true gives false while the field is still nil, so the result can be read as a
  // bool on each poll.
  ASSERT_TRUE(t.runUntilWall([&] { return env.doString("return done.finished == true").at(0).as<bool>(); }, 20));
  auto done = env.getGlobal<engine::lua::LuaTable>("done");
  EXPECT_EQ(done.get<std::string>("result"), "Success");
  EXPECT_EQ(done.get<int>("code"), 200);
  // The zero byte has to survive the file, the Lua string and the way back to C++.
  EXPECT_EQ(done.get<std::string>("file"), std::string("hero\0bytes", 10));
  EXPECT_EQ(done.get<int>("inMemory"), 0) << "the body went into the file";
  // A 404 counts as a protocol error but still gives its code and body text.
  EXPECT_EQ(done.get<std::string>("missing"), "ProtocolError 404 no");
  EXPECT_EQ(done.get<std::string>("localText"), "read locally");
  // Guards the at(0) below, which reads the first request sent, the one for hero.bin.
  ASSERT_GE(server.requestCount(), 1u);
  EXPECT_EQ(server.requests().at(0).header("X-Game"), "demo");

  // pcall gives a flag and then the error, and only the errors are returned, as values 0 to 5. The
  // handler refuses a path when it is made, a request only when it is sent. A missing archive
  // inside the data directory is no error: it gives nil and a reason, values 6 and 7.
  auto refusals = env.doString(R"lua(
    local a, errA = pcall(FileDownloadHandler.New, '/tmp/elsewhere.bin')
    local r = WebRequest.Get(base .. '/hero.bin')
    local b, errB = pcall(r.SetDownloadHandler, r, { path = 'x' })
    local c, errC = pcall(function() return WebRequest.Get('file:///etc/hostname'):SendWebRequest() end)
    local d, errD = pcall(function() return WebRequest.Get('jar:file:///etc/x.zip!/a'):SendWebRequest() end)
    local e, errE = pcall(BundleArchive.LoadFromFile, '/etc/passwd')
    local f, errF = pcall(BundleArchive.LoadFromFile, Application.persistentDataPath .. '/../x.zip!a.ab')
    local missing, why = BundleArchive.LoadFromFile('cache/none.ab')
    return errA, errB, errC, errD, errE, errF, missing == nil, why
  )lua", "t");
  EXPECT_NE(refusals.at(0).as<std::string>().find("FileDownloadHandler.New: the path \"/tmp/elsewhere.bin\" is outside the data directory"),
            std::string::npos)
      << refusals.at(0).as<std::string>();
  // A plain table with a path field is not accepted in place of a real handler.
  EXPECT_NE(refusals.at(1).as<std::string>().find("FileDownloadHandler expected"), std::string::npos);
  EXPECT_NE(refusals.at(2).as<std::string>().find("WebRequest:SendWebRequest: the path \"/etc/hostname\" is outside"),
            std::string::npos)
      << refusals.at(2).as<std::string>();
  EXPECT_NE(refusals.at(3).as<std::string>().find("is outside"), std::string::npos);
  EXPECT_NE(refusals.at(4).as<std::string>().find("BundleArchive.LoadFromFile: the path \"/etc/passwd\" is outside"),
            std::string::npos);
  // The path begins inside the data directory and leaves it through "..", so checking only how it
  // starts would let it pass.
  EXPECT_NE(refusals.at(5).as<std::string>().find("is outside"), std::string::npos) << "an archive part that climbs out";
  EXPECT_TRUE(refusals.at(6).as<bool>());
  EXPECT_NE(refusals.at(7).as<std::string>().find("no such file"), std::string::npos) << refusals.at(7).as<std::string>();
}

}  // namespace
