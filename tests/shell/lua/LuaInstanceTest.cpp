// The Lua host: its life cycle as the entry script sees it, the script environment, the
// failures, the host operations and the download events.

#include "shell/lua/LuaInstance.h"

#include <set>
#include <sstream>
#include <string>

#include "LuaHostFixture.h"
#include "engine/core/Input.h"
#include "shell/boot/PatchScene.h"
#include "shell/download/AssetsDownloaderEventBundle.h"
#include "shell/lua/EntryScript.h"

namespace luahosttest {
namespace {

using shell::LuaInstance;
using Events = shell::AssetsDownloaderEventBundle;

// Records every life-cycle call it receives.
const char* kRecorder = R"(
local function note(what) table.insert(journal, what) end
function awake() note("awake") end
function start() note("start") end
function onInto() note("onInto") end
function update() note("update") end
function onPause() note("onPause") end
function onContinue() note("onContinue") end
function onEscapeClick() note("escape") end
function ondestroy() note("ondestroy") end
function onAssetsLoadOver(name) note("over:" .. name) end
function onDownloadAssets(name) note("added:" .. name) end
function onFrontAssetsLoadOver() note("front") end
)";

// The script only appends names to "journal", so every step below is checked by clearing the
// journal, causing one thing and comparing the whole text. An extra, missing or reordered call
// therefore fails the step it belongs to.
TEST_F(LuaHostTest, TheLifeCycleReachesTheScriptFromCreationToDestruction) {
  writeScript("Main", kRecorder);
  auto* host = startHost();
  // Activating the object has already run the chunk and awake; start waits for the first frame.
  EXPECT_EQ(journal(), "awake");
  const char* creation[] = {"[LuaInstance] Awake begin", "[LuaInstance] DoString begin: Main", "[LuaInstance] DoString done",
                            "[LuaInstance] luaAwake begin", "[LuaInstance] luaAwake done", "[LuaInstance] Awake done",
                            "[LuaInstance] OnEnable"};
  // Only the host's own lines are collected, so others may log in between. Comparing the full list
  // fixes the order of the creation steps and allows no further host line.
  std::vector<std::string> logged;
  for (auto& line : t.logLines())
    if (line.message.rfind("[LuaInstance]", 0) == 0) logged.push_back(line.message);
  EXPECT_EQ(logged, std::vector<std::string>(std::begin(creation), std::end(creation)));

  // The first frame gives start, onInto and update, the second only update, which shows that
  // onInto is not repeated.
  t.frames(2);
  EXPECT_EQ(journal(), "awake,start,onInto,update,update");
  EXPECT_TRUE(t.logged("[LuaInstance] onInto done"));

  // The garbage-collection tick: at most once per second of game time.
  clearJournal();
  int ticks = 0;
  // The time of the last tick is static, not a field of this host, so the count starts from its
  // present value and only changes seen inside the loop are ticks.
  double last = LuaInstance::lastGCTime();
  for (int i = 0; i < 150; ++i) {
    t.frames(1);
    if (LuaInstance::lastGCTime() != last) {
      // The gap must exceed the interval, not just reach it. At 60 frames a second that takes 61
      // frames: 61/60 = 1.02 s, then 122/60 = 2.03 s. The 2 + 150 frames run so far end at 2.53 s,
      // short of a third tick at frame 183.
      EXPECT_GT(LuaInstance::lastGCTime() - last, LuaInstance::GCInterval);
      last = LuaInstance::lastGCTime();
      ++ticks;
    }
  }
  EXPECT_EQ(ticks, 2);  // at about 1.02 s and 2.03 s of the 2.53 s run so far

  // Pause and resume, as the engine reports them.
  clearJournal();
  // No frame runs between the two reports, so the script must be called from the report itself; a
  // call put off to the next frame would leave the journal empty here.
  t->setApplicationPaused(true);
  EXPECT_TRUE(host->isPaused);
  t->setApplicationPaused(false);
  EXPECT_EQ(journal(), "onPause,onContinue");

  // The back key held for three frames.
  clearJournal();
  // The script hears the key on each frame it is down, not only on the press, and after that
  // frame's update. Three held frames give three pairs, and the frame after the release adds a
  // lone update.
  t->input().setKey(engine::KeyCode::Escape, true);
  t.frames(3);
  t->input().setKey(engine::KeyCode::Escape, false);
  t.frames(1);
  EXPECT_EQ(journal(), "update,escape,update,escape,update,escape,update");

  // The download events reach the script; another listener keeps its subscription after the
  // host is gone.
  clearJournal();
  std::vector<std::string> loader;
  int owner = 0;
  // This listener stands beside the host's on the same event, so that the count after the host's
  // destruction can tell removing one subscription from clearing them all.
  Events::AddLoadAssetOverEvent({&owner, "GameLoader", [&](const std::string& n) { loader.push_back(n); }});
  Events::SendDownloadOverEvent("ui.main");
  Events::SendAddDownloadEvent("ui.added");
  Events::SendFrontAssetsLoadOverEvent();
  EXPECT_EQ(journal(), "over:ui.main,added:ui.added,front");

  clearJournal();
  // Holds the environment past the host's destruction, which clears luaEnv(), while the journal is
  // still to be read from it.
  auto env = LuaInstance::luaEnv();
  engine::destroy(host->sceneObject());
  // Destruction takes effect in the course of the frame: the host still gets its update, and
  // ondestroy comes after it.
  t.frames(1);
  EXPECT_EQ(journal(), "update,ondestroy");
  // The one left is "GameLoader". The other two events had the host as their only listener, so
  // they must end up with none.
  EXPECT_EQ(Events::downloadAssetOverEvent.subscriberCount(), 1u);
  EXPECT_FALSE(Events::addDownloadAssetEvent.hasSubscribers());
  EXPECT_FALSE(Events::frontAssetLoadOverEvent.hasSubscribers());
  Events::SendDownloadOverEvent("ui.later");
  EXPECT_EQ(loader, (std::vector<std::string>{"ui.main", "ui.later"}));
  EXPECT_FALSE(LuaInstance::luaEnv());
}

TEST_F(LuaHostTest, TheScriptSeesTheBootDataItselfAndTheGlobals) {
  // Each value is written with its type as well as its text, so a false boolean cannot pass for a
  // missing value, nor the string "9000" for a number. Names are looked up through _ENV, the way
  // the script's own free names are.
  writeScript("Main", R"(
    topLevel = "stays here"
    local keys = { "serverListUrl", "version", "platformId", "serverGroup", "language", "luaHotfix",
                   "originalVersion", "downloadUrl", "port", "host", "noticeUrl", "isHexie", "isRelease",
                   "abMode", "sdkSystem", "fitScreen", "designWidth", "designHeight", "isEditor" }
    for _, k in ipairs(keys) do
      local v = _ENV[k]
      table.insert(journal, k .. "=" .. type(v) .. ":" .. tostring(v))
    end
    table.insert(journal, "self=" .. self.luaScript .. "," .. tostring(self.designWidth))
    table.insert(journal, "list=" .. #laterUpdateList .. ":" .. laterUpdateList[2].path)
    table.insert(journal, "quick=" .. tostring(sdkSystem == SDKSystem.QUICK))
    table.insert(journal, "globals=" .. type(EncryptionCreator) .. "," .. type(LuaScripts) .. "," .. tostring(next(LuaScripts)))
  )");
  // The fields have to be set before activation, since the chunk reads them at its top level and
  // runs during creation.
  auto* host = startHost([](LuaInstance& h) {
    h.serverListUrl = "http://servers";
    h.version = "1.2.3";
    h.platformId = "10001";
    h.serverGroup = "g1";
    h.language = "4";
    h.luaHotfix = "hot";
    h.originalVersion = "1.0.0";
    h.downloadUrl = "http://res";
    h.port = "9000";
    h.host = "game.example";
    h.noticeUrl = "http://notice";
    h.isHexie = true;
    h.isRelease = false;
    h.abMode = true;
    h.sdkSystem = shell::SDKSystem::QUICK;
    h.fitScreen = engine::ui::FitMode::FitWidthAndSetMiddle;
    h.designWidth = 1136;
    h.designHeight = 640;
    h.laterUpdateList = {{"a.ab", 1, "m1", false}, {"b.ab", 2, "m2", false}};
  });
  // The enum fields arrive as plain numbers, which is why sdkSystem can be compared with
  // SDKSystem.QUICK in the script. Lua counts from 1, so laterUpdateList[2] is "b.ab". The closing
  // nil comes from next(LuaScripts): that table exists but is empty.
  EXPECT_EQ(journal(),
            "serverListUrl=string:http://servers,version=string:1.2.3,platformId=string:10001,serverGroup=string:g1,"
            "language=string:4,luaHotfix=string:hot,originalVersion=string:1.0.0,downloadUrl=string:http://res,"
            "port=string:9000,host=string:game.example,noticeUrl=string:http://notice,isHexie=boolean:true,"
            "isRelease=boolean:false,abMode=boolean:true,sdkSystem=number:4,fitScreen=number:2,"
            "designWidth=number:1136,designHeight=number:640,isEditor=boolean:false,self=Main,1136,list=2:b.ab,"
            "quick=true,globals=table,table,nil");
  // Top-level assignments stay in the script's environment.
  EXPECT_EQ(host->scriptEnv.rawGet("topLevel").as<std::string>(), "stays here");
  // Looked up in the shared globals, where a leaked assignment would show.
  EXPECT_TRUE(LuaInstance::luaEnv()->getGlobal("topLevel").isNil());
  // The list is the host's own: a change on the C++ side shows.
  host->laterUpdateList.push_back({"c.ab", 3, "m3", false});
  // The chunk runs with the script's environment as its own, because laterUpdateList is looked up
  // there. The two entries from the start and the one just added make 3.
  EXPECT_EQ(LuaInstance::luaEnv()->doString("return #laterUpdateList", "t", host->scriptEnv).at(0).as<int>(), 3);
}

// The description the reference and the editor annotations are made from is what the host
// does: every value it lists is in the script's environment with its type, and the host calls
// every function it lists.
TEST_F(LuaHostTest, TheEntryScriptsDescriptionIsWhatTheHostProvidesAndCalls) {
  // The generated script notes the types while its chunk runs, so a value supplied only later,
  // even just before awake, would be noted as nil and fail.
  std::string script = "local luaTypes = {}\n";
  std::set<std::string> functions;
  for (const auto& m : shell::entryScript().members) {
    if (m.kind == engine::lua::PublishedMember::Kind::Method) {
      functions.insert(m.name);
      script += "function " + m.name + "() table.insert(journal, '" + m.name + "') end\n";
    } else {
      script += "luaTypes['" + m.name + "'] = type(" + m.name + ")\n";
    }
  }
  // Added last, so it replaces the plain awake stub if the list produced one. It still journals
  // its own name, then the noted types, in whatever order pairs gives them.
  script += "function awake() table.insert(journal, 'awake') for k, v in pairs(luaTypes) do table.insert(journal, k .. '=' .. v) end end\n";
  writeScript("Main", script.c_str());
  auto* host = startHost();
  const std::string created = journal();
  for (const auto& m : shell::entryScript().members) {
    if (m.kind == engine::lua::PublishedMember::Kind::Method) continue;
    // A signature that is string, boolean or table is also the name of the Lua type; integer
    // becomes number, and everything else is expected as userdata.
    const std::string luaType = m.signature == "string" || m.signature == "boolean" || m.signature == "table"
                                    ? m.signature
                                    : m.signature == "integer" ? "number" : "userdata";
    // The order of the pairs is not fixed, so each is searched for on its own. The commas on both
    // sides make it match a whole entry: ",host=string," is not found inside a longer name ending
    // in "host".
    EXPECT_NE(("," + created + ",").find("," + m.name + "=" + luaType + ","), std::string::npos)
        << m.name << " is not a " << luaType << " in: " << created;
  }
  // From here each kind of call is provoked once: frames, pause and resume, the back key, the
  // three download events and the destruction. A function newly added to the description needs its
  // trigger here, or the final comparison fails.
  t.frames(2);
  t->setApplicationPaused(true);
  t->setApplicationPaused(false);
  t->input().setKey(engine::KeyCode::Escape, true);
  t.frames(1);
  t->input().setKey(engine::KeyCode::Escape, false);
  Events::SendDownloadOverEvent("a");
  Events::SendAddDownloadEvent("b");
  Events::SendFrontAssetsLoadOverEvent();
  engine::destroy(host->sceneObject());
  t.frames(1);
  std::set<std::string> called;
  std::stringstream calls(journal());
  // The journal also holds the name=type entries, which are dropped because they are no function
  // names; the set folds the repeated updates into one.
  for (std::string call; std::getline(calls, call, ',');)
    if (functions.count(call)) called.insert(call);
  EXPECT_EQ(called, functions);
}

TEST_F(LuaHostTest, AScriptWithOnlyAwakeAndOnIntoRunsBoth) {
  writeScript("Main", "function awake() table.insert(journal, 'awake') end\n"
                      "function onInto() table.insert(journal, 'onInto') end");
  startHost();
  t.frames(3);
  t->setApplicationPaused(true);
  t->setApplicationPaused(false);
  EXPECT_EQ(journal(), "awake,onInto");
  // A missing start is only noted, unlike a missing onInto, which is logged as an error.
  EXPECT_TRUE(t.logged("[LuaInstance] luaStart is null"));
  EXPECT_EQ(t.countLogged("", engine::LogType::Error) + t.countLogged("", engine::LogType::Exception), 0);
}

TEST_F(LuaHostTest, FailuresAreLoggedAndAHostThatCannotRunStaysDisabled) {
  struct Case {
    const char* name;
    const char* script;  // nullptr: no file
    bool withEnv;
    std::string errorLine;
    bool disabled;
  };
  // The line names where the script was looked for: the data directory on a device, the package
  // in the editor.
  const auto missing = [](const fs::path& base) {
    return "[LuaInstance] lua script is empty or missing: Main (looked in " + (base / "LuaPath/Main.lua.txt").string() + ")";
  };
  const Case cases[] = {
      {"no environment", "function start() end", false, "[LuaInstance] luaEnv is null before NewTable", true},
      {"no script", nullptr, true, missing(t.persistent()), true},
      {"empty script (editor)", "", true, missing(t.package()), true},
      {"no onInto", "function start() end", true, "[LuaInstance] onInto is null - login scene will not be created",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the script left by the case before, without which "no script" would find a Main. The
    // error code keeps a folder that is not there yet from throwing.
    std::error_code ec;
    fs::remove_all(t.persistent() / "LuaPath", ec);
    // On a device an empty file is a deciphering error; the editor reads it as empty text.
    const bool editor = c.script && !*c.script;
    // Set on every pass, because the editor case would otherwise leave its platform to the case
    // after it.
    t->app().setPlatform(editor ? engine::PlatformKind::Editor : engine::PlatformKind::Device);
    if (editor)
      writeEditorScript("Main", "");
    else if (c.script)
      writeScript("Main", c.script);
    if (c.withEnv)
      newEnvironment();
    else
      LuaInstance::luaEnv().reset();
    t.clearLog();
    // The flag is passed on because startHost would make the missing environment itself and undo
    // the first case.
    auto* host = startHost({}, c.withEnv);
    t.frames(2);
    EXPECT_EQ(t.countLogged(c.errorLine, engine::LogType::Error), 1);
    EXPECT_EQ(host->enabled(), !c.disabled);
    // A disabled host must not reach its start. The case without onInto differs: its error is
    // logged, but the host stays enabled and starts.
    EXPECT_EQ(t.logged("[LuaInstance] Start begin"), !c.disabled);
    engine::destroy(host->sceneObject());
    t.frames(1);
  }
}

TEST_F(LuaHostTest, ScriptErrorsReachTheLogWithTheirTraceback) {
  // The calls are plain statements, not "return deep()": a tail call would drop the caller's frame
  // and the name 'deep' from the traceback checked below.
  writeScript("Main", "local function deep() error('start broke') end\n"
                      "function start() deep() end\n"
                      "function update() local t = nil; return t.field end\n"
                      "function onInto() table.insert(journal, 'onInto') end");
  startHost();
  t.frames(1);
  // start: the host's own line, then the engine's, both with the message and the traceback.
  std::string startFailed, updateFailed;
  for (auto& line : t.logLines()) {
    if (line.type == engine::LogType::Error && line.message.rfind("[LuaInstance] Start failed\n", 0) == 0)
      startFailed = line.message;
    // Only one frame has run, so this error shows that update is still called although start
    // failed.
    if (line.type == engine::LogType::Exception && line.message.find("attempt to index") != std::string::npos)
      updateFailed = line.message;
  }
  EXPECT_NE(startFailed.find("Main:1: start broke"), std::string::npos) << startFailed;
  EXPECT_NE(startFailed.find("stack traceback:"), std::string::npos) << startFailed;
  EXPECT_NE(startFailed.find("in upvalue 'deep'"), std::string::npos) << startFailed;
  EXPECT_EQ(t.countLogged("Main:1: start broke", engine::LogType::Exception), 1);
  EXPECT_NE(updateFailed.find("Main:3:"), std::string::npos) << updateFailed;
  EXPECT_NE(updateFailed.find("stack traceback:"), std::string::npos) << updateFailed;
  // A failing start skips the rest of the first frame: no onInto.
  EXPECT_EQ(journal(), "");

  // A chunk that does not compile fails the creation, logged by the engine.
  writeScript("Main", "function (");
  newEnvironment();
  // The earlier failure also carries "Main:1:", so the log is emptied to count the compile error
  // alone.
  t.clearLog();
  startHost();
  EXPECT_EQ(t.countLogged("Main:1:", engine::LogType::Exception), 1);
}

// One script error in a download handler neither silences the listeners after it nor
// unwinds into the sender.
TEST_F(LuaHostTest, AnErrorInADownloadHandlerIsLoggedWithItsTracebackAndTheSendGoesOn) {
  writeScript("Main", "local function show(name) error('cannot show ' .. name) end\n"
                      "function onAssetsLoadOver(name) show(name) end");
  // The host starts before the second listener is added, so the failing handler comes ahead of it
  // and could cut it off.
  startHost();
  t.frames(1);
  std::vector<std::string> heard;
  int owner = 0;
  Events::AddLoadAssetOverEvent({&owner, "GameLoader", [&](const std::string& n) { heard.push_back(n); }});
  EXPECT_NO_THROW(Events::SendDownloadOverEvent("ui.main"));
  EXPECT_EQ(heard, std::vector<std::string>{"ui.main"});
  std::string failed;
  for (auto& line : t.logLines())
    if (line.type == engine::LogType::Exception && line.message.find("cannot show ui.main") != std::string::npos)
      failed = line.message;
  EXPECT_NE(failed.find("Main:1: cannot show ui.main"), std::string::npos) << failed;
  EXPECT_NE(failed.find("stack traceback:"), std::string::npos) << failed;
  EXPECT_NE(failed.find("'show'"), std::string::npos) << failed;
}

TEST_F(LuaHostTest, DoLoginOverRunsTheTeardownOnceAndGCLuaCollects) {
  // The second DoLoginOver must neither run the teardown again nor raise. The "onInto done" line
  // checked below is reached only if all three calls return.
  writeScript("Main", "function onInto() self:DoLoginOver(); self:DoLoginOver(); self:GCLua() end");
  int teardowns = 0;
  startHost([&](LuaInstance& h) { h.onLoginAssetsLoaded = [&] { ++teardowns; }; });
  t.frames(1);
  EXPECT_EQ(teardowns, 1);
  EXPECT_TRUE(t.logged("[LuaInstance] onInto done"));
}

TEST_F(LuaHostTest, AnEntryScriptThatRaisesDuringItsStartIsToldOnce) {
  // Where the entry script raises, and the error the handler hears; "" for a start that works,
  // or that raises only after the start (in "update").
  const std::pair<const char*, const char*> cases[] = {
      {"error('in the chunk')", "Main:1: in the chunk"},
      {"function awake() error('in awake') end", "Main:1: in awake"},
      {"function start() error('in start') end", "Main:1: in start"},
      {"function onInto() error('in onInto') end", "Main:1: in onInto"},
      {"function onInto() end function update() error('later') end", ""},
  };
  for (const auto& [script, error] : cases) {
    writeScript("Main", script);
    newEnvironment();
    std::vector<std::string> told;
    startHost([&](LuaInstance& h) { h.onStartFailed = [&](const std::string& why) { told.push_back(why); }; });
    // The first two scripts raise during creation and the next two in the first frame; the further
    // frames would show a second report. In the last case update raises once the start is over,
    // and nothing may be told.
    t.frames(3);
    if (*error) {
      ASSERT_EQ(told.size(), 1u) << script;
      // Only the beginning is compared, so more text, such as a traceback, may follow the message.
      EXPECT_EQ(told[0].rfind(error, 0), 0u) << told[0];
    } else {
      EXPECT_TRUE(told.empty()) << script;
    }
  }
}

TEST_F(LuaHostTest, BackToVersionCheckStartsAFreshBootSceneWithAFreshEnvironment) {
  // The counter reaches 2 on the second frame, so the script asks for its own host's replacement
  // from inside its update; the third frame leaves time for the change.
  writeScript("Main", "frames = 0\n"
                      "function update() frames = frames + 1; if frames == 2 then self:BackToVersionCheck() end end\n"
                      "function ondestroy() table.insert(journal, 'ondestroy') end");
  auto* host = startHost();
  // Weak, so that the test itself does not keep the old environment alive and the last check can
  // see it released.
  std::weak_ptr<engine::lua::LuaEnv> old = LuaInstance::luaEnv();
  t.frames(3);
  EXPECT_EQ(t->find("LuaObject"), nullptr);
  EXPECT_FALSE(LuaInstance::luaEnv());  // cleared by the old host's destruction
  auto scenes = t->findComponents<shell::PatchScene>();
  ASSERT_EQ(scenes.size(), 1u);
  ASSERT_TRUE(scenes[0]->luaEnv);
  EXPECT_NE(scenes[0]->luaEnv, old.lock());
  // The new scene holds the environment the VM owner now counts as current, not a separate one.
  EXPECT_EQ(scenes[0]->luaEnv, vm.environment());
  EXPECT_TRUE(scenes[0]->luaEnv->getGlobal("frames").isNil());
  (void)host;
  // The old environment is only required to be gone after one more frame, once whatever still
  // referred to it has let go.
  t.frames(1);
  EXPECT_TRUE(old.expired());
}

}  // namespace
}  // namespace luahosttest
