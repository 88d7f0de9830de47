// GameLoader on bundles built by the content tool's code: images from "Assets.GameRes." +
// address, the latest request winning, wrappers reused, the reload when a downloaded bundle
// is announced and the language fallback when that reload fails.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/BundleArchiveWriter.h"
#include "engine/assets/Texture.h"
#include "engine/ui/ElementFactory.h"
#include "shell/assetbundles/AssetBundleDataWriter.h"
#include "shell/assetbundles/GameLoader.h"
#include "shell/download/AssetsDownloaderEventBundle.h"
#include "support/BundleFixture.h"

namespace {

using namespace abtest;
using shell::GameLoader;

// A 3 x 2 PNG picture.
const std::string kPng = {
    '\x89', 'P',    'N',    'G',    '\r',   '\n',   '\x1a', '\n',   0,      0,      0,      '\x0d', 'I',    'H',
    'D',    'R',    0,      0,      0,      3,      0,      0,      0,      2,      8,      6,      0,      0,
    0,      '\x9d', 't',    'f',    '\x1a', 0,      0,      0,      '\x11', 'I',    'D',    'A',    'T',    'x',
    '\xda', 'c',    '\xf8', '\xcf', '\xc0', '\xf0', '\x1f', '\x86', '\x19', '\x90', '9',    0,      '\x9b', '~',
    '\x0b', '\xf5', '\x0f', '_',    '&',    '"',    0,      0,      0,      0,      'I',    'E',    'N',    'D',
    '\xae', 'B',    '`',    '\x82'};

// Bundles whose main asset is a picture: one per address, as "Assets.GameRes." + address.
fs::path buildPictures(const fs::path& work, const std::vector<std::string>& addresses, Manager& f) {
  // Does for pictures what buildBundles does for texts. The source file takes the address's
  // extension but always holds the PNG bytes, so a .jpg address has to load from PNG data too.
  nlohmann::json bundles = nlohmann::json::array();
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    const std::string file = "src/" + std::to_string(i) + fs::path(addresses[i]).extension().string();
    testsupport::writeFile(work / file, kPng);
    bundles.push_back({{"assetPath", "Assets.GameRes." + addresses[i]},
                       {"files", nlohmann::json::array({{{"file", file}, {"name", addresses[i]}}})}});
  }
  testsupport::writeFile(work / "bundles.json", nlohmann::json{{"bundles", bundles}}.dump());
  auto built = BundleBuilder::Build(work / "bundles.json", work / "out", false);
  // Copies over archives already there, so a second call may repeat an address. The manager learns
  // of the bundles only when the returned file is read.
  for (const auto& archive : built.archives) f.place(archive, true);
  return built.dependencyFile;
}

std::shared_ptr<GameLoader> makeLoader() {
  // The factory is static state of the toolkit: it stays set after this call, for loaders made
  // later as well.
  engine::ui::ElementFactory::setLoaderFactory(&GameLoader::Create);
  auto loader = std::dynamic_pointer_cast<GameLoader>(engine::ui::ElementFactory::createLoader());
  EXPECT_TRUE(loader) << "the toolkit makes GameLoaders once the factory is set";
  return loader;
}

// Gives "(none)" both without a wrapper and for a wrapper without a texture, so a failed load
// shows up as a failed comparison and not as a null access.
std::string shownName(const GameLoader& l) {
  auto wrapper = l.texture();
  return wrapper && wrapper->texture() ? wrapper->texture()->name() : std::string("(none)");
}

// The comma after the path keeps a longer path with the same beginning from being counted. The
// count covers the whole log, so it grows over a test.
int requests(const testsupport::TestEngine& t, const std::string& path) {
  return t.countLogged("[ABSystem] Load request path=" + path + ",", engine::LogType::Info);
}

TEST(GameLoader, ReloadsWhenItsBundleArrivesAndFallsBackFromALanguageVariant) {
  Manager f;
  testsupport::TempDir before("pictures"), after("pictures");
  // This first file knows ui/x.jpg only, so both images asked for below have to fail.
  f.readDependencies(buildPictures(before.path(), {"ui/x.jpg"}, f));

  auto pic = makeLoader();
  auto variant = makeLoader();
  pic->setUrl("ui/pic.png");
  variant->setUrl("ui/x_tc.jpg");
  f.settle();
  EXPECT_EQ(pic->loadPath, "Assets.GameRes.ui/pic.png");
  EXPECT_TRUE(pic->loadFailed());
  EXPECT_TRUE(f.t.logged("load ui/pic.png failed: this error is from game loader"));
  // A first load that fails does not fall back.
  EXPECT_EQ(variant->url(), "ui/x_tc.jpg");
  EXPECT_TRUE(variant->loadFailed());

  // The planner brings pic.png; x_tc.jpg still cannot be loaded.
  f.readDependencies(buildPictures(after.path(), {"ui/x.jpg", "ui/pic.png"}, f));
  // Reading the new file reloads nothing by itself; the announcement does. It carries the full
  // load path, prefix included, not the url.
  shell::AssetsDownloaderEventBundle::SendDownloadOverEvent("Assets.GameRes.ui/other.png");
  // The 1 is the first, failed request.
  EXPECT_EQ(requests(f.t, "Assets.GameRes.ui/pic.png"), 1) << "another image's arrival is ignored";
  shell::AssetsDownloaderEventBundle::SendDownloadOverEvent("Assets.GameRes.ui/pic.png");
  shell::AssetsDownloaderEventBundle::SendDownloadOverEvent("Assets.GameRes.ui/x_tc.jpg");
  // Covers the reload of pic.png, the failed reload of x_tc.jpg and the request that follows from
  // it.
  f.settle();
  EXPECT_FALSE(pic->loadFailed());
  EXPECT_EQ(shownName(*pic), "pic");
  // The fallback drops "_tc" from the name, and url itself changes along with loadPath:
  // ui/x_tc.jpg becomes ui/x.jpg.
  EXPECT_EQ(variant->url(), "ui/x.jpg");
  EXPECT_EQ(variant->loadPath, "Assets.GameRes.ui/x.jpg");
  EXPECT_FALSE(variant->loadFailed());
  EXPECT_EQ(shownName(*variant), "x");

  // A disposed loader hears no more announcements.
  pic->Dispose();
  EXPECT_TRUE(pic->texs.empty());
  shell::AssetsDownloaderEventBundle::SendDownloadOverEvent("Assets.GameRes.ui/pic.png");
  // Two requests are the first one and the reload after its announcement. A third would mean that
  // the disposed loader still listens.
  EXPECT_EQ(requests(f.t, "Assets.GameRes.ui/pic.png"), 2);
}

