#pragma once
// The Lua host on the test engine: the game's VM owner, the demo build settings (the script
// password), scripts written where the device or the editor reads them, and a "LuaObject"
// started the way the boot scene starts it. Scripts record what happens in the global table
// "journal"; journal() reads it back as "a,b,c".

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/SceneObject.h"
#include "engine/lua/LuaEnv.h"
#include "shell/app/GameLua.h"
#include "shell/core/BuildSettings.h"
#include "shell/crypto/EncryptionCreator.h"
#include "shell/lua/LuaInstance.h"
#include "support/Paths.h"
#include "support/TempDir.h"
#include "support/TestEngine.h"

namespace luahosttest {

namespace fs = std::filesystem;

class LuaHostTest : public ::testing::Test {
 protected:
  LuaHostTest() : vm(shell::GameLua::install(t.engine())) {
    auto settings = shell::BuildSettings::ReadFile(testsupport::sourceDir() / "demo" / "build-settings.json");
    EXPECT_TRUE(settings.ok());
    previousSettings_ = shell::BuildSettings::Install(settings.settings);
  }
  ~LuaHostTest() override { shell::BuildSettings::Install(previousSettings_); }

  // Module `name` as a device reads it: enciphered, in the data directory's LuaPath.
  void writeScript(const std::string& name, const std::string& source) {
    testsupport::writeFile(scriptFile(t.persistent(), name), shell::EncryptionCreator::GetEncryptBytes(source));
  }
  // Module `name` as the editor reads it: plain, in the package's LuaPath.
  void writeEditorScript(const std::string& name, const std::string& source) {
    testsupport::writeFile(scriptFile(t.package(), name), source);
  }
  static fs::path scriptFile(const fs::path& base, std::string name) {
    for (auto& c : name)
      if (c == '.') c = '/';
    fs::path file = base / "LuaPath" / (name + ".lua.txt");
    fs::create_directories(file.parent_path());
    return file;
  }

  // A fresh environment from the VM owner, made the host's, with an empty "journal".
  std::shared_ptr<engine::lua::LuaEnv> newEnvironment() {
    auto env = vm.newEnvironment();
    env->setGlobal("journal", env->newTable());
    shell::LuaInstance::luaEnv() = env;
    return env;
  }

  // "LuaObject" with its host: fields filled while inactive, then activated (creation runs).
  // An environment is made first unless the host has one or `withEnvironment` is false.
  shell::LuaInstance* startHost(const std::function<void(shell::LuaInstance&)>& fill = {},
                                bool withEnvironment = true) {
    if (withEnvironment && !shell::LuaInstance::luaEnv()) newEnvironment();
    auto* object = t->createObject("LuaObject");
    object->setActive(false);
    auto* host = object->addComponent<shell::LuaInstance>();
    host->luaScript = "Main";
    if (fill) fill(*host);
    object->setActive(true);
    return host;
  }

  std::string journal() {
    auto env = vm.environment();
    return env->doString("return table.concat(journal, ',')", "journal").at(0).as<std::string>();
  }
  void clearJournal() { vm.environment()->setGlobal("journal", vm.environment()->newTable()); }

  testsupport::TestEngine t;
  shell::GameLua& vm;

 private:
  std::shared_ptr<const shell::BuildSettings> previousSettings_;
};

}  // namespace luahosttest
