// The boot scene's first frame (design size, UI loaders, language branch, loading picture), its request
// starter and success test, and the persistent version at the start of the version check.

#include <gtest/gtest.h>

#include "engine/lua/LuaVm.h"
#include "engine/ui/Config.h"
#include "engine/ui/ElementFactory.h"
#include "engine/ui/Packages.h"
#include "shell/assetbundles/GameLoader.h"
#include "shell/lua/LuaInstance.h"
#include "support/BootFixture.h"
#include "support/LoopbackHttpServer.h"

namespace fs = std::filesystem;
using boottest::Boot;
using shell::PatchScene;
using testsupport::TestEngine;
using testsupport::writeFile;

TEST(PatchScene, DesignSizeFollowsTheScreen) {
  struct Case {
    int width, height, designWidth;
  };
  for (const Case& c : {Case{1136, 640, 1136}, Case{1024, 768, 1136}, Case{2400, 1080, 1422}, Case{1920, 1080, 1137}}) {
    TestEngine t;
    Boot boot(t);
    auto* scene = boot.start(c.width, c.height);
    // The factory is reached through static calls, so from the second case on this also shows that
    // the loader set by the previous case did not outlast its engine.
    EXPECT_FALSE(std::dynamic_pointer_cast<shell::GameLoader>(engine::ui::ElementFactory::createLoader()));
    t.frames(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<shell::GameLoader>(engine::ui::ElementFactory::createLoader()))
        << "from the first frame on, every UI loader takes its images from the bundles";
    EXPECT_EQ(scene->designWidth, c.designWidth) << c.width << "x" << c.height;
    EXPECT_EQ(scene->designHeight, 640);
    EXPECT_TRUE(scene->abMode);
    EXPECT_EQ(scene->fitScreen, engine::ui::FitMode::FitWidthAndSetMiddle);
    EXPECT_TRUE(t.logged("final design with " + std::to_string(c.designWidth)));
    EXPECT_EQ(t->app().targetFrameRate(), 60);
    EXPECT_EQ(t->app().sleepTimeout(), engine::Application::NeverSleep);
    EXPECT_EQ(scene->copyFileList.size(), 6u);
  }
}

