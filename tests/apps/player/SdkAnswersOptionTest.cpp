// The player's --sdk-answers option: a bad answers file is a bad argument.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/PlayerProcess.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using testsupport::printed;
using testsupport::ProcessResult;
using testsupport::runPlayer;

// Each run is a separate player process, judged by its exit status and its printed output. Two
// empty directories are enough of a package here.
TEST(PlayerSdkAnswers, ABadAnswersFileIsABadArgumentAndAGoodOneRuns) {
  testsupport::TempDir dir{"player-sdk"};
  fs::create_directories(dir / "package" / "assets");
  fs::create_directories(dir / "package" / "resources");
  testsupport::writeFile(dir / "good.json", R"({"login": {"result": "cancel"}})");
  testsupport::writeFile(dir / "bad.json", R"({"login": {"result": "later"}})");
  const std::vector<std::string> common = {"--package", (dir / "package").string(), "--data", (dir / "data").string(),
                                           "--clock",   "virtual"};
  // Takes its list by value, so the shared arguments go in front of a copy and every run starts
  // from the same base.
  auto with = [&](std::vector<std::string> more) {
    more.insert(more.begin(), common.begin(), common.end());
    return more;
  };
  // The first file is readable JSON with a result the player does not accept, the second was never
  // written. Both must end with status 2 and exactly one line of output.
  for (const auto& file : {dir / "bad.json", dir / "missing.json"}) {
    ProcessResult run = runPlayer(with({"--sdk-answers", file.string(), "--exit-after", "0.1"}));
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_TRUE(printed(run, "--sdk-answers: " + file.string())) << run.output;
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
  }
  // This has to come before the good run, which is given the same data directory.
  EXPECT_FALSE(fs::exists(dir / "data"));  // refused before anything was made
  ProcessResult run = runPlayer(with({"--sdk-answers", "", "--exit-after", "0.1"}));
  EXPECT_EQ(run.status, 2) << run.output;
  ProcessResult good = runPlayer(with({"--sdk-answers", (dir / "good.json").string(), "--exit-after", "0.1"}));
  EXPECT_EQ(good.status, 0) << good.output;
}
