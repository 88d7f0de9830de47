// Script loading: module names to files, the device's enciphered files and the editor's plain
// ones, and require through the loader.

#include "shell/lua/ReadLuaHelper.h"

#include "LuaHostFixture.h"

namespace luahosttest {
namespace {

using shell::ReadLuaHelper;

class ReadLuaHelperTest : public LuaHostTest {
 protected:
  std::string requireError(engine::lua::LuaEnv& env, const std::string& name) {
    try {
      env.doString("require('" + name + "')", "t");
    } catch (const engine::lua::LuaError& e) {
      return e.message();
    }
    return "<no error>";
  }
};

TEST_F(ReadLuaHelperTest, ModuleNamesMapToScriptFilesAndNothingElseDoes) {
  EXPECT_EQ(ReadLuaHelper::ScriptFileOf("Main"), "LuaPath/Main.lua.txt");
  EXPECT_EQ(ReadLuaHelper::ScriptFileOf("a.b"), "LuaPath/a/b.lua.txt");
  EXPECT_EQ(ReadLuaHelper::ScriptFileOf("ui.login.LoginView"), "LuaPath/ui/login/LoginView.lua.txt");
  for (const char* bad : {"", ".", ".a", "a.", "a..b", "..x", "../x", "a/b", "/etc/passwd", "a\\b", "C:x", "a\nb"}) {
    EXPECT_FALSE(ReadLuaHelper::ScriptFileOf(bad)) << bad;
    t.clearLog();
    EXPECT_FALSE(ReadLuaHelper::GetStrFromFile(bad)) << bad;
    EXPECT_EQ(t.countLogged("is not a module name", engine::LogType::Error), 1) << bad;
  }
  EXPECT_EQ(ReadLuaHelper::getStreamingPath(), t.package().string() + "!/assets/");
}

TEST_F(ReadLuaHelperTest, DevicesDecipherTheDataDirectorysFilesAndTheEditorReadsThePackagesPlainOnes) {
  writeScript("game.util", "return 'device'");
  writeEditorScript("game.util", "return 'editor'");
  EXPECT_EQ(ReadLuaHelper::GetStrFromFile("game.util"), "return 'device'");

  // A missing module: nothing, and its full path logged once.
  t.clearLog();
  EXPECT_FALSE(ReadLuaHelper::GetStrFromFile("game.missing"));
  const std::string missing = (t.persistent() / "LuaPath" / "game" / "missing.lua.txt").string();
  EXPECT_EQ(t.countLogged("lua file not found at " + missing, engine::LogType::Warning), 1);

  // Text that is no enciphered script: the cipher's error propagates, logged with the path.
  testsupport::writeFile(scriptFile(t.persistent(), "game.broken"), "!!! not base64 !!!");
  EXPECT_THROW(ReadLuaHelper::GetStrFromFile("game.broken"), std::exception);
  EXPECT_TRUE(t.logged("[ReadLuaHelper] cannot decipher " + (t.persistent() / "LuaPath/game/broken.lua.txt").string()));

  t->app().setPlatform(engine::PlatformKind::Editor);
  EXPECT_EQ(ReadLuaHelper::GetStrFromFile("game.util"), "return 'editor'");
  t.clearLog();
  EXPECT_FALSE(ReadLuaHelper::GetStrFromFile("game.missing"));
  EXPECT_EQ(t.countLogged("lua file not found at " + (t.package() / "LuaPath/game/missing.lua.txt").string(),
                          engine::LogType::Warning),
            1);
}

TEST_F(ReadLuaHelperTest, RequireFindsModulesThroughTheLoaderAndReportsOnesItCannot) {
  auto env = newEnvironment();
  env->addLoader(&ReadLuaHelper::CustomLoader);
  writeScript("game.util", "local M = {} function M.twice(x) return 2 * x end return M");
  EXPECT_EQ(env->doString("return require('game.util').twice(21)", "t").at(0).as<int>(), 42);

  const std::string notFound = requireError(*env, "game.nope");
  EXPECT_NE(notFound.find("module 'game.nope' not found"), std::string::npos) << notFound;
  EXPECT_NE(notFound.find("no script 'game.nope' from the script loader"), std::string::npos) << notFound;

  // A name that climbs out never reads the file it aims at.
  testsupport::writeFile(t.persistent() / "secret.lua.txt", shell::EncryptionCreator::GetEncryptBytes("leaked = true"));
  EXPECT_NE(requireError(*env, "..secret").find("module '..secret' not found"), std::string::npos);
  EXPECT_NE(requireError(*env, "../secret").find("not found"), std::string::npos);
  EXPECT_TRUE(env->getGlobal("leaked").isNil());

  // A file that cannot be deciphered is the error of require.
  testsupport::writeFile(scriptFile(t.persistent(), "game.broken"), "%%%%");
  EXPECT_NE(requireError(*env, "game.broken"), "<no error>");

  // The editor's plain files, through the same loader.
  t->app().setPlatform(engine::PlatformKind::Editor);
  writeEditorScript("game.plain", "return 'plain text'");
  EXPECT_EQ(env->doString("return require('game.plain')", "t").at(0).as<std::string>(), "plain text");
}

}  // namespace
}  // namespace luahosttest
