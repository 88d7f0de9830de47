// The bundle manager with its loaders, on bundles built by the content tool's code: loads
// with dependencies from the cache and the package, batches and load slots, priorities,
// the sweep, cache repair, failures, cycles and the reset.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "engine/assets/BundleArchiveWriter.h"
#include "engine/assets/TextAsset.h"
#include "shell/assetbundles/AndroidAssetBundleLoader.h"
#include "shell/assetbundles/AssetBundleDataWriter.h"
#include "shell/assetbundles/IOSAssetBundleLoader.h"
#include "shell/crypto/HashUtil.h"
#include "support/BundleFixture.h"

namespace {

using namespace abtest;

// Gives the names in the order their loads started, cut from the log as the text between the
// prefix and the next comma: "bundle=x.ab, ..." yields "x.ab". Tests of load order and of double
// loads rest on the wording of that log line.
std::vector<std::string> startedBundles(const testsupport::TestEngine& t) {
  std::vector<std::string> names;
  const std::string prefix = "[ABSystem] LoadBundle start bundle=";
  for (const auto& line : t.logLines())
    if (line.message.rfind(prefix, 0) == 0)
      names.push_back(line.message.substr(prefix.size(), line.message.find(',') - prefix.size()));
  return names;
}

// Compares the whole message, not a part of it. That is how "[ABSystem] Cant load AB : " with
// nothing after the colon can be counted apart from failures that print a bundle name.
int linesEqual(const testsupport::TestEngine& t, const std::string& text) {
  int n = 0;
  for (const auto& line : t.logLines()) n += line.message == text;
  return n;
}

TEST(AssetBundleManager, LoadsABundleAndItsDependencyFromTheCacheAndThePackage) {
  Manager f;
  // Both archives go to the package first; the list keeps the order of the specs, so archives[1]
  // below is UI/Hero.
  auto built = f.setUp({{"UI/Common"}, {"UI/Hero", {"UI/Common"}}}, /*inCache=*/false);
  f.place(built.archives[1], /*inCache=*/true);  // the hot update brought a newer UI/Hero

  // This call is made only to keep the loader, whose dependency loaders are looked at in the end;
  // the next line asks for the same bundle and gives the record.
  auto loader = f.m->Load("UI/Hero", 5, nullptr);
  auto hero = f.load("UI/Hero", 5);
  ASSERT_TRUE(hero);
  EXPECT_EQ(hero->bundleName, fileName("UI/Hero"));
  // Each bundle built here carries its own asset path as its text, so the text tells which archive
  // was read.
  EXPECT_EQ(std::dynamic_pointer_cast<engine::TextAsset>(hero->mainObject())->text(), "UI/Hero");
  // Lookup ignores case: "ui/common" finds the bundle that was built as "UI/Common".
  auto common = f.m->GetBundleInfo("ui/common");
  ASSERT_TRUE(common);
  // The single hold is the one UI/Hero has on its dependency. The link is kept both ways: the
  // dependency lists its dependant by full name, and the dependant keeps the dependency's record
  // in deps.
  EXPECT_EQ(common->refCount(), 1);
  EXPECT_EQ(*common->depChildren, std::vector<std::string>{hero->bundleName});
  EXPECT_EQ(hero->deps->count(common), 1u);
  EXPECT_TRUE(f.t.logged("[ABSystem] LoadFromCachedFile bundle=" + fileName("UI/Hero")));
  EXPECT_TRUE(f.t.logged("[ABSystem] LoadFromPackage bundle=" + fileName("UI/Common")));
  EXPECT_FALSE(fs::exists(f.cacheDir() / fileName("UI/Common"))) << "nothing is written into the cache";
  // The dependency took the dependant's priority.
  ASSERT_TRUE(loader->depLoaders);
  EXPECT_EQ(loader->depLoaders->at(0)->prority(), 5);
}

TEST(AssetBundleManager, RequestsShareOneLoadAndALoadedBundleAnswersOnTheNextStep) {
  Manager f;
  f.setUp({{"UI/A"}});
  std::shared_ptr<AssetBundleInfo> first, second;
  f.m->Load("UI/A", [&](const auto& info) { first = info; });
  // The path differs from the first only in case and is asked for while the first load is still
  // open, so both handlers must be served by one archive load and get the same record.
  f.m->Load("ui/a", [&](const auto& info) { second = info; });
  ASSERT_TRUE(f.t.runUntil([&] { return first && second; }, 10));
  EXPECT_EQ(first, second);
  EXPECT_EQ(f.starts(), 1);

  bool called = false;
  // Even for a loaded bundle the handler is not run inside Load but in the next frame, so a caller
  // can finish its own setup after the call without being re-entered.
  f.m->Load("UI/A", [&](const auto& info) { called = info == first; });
  EXPECT_FALSE(called);
  f.t.frames(1);
  EXPECT_TRUE(called);
  EXPECT_EQ(f.starts(), 1) << "no second archive load";
}

TEST(AssetBundleManager, AtMostAHundredLoadsRunAtOnceHighestPriorityFirst) {
  Manager f;
  std::vector<BundleSpec> specs;
  // 150 bundles against 100 slots, so that 50 have to wait.
  for (int i = 0; i < 150; ++i) specs.push_back({"Many/" + std::to_string(i)});
  f.setUp(specs);
  std::map<std::string, int> priorityOf;
  int answered = 0;
  for (int i = 0; i < 150; ++i) {
    const std::string path = "Many/" + std::to_string(i);
    // Keyed by file name, because that is what the start lines in the log carry. With i % 3 there
    // are 50 bundles each of priority 0, 1 and 2, and the requests come in mixed order.
    priorityOf[fileName(path)] = i % 3;
    f.m->Load(path, i % 3, [&](const auto& info) { answered += info != nullptr; });
  }
  // One frame hands out every slot: the 50 bundles of priority 2 and the 50 of priority 1 start,
  // and the 50 of priority 0 stay queued.
  f.t.frames(1);
  EXPECT_EQ(f.starts(), 100);
  EXPECT_EQ(f.m->requestRemain(), 0);
  EXPECT_EQ(f.m->requestQueueSize(), 50u);
  ASSERT_TRUE(f.t.runUntil([&] { return answered == 150; }, 20));
  const auto order = startedBundles(f.t);
  ASSERT_EQ(order.size(), 150u);
  // Neighbours may be equal but must not rise. This covers the late starts too, those that got a
  // slot only after an earlier load had given it back.
  for (std::size_t i = 1; i < order.size(); ++i)
    EXPECT_GE(priorityOf[order[i - 1]], priorityOf[order[i]]) << "position " << i;
  f.settle();
  // Each finished load must return its slot exactly once; a lost or doubled return would show here
  // as a number other than 100.
  EXPECT_EQ(f.m->requestRemain(), 100);

  // Requests for loaded bundles take no slot, so they give none back either.
  for (int i = 0; i < 150; ++i) f.m->Load("Many/" + std::to_string(i), nullptr);
  f.settle();
  EXPECT_EQ(f.m->requestRemain(), 100);
}

TEST(AssetBundleLoader, OrdersByPriorityThenIdAndRaisesDependencies) {
  // The id is taken in Start from the static counter, so setting the counter just before pins the
  // order of the ids regardless of the order in which the loaders are made.
  auto make = [](int priority, int id) {
    auto l = std::make_shared<AssetBundleLoader>();
    l->setPrority(priority);
    AssetBundleLoader::idCounter = id;
    l->Start();
    return l;
  };
  auto a = make(1, 7), b = make(3, 9), c = make(3, 4);
  std::vector<std::shared_ptr<AssetBundleLoader>> queue{a, b, c};
  std::sort(queue.begin(), queue.end(), LoaderGoesFirst);
  // c (priority 3, id 4) comes before b (3, id 9) since the lower id wins a tie, and a (1, id 7)
  // comes last although its id is lower than b's.
  EXPECT_EQ(queue, (std::vector<std::shared_ptr<AssetBundleLoader>>{c, b, a}));

  auto top = std::make_shared<AssetBundleLoader>();
  auto mid = std::make_shared<AssetBundleLoader>();
  auto low = std::make_shared<AssetBundleLoader>();
  top->depLoaders.emplace({mid});
  // mid leads back to top, so raising top's priority walks top, mid, low and meets top again; the
  // call has to return all the same.
  mid->depLoaders.emplace({low, top});  // a cycle ends too
  top->setPrority(5);
  EXPECT_EQ(mid->prority(), 5);
  EXPECT_EQ(low->prority(), 5);
  // top asks for less now, but another dependant could still need mid at 5, so a dependency keeps
  // the highest priority it was given.
  top->setPrority(1);
  EXPECT_EQ(mid->prority(), 5) << "priorities are never lowered";
  // top and mid own each other through shared pointers. Without cutting the lists neither would be
  // freed at the end of the test.
  top->depLoaders.reset();
  mid->depLoaders.reset();
}

// The platform loaders read a package bundle with the direct archive load from the package
// path ("PACKAGE!assets/AssetBundles/NAME"), not through a web request; a package copy that
// is no archive fails the loader.
TEST(AssetBundleLoader, TheAndroidAndIOSLoadersReadPackageBundlesFromThePackagePath) {
  // The same checks run for both platforms; only the way a loader is made and its expected class
  // name differ.
  struct Case {
    const char* name;
    std::shared_ptr<MobileAssetBundleLoader> (*make)();
  };
  const Case cases[] = {
      {"AndroidAssetBundleLoader", [] { return std::shared_ptr<MobileAssetBundleLoader>(std::make_shared<AndroidAssetBundleLoader>()); }},
      {"IOSAssetBundleLoader", [] { return std::shared_ptr<MobileAssetBundleLoader>(std::make_shared<IOSAssetBundleLoader>()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Manager f;
    f.setUp({{"P/Packed"}, {"P/Broken"}}, /*inCache=*/false);
    // Overwrites the built archive in place. The dependency data still knows the bundle, so the
    // failure comes from the file's content and not from an unknown name.
    testsupport::writeFile(f.packageDir() / fileName("P/Broken"), "not an archive");
    // Drives a loader by hand, without the manager's Load: manager, name and data have to be set
    // before Start, and the handler has to be in the list before anything can finish.
    auto load = [&](const std::string& path) {
      auto loader = c.make();
      loader->bundleManager = f.m;
      loader->bundleName = fileName(path);
      loader->bundleData = f.m->depInfoReader()->GetAssetBundleInfo(loader->bundleName);
      bool done = false;
      std::shared_ptr<AssetBundleInfo> got;
      // done is kept apart from got because a failed load also calls the handler, with a null
      // record.
      loader->onComplete.push_back([&](const auto& info) {
        done = true;
        got = info;
      });
      loader->Start();       // no dependencies: it queues itself for a slot
      loader->LoadBundle();  // as the manager does when it grants one
      EXPECT_TRUE(f.t.runUntil([&] { return done; }, 10));
      // The loader goes back with the record, since on failure the record is null and only the
      // loader's state tells what happened.
      return std::pair(loader, got);
    };
    const std::string packed = fileName("P/Packed");
    auto [loader, record] = load("P/Packed");
    EXPECT_STREQ(loader->className(), c.name);
    ASSERT_TRUE(record);
    EXPECT_EQ(loader->state, LoadState::State_Complete);
    EXPECT_TRUE(record->bundle && record->bundle->isLoaded());
    // The source is the package path followed by "!assets/", the form GetBundleSourceFile gives
    // when its second argument is false.
    EXPECT_TRUE(f.t.logged("[ABSystem] LoadFromPackage bundle=" + packed + ", source=" + f.t.package().string() +
                           "!assets/AssetBundles/" + packed));
    EXPECT_FALSE(f.t.logged("[ABSystem] LoadFromPackage bundle=" + packed + ", source=jar:file://"));

    const std::string broken = fileName("P/Broken");
    auto [failedLoader, none] = load("P/Broken");
    EXPECT_FALSE(none);
    // A file that opens but holds no archive ends in the error state and still answers its
    // handler; a loader that stayed silent would keep its dependants waiting.
    EXPECT_EQ(failedLoader->state, LoadState::State_Error);
    EXPECT_TRUE(f.t.logged("[ABSystem] LoadFromPackage returned null bundle: " + broken));
  }
}

TEST(AssetBundleManager, TheSweepUnloadsUnusedBundlesAfterTheirMinimumLifeTwentyAtATime) {
  Manager f;
  std::vector<BundleSpec> specs;
  for (int i = 0; i < 25; ++i) specs.push_back({"Sweep/" + std::to_string(i)});
  f.setUp(specs);
  for (int i = 0; i < 25; ++i) f.m->Load("Sweep/" + std::to_string(i), nullptr);
  f.settle();
  ASSERT_EQ(f.m->loadedBundles().size(), 25u);
  // All 25 loads have ended by this moment, so the ages tested below are counted from a time that
  // is no earlier than any of them.
  const double end = f.t->time().time;

  // The clock is moved by hand and no frame runs, so only the direct calls sweep. At 4.9 seconds
  // the bundles are still too young, at 5.1 they may go.
  f.t->time().time = end + 4.9;
  f.m->UnloadUnusedBundle(false);
  EXPECT_EQ(f.m->loadedBundles().size(), 25u);
  f.t->time().time = end + 5.1;
  f.m->Load("Unknown/Bundle", nullptr);  // a batch runs: nothing goes, even when forced
  // The unknown bundle's request has not been answered yet, so a batch is open. A sweep now could
  // take a bundle that the batch is about to need, and the force flag does not override that.
  f.m->UnloadUnusedBundle(true);
  EXPECT_EQ(f.m->loadedBundles().size(), 25u);
  f.settle();
  // With the batch over, one pass takes at most 20 bundles: 25 become 5, and the second pass takes
  // the rest.
  f.m->UnloadUnusedBundle(false);
  EXPECT_EQ(f.m->loadedBundles().size(), 5u);
  f.m->UnloadUnusedBundle(false);
  EXPECT_TRUE(f.m->loadedBundles().empty());
}

TEST(AssetBundleManager, TheSweepRunsEveryThirtySecondsAndFreesDependenciesInLaterPasses) {
  Manager f;
  f.setUp({{"Dep/Base"}, {"Dep/Top", {"Dep/Base"}}});
  auto top = f.load("Dep/Top");
  ASSERT_TRUE(top);
  // The archive is held separately because the record lets go of it when it is unloaded, and the
  // last check needs to ask the archive itself.
  auto archive = top->bundle;
  top.reset();
  f.settle();
  // Both bundles are unused by the test now, yet Dep/Base is still held by Dep/Top.
  ASSERT_EQ(f.m->loadedBundles().size(), 2u);
  // The sweep ran at once when the manager was made; the next one is due at 30 s.
  f.t->time().time = 29.5;
  f.t.frames(1);
  EXPECT_EQ(f.m->loadedBundles().size(), 2u);
  // Dep/Top has to go first; only its disposal releases Dep/Base, which a later pass then finds
  // unused.
  ASSERT_TRUE(f.t.runUntil([&] { return f.m->loadedBundles().empty(); }, 60));
  // Guards against a sweep that came too early: both being gone proves nothing unless the clock
  // has passed 30 seconds.
  EXPECT_GE(f.t->time().time, 30.0);
  EXPECT_FALSE(archive->isLoaded());
}

TEST(AssetBundleManager, ARootBundleLetsGoOfItsArchiveWithinTwoStepsOfTakingItsMainObject) {
  Manager f;
  // The third field makes this a root bundle, the kind whose archive is given back once the main
  // object has been taken.
  f.setUp({{"R/Root", {}, "Root"}});
  std::shared_ptr<AssetBundleInfo> root;
  f.m->Load("R/Root", [&](const auto& info) {
    root = info;
    // Taking the main object is what sets the unload going; this happens inside the handler,
    // before the step count below begins.
    EXPECT_TRUE(info->mainObject());
  });
  ASSERT_TRUE(f.t.runUntil([&] { return root != nullptr; }, 10));
  ASSERT_TRUE(root->willUnload);
  // Fetched while the record still has it, so that its state can be followed over the next frames.
  auto archive = root->bundle;
  EXPECT_TRUE(archive->isLoaded());
  f.t.frames(1);
  // The archive lasts one more frame, which leaves handlers called in the same step time to read
  // from it.
  EXPECT_TRUE(archive->isLoaded());
  f.t.frames(1);
  EXPECT_FALSE(archive->isLoaded());
  EXPECT_EQ(f.m->GetBundleInfo("R/Root"), root) << "the record stays";
  // The object was read out before the archive closed and stays available through the record.
  EXPECT_TRUE(root->mainObject());
}

TEST(AssetBundleManager, AnEmptyOrInvalidCachedCopyIsDeletedAndThePackageCopyLoaded) {
  for (const std::string& content : {std::string(), std::string("not an archive")}) {
    SCOPED_TRACE(content.empty() ? "empty" : "invalid");
    Manager f;
    f.setUp({{"C/X"}}, /*inCache=*/false);
    const auto cached = f.cacheDir() / fileName("C/X");
    // A cached copy is preferred to the package copy, so this file is what the loader tries first.
    testsupport::writeFile(cached, content);
    auto info = f.load("C/X");
    ASSERT_TRUE(info);
    EXPECT_FALSE(fs::exists(cached));
    // The warning belongs to the invalid copy only. An empty one is deleted too, but without this
    // line, so the expected value follows the content.
    EXPECT_EQ(f.t.logged("AssetBundle cache is invalid, reload from package: " + cached.string()), !content.empty());
    EXPECT_TRUE(f.t.logged("[ABSystem] LoadFromPackage bundle=" + fileName("C/X")));
  }
}

TEST(AssetBundleManager, AFailedBundleFailsAtOnceOnTheNextRequest) {
  Manager f;
  auto built = f.setUp({{"F/Gone"}}, /*inCache=*/false);
  // The bundle stays in the dependency data while its file is gone, so the loader runs and fails
  // at the file and not at the lookup.
  fs::remove(f.packageDir() / fileName("F/Gone"));
  bool called = false;
  f.m->Load("F/Gone", [&](const auto& info) { called = info == nullptr; });
  ASSERT_TRUE(f.t.runUntilWall([&] { return called; }));
  EXPECT_TRUE(f.t.logged("[ABSystem] Cant load AB : " + fileName("F/Gone")));
  EXPECT_TRUE(f.t.logged("[ABSystem] Loader Error bundle=" + fileName("F/Gone") + ", type=MobileAssetBundleLoader"));
  // Marks the end of the log so far; the loop below looks only at what the second request adds.
  const auto lines = f.t.logLines().size();

  called = false;
  // The failed loader is remembered and answers null on the next frame. Scripts that ask again and
  // again for a missing bundle cost no file access.
  f.m->Load("F/Gone", [&](const auto& info) { called = info == nullptr; });
  f.t.frames(1);
  EXPECT_TRUE(called);
  for (std::size_t i = lines; i < f.t.logLines().size(); ++i)
    EXPECT_EQ(f.t.logLines()[i].message.find("LoadFrom"), std::string::npos) << "no file is touched";
  EXPECT_EQ(f.starts(), 1);
}

TEST(AssetBundleManager, UnknownBundlesAndLoadsBeforeTheDependencyDataFailThroughTheMissingLoader) {
  Manager f;
  bool called = false;
  f.m->Load("UI/Anything", [&](const auto& info) { called = info == nullptr; });
  // The message is written during the call itself, while the handler gets its null one frame
  // later.
  EXPECT_TRUE(f.t.logged("[ABSystem] Load before the dependency data is loaded (Init has not read \"dep.all\"): "
                         "path=UI/Anything cannot be found"));
  f.t.frames(1);
  EXPECT_TRUE(called);
  // The missing loader has no bundle name, so the line ends at the colon and an exact comparison
  // finds it.
  EXPECT_EQ(linesEqual(f.t, "[ABSystem] Cant load AB : "), 1);

  f.setUp({{"UI/Known"}});
  called = false;
  // Now the data is loaded but lacks this path. The request ends the same way as the one before
  // any data, which brings the count to 2.
  f.m->Load("UI/Unknown", [&](const auto& info) { called = info == nullptr; });
  f.t.frames(1);
  EXPECT_TRUE(called);
  EXPECT_EQ(linesEqual(f.t, "[ABSystem] Cant load AB : "), 2);
}

// Records whose full names are not the hash of their path: custom names and short-name lookups.
TEST(AssetBundleManager, CustomNamesShortNameLookupsAndOneLoaderPerBundle) {
  Manager f;
  const std::string custom = shell::HashUtil::Get("custom/thing");  // no extension
  // The fields begin with short name, full name, hash and debug path. In the first record the
  // short name does not match the debug path, so the two ways of lookup can be told apart.
  std::vector<AssetBundleData> records(3);
  records[0] = {"custom/alias", custom, "", "Custom/Thing", AssetBundleExportType::Asset, {}, false, {}};
  records[1] = {"ui/shared", "shared.ab", "", "UI/Shared", AssetBundleExportType::Asset, {}, false, {}};
  records[2] = {"ui/user", fileName("UI/User"), "", "UI/User", AssetBundleExportType::Asset, {"shared.ab"}, false, {}};
  fs::create_directories(f.cacheDir());
  for (const auto& r : records) {
    // The archives are written directly because the fixture's names are always the hash of the
    // path plus ".ab", which two of these records must not have.
    engine::BundleArchiveWriter w(r.fullName);
    w.add(r.debugName + "/main.txt", engine::BundleAssetKind::Text, r.debugName);
    auto bytes = w.build();
    std::ofstream(f.cacheDir() / r.fullName, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
  }
  testsupport::writeFile(f.work() / "dep.all", AssetBundleDataWriter::WriteText(records));
  f.readDependencies(f.work() / "dep.all");

  // isCust: the bare 40-digit name, and no short-name fallback.
  auto loadCust = [&](const std::string& path) {
    bool done = false;
    std::shared_ptr<AssetBundleInfo> got;
    // The last argument is isCust. done is separate from got, since a failed lookup also calls
    // back, with null.
    f.m->Load(path, [&](const auto& info) { done = true, got = info; }, true);
    EXPECT_TRUE(f.t.runUntil([&] { return done; }, 10));
    return got;
  };
  EXPECT_TRUE(loadCust("Custom/Thing"));
  // The hash of "custom/alias" is no full name in the data, and with isCust nothing else is tried.
  EXPECT_FALSE(loadCust("Custom/Alias"));
  EXPECT_TRUE(f.load("Custom/Alias")) << "without isCust the short name finds it";

  // "UI/Shared" reaches shared.ab by its short name; UI/User reaches it as a dependency.
  std::shared_ptr<AssetBundleInfo> user, shared;
  // Both requests are made in the same step, so shared.ab is wanted by two routes while it is not
  // loaded yet. Two loaders for it would read the archive twice and leave two records.
  f.m->Load("UI/User", [&](const auto& info) { user = info; });
  f.m->Load("UI/Shared", [&](const auto& info) { shared = info; });
  ASSERT_TRUE(f.t.runUntil([&] { return user && shared; }, 10));
  EXPECT_EQ(user->deps->count(shared), 1u);
  const auto started = startedBundles(f.t);
  EXPECT_EQ(std::count(started.begin(), started.end(), "shared.ab"), 1) << "one loader, one load";
  EXPECT_FALSE(f.t.logged("is already loaded"));
}

TEST(AssetBundleManager, BundlesOfADependencyCycleLoadWithoutWaitingAndTheCycleIsLoggedOnce) {
  Manager f;
  // Three shapes: a pair that need each other, a bundle that needs itself, and Y/Top, which needs
  // a member of the pair but is in no cycle itself.
  f.setUp({{"Y/A", {"Y/B"}}, {"Y/B", {"Y/A"}}, {"Y/Self", {"Y/Self"}}, {"Y/Top", {"Y/A"}}});
  std::shared_ptr<AssetBundleInfo> top, self;
  f.m->Load("Y/Top", [&](const auto& info) { top = info; });
  f.m->Load("Y/Self", [&](const auto& info) { self = info; });
  // If members of a cycle waited for each other, neither would ever finish and this would run out
  // of frames.
  ASSERT_TRUE(f.t.runUntil([&] { return top && self; }, 20));
  f.settle();
  EXPECT_TRUE(f.m->GetBundleInfo("Y/A"));
  EXPECT_TRUE(f.m->GetBundleInfo("Y/B"));
  // One warning for the pair and one for Y/Self; Y/Top adds none.
  EXPECT_EQ(f.t.countLogged("[ABSystem] Dependency cycle between bundles: ", engine::LogType::Warning), 2);
  // The member with the smaller file name appears with its path before it. The file names are
  // hashes, so the test does not fix which of the two that is and accepts both.
  EXPECT_TRUE(f.t.logged("Y/A (" + std::min(fileName("Y/A"), fileName("Y/B"))) ||
              f.t.logged("Y/B (" + std::min(fileName("Y/A"), fileName("Y/B"))));
  EXPECT_TRUE(f.load("Y/B"));
  EXPECT_EQ(f.t.countLogged("[ABSystem] Dependency cycle between bundles: ", engine::LogType::Warning), 2);
}

TEST(AssetBundleManager, ProgressCountsTheBatchAndAFailingHandlerHoldsNothingUp) {
  Manager f;
  f.setUp({{"P/1"}, {"P/2"}, {"P/3"}});
  std::vector<std::pair<int, int>> seen;
  f.m->onProgress = [&](const auto& p) { seen.emplace_back(p->complete, p->total); };
  bool second = false;
  // The handler that throws stands first in the list; the second one for the same bundle must
  // still be called and the batch must still end.
  f.m->Load("P/1", [](const auto&) { throw std::runtime_error("script error"); });
  f.m->Load("P/1", [&](const auto& info) { second = info != nullptr; });
  f.m->Load("P/2", nullptr);
  f.m->Load("P/3", nullptr);
  f.settle();
  EXPECT_TRUE(second);
  EXPECT_TRUE(f.t.logged("script error"));
  // Four requests but three reports: progress counts bundles, and the two requests for P/1 share
  // one loader.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen.back(), (std::pair<int, int>{3, 3}));
  EXPECT_FALSE(f.m->isCurrentLoading());
}

TEST(AssetBundleManager, RemoveAllAndRemoveBundleDisposeWhatever_holdsThem) {
  Manager f;
  f.setUp({{"X/A"}, {"X/B"}});
  auto a = f.load("X/A");
  auto b = f.load("X/B");
  // This hold would keep the bundle from a sweep, but an explicit removal does not ask for holds.
  a->Retain();
  f.m->RemoveBundle("nothing/here");
  // An unknown path leaves just this one log line and changes nothing.
  EXPECT_EQ(linesEqual(f.t, "RemoveBundle"), 1);
  f.m->RemoveBundle("X/A");
  EXPECT_FALSE(f.m->GetBundleInfo("X/A"));
  // The test still owns the record, but it is emptied: whoever keeps a record past its removal has
  // to expect a null bundle.
  EXPECT_FALSE(a->bundle);
  // Taken before RemoveAll, which empties the record of b as well.
  auto archive = b->bundle;
  f.m->RemoveAll();
  EXPECT_TRUE(f.m->loadedBundles().empty());
  EXPECT_EQ(f.m->loaderCacheSize(), 0u);
  EXPECT_FALSE(archive->isLoaded());
  EXPECT_TRUE(f.load("X/B")) << "loads again from a fresh loader";
}

// A load waiting for a slot, dropped by RemoveAll, is answered as a failure; the loads under
// way answer by themselves.
TEST(AssetBundleManager, RemoveAllAnswersEveryWaitingLoadItDropsAsAFailure) {
  Manager f;
  std::vector<BundleSpec> specs;
  // The bound is inclusive: with 100 slots this makes 101 loads, Wait/0 to Wait/100, one more than
  // can run at once.
  for (int i = 0; i <= AssetBundleManager::MAX_REQUEST; ++i) specs.push_back({"Wait/" + std::to_string(i)});
  f.setUp(specs);
  int answered = 0, failed = 0;
  for (const auto& spec : specs)
    f.m->Load(spec.assetPath, [&](const auto& info) {
      ++answered;
      failed += info == nullptr;
    });
  f.t.frames(1);
  ASSERT_EQ(f.m->requestQueueSize(), 1u) << "one load waits for a slot";
  f.m->RemoveAll();
  // Checked with no frame in between: the dropped load is answered before RemoveAll returns.
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(f.m->requestQueueSize(), 0u);
  // All priorities are equal, so the load requested last, Wait/100, is the one left waiting.
  EXPECT_EQ(linesEqual(f.t, "[ABSystem] RemoveAll drops the waiting load of " + fileName("Wait/100")), 1);
  ASSERT_TRUE(f.t.runUntil([&] { return answered == int(specs.size()); }, 20));
  // Still 1 after the remaining 100 answers: loads already running when everything was removed end
  // as successes.
  EXPECT_EQ(failed, 1);
  EXPECT_TRUE(f.load("Wait/100")) << "a fresh loader loads it";
}

// Data read whole is not given up for a damaged or unreadable file given later.
TEST(AssetBundleManager, ADamagedDependencyFileAfterAGoodOneKeepsTheGoodData) {
  Manager f;
  f.setUp({{"K/A"}});
  // Kept to compare identity later; the manager must go on with this very reader, not an equal
  // copy.
  const auto good = f.m->depInfoReader();
  std::istringstream damaged("ABDT\r\nd\nx.ab\nx\nh\nnot a number\n");
  bool called = false;
  f.m->Init(damaged, [&] { called = true; });
  // Init from a stream calls back before it returns, unlike the form that looks for the file and
  // needs frames to run.
  EXPECT_TRUE(called);
  EXPECT_TRUE(f.t.logged("; the last good dependency data is kept"));
  EXPECT_FALSE(f.t.logged("no bundle is known"));
  EXPECT_EQ(f.m->depInfoReader(), good);
  EXPECT_TRUE(f.load("K/A"));

  // The same for the file in the cache directory.
  f.t.clearLog();
  fs::create_directories(f.cacheDir());
  testsupport::writeFile(f.cacheDir() / "dep.all", "ABDT\r\nd\nx.ab\nx\nh\nnot a number\n");
  called = false;
  f.m->Init([&] { called = true; });
  ASSERT_TRUE(f.t.runUntil([&] { return called; }, 10));
  EXPECT_EQ(f.t.countLogged("[ABSystem] the dependency file is damaged: ", engine::LogType::Error), 1);
  EXPECT_TRUE(f.t.logged("; the last good dependency data is kept"));
  EXPECT_EQ(f.m->depInfoReader(), good);
  EXPECT_TRUE(f.load("K/A"));
}

TEST(AssetBundleManager, InitFindsNoOrADamagedFileAndStillCallsBack) {
  {
    Manager f;  // neither cached nor packaged
    bool called = false;
    f.m->Init([&] { called = true; });
    ASSERT_TRUE(f.t.runUntilWall([&] { return called; }));
    EXPECT_TRUE(f.t.logged((f.cacheDir() / "dep.all").string() + " not exist!"));
    // With no file at all the reader stays null, whereas the damaged file below leaves a reader
    // that knows no bundle. Code that uses depInfoReader has to handle both.
    EXPECT_FALSE(f.m->depInfoReader());
  }
  {
    Manager f;
    fs::create_directories(f.cacheDir());
    testsupport::writeFile(f.cacheDir() / "dep.all", "ABDT\r\nd\nx.ab\nx\nh\nnot a number\n");
    bool called = false;
    f.m->Init([&] { called = true; });
    ASSERT_TRUE(f.t.runUntil([&] { return called; }, 10));
    EXPECT_TRUE(f.t.logged("[ABSystem] the dependency file is damaged: "));
    ASSERT_TRUE(f.m->depInfoReader());
    EXPECT_TRUE(f.m->depInfoReader()->infoMap.empty());
  }
  {
    Manager f;  // a reset while Init runs: its callback never comes
    f.setUp({{"I/A"}});
    fs::create_directories(f.packageDir());
    // Puts a good file where Init can find it, so that a missing callback can only come from the
    // reset.
    fs::copy_file(f.work() / "out" / "dep.all", f.packageDir() / "dep.all");
    bool called = false;
    f.m->Init([&] { called = true; });
    f.m->RemoveAll();
    // The condition is never true, so this simply runs for 0.3 seconds and gives a late callback
    // the chance to show up.
    f.t.runUntilWall([] { return false; }, 0.3);
    EXPECT_FALSE(called);
  }
}

TEST(AssetBundlePathResolver, CacheDirectoryPackageAddressesAndBundleNames) {
  testsupport::TestEngine t;
  AssetBundlePathResolver resolver;
  // A new resolver makes itself the shared instance, so code that goes through the instance uses
  // this one.
  EXPECT_EQ(AssetBundlePathResolver::instance, &resolver);
  EXPECT_EQ(resolver.BundleCacheDir(), (t.persistent() / "AssetBundles").string());
  // Asking for the cache directory also creates it.
  EXPECT_TRUE(fs::is_directory(resolver.BundleCacheDir()));
  const std::string package = t->app().dataPath();
  // The two addresses differ in more than the prefix: the web request form has "!/assets", the
  // direct archive load "!assets" without the slash.
  EXPECT_EQ(resolver.GetBundleSourceFile("x.ab", true), "jar:file://" + package + "!/assets/AssetBundles/x.ab");
  EXPECT_EQ(resolver.GetBundleSourceFile("x.ab", false), package + "!assets/AssetBundles/x.ab");
  EXPECT_EQ(resolver.DependFileName(), "dep.all");
  const std::string name = BundleBuilder::BundleFileName("UI/Main");
  // The path is lower-cased before hashing, which is why requests may be written in any case.
  EXPECT_EQ(name, shell::HashUtil::Get("ui/main") + ".ab");
  // 40 hash digits and the three characters of ".ab".
  EXPECT_EQ(name.size(), 43u);
  // Lower-case digits only: the names are compared as text, so a capital letter would make a
  // different bundle name.
  EXPECT_TRUE(std::all_of(name.begin(), name.begin() + 40, [](char c) { return std::isxdigit(c) && !std::isupper(c); }));
}

}  // namespace
