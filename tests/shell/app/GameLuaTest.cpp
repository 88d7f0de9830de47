// The game's one Lua VM: every environment carries the shell's surface, documented, and a
// boot flow that starts again gets a fresh environment.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "engine/lua/Publish.h"
#include "shell/app/GameLua.h"
#include "shell/boot/PatchScene.h"
#include "support/TestEngine.h"
#include "support/TestSettings.h"

using engine::lua::LuaEnv;
using engine::lua::PublishedMember;
using engine::lua::PublishedType;
using testsupport::TestEngine;

namespace {

// The match is on the whole path, and the result points into the caller's vector, so it holds only
// while that vector lives. An unknown path gives null, which callers assert on before reading
// members.
const PublishedType* find(const std::vector<PublishedType>& types, const std::string& path) {
  auto it = std::find_if(types.begin(), types.end(), [&](const PublishedType& t) { return t.path == path; });
  return it == types.end() ? nullptr : &*it;
}

TEST(GameLua, TheBootScenesEnvironmentCarriesTheDocumentedSurface) {
  TestEngine t;
  shell::GameLua::install(t.engine());
  auto* scene = t->createObject("PatchScene")->addComponent<shell::PatchScene>();
  // The environment has to be there as soon as addComponent returns, since no frame is stepped
  // here.
  ASSERT_TRUE(scene->luaEnv);
  const auto types = scene->luaEnv->published();

  struct Row {
    const char* path;
    std::set<std::string> members;
  };
  const Row rows[] = {
      {"EncryptionCreator", {"GetEncryptBytes", "DeEncryptCode"}},
      {"RSAHelper", {"RSAEncrypt", "RSADecrypt"}},
      {"GameHotfixConfig", {"New", "CSharpHotfix", "LuaHotfix"}},
      {"PatchScene", {"LoadLocalAB"}},
      {"SDKSystem",
       {"CUSTOM", "YIJIE", "TENCENT", "OTHER", "QUICK", "GOOGLE", "QUANMING", "BTARD", "XIAO7", "FromNumber", "GetName"}},
      {"LuaInstance",
       {"DoLoginOver", "GCLua", "BackToVersionCheck", "luaScript", "serverListUrl", "version", "isHexie", "platformId",
        "originalVersion", "serverGroup", "sdkSystem", "host", "language", "noticeUrl", "port", "isRelease", "luaHotfix",
        "onLoginAssetsLoaded", "fitScreen", "designWidth", "designHeight", "laterUpdateList", "downloadUrl", "abMode",
        "luaEnv"}},
      {"LuaEnv", {"Global", "GcStep", "FullGc", "MemoryInUse"}},
      {"ReadLuaHelper", {"GetStrFromFile", "getStreamingPath"}},
      {"LuaScript", {"getLuaTarget", "luaPath", "iLuaNode"}},
  };
  // The assertion on null ends the whole test, because the member loop would dereference it.
  for (const auto& row : rows) {
    const PublishedType* type = find(types, row.path);
    ASSERT_NE(type, nullptr) << row.path;
    std::set<std::string> names;
    for (auto& m : type->members) names.insert(m.name);
    // The sets must be equal, so a newly published member fails here until its name joins the row.
    // The names come from the type alone, without its bases, and overloads sharing a name count
    // once.
    EXPECT_EQ(names, row.members) << row.path;
  }
  const PublishedType* node = find(types, "ILuaNode");
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->kind, PublishedType::Kind::Interface);
  // Every class and member carries its one-line doc, for the generated script reference.
  for (const auto& type : types) {
    EXPECT_FALSE(type.doc.empty()) << type.path;
    for (const auto& m : type.members) EXPECT_FALSE(m.doc.empty()) << type.path << "." << m.name;
  }
  // Every parameter a script passes has its name, for the reference and the editor annotations
  // (operators excepted: editors show them as operators).
  for (const auto& type : types)
    for (const auto& m : type.members) {
      if (m.kind == PublishedMember::Kind::Operator) continue;
      const auto open = m.signature.find('(');
      // A signature without a parenthesis takes nothing, and npos is ruled out first because
      // compare would throw on it. "GcStep()" has "()" at the parenthesis and takes nothing
      // either; "GcStep(n)" has "(n" there, so it needs parameter names.
      const bool takesArguments = open != std::string::npos && m.signature.compare(open, 2, "()") != 0;
      EXPECT_TRUE(!takesArguments || !m.params.empty())
          << type.path << "." << m.signature << " has unnamed parameters: give their names beside the doc text";
    }
}

TEST(GameLua, ANewEnvironmentReplacesTheOldOneWhichGoesAfterTheCallThatAskedForIt) {
  TestEngine t;
  auto& vm = shell::GameLua::install(t.engine());
  // Weak, so that the test can watch the environment's lifetime without prolonging it.
  std::weak_ptr<LuaEnv> old;
  {
    auto env = vm.newEnvironment();
    old = env;
    // A script that starts the boot flow again, while the VM owner alone holds its environment.
    env->setGlobal("restart", std::function<void()>([&vm] { vm.newEnvironment(); }));
  }
  // The first statement replaces the environment while its own chunk is running. The second still
  // runs in the old one, so leftover lands in the old globals and is nil in the new ones.
  vm.environment()->doString("restart(); leftover = { 'the old environment still runs' }", "t");
  EXPECT_FALSE(old.expired());
  // The check above makes this one meaningful: an expired pointer would lock to null and differ
  // from anything.
  EXPECT_NE(vm.environment(), old.lock());
  EXPECT_TRUE(vm.environment()->getGlobal("EncryptionCreator").isTable());
  EXPECT_TRUE(vm.environment()->getGlobal("leftover").isNil());
  // One frame is enough for the replaced environment to be let go.
  t.frames(1);
  EXPECT_TRUE(old.expired());
}

TEST(GameLua, EnvironmentsTakeTheScriptsMemoryCeilingFromTheBuildSettings) {
  TestEngine t;
  shell::GameLua::install(t.engine());
  {
    // The settings change after install, so the ceiling must be read when an environment is made.
    // The inner scope ends them before the defaults below are set up.
    auto json = cryptotest::validSettingsJson();
    json["luaMemoryLimitMiB"] = "48";
    cryptotest::ScopedSettings settings(json);
    // The setting is text in MiB and the limit is in bytes: "48" gives 48 << 20 = 50331648.
    EXPECT_EQ(engine::lua::LuaVm::current().newEnvironment()->memoryLimit(), std::size_t(48) << 20);
  }
  cryptotest::ScopedSettings defaults;
  EXPECT_EQ(engine::lua::LuaVm::current().newEnvironment()->memoryLimit(), LuaEnv::kDefaultMemoryLimit);
}

}  // namespace