TEST(PatchScene, LanguageBranchComesFromTheFontSettingElseTheVersionFile) {
  struct Case {
    std::string font, language, branch, defaultFont;
  };
  // A font setting decides alone when it is not empty: "4" gives rus although the file says "3".
  // An empty one lets the file's language choose, so the same "3" then gives en. A setting that is
  // not a number, "nine", takes the default branch and does not fall back to the file. The default
  // font follows the branch: rus and kor share one, the rest use the other.
  const Case cases[] = {
      {"4", "3", "rus", "RUS_KOR"},
      {"", "1", "主干", "zihuncuizhukaishu"},
      {"", "3", "en", "zihuncuizhukaishu"},
      {"6", "", "kor", "RUS_KOR"},
      {"2", "", "tc", "zihuncuizhukaishu"},
      {"5", "", "vn", "zihuncuizhukaishu"},
      {"nine", "3", "主干", "zihuncuizhukaishu"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("font \"" + c.font + "\", language \"" + c.language + "\"");
    TestEngine t;
    Boot boot(t);
    boottest::writePackage(t.streaming(), "1.0.0", boottest::sampleScripts());
    writeFile(t.streaming() / "version", boottest::versionJson("1.0.0", c.language));
    t.settings().setString("font", c.font);
    boot.start();
    // Branch and font are read as soon as the tip controller exists, so the flow must have set
    // both by that point.
    ASSERT_TRUE(t.runUntilWall([&] { return boot.scene->tipController != nullptr; }));
    EXPECT_EQ(engine::ui::Packages::branch(), c.branch);
    EXPECT_EQ(engine::ui::Config::defaultFont(), c.defaultFont);
  }
}

TEST(PatchScene, LoadingPictureCoversTheCameraAreaKeepingItsAspect) {
  // The demo picture is 16:9 (320 x 180).
  struct Case {
    int width, height;
    bool widthMatches;  // else the height matches
  };
  // At 100 pixels per unit the picture measures 3.2 x 1.8 units, hence the factors below. A 2:1
  // screen is wider than 16:9, so matching widths leaves the picture 1.125 times the screen
  // height. A 4:3 screen is narrower, so the heights match and the picture is 1.33 times as wide
  // as the screen. Fitting the other side would leave bars.
  for (const Case& c : {Case{2160, 1080, true}, Case{1440, 1080, false}}) {
    TestEngine t;
    Boot boot(t);
    auto* scene = boot.start(c.width, c.height);
    t.frames(1);
    auto* renderer = scene->LoadingSprite.get();
    ASSERT_NE(renderer, nullptr);
    const engine::Vec2 screen = shell::GameCamera::Instance()->screenSize;
    const engine::Vec3 scale = scene->sceneObject()->transform().localScale;
    if (c.widthMatches) {
      EXPECT_NEAR(scale.x * 3.2f, screen.x, 1e-3);
      EXPECT_GT(scale.y * 1.8f, screen.y);
    } else {
      EXPECT_NEAR(scale.y * 1.8f, screen.y, 1e-3);
      EXPECT_GT(scale.x * 3.2f, screen.x);
    }
    EXPECT_FLOAT_EQ(scale.z, 1.0f);
  }
  // Without Boot there is no picture to load; the first frame must then leave the scene without a
  // renderer rather than add an empty one.
  TestEngine t;  // no picture in the resources
  auto* scene = t->createObject("PatchScene")->addComponent<PatchScene>();
  t.frames(1);
  EXPECT_EQ(scene->LoadingSprite.get(), nullptr);
  EXPECT_EQ(scene->sceneObject()->getComponent<engine::SpriteRenderer>(), nullptr);
}

TEST(PatchScene, RefusedStartIsLoggedWithNameAndUrlAndCallsTheFailureCallback) {
  TestEngine t;
  auto* scene = t->createObject("PatchScene")->addComponent<PatchScene>();
  auto request = engine::WebRequest::get((t.streaming() / "none").string());
  int failures = 0;
  EXPECT_TRUE(scene->TrySendWebRequest(request, "First", [&] { ++failures; }));
  // The request was started by the call above and cannot start twice, which is a refusal that
  // needs no network. Both calls count into the same variable, so the total of 1 also shows that
  // the accepted start left its callback alone.
  EXPECT_FALSE(scene->TrySendWebRequest(request, "OnCheckHotfix", [&] { ++failures; }));
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(t.countLogged("OnCheckHotfix failed to start request: " + request->url() + "\n", engine::LogType::Error), 1);
  request->dispose();
}

TEST(PatchScene, SuccessMeansNoErrorResultAndCodeZeroOr200) {
  TestEngine t;
  testsupport::LoopbackHttpServer server;
  server.route("GET", "/ok", testsupport::ScriptedResponse(200, "ok"));
  server.route("GET", "/created", testsupport::ScriptedResponse(201, "created"));
  server.route("GET", "/cached", testsupport::ScriptedResponse(304, ""));
  writeFile(t.streaming() / "local", "x");
  struct Case {
    std::string url;
    bool success;
  };
  // A local file has no HTTP status, which is why code 0 has to pass. 201 and 304 are complete
  // answers that fail on their code alone, so widening the test to all of 2xx would break these
  // cases.
  const Case cases[] = {{(t.streaming() / "local").string(), true}, {(t.streaming() / "missing").string(), false},
                        {server.url("/ok"), true},                  {server.url("/created"), false},
                        {server.url("/cached"), false},             {server.url("/none"), false}};
  for (const auto& c : cases) {
    auto request = engine::WebRequest::get(c.url);
    request->start();
    ASSERT_TRUE(t.runUntilWall([&] { return request->isDone(); })) << c.url;
    EXPECT_EQ(PatchScene::IsSuccess(*request), c.success) << c.url << " " << request->responseCode();
    request->dispose();
  }
}

TEST(PatchScene, ConfirmRunsTheCurrentActionEachTimeItIsPressed) {
  TestEngine t;
  auto* scene = t->createObject("PatchScene")->addComponent<PatchScene>();
  scene->OnConfirmClick();  // no action: nothing
  int runs = 0;
  scene->confirmAction = [&] { ++runs; };
  scene->OnConfirmClick();
  scene->OnConfirmClick();
  EXPECT_EQ(runs, 2);
}

TEST(PatchScene, VersionCheckReadsThePersistentVersionFileThenAsksTheVersionServer) {
  TestEngine t;
  auto* scene = t->createObject("PatchScene")->addComponent<PatchScene>();
  scene->OnCheckVersion();
  EXPECT_TRUE(t.logged("version file dose not exits"));
  // With no persistent file the check stops before it reaches the server, so no URL is logged.
  // This must be looked at before the second call, because the log keeps growing over the whole
  // test.
  EXPECT_FALSE(t.logged("on load version from url"));

  writeFile(t.persistent() / "version", boottest::versionJson("1.4.2"));
  scene->OnCheckVersion();
  ASSERT_TRUE(scene->cacheVersionConfig);
  EXPECT_EQ(scene->cacheVersionConfig->version, "1.4.2");
  EXPECT_TRUE(t.logged("game version is 1.4.2"));
  EXPECT_TRUE(t.logged("game platform is 10000"));
  EXPECT_TRUE(t.logged("is release package True"));
  EXPECT_EQ(t.countLogged("on load version from url http://127.0.0.1:9/version", engine::LogType::Info), 1);
}

TEST(PatchScene, TakesAFreshLuaEnvironmentAndCollectsItsGarbageOnTheFirstFrame) {
  TestEngine t;
  auto* scene = t->createObject("PatchScene")->addComponent<PatchScene>();
  ASSERT_TRUE(scene->luaEnv);
  EXPECT_EQ(scene->luaEnv, engine::lua::LuaVm::current().environment());
  // Unreachable at once, but too small to start a collection cycle on its own.
  scene->luaEnv->doString("collected = false; setmetatable({}, { __gc = function() collected = true end })", "t");
  t.frames(1);
  EXPECT_TRUE(scene->luaEnv->getGlobal<bool>("collected"));

  auto* again = t->createObject("PatchScene")->addComponent<PatchScene>();
  // The newest scene's environment becomes the current one, while the first scene keeps its own.
  // Code that needs a given scene's globals must therefore go through that scene's luaEnv.
  EXPECT_NE(again->luaEnv, scene->luaEnv);
  EXPECT_EQ(again->luaEnv, engine::lua::LuaVm::current().environment());
}

TEST(PatchScene, TheGameStartHandsTheDefaultsToTheLuaHostWhenThereIsNoVersionRecord) {
  TestEngine t;
  Boot boot(t);  // the package holds no version file: the scene keeps no record
  auto* scene = boot.start();
  t.frames(2);
  ASSERT_FALSE(scene->cacheVersionConfig);
  scene->designWidth = 1136;
  scene->OnStartGame();
  ASSERT_TRUE(boot.runUntilLogged("[PatchScene] LoadObjects done, luaObj active"));
  auto* object = t->find("LuaObject");
  ASSERT_NE(object, nullptr);
  auto* lua = object->getComponent<shell::LuaInstance>();
  ASSERT_NE(lua, nullptr);
  EXPECT_TRUE(t.logged("[PatchScene] cacheVersionConfig: null"));
  EXPECT_EQ(lua->luaScript, "Main");
  EXPECT_EQ(lua->version, "1.0.0");
  EXPECT_EQ(lua->platformId, "10000");
  EXPECT_EQ(lua->sdkSystem, shell::SDKSystem::CUSTOM);
  EXPECT_EQ(lua->language, "3");
  // Not the version record's own defaults ("host", "80", "noticeUrl", release).
  EXPECT_EQ(lua->host, "");
  EXPECT_EQ(lua->port, "");
  EXPECT_EQ(lua->noticeUrl, "");
  EXPECT_FALSE(lua->isRelease);
  EXPECT_EQ(lua->designWidth, 1136);
  EXPECT_EQ(lua->designHeight, 640);
}
