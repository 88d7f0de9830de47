// The per-object Lua component: its table's life cycle, the "LuaScripts" registry, the
// hotfix hook and the failures.

#include "shell/lua/LuaScript.h"

#include "LuaHostFixture.h"
#include "engine/lua/Publish.h"

namespace luahosttest {
namespace {

using shell::LuaScript;

// Every call names the module (the table's own field) and what was called.
const char* kNode = R"(
local M = { name = self.luaPath }
local function note(t, what) table.insert(journal, t.name .. "." .. what) end
function M:awake() note(self, "awake") end
function M:start() note(self, "start") end
function M:update() note(self, "update") end
function M:ondestroy() note(self, "ondestroy") end
return M
)";

class LuaScriptTest : public LuaHostTest {
 protected:
  // The base constructor has already installed the build settings and the VM owner, and
  // writeScript depends on those settings to encipher. Tests therefore begin with a started host
  // and an empty journal.
  LuaScriptTest() {
    writeScript("Main", "function onInto() end");
    startHost();  // creates "LuaScripts"
    t.frames(1);
    clearJournal();
  }
  // The object stays inactive until luaPath is set, because activation loads the module and runs
  // awake. The component is returned even when its module fails to load, so tests can inspect its
  // disabled state.
  LuaScript* attach(const std::string& module, const std::string& objectName = "node") {
    auto* object = t->createObject(objectName);
    object->setActive(false);
    auto* script = object->addComponent<LuaScript>();
    script->luaPath = module;
    object->setActive(true);
    return script;
  }
  // Reads the registry directly, without metamethods. It needs the host's environment to be set.
  engine::lua::LuaRef entry(const std::string& key) {
    return engine::lua::LuaTable(shell::LuaInstance::luaEnv()->getGlobal("LuaScripts")).rawGet(key);
  }
};

TEST_F(LuaScriptTest, TheTableIsDrivenThroughItsLifeCycleAndRegisteredUnderItsModuleName) {
  writeScript("ui.MainView", kNode);
  auto* script = attach("ui.MainView");
  // awake has already run inside attach, before any frame.
  EXPECT_EQ(journal(), "ui.MainView.awake");
  // The registry holds the component's own table, not a copy.
  EXPECT_TRUE(entry("ui.MainView") == script->getLuaTarget());
  ASSERT_NE(script->iLuaNode, nullptr);
  // The table also refers to itself under the key "ILuaNode".
  EXPECT_TRUE(script->getLuaTarget().rawGet("ILuaNode") == script->getLuaTarget());
  // Scripts see the component's members.
  shell::LuaInstance::luaEnv()->setGlobal("node", script);
  EXPECT_TRUE(shell::LuaInstance::luaEnv()
                  ->doString("return node:getLuaTarget() == node.iLuaNode and node.luaPath == 'ui.MainView'", "t")
                  .at(0)
                  .as<bool>());

  // Two frames here and one after destroy give three updates, since the object is still updated in
  // the frame that removes it. start precedes the first of them.
  t.frames(2);
  engine::destroy(script->sceneObject());
  t.frames(1);
  EXPECT_EQ(journal(),
            "ui.MainView.awake,ui.MainView.start,ui.MainView.update,ui.MainView.update,ui.MainView.update,"
            "ui.MainView.ondestroy");
  // Destruction leaves an empty string under the key rather than nil, so code that tests the entry
  // must not rely on nil alone.
  EXPECT_EQ(entry("ui.MainView").as<std::string>(), "");
  EXPECT_TRUE(t.logged("[LuaScript] ILuaNode ready: ui.MainView, hasNode=True"));
  EXPECT_TRUE(t.logged("[LuaScript] iLuaNode.start done: ui.MainView"));
}

TEST_F(LuaScriptTest, AHotfixHookPatchesTheTableOnceBeforeAwake) {
  writeScript("ui.MainView", kNode);
  writeScript("ui.Other", kNode);
  // The key is "__hotfix" directly followed by the module name, so this hook applies to
  // ui.MainView and leaves ui.Other alone. It gets the module's table before awake is called, so a
  // function replaced here is the one that runs. The second argument is nil.
  shell::LuaInstance::luaEnv()->doString(R"(
    LuaScripts["__hotfixui.MainView"] = function(target, extra)
      table.insert(journal, "hook:" .. target.name .. ":" .. tostring(extra))
      target.awake = function(t) table.insert(journal, "patched awake") end
    end
  )", "hotfix");
  attach("ui.MainView");
  attach("ui.Other");
  EXPECT_EQ(journal(), "hook:ui.MainView:nil,patched awake,ui.Other.awake");
}

TEST_F(LuaScriptTest, TwoComponentsOfOneModuleShareItsEntry) {
  writeScript("ui.Cell", kNode);
  auto* first = attach("ui.Cell", "a");
  auto* second = attach("ui.Cell", "b");
  EXPECT_TRUE(entry("ui.Cell") == second->getLuaTarget());
  EXPECT_FALSE(first->getLuaTarget() == second->getLuaTarget());
  // The entry is the later component's: destroying the earlier one leaves it alone.
  engine::destroy(first->sceneObject());
  t.frames(1);
  EXPECT_TRUE(entry("ui.Cell") == second->getLuaTarget());
  EXPECT_TRUE(second->isActiveAndEnabled());
  engine::destroy(second->sceneObject());
  t.frames(1);
  EXPECT_EQ(entry("ui.Cell").as<std::string>(), "");
}

TEST_F(LuaScriptTest, AComponentThatCannotRunLogsWhyAndStaysDisabled) {
  // This chunk runs without an error but returns nothing, so the component has no table to drive.
  writeScript("ui.NoTable", "table.insert(journal, 'ran')");
  struct Case {
    const char* module;
    const char* errorLine;
  };
  const Case cases[] = {
      {"ui.NoTable", "[LuaScript] luaTarget is null: ui.NoTable"},
      {"ui.Missing", "[LuaScript] lua file empty or missing: ui.Missing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.module);
    t.clearLog();
    auto* script = attach(c.module);
    // Two frames give a wrongly enabled component the chance to start or to log its error again.
    t.frames(2);
    EXPECT_EQ(t.countLogged(c.errorLine, engine::LogType::Error), 1);
    EXPECT_FALSE(script->enabled());
    EXPECT_FALSE(t.logged("[LuaScript] Start begin"));
  }
  // A single "ran" shows that the chunk was executed once and not retried in later frames.
  EXPECT_EQ(journal(), "ran");

  // Without the host's environment nothing runs.
  auto env = shell::LuaInstance::luaEnv();
  // This clears only the host's pointer; the copy above is put back at the end.
  shell::LuaInstance::luaEnv().reset();
  t.clearLog();
  EXPECT_FALSE(attach("ui.NoTable")->enabled());
  EXPECT_EQ(t.countLogged("[LuaScript] LuaInstance.luaEnv is null: ui.NoTable", engine::LogType::Error), 1);
  shell::LuaInstance::luaEnv() = env;
}

TEST_F(LuaScriptTest, ErrorsInAwakeAndStartAreLoggedWithTheirTextAndPropagate) {
  writeScript("ui.BadAwake", "local M = {} function M:awake() error('awake broke') end return M");
  writeScript("ui.BadStart", "local M = {} function M:start() error('start broke') end return M");
  // The awake error arises while the object is activated, yet attach still returns normally. The
  // start error needs the frame below.
  attach("ui.BadAwake");
  attach("ui.BadStart");
  t.frames(1);
  std::string awakeFailed, startFailed;
  for (auto& line : t.logLines()) {
    if (line.message.rfind("[LuaScript] Awake failed: ui.BadAwake\n", 0) == 0) awakeFailed = line.message;
    if (line.message.rfind("[LuaScript] Start failed: ui.BadStart\n", 0) == 0) startFailed = line.message;
  }
  // The location, the message and the traceback must follow one another directly, so the text has
  // to be logged unshortened.
  EXPECT_NE(awakeFailed.find("ui.BadAwake:1: awake broke\nstack traceback:"), std::string::npos) << awakeFailed;
  EXPECT_NE(startFailed.find("ui.BadStart:1: start broke\nstack traceback:"), std::string::npos) << startFailed;
  // The component's own line adds the module name, and the engine then logs the same error once as
  // an exception, which shows that it was passed on.
  EXPECT_EQ(t.countLogged("awake broke", engine::LogType::Exception), 1);
  EXPECT_EQ(t.countLogged("start broke", engine::LogType::Exception), 1);
}

TEST_F(LuaScriptTest, TemplatesNameTheModule) {
  writeScript("ui.MainView", kNode);
  // luaPath from the template must be set before the component is created in full, since awake is
  // expected without a frame.
  t->instantiate(nlohmann::json::parse(R"({"name": "view", "components": [{"type": "LuaScript", "luaPath": "ui.MainView"}]})"));
  EXPECT_EQ(journal(), "ui.MainView.awake");
}

}  // namespace
}  // namespace luahosttest
