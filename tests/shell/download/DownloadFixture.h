#pragma once
// What the download tests share: the test engine, a loopback server of resource files, and
// manifest entries made from the bodies they serve.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "shell/crypto/Md5Util.h"
#include "shell/download/AssetsDownloader.h"
#include "shell/records/ManifestConfig.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempDir.h"
#include "support/TestEngine.h"

namespace downloadtest {

namespace fs = std::filesystem;
using shell::AssetsDownloader;
using shell::ManifestConfig;
using testsupport::ScriptedResponse;

inline ManifestConfig entryOf(const std::string& path, const std::string& body, bool packToPackage = true) {
  ManifestConfig entry;
  entry.path = path;
  entry.size = std::int64_t(body.size());
  entry.md5 = shell::Md5Util::Get(body);
  entry.packToPackage = packToPackage;
  return entry;
}

// What a task's callbacks saw.
struct Calls {
  int saveOver = 0;
  int errors = 0;
  int updates = 0;
};

class DownloadTest : public ::testing::Test {
 protected:
  std::string base() const { return server_.url("/res"); }

  // Serves `body` at the resource path and gives its entry.
  ManifestConfig serve(const std::string& path, const std::string& body, bool packToPackage = true) {
    server_.route("GET", "/res/" + path, ScriptedResponse(200, body, "application/octet-stream"));
    return entryOf(path, body, packToPackage);
  }

  AssetsDownloader* task(const std::string& taskId, std::vector<ManifestConfig> list) {
    auto* object = engine::SceneObject::create("downloader");
    auto* downloader = object->addComponent<AssetsDownloader>();
    downloader->SetDownLoads(taskId, "10000", base(), std::move(list));
    return downloader;
  }

  void start(AssetsDownloader* downloader, Calls& calls) {
    downloader->StarDownLoad([&calls] { ++calls.saveOver; }, [&calls] { ++calls.updates; },
                             [&calls] { ++calls.errors; });
  }

  // Generous: it returns as soon as the condition holds, and a loaded 2-core machine is slow.
  bool runUntil(const std::function<bool()>& condition, double seconds = 60) {
    return engine_.runUntilWall(condition, seconds);
  }

  // Runs until the queue has given as many final callbacks as `saveOver` and `errors` add up
  // to, then compares them: a queue that ends the other way fails at once, not at the time-out.
  ::testing::AssertionResult endsWith(const Calls& calls, int saveOver, int errors) {
    if (!runUntil([&] { return calls.saveOver + calls.errors >= saveOver + errors; }))
      return ::testing::AssertionFailure() << "no final callback within the time-out (saveOver " << calls.saveOver
                                           << ", errors " << calls.errors << ")";
    if (calls.saveOver != saveOver || calls.errors != errors)
      return ::testing::AssertionFailure() << "saveOver " << calls.saveOver << " and errors " << calls.errors
                                           << ", expected " << saveOver << " and " << errors;
    return ::testing::AssertionSuccess();
  }

  std::string stored(const std::string& path) const { return testsupport::readFile(engine_.persistent() / path); }
  bool exists(const std::string& path) const { return fs::exists(engine_.persistent() / path); }

  testsupport::TestEngine engine_;
  testsupport::LoopbackHttpServer server_;
};

}  // namespace downloadtest
