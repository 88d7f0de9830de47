// shell-pack new, as a new user starts: the folder it writes packages as it is, and the player
// on that package reaches the entry script.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "support/Paths.h"
#include "support/PlayerProcess.h"
#include "support/Process.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using testsupport::printed;

TEST(NewContent, TheNewFolderPackagesAndThePlayerReachesItsEntryScript) {
  testsupport::TempDir dir("new-content");
  const std::string pack = testsupport::builtProgram("apps/pack/shell-pack").string();
  const fs::path content = dir / "mygame", package = dir / "mygame/build/package", data = dir / "mygame/build/data";

  auto made = testsupport::runProcess(pack, {"new", content.string()});
  ASSERT_EQ(made.status, 0) << made.output;
  EXPECT_TRUE(printed(made, "next:\n")) << made.output;
  EXPECT_TRUE(printed(made, " package " + content.string() + " " + package.string() + "\n")) << made.output;
  // The secrets are the owner's alone.
  struct stat info {};
  ASSERT_EQ(::stat((content / "build-settings.json").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // Downloads paced by the network, as in the demo.
  EXPECT_EQ(nlohmann::json::parse(testsupport::readFile(content / "build-settings.json")).value("downloadFrameBudgetMs", ""),
            "4");
  // A second new over it refuses and keeps what is there.
  auto again = testsupport::runProcess(pack, {"new", content.string()});
  EXPECT_EQ(again.status, 1) << again.output;
  EXPECT_TRUE(printed(again, "is not empty")) << again.output;

  auto packaged = testsupport::runProcess(pack, {"package", content.string(), package.string()});
  ASSERT_EQ(packaged.status, 0) << packaged.output;
  EXPECT_FALSE(printed(packaged, "warning")) << packaged.output;

  auto run = testsupport::runPlayer({"--package", package.string(), "--data", data.string(), "--clock", "virtual",
                                     "--start-lua", "--exit-after", "30", "--exit-on-log", "[mygame] onInto"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(printed(run, "info [mygame] awake: version 1.0.0, platform 10000, language 3\n")) << run.output;
  EXPECT_TRUE(printed(run, "info [mygame] onInto: the boot screen is gone, the game runs\n")) << run.output;
  EXPECT_FALSE(printed(run, "\nerror ")) << run.output;
  EXPECT_FALSE(printed(run, "\nexception ")) << run.output;
  EXPECT_FALSE(printed(run, "UI package not found")) << run.output;
}
