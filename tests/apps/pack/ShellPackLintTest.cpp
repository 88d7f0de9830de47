// shell-pack package runs luacheck over the scripts with the configuration made from the
// bridge: a misspelt published name or an entry-script value used by a module is a warning, a
// refusal with --strict; without luacheck the package says the scripts were not checked.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <nlohmann/json.hpp>

#include "support/Paths.h"
#include "support/Process.h"
#include "support/Programs.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::writeFile;

std::string shellPack() { return testsupport::builtProgram("apps/pack/shell-pack").string(); }
using testsupport::runPack;
bool has(const testsupport::ProcessResult& r, const std::string& text) { return r.output.find(text) != std::string::npos; }

bool luacheckInstalled() {
  return testsupport::runShell("command -v luacheck >/dev/null 2>&1").status == 0;
}

// Main.lua uses the entry script's environment and a published class; the module makes two
// mistakes: a misspelt member and an entry-script value it cannot see; the faulty one also
// reaches for os.execute, which the scripts' sandbox does not have.
void writeContent(const fs::path& dir, const std::string& moduleSource) {
  writeFile(dir / "version.json",
            R"({"channel":"test","platformId":"20000","version":"1.0.0","versionUrl":"http://127.0.0.1:1/version",)"
            R"("hotfixUrl":"http://127.0.0.1:1/hotfix","sdkSystem":0,"host":"127.0.0.1","port":"1","noticeUrl":"",)"
            R"("isRelease":false,"language":"3","Language":3})");
  writeFile(dir / "scripts/Main.lua", "local View = require('ui.View')\n"
                                      "function awake() print(version, platformId, #laterUpdateList) end\n"
                                      "function onInto() self:DoLoginOver() View.show(GameClient.Instance) end\n");
  writeFile(dir / "scripts/ui/View.lua", moduleSource);
  nlohmann::json content = {{"version", "version.json"},
                            {"settings", (testsupport::sourceDir() / "demo/build-settings.json").string()},
                            {"scripts", "scripts"},
                            {"resources", (testsupport::sourceDir() / "demo/resources").string()}};
  writeFile(dir / "content.json", content.dump());
}

const char* kCleanModule = "local M = {}\nfunction M.show(client) return client, Quenrix.ABSystem.AssetBundleManager.enableLog end\nreturn M\n";
const char* kFaultyModule =
    "local M = {}\nfunction M.show() return GameClient.Instanse, version, os.execute end\nreturn M\n";

TEST(ShellPackLint, FindingsAreWarningsAndRefusalsWithStrict) {
  if (!luacheckInstalled()) GTEST_SKIP() << "luacheck is not installed (Debian package lua-check)";
  testsupport::TempDir dir("pack-lint");
  writeContent(dir / "faulty", kFaultyModule);
  writeContent(dir / "clean", kCleanModule);

  auto r = runPack({"package", (dir / "faulty").string(), (dir / "pkg").string()});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(has(r, "shell-pack: warning: luacheck: ")) << r.output;
  EXPECT_TRUE(has(r, "View.lua:2:26: (W143) accessing undefined field 'Instanse' of global 'GameClient'")) << r.output;
  EXPECT_TRUE(has(r, "View.lua:2:47: (W113) accessing undefined variable 'version'")) << r.output;
  // What the scripts' sandbox does not have is not there for luacheck either.
  EXPECT_TRUE(has(r, "View.lua:2:56: (W143) accessing undefined field 'execute' of global 'os'")) << r.output;
  EXPECT_FALSE(has(r, "Main.lua")) << r.output;  // the entry script's environment is known there

  r = runPack({"package", (dir / "faulty").string(), (dir / "strict").string(), "--strict"});
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_TRUE(has(r, "shell-pack: error: --strict: luacheck found 3 problems in the scripts")) << r.output;
  EXPECT_FALSE(fs::exists(dir / "strict"));

  r = runPack({"package", (dir / "clean").string(), (dir / "clean-pkg").string(), "--strict"});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_FALSE(has(r, "warning")) << r.output;

  // The demo's scripts are clean under it.
  r = runPack({"package", (testsupport::sourceDir() / "demo").string(), (dir / "demo-pkg").string(), "--strict"});
  EXPECT_EQ(r.status, 0) << r.output;
}

TEST(ShellPackLint, WithoutLuacheckThePackageSaysSoAndStrictRefuses) {
  testsupport::TempDir dir("pack-nolint");
  writeContent(dir / "c", kFaultyModule);
  const std::string command = "PATH=/nonexistent " + testsupport::shellQuoted(shellPack()) + " package " +
                              testsupport::shellQuoted((dir / "c").string()) + " ";
  auto r = testsupport::runShell(command + testsupport::shellQuoted((dir / "pkg").string()));
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(has(r, "shell-pack: note: luacheck is not installed (Debian package lua-check); the scripts are not checked"))
      << r.output;
  r = testsupport::runShell(command + testsupport::shellQuoted((dir / "strict").string()) + " --strict");
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_TRUE(has(r, "--strict: luacheck is not installed (Debian package lua-check)")) << r.output;
  EXPECT_FALSE(fs::exists(dir / "strict"));
}

}  // namespace
