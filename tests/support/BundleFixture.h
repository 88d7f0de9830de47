#pragma once
// Bundles for the tests, built with the content tool's own code (BundleBuilder) from a small
// description, and a bundle manager on the test engine with its cache and package folders.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/JobService.h"
#include "shell/assetbundles/AssetBundleManager.h"
#include "shell/assetbundles/BundleBuilder.h"
#include "support/TempDir.h"
#include "support/TestEngine.h"

namespace abtest {

namespace fs = std::filesystem;
using namespace Quenrix::ABSystem;

struct BundleSpec {
  BundleSpec(std::string path, std::vector<std::string> deps = {}, std::string type = "Asset", bool isPrefab = false)
      : assetPath(std::move(path)), dependencies(std::move(deps)), exportType(std::move(type)), prefab(isPrefab) {}
  std::string assetPath;
  std::vector<std::string> dependencies;  // asset paths
  std::string exportType;
  bool prefab;  // the main asset is a template instead of a text
};

// Archives and "dep.all" in `work`/out; each bundle's main asset is "<assetPath>/main.txt"
// (text: the asset path) or "<assetPath>/Main.template.json".
inline BundleBuilder::Result buildBundles(const fs::path& work, const std::vector<BundleSpec>& specs,
                                          bool binary = false) {
  nlohmann::json bundles = nlohmann::json::array();
  for (std::size_t i = 0; i < specs.size(); ++i) {
    const auto& s = specs[i];
    const std::string file = "src/" + std::to_string(i) + (s.prefab ? ".template.json" : ".txt");
    testsupport::writeFile(work / file, s.prefab ? R"({"name":"ignored","components":[]})" : s.assetPath);
    nlohmann::json asset = {{"file", file}, {"name", s.assetPath + (s.prefab ? "/Main.template.json" : "/main.txt")}};
    bundles.push_back({{"assetPath", s.assetPath},
                       {"files", nlohmann::json::array({asset})},
                       {"dependencies", s.dependencies},
                       {"exportType", s.exportType}});
  }
  testsupport::writeFile(work / "bundles.json", nlohmann::json{{"bundles", bundles}}.dump());
  return BundleBuilder::Build(work / "bundles.json", work / "out", binary);
}

inline std::string fileName(const std::string& assetPath) { return BundleBuilder::BundleFileName(assetPath); }

class Manager {
 public:
  Manager() : work_("bundles") {
    // Archive loads from files run at once and report in the next frame: no waiting on threads.
    t->jobs().setMode(engine::JobService::Mode::Inline);
    m = AssetBundleManager::Instance();
  }

  fs::path cacheDir() const { return t.persistent() / "AssetBundles"; }
  fs::path packageDir() const { return t.streaming() / "AssetBundles"; }
  const fs::path& work() const { return work_.path(); }

  // Builds the bundles; their archives go to the cache or the package; dep.all is read.
  BundleBuilder::Result setUp(const std::vector<BundleSpec>& specs, bool inCache = true) {
    auto result = buildBundles(work_.path(), specs);
    for (const auto& a : result.archives) place(a, inCache);
    readDependencies(result.dependencyFile);
    return result;
  }
  void place(const fs::path& archive, bool inCache) const {
    const auto dir = inCache ? cacheDir() : packageDir();
    fs::create_directories(dir);
    fs::copy_file(archive, dir / archive.filename(), fs::copy_options::overwrite_existing);
  }
  void readDependencies(const fs::path& depFile) {
    std::ifstream in(depFile, std::ios::binary);
    m->Init(in, nullptr);
  }

  // Requests a bundle and runs frames until its handler ran; the record (or null).
  std::shared_ptr<AssetBundleInfo> load(const std::string& path, int priority = 0) {
    bool done = false;
    std::shared_ptr<AssetBundleInfo> got;
    m->Load(path, priority, [&](const std::shared_ptr<AssetBundleInfo>& info) {
      done = true;
      got = info;
    });
    EXPECT_TRUE(t.runUntilWall([&] { return done; }, 10)) << "handler of " << path << " never ran";
    return got;
  }
  // Frames until no batch runs.
  void settle() { EXPECT_TRUE(t.runUntilWall([&] { return !m->isCurrentLoading() && m->LoadingList.empty() && m->WebLoadingList.empty(); }, 10)); }

  int starts() const { return t.countLogged("[ABSystem] LoadBundle start", engine::LogType::Info); }

  testsupport::TestEngine t;
  AssetBundleManager* m = nullptr;

 private:
  testsupport::TempDir work_;
};

}  // namespace abtest
