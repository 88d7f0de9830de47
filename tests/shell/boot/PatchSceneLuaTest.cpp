// PatchScene's one published member as scripts call it.

#include <gtest/gtest.h>

#include <fstream>

#include "engine/assets/BundleArchive.h"
#include "engine/assets/BundleArchiveWriter.h"
#include "engine/core/SceneObject.h"
#include "engine/lua/LuaEnv.h"
#include "engine/lua/Publish.h"
#include "engine/lua/Registries.h"
#include "shell/boot/PatchScene.h"
#include "shell/boot/lua_boot.h"
#include "shell/records/lua_records.h"
#include "support/TestEngine.h"

namespace {

TEST(PatchSceneLua, LoadLocalABGivesTheArchiveOfTheStreamingAssetsOrNil) {
  testsupport::TestEngine t;
  engine::BundleArchiveWriter w("local.ab");
  w.add("notice.txt", engine::BundleAssetKind::Text, std::string("welcome"));
  const auto bytes = w.build();
  std::ofstream(t.streaming() / "local.ab", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));

  engine::lua::LuaEnv env;
  {
    engine::lua::Publisher lua(env);
    engine::lua::publishEngine(lua);  // BundleArchive and the engine's object kinds
    shell::publishRecords(lua);
    shell::publishBoot(lua);
  }
  env.setGlobal("scene", t->createObject("PatchScene")->addComponent<shell::PatchScene>());
  // The script holds the archive: a second load of the name is refused while it does.
  auto r = env.doString(R"(
    archive = scene:LoadLocalAB('local.ab')
    return archive.bundleName, scene:LoadLocalAB('missing.ab'), scene:LoadLocalAB('local.ab')
  )", "t");
  EXPECT_EQ(r.at(0).as<std::string>(), "local.ab");
  EXPECT_TRUE(r.at(1).isNil());
  EXPECT_TRUE(r.at(2).isNil());
  EXPECT_TRUE(t.logged("加载 AssetBundle 失败: " + (t.streaming() / "missing.ab").string()));

  // Let go, the archive is freed with its name.
  r.clear();
  env.doString("archive = nil", "t");
  env.fullGc();
  EXPECT_FALSE(env.doString("return scene:LoadLocalAB('local.ab')", "t").at(0).isNil());
}

}  // namespace
