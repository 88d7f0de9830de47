// shell-pack publish: an update moved into the served folder as a release of its own, its
// version answers pointing there; a publish again changes nothing; and the refusals that keep a
// damaged or foreign folder from being published or published into.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <map>
#include <nlohmann/json.hpp>

#include "support/Paths.h"
#include "support/Process.h"
#include "support/Programs.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using testsupport::readFile;
using testsupport::runPack;

// Two folders give equal maps when they hold the same relative paths with the same bytes. Empty
// directories, times and permissions leave no trace in the result.
std::map<std::string, std::string> tree(const fs::path& root) {
  std::map<std::string, std::string> files;
  // The directory iterator throws on a path that does not exist. An empty map instead lets the
  // refusal cases compare a served folder that is absent before the run and should stay so.
  if (!fs::exists(root)) return files;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) files[e.path().lexically_relative(root).generic_string()] = readFile(e.path());
  return files;
}

class ShellPackPublish : public ::testing::Test {
 protected:
  // The three commands build on one another: update reads the package of the first and the private
  // key of the second. A fatal failure here makes gtest skip the test body, so no test runs on
  // half an update.
  void SetUp() override {
    const fs::path demo = testsupport::sourceDir() / "demo";
    ASSERT_EQ(runPack({"package", demo.string(), (dir / "package").string()}).status, 0);
    ASSERT_EQ(runPack({"keygen", (dir / "content").string()}).status, 0);
    auto update = runPack({"update", (dir / "package").string(), (demo / "1.0.1").string(), update_.string(), "--key",
                        (dir / "content.private.xml").string()});
    ASSERT_EQ(update.status, 0) << update.output;
  }
  testsupport::TempDir dir{"pack-publish"};
  // Members are initialised in the order they are declared, so dir has to stay above this line,
  // which uses it.
  const fs::path update_ = dir / "update";
};

}  // namespace

TEST_F(ShellPackPublish, PutsTheUpdateInAReleaseFolderWithItsAnswersPointingThereAndAgainChangesNothing) {
  const fs::path served = dir / "served";
  const auto first = runPack({"publish", update_.string(), served.string()});
  ASSERT_EQ(first.status, 0) << first.output;
  const Json answer = Json::parse(readFile(served / "version/10000.json"));
  const std::string manifestUrl = answer["ManifestUrl"];
  ASSERT_TRUE(manifestUrl.starts_with("{base}/releases/1.0.1-")) << manifestUrl;
  // With the leading "{base}/" cut off, the rest ("releases/1.0.1-" and what follows) serves both
  // as the folder under served and as the text expected in the program's output.
  const std::string release = manifestUrl.substr(std::string("{base}/").size());
  EXPECT_EQ(answer["ResourceUrl"], manifestUrl + "/files");
  EXPECT_EQ(answer["VersionId"], "1.0.1");
  // Everything else in the answer is as the update wrote it.
  Json stored = Json::parse(readFile(update_ / "version/10000.json"));
  // Only the two URLs are carried over into the update's own answer. The comparison of whole
  // objects then fails if publish changed, added or dropped any other field.
  stored["ManifestUrl"] = answer["ManifestUrl"];
  stored["ResourceUrl"] = answer["ResourceUrl"];
  EXPECT_EQ(answer, stored);

  EXPECT_EQ(tree(served / release / "files"), tree(update_ / "files"));
  EXPECT_EQ(readFile(served / release / "manifest"), readFile(update_ / "manifest"));
  EXPECT_EQ(readFile(served / release / "manifest.sig"), readFile(update_ / "manifest.sig"));
  // The hotfix answer is kept for clients of the update's old package (1.0.0).
  EXPECT_EQ(readFile(served / "hotfix/10000/1.0.0.json"), readFile(update_ / "hotfix/10000.json"));
  // The 11 comes from the demo's content. Adding or removing demo files can change it, and the
  // count expected of the second run below then has to change with it.
  EXPECT_NE(first.output.find("files: 11 files moved in, 0 already there"), std::string::npos) << first.output;
  EXPECT_NE(first.output.find("  version/10000.json: VersionId 1.0.1 at {base}/" + release), std::string::npos);

  const auto before = tree(served);
  const auto again = runPack({"publish", update_.string(), served.string()});
  ASSERT_EQ(again.status, 0) << again.output;
  EXPECT_NE(again.output.find("files: 0 files moved in, 11 already there"), std::string::npos) << again.output;
  EXPECT_EQ(tree(served), before);
  // A work folder left by the first run would be in both trees, and an empty one in neither, so
  // the comparison above could miss it. Looking at the names directly catches both.
  for (const auto& e : fs::directory_iterator(served))
    EXPECT_FALSE(e.path().filename().string().starts_with(".publish-")) << "a work folder is left: " << e.path();
}

