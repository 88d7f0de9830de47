/*
 * Sets up a boot scene for tests and lets them watch it. The free functions write the version
 * record and packaged files the boot reads, while Boot copies the demo resources, builds the
 * camera and the PatchScene, and records UI trace lines. A test creates Boot on its TestEngine,
 * calls start, runs frames until a log line appears, and then inspects the trace or the tip page,
 * or presses the confirm button.
 */
#pragma once
// A boot scene on the test engine: the demo's built-in resources (the boot screen), a package
// of streaming assets made here, the camera and the PatchScene the player builds, and a
// record of the boot screen's trace.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets/Camera.h"
#include "engine/core/SceneObject.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Trace.h"
#include "shell/boot/PatchScene.h"
#include "shell/presentation/GameCamera.h"
#include "support/Paths.h"
#include "support/TestEngine.h"
#include "support/TempDir.h"
#include "support/ZipBuilder.h"

namespace boottest {

namespace fs = std::filesystem;

inline fs::path sourceRoot() { return testsupport::sourceDir(); }

// The arguments are pasted into the JSON unescaped, so they must hold no quotes or backslashes.
// The language is written as a JSON string, "3", not as a number.
inline std::string versionJson(const std::string& version, const std::string& language = "3") {
  return R"({"channel":"test","platformId":"10000","version":")" + version +
         R"(","versionUrl":"http://127.0.0.1:9/version","hotfixUrl":"http://127.0.0.1:9/hotfix","language":")" +
         language + R"("})";
}

// A version record whose check URLs are `server` + "/version" and + "/hotfix".
inline std::string versionJsonAt(const std::string& version, const std::string& server,
                                 const std::string& platformId = "10000") {
  // The paths are appended directly, so server must not end in a slash, or the URLs would contain
  // "//version" and "//hotfix".
  return R"({"channel":"test","platformId":")" + platformId + R"(","version":")" + version +
         R"(","versionUrl":")" + server + R"(/version","hotfixUrl":")" + server + R"(/hotfix","language":"3"})";
}

// The packaged files of a package: "version", "manifest", "LuaPath.zip" and the three
// dependency files.
inline void writePackage(const fs::path& streaming, const std::string& version,
                         const testsupport::ZipBuilder& scripts) {
  fs::create_directories(streaming / "AssetBundles");
  testsupport::writeFile(streaming / "version", versionJson(version));
  testsupport::writeFile(streaming / "manifest", R"({"assetsList":[]})");
  testsupport::writeFile(streaming / "AssetBundles" / "dep.all", "ABDT\r\n\n");
  testsupport::writeFile(streaming / "AssetBundles" / "AssetBundles", "bundles");
  testsupport::writeFile(streaming / "AssetBundles" / "AssetBundles.manifest", "bundles manifest");
  scripts.write(streaming / "LuaPath.zip");
}

// Folders, directory entries and files: three files.
inline testsupport::ZipBuilder sampleScripts() {
  // "game/" and "game/ui/" have their own directory entries, and the second stays empty.
  // "common/deep/" has none, so whatever unpacks the archive must create that folder from the
  // file's path.
  testsupport::ZipBuilder zip;
  zip.addDirectory("game/")
      .add("Main.lua.txt", "main")
      .add("game/Boot.lua.txt", "boot")
      .addDirectory("game/ui/")
      .add("common/deep/util.lua.txt", "util");
  return zip;
}

class Boot {
 public:
  explicit Boot(testsupport::TestEngine& t) : t_(t) {
    fs::copy(sourceRoot() / "demo" / "resources", t.package() / "resources",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // The listener captures this, so a Boot must stay where it was built, and the destructor has
    // to remove the listener before trace is gone.
    engine::ui::setTraceListener([this](const std::string& path, const std::string& property, const std::string& value) {
      trace.push_back(path + " " + property + "=" + value);
    });
  }
  ~Boot() { engine::ui::setTraceListener({}); }

  // The player's boot scene.
  shell::PatchScene* start(int width = 1920, int height = 1080) {
    // t_ is a reference, so the arrow is TestEngine's own operator, reaching the engine behind it;
    // the dot calls the test helpers.
    t_->app().setScreenSize(width, height);
    auto* cameraObject = t_->createObject("Main Camera");
    cameraObject->transform().localPosition = {0, 0, -10};
    cameraObject->addComponent<engine::Camera>()->setOrthographicSize(3.2f);
    cameraObject->addComponent<shell::GameCamera>();
    scene = t_->createObject("PatchScene")->addComponent<shell::PatchScene>();
    return scene;
  }

  bool runUntilLogged(const std::string& fragment, double seconds = 10) {
    return t_.runUntilWall([&] { return t_.logged(fragment); }, seconds);
  }
  // Matches a whole line of the form "path property=value", unlike runUntilLogged, which takes a
  // fragment. Lines recorded at any time since construction count.
  bool traced(const std::string& line) const {
    for (auto& l : trace)
      if (l == line) return true;
    return false;
  }
  // Gives -1 before start has run and while the scene has no tip controller, so tests can poll it
  // early.
  int page() const { return scene && scene->tipController ? scene->tipController->selectedIndex() : -1; }
  void confirm() {
    // Needs start to have run, since scene is used unchecked. The ASSERT leaves only this method;
    // the calling test carries on after the failure.
    auto* button = dynamic_cast<engine::ui::Button*>(scene->ui()->findPath("tips_window/confirm_button"));
    ASSERT_NE(button, nullptr);
    button->click();
  }

  shell::PatchScene* scene = nullptr;
  std::vector<std::string> trace;

 private:
  testsupport::TestEngine& t_;
};

}  // namespace boottest