TEST(GameLoader, TheLatestRequestWinsAndAWrapperIsMadeOncePerImage) {
  Manager f;
  testsupport::TempDir work("pictures");
  f.readDependencies(buildPictures(work.path(), {"ui/a.png", "ui/b.png"}, f));
  auto loader = makeLoader();
  // No frame runs between the two calls, so both loads are under way when settle starts.
  loader->setUrl("ui/a.png");
  loader->setUrl("ui/b.png");  // a's result arrives after b was asked for
  f.settle();
  EXPECT_EQ(shownName(*loader), "b");
  ASSERT_EQ(loader->texs.size(), 1u) << "a's result was dropped before it made a wrapper";
  // Kept to compare identity later. Holding this pointer doesn't change the wrapper's own
  // refCount, as the 0 below shows.
  auto b = loader->texture();

  loader->setUrl("ui/a.png");
  f.settle();
  EXPECT_EQ(shownName(*loader), "a");
  // A wrapper that is given back stays in texs with a count of 0, ready to be shown again.
  EXPECT_EQ(b->refCount(), 0) << "the wrapper no longer shown was given back";
  loader->setUrl("ui/b.png");
  f.settle();
  EXPECT_EQ(loader->texture(), b) << "the same image again reuses its wrapper";
  EXPECT_EQ(b->refCount(), 1);
  // One wrapper each for a and b, although b was shown twice.
  EXPECT_EQ(loader->texs.size(), 2u);

  // A result for a loader disposed meanwhile is dropped.
  loader->setUrl("ui/a.png");
  // Disposed before any frame runs, so the result arrives at a loader that is already gone from
  // use.
  loader->Dispose();
  f.settle();
  EXPECT_EQ(loader->texture(), nullptr);
  // A dropped result isn't a failed load and must not be logged as one.
  EXPECT_FALSE(f.t.logged("failed: this error is from game loader"));
}

// A record whose full name is not the hash of its path, reached through its short name.
TEST(GameLoader, ARecordFoundByItsShortNameIsShown) {
  Manager f;
  AssetBundleData record{"assets.gameres.ui/alias.png", "alias.ab", "", "Assets.GameRes.ui/alias.png",
                         AssetBundleExportType::Asset, {}, false, {}};
  engine::BundleArchiveWriter writer(record.fullName);
  writer.add("ui/alias.png", engine::BundleAssetKind::Texture, kPng);
  const auto bytes = writer.build();
  testsupport::writeFile(f.cacheDir() / record.fullName, std::string(bytes.begin(), bytes.end()));
  testsupport::writeFile(f.work() / "dep.all", AssetBundleDataWriter::WriteText({record}));
  f.readDependencies(f.work() / "dep.all");

  auto loader = makeLoader();
  loader->setUrl("ui/alias.png");
  f.settle();
  EXPECT_FALSE(loader->loadFailed());
  EXPECT_EQ(shownName(*loader), "alias");
  EXPECT_EQ(loader->texs.size(), 1u);
}

// A send works on the subscribers as they were when it began: a loader that an earlier
// subscriber frees (a window closed by a script) must not be called (ASan: use after free).
TEST(GameLoader, ALoaderFreedDuringASendIsNotCalled) {
  Manager f;
  std::shared_ptr<GameLoader> doomed;
  int owner = 0;
  shell::AssetsDownloaderEventBundle::AddLoadAssetOverEvent(
      {&owner, "closesTheWindow", [&](const std::string&) { doomed.reset(); }});
  doomed = makeLoader();
  doomed->setUrl("ui/gone.png");
  auto survivor = makeLoader();
  survivor->setUrl("ui/gone.png");
  f.settle();
  const int before = requests(f.t, "Assets.GameRes.ui/gone.png");
  shell::AssetsDownloaderEventBundle::SendDownloadOverEvent("Assets.GameRes.ui/gone.png");
  EXPECT_FALSE(doomed);
  EXPECT_EQ(requests(f.t, "Assets.GameRes.ui/gone.png"), before + 1) << "only the survivor asks again";
  EXPECT_EQ(shell::AssetsDownloaderEventBundle::downloadAssetOverEvent.subscriberCount(), 2u);
}

}  // namespace
