/*
 * Builds a runnable demo package in a folder by copying the demo's files and then running its
 * prepare script, reporting the first failed copy or the script's output as the failure.
 */
#include "support/DemoPackage.h"

#include "support/Paths.h"
#include "support/Process.h"

namespace fs = std::filesystem;

namespace testsupport {

engine::Status prepareDemoPackage(const fs::path& folder) {
  const fs::path demo = sourceDir() / "demo";
  std::error_code ec;
  fs::create_directories(folder / "assets", ec);
  fs::create_directories(folder / "resources", ec);
  fs::copy(demo / "resources", folder / "resources", fs::copy_options::recursive | fs::copy_options::overwrite_existing,
           ec);
  // Assets and build settings are optional and skipped when absent, whereas the resources must
  // exist. Checking ec first keeps an earlier copy error from being overwritten.
  if (!ec && fs::is_directory(demo / "assets"))
    fs::copy(demo / "assets", folder / "assets", fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
  if (!ec && fs::exists(demo / "build-settings.json"))
    fs::copy_file(demo / "build-settings.json", folder / "build-settings.json", fs::copy_options::overwrite_existing,
                  ec);
  if (ec) return engine::Failure("cannot copy the demo: " + ec.message());
  // Runs after the copies because it works on the filled folder.
  const ProcessResult prepared = runProcess((demo / "prepare").string(), {buildDir().string(), folder.string()});
  if (prepared.status != 0) return engine::Failure("demo/prepare failed: " + prepared.output);
  return engine::Status::success();
}

}  // namespace testsupport
