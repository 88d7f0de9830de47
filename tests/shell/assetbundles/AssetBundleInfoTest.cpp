// Bundle records: the three holds, the minimum life, disposal, the main object and clones.

#include <gtest/gtest.h>

#include "engine/assets/BundleArchiveWriter.h"
#include "engine/assets/TemplateAsset.h"
#include "engine/core/Errors.h"
#include "engine/core/SceneObject.h"
#include "shell/assetbundles/AssetBundleInfo.h"
#include "support/TestEngine.h"

namespace {

using namespace Quenrix::ABSystem;

// The minimum life starts at the engine time of this call, so a test that measures age must set
// the clock before it makes the record. The data is left at its defaults.
std::shared_ptr<AssetBundleInfo> readyRecord(const std::string& name) {
  auto info = std::make_shared<AssetBundleInfo>();
  info->bundleName = name;
  info->data = std::make_shared<AssetBundleData>();
  info->setIsReady(true);
  info->ResetLifeTime();
  return info;
}

// The order of adding matters: the first asset becomes the main object. With the prefab that is
// the Panel template, without it the text label. EXPECT is used because ASSERT cannot leave a
// function that returns a value.
std::shared_ptr<engine::BundleArchive> archiveOf(const std::string& name, bool withPrefab) {
  engine::BundleArchiveWriter w(name);
  if (withPrefab) w.add("ui/Panel.template.json", engine::BundleAssetKind::Template, std::string(R"({"name":"x"})"));
  w.add("ui/label.txt", engine::BundleAssetKind::Text, std::string("label"));
  auto loaded = engine::BundleArchive::loadFromMemory(w.build(), name);
  EXPECT_TRUE(loaded.archive) << loaded.error;
  return loaded.archive;
}

// Each case makes one record at time 100, applies its holds, moves the clock by the given age and
// asks once whether the record is unused.
TEST(AssetBundleInfo, IsUnusedOnlyWithoutHoldsAndAfterItsMinimumLife) {
  testsupport::TestEngine t;
  struct Case {
    const char* what;
    int anonymousHolds;
    bool liveOwner;
    bool deadOwner;
    double age;
    bool ready;
    bool unused;
  };
  // The limit is strict: at exactly 5.0 s a record still counts as used, at 5.1 s it does not. Age
  // alone is not enough either, since a record that is not ready stays in use at 9 s.
  const Case cases[] = {
      {"no holds, 4.9 s", 0, false, false, 4.9, true, false},
      {"no holds, 5.1 s", 0, false, false, 5.1, true, true},
      {"no holds, exactly 5 s", 0, false, false, 5.0, true, false},
      {"not ready", 0, false, false, 9, false, false},
      {"an anonymous hold", 1, false, false, 9, true, false},
      {"a released hold below zero", -1, false, false, 9, true, true},
      {"a live owner", 0, true, false, 9, true, false},
      {"a destroyed owner", 0, false, true, 9, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    t->time().time = 100;
    auto info = readyRecord("b.ab");
    info->setIsReady(c.ready);
    for (int i = 0; i < c.anonymousHolds; ++i) info->Retain();
    // A release without an earlier hold takes the count to -1. That must count as no hold, not as
    // a hold that differs from zero.
    if (c.anonymousHolds < 0) info->Release();
    auto* owner = t->createObject("owner");
    if (c.liveOwner || c.deadOwner) info->Retain(owner);
    if (c.deadOwner) {
      // The frame after destroy lets the destruction take effect before the record is asked.
      t->destroy(owner);
      t.frames(1);
    }
    t->time().time = 100 + c.age;
    EXPECT_EQ(info->isUnused(), c.unused);
    // The entry is dropped by isUnused itself, so this check has to follow the call above.
    if (c.deadOwner) {
      EXPECT_TRUE(info->references->empty()) << "the dead owner's entry is dropped by the test";
    }
  }
}

// Owner holds form a set: a second Retain by the same object adds nothing, so a single Release
// ends the hold.
TEST(AssetBundleInfo, OwnersAreHeldOnceAndMustExist) {
  testsupport::TestEngine t;
  auto info = readyRecord("b.ab");
  auto* owner = t->createObject("owner");
  info->Retain(owner);
  info->Retain(owner);
  EXPECT_EQ(info->references->size(), 1u);
  // Releasing an object that never held the bundle must leave the real owner's entry alone.
  info->Release(t->createObject("stranger"));
  EXPECT_EQ(info->references->size(), 1u);
  info->Release(owner);
  EXPECT_TRUE(info->references->empty());
  // The text of the error is checked as well as its type, hence the try block. ADD_FAILURE catches
  // the case where nothing is thrown.
  try {
    info->Retain(nullptr);
    ADD_FAILURE();
  } catch (const engine::ArgumentError& e) {
    EXPECT_STREQ(e.what(), "Please set the user!");
  }
  // A component's scene object is the owner when asked for.
  auto* holder = t->createObject("holder");
  auto* component = holder->addComponent<engine::Component>();
  // With true the entry is the component's scene object, with false it is the component itself.
  // These are two different owners, so two entries result, the scene object first.
  info->Require(component, true);
  info->Require(component, false);
  EXPECT_EQ(info->references->size(), 2u);
  EXPECT_EQ((*info->references)[0].get(), holder);
}

TEST(AssetBundleInfo, DisposeReleasesDependenciesAndUnloadsTheArchiveKeepingItsObjects) {
  testsupport::TestEngine t;
  auto a = readyRecord("a.ab");
  auto b = readyRecord("b.ab");
  // The repeated and the null dependency are ignored, so b is held once and lists a.ab once. A
  // second hold here would survive Dispose, which gives back only one.
  a->AddDependency(b);
  a->AddDependency(b);
  a->AddDependency(nullptr);
  EXPECT_EQ(b->refCount(), 1);
  EXPECT_EQ(*b->depChildren, std::vector<std::string>{"a.ab"});
  a->bundle = archiveOf("a.ab", false);
  auto label = a->mainObject();
  ASSERT_TRUE(label);
  bool unloaded = false;
  a->onUnloaded = [&](AssetBundleInfo& info) { unloaded = &info == a.get(); };
  // Dispose clears the record's own pointer, so a second one is kept to ask the archive whether it
  // was unloaded.
  auto archive = a->bundle;
  a->Dispose();
  EXPECT_TRUE(unloaded);
  EXPECT_EQ(b->refCount(), 0);
  EXPECT_TRUE(b->depChildren->empty());
  EXPECT_FALSE(a->bundle);
  EXPECT_FALSE(a->deps);
  EXPECT_FALSE(archive->isLoaded());
  // A destroyed object may only go at the end of a frame, so one is run before checking that the
  // label outlived its archive.
  t.frames(1);
  EXPECT_FALSE(label->isDestroyed());
}

TEST(AssetBundleInfo, MainObjectAndClonesOfATemplate) {
  testsupport::TestEngine t;
  auto info = readyRecord("p.ab");
  info->bundle = archiveOf("p.ab", true);
  // The clone is named after the asset file, ui/Panel.template.json, and not after the "x" in its
  // JSON. Passing false leaves it inactive.
  auto* clone = info->Instantiate(false);
  ASSERT_TRUE(clone);
  EXPECT_EQ(clone->name(), "Panel");
  EXPECT_FALSE(clone->activeSelf());
  auto prefab = std::dynamic_pointer_cast<engine::TemplateAsset>(info->mainObject());
  ASSERT_TRUE(prefab);
  EXPECT_FALSE(prefab->active()) << "the template stays inactive too";
  EXPECT_EQ((*info->references)[0].get(), clone) << "the clone holds the bundle";

  auto* placed = info->Instantiate({1, 2, 3}, engine::Quaternion::euler({0, 90, 0}), true);
  ASSERT_TRUE(placed);
  EXPECT_TRUE(placed->activeSelf());
  EXPECT_EQ(placed->transform().localPosition, (engine::Vec3{1, 2, 3}));
  // The angle goes through a quaternion and back, so it is compared with a tolerance, unlike the
  // position.
  EXPECT_NEAR(placed->transform().localEulerAngles.y, 90, 1e-3);

  // A text main object makes no clones.
  auto text = readyRecord("t.ab");
  text->bundle = archiveOf("t.ab", false);
  EXPECT_FALSE(text->Instantiate());
}

// Taking the main object is what sets willUnload, and of the three types tried only Root sets it.
TEST(AssetBundleInfo, OnlyExactlyRootSetsWillUnloadAndAnEmptyArchiveIsAnIndexError) {
  testsupport::TestEngine t;
  for (auto [type, expected] : {std::pair{AssetBundleExportType::Root, true}, {AssetBundleExportType::RootAsset, false},
                                {AssetBundleExportType::Asset, false}}) {
    auto info = readyRecord("r.ab");
    info->data->compositeType = type;
    info->bundle = archiveOf("r.ab", false);
    EXPECT_TRUE(info->mainObject());
    EXPECT_EQ(info->willUnload, expected) << AssetBundleExportTypeName(type);
    // The next round loads another archive under the same name, so this one is unloaded first.
    info->bundle->unload(false);
  }
  auto notReady = readyRecord("n.ab");
  // The archive is present and has an asset, so the missing ready state alone makes mainObject
  // return null.
  notReady->setIsReady(false);
  notReady->bundle = archiveOf("n.ab", false);
  EXPECT_FALSE(notReady->mainObject());

  auto empty = readyRecord("e.ab");
  // An archive without assets loads without complaint. The error comes only when the main object
  // is taken, because there is no first asset to index.
  empty->bundle = engine::BundleArchive::loadFromMemory(engine::BundleArchiveWriter("e.ab").build(), "e").archive;
  ASSERT_TRUE(empty->bundle);
  EXPECT_THROW(empty->mainObject(), engine::IndexError);
}

}  // namespace