TEST_F(ShellPackPublish, RefusesWhatIsNotAWholeUpdateAndFoldersItDoesNotOwnLeavingThemAsTheyWere) {
  const auto copy = [&](const std::string& name) {
    fs::copy(update_, dir / name, fs::copy_options::recursive);
    return dir / name;
  };
  // The copy keeps its old manifest while one listed file gets other bytes, so the two no longer
  // agree. The shared update_ stays whole for the cases that need a good one.
  const fs::path damaged = copy("damaged");
  testsupport::writeFile(damaged / "files/LuaPath/game/Boot.lua.txt", "changed on the way");
  const fs::path fixedUrl = copy("fixed-url");
  Json answer = Json::parse(readFile(fixedUrl / "version/10000.json"));
  answer["ManifestUrl"] = "https://cdn.example.com/game";
  testsupport::writeFile(fixedUrl / "version/10000.json", answer.dump());
  const fs::path foreign = dir / "foreign";
  testsupport::writeFile(foreign / "index.html", "somebody's site");

  // The error is a fragment looked for in the output, not the whole message.
  struct Case {
    fs::path update, served;
    std::string error;
  };
  // Each case has one thing wrong: the first three pair a bad update with a fresh folder, the last
  // two a good update with a folder that cannot be used. Separate served folders keep one case
  // from affecting the next.
  const Case cases[] = {
      {dir / "package", dir / "served-a", "is not the output of shell-pack update"},
      {damaged, dir / "served-b", "files/LuaPath/game/Boot.lua.txt is not the file the manifest lists"},
      {fixedUrl, dir / "served-c", "not a URL under {base}"},
      {update_, foreign, "is not empty and was not published to by shell-pack"},
      {update_, update_ / "served", "overlaps the update"},
  };
  for (const auto& c : cases) {
    // Only foreign has content at this point; the other four folders do not exist, so their map is
    // empty before the run and has to be empty after it.
    const auto before = tree(c.served);
    const auto run = runPack({"publish", c.update.string(), c.served.string()});
    EXPECT_EQ(run.status, 1) << c.error << "\n" << run.output;
    EXPECT_NE(run.output.find("shell-pack: error: "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(c.error), std::string::npos) << run.output;
    EXPECT_EQ(tree(c.served), before) << c.served;
  }

  // One publish at a time: the mark of the served folder is its lock.
  const fs::path served = dir / "served";
  // This publish has to succeed first, because it leaves the mark file that the test then opens
  // and locks.
  ASSERT_EQ(runPack({"publish", update_.string(), served.string()}).status, 0);
  const int lock = ::open((served / ".shell-pack-served").c_str(), O_RDONLY);
  // flock needs no write access, so the read-only descriptor is enough. The lock lasts until the
  // descriptor is closed, and meanwhile the test plays the part of a second publish.
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  // The lock is released only after this call returns, so publish has to give up at once. If it
  // waited for the lock, the test would hang.
  const auto busy = runPack({"publish", update_.string(), served.string()});
  ::close(lock);
  EXPECT_EQ(busy.status, 1);
  EXPECT_NE(busy.output.find("another shell-pack publish is at work"), std::string::npos) << busy.output;
}
