// GameWindow from Lua: its steps are its node table's, in the toolkit's order; the node
// reads back as the table; a node missing a step is a clear Lua error.

#include <gtest/gtest.h>

#include "engine/lua/LuaEnv.h"
#include "engine/lua/Publish.h"
#include "engine/lua/Registries.h"
#include "shell/assetbundles/lua_assetbundles.h"
#include "support/TestEngine.h"

namespace {

// Drives one window through show, hide and show again from Lua and returns what happened as a list
// of results. The node's functions append to a shared list, which shows the steps and their order.
// Near the end the node is replaced by an empty table, so the last Show has no step to call and
// pcall catches the error.
TEST(GameWindow, ShowAndHideCallTheLuaNode) {
  testsupport::TestEngine t;
  engine::lua::LuaEnv env;
  {
    engine::lua::Publisher lua(env);
    engine::lua::publishEngine(lua);
    shell::publishAssetBundles(lua);
  }
  auto r = env.doString(R"(
    local calls = {}
    local node = {}
    function node:onInitOfWindow() calls[#calls + 1] = 'init' end
    function node:doShowAnimationOfWindow() calls[#calls + 1] = 'show' end
    function node:hide() calls[#calls + 1] = 'hide' end
    local w = GameWindow.New(node)
    w:Show()
    local showing = w.isShowing
    w:Hide()                        -- the node decides when the window goes
    local stillShowing = w.isShowing
    w:HideImmediately()
    w:Show()
    local same = w.gameWindowNode == node
    w.gameWindowNode = {}           -- a table without the steps
    w:HideImmediately()
    local ok, err = pcall(w.Show, w)
    return table.concat(calls, ','), showing, stillShowing, same, ok, err
  )", "t");
  // HideImmediately adds no "hide": only Hide asks the node.
  EXPECT_EQ(r.at(0).as<std::string>(), "init,show,hide,show") << "onInitOfWindow runs at the first show only";
  EXPECT_TRUE(r.at(1).as<bool>());
  // The node's hide only notes the call, so the window stays up until HideImmediately.
  EXPECT_TRUE(r.at(2).as<bool>());
  EXPECT_TRUE(r.at(3).as<bool>());
  EXPECT_FALSE(r.at(4).as<bool>());
  // The init step has already run and is not looked up again, so the first function found missing
  // is the show animation.
  EXPECT_NE(r.at(5).as<std::string>().find("IGameWindowNode.doShowAnimationOfWindow: the table has no function"),
            std::string::npos)
      << r.at(5).as<std::string>();
}

}  // namespace
