#include "shell/core/Singleton.h"

#include <gtest/gtest.h>

#include "engine/core/TypeName.h"
#include "shell/core/HashSetPool.h"
#include "shell/core/ListPool.h"
#include "support/TestEngine.h"

using namespace engine;
using testsupport::TestEngine;

namespace {

class DemoService : public shell::Singleton<DemoService> {
  ENGINE_TYPE_NAME("DemoService")
 public:
  // Used both as the name of the created scene object and in the warning about duplicates.
  static constexpr const char* FullTypeName = "Demo.DemoService";
  int value = 0;
};

class TemplatedService : public shell::Singleton<TemplatedService> {
  ENGINE_TYPE_NAME("TemplatedService")
 public:
  int fromTemplate = 0;
  // Receives the component's JSON from the template; a missing key gives 0, so the 3 seen later
  // can only come from the template.
  void configure(const nlohmann::json& f) override { fromTemplate = f.value("fromTemplate", 0); }
};

class MissingTemplateService : public shell::Singleton<MissingTemplateService> {
  ENGINE_TYPE_NAME("MissingTemplateService")
};

}  // namespace

// An explicit specialization has to be declared before the first use that would instantiate the
// general form, so these two stand ahead of the tests that call Instance().
template <>
struct shell::PrefabOf<TemplatedService> {
  static PrefabAttribute get() { return PrefabAttribute("Services/Templated"); }
};
template <>
struct shell::PrefabOf<MissingTemplateService> {
  static PrefabAttribute get() { return PrefabAttribute("Services/Missing"); }
};

TEST(Singleton, CreatesAnObjectNamedAfterTheFullTypeName) {
  TestEngine t;
  // Asking whether an instance exists must not create one.
  EXPECT_FALSE(DemoService::Instantiated());
  DemoService* service = DemoService::Instance();
  ASSERT_NE(service, nullptr);
  EXPECT_TRUE(DemoService::Instantiated());
  EXPECT_EQ(service->sceneObject()->name(), "Demo.DemoService");
  EXPECT_EQ(service->sceneObject()->components().size(), 1u);
  EXPECT_EQ(DemoService::Instance(), service);
  EXPECT_EQ(t->roots().size(), 1u);
}

// The three components are placed by hand, so Instance() finds them instead of creating one. A
// single warning covers both extras.
TEST(Singleton, KeepsTheFirstOfThreeAndDestroysTheOthers) {
  TestEngine t;
  DemoService* first = SceneObject::create("one")->addComponent<DemoService>();
  SceneObject::create("two")->addComponent<DemoService>();
  SceneObject::create("three")->addComponent<DemoService>();
  EXPECT_EQ(DemoService::Instance(), first);
  EXPECT_EQ(t.countLogged("There is more than one instance of Singleton of type \"Demo.DemoService\". Keeping the "
                          "first one. Destroying the others.",
                          LogType::Warning),
            1);
  t.frames(1);
  EXPECT_EQ(t->roots().size(), 1u);
  EXPECT_EQ(t->roots()[0]->name(), "one");
}

TEST(Singleton, AfterDestructionReturnsTheOldInstanceAndCreatesNothing) {
  TestEngine t;
  DemoService* service = DemoService::Instance();
  service->value = 7;
  destroy(service->sceneObject());
  t.frames(1);
  EXPECT_TRUE(DemoService::Destroyed());
  EXPECT_FALSE(DemoService::Instantiated());
  // The destroyed component is handed out again instead of a replacement: same address, value
  // still 7, and no new root object in the scene.
  DemoService* again = DemoService::Instance();
  EXPECT_EQ(again, service);
  EXPECT_TRUE(again->isDestroyed());
  EXPECT_EQ(again->value, 7);  // still safe to use
  EXPECT_TRUE(t->roots().empty());
}

// The instance is the engine's: an engine made while another runs has its own, and the first
// finds its own again once the second is gone.
TEST(Singleton, EachEngineHasItsOwnInstance) {
  TestEngine outer;
  DemoService* first = DemoService::Instance();
  first->value = 1;
  {
    TestEngine inner;
    EXPECT_FALSE(DemoService::Instantiated());
    DemoService* second = DemoService::Instance();
    EXPECT_NE(second, first);
    EXPECT_EQ(second->value, 0);
    EXPECT_EQ(inner->roots().size(), 1u);
  }
  EXPECT_TRUE(DemoService::Instantiated());
  EXPECT_EQ(DemoService::Instance(), first);
  EXPECT_EQ(first->value, 1);
  EXPECT_EQ(outer->roots().size(), 1u);
}

TEST(Singleton, PersistentInstancesSurviveSceneLoadsAndDuplicatesDestroyThemselves) {
  TestEngine t;
  auto* object = SceneObject::create("placed");
  // While the object is inactive the attached component is not yet created. Persistent is
  // therefore already true when activation registers the instance and marks the object as kept
  // across loads.
  object->setActive(false);
  auto service = std::make_shared<DemoService>();
  service->Persistent = true;
  object->attach(service);
  object->setActive(true);  // created: becomes the instance and is kept
  EXPECT_EQ(DemoService::Instance(), service.get());
  EXPECT_TRUE(object->keptAcrossLoads());
  SceneObject::create("dup")->addComponent<DemoService>();
  t->loadScene([] {});
  t.frames(1);
  ASSERT_EQ(t->roots().size(), 1u);
  EXPECT_EQ(t->roots()[0]->name(), "placed");
}

TEST(Singleton, InstantiatesItsTemplateOrFailsNamingIt) {
  TestEngine t;
  // The template refers to its component by type name, so the name must be registered before
  // Instance() builds the object.
  t->componentTypes().add<TemplatedService>("TemplatedService");
  t->templates().add("Services/Templated",
                     nlohmann::json::parse(R"({"components":[{"type":"TemplatedService","fromTemplate":3}]})"));
  TemplatedService* s = TemplatedService::Instance();
  EXPECT_EQ(s->fromTemplate, 3);
  // An object made from a template carries the template's path as its name, not the type name.
  EXPECT_EQ(s->sceneObject()->name(), "Services/Templated");

  try {
    MissingTemplateService::Instance();
    FAIL() << "expected an error";
  } catch (const InvalidOperationError& e) {
    EXPECT_NE(std::string(e.what()).find("Services/Missing"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("MissingTemplateService"), std::string::npos);
  }
  // The failed creation must leave no half-registered instance behind.
  EXPECT_FALSE(MissingTemplateService::Instantiated());
}

TEST(Pools, CountsReuseClearingAndDoubleRelease) {
  TestEngine t;
  int gets = 0;
  // The first hook runs on each Get(); the second, for releases, is left out. countActive() is
  // what has been handed out and not returned: 1 after Get(), 0 after Release().
  Quenrix::ABSystem::ObjectPool<std::vector<int>> pool([&](auto&) { ++gets; }, nullptr);
  auto a = pool.Get();
  EXPECT_EQ(pool.countAll(), 1);
  EXPECT_EQ(pool.countActive(), 1);
  pool.Release(a);
  EXPECT_EQ(pool.countActive(), 0);
  EXPECT_EQ(pool.countInactive(), 1);
  // A double release is logged as an error and does not throw, unlike releasing null.
  pool.Release(a);  // the top of the stack again
  EXPECT_EQ(t.countLogged("Internal error. Trying to destroy object that is already released to pool.",
                          LogType::Error),
            1);
  EXPECT_EQ(gets, 1);

  using Lists = Quenrix::ABSystem::ListPool<int>;
  auto list = Lists::Get();
  list->assign({1, 2, 3});
  Lists::Release(list);
  // The element released last comes back first, emptied but with its storage kept, so refilling
  // three items needs no new allocation.
  auto reused = Lists::Get();
  EXPECT_EQ(reused, list);
  EXPECT_TRUE(reused->empty());
  EXPECT_GE(reused->capacity(), 3u);

  using Sets = Quenrix::ABSystem::HashSetPool<std::string>;
  auto set = Sets::Get();
  set->insert("x");
  Sets::Release(set);
  EXPECT_TRUE(Sets::Get()->empty());
}

TEST(Pools, AReleaseOfNothingIsRefusedAndTheNextGetHandsOutAnElement) {
  TestEngine t;
  using Lists = Quenrix::ABSystem::ListPool<int>;
  using Sets = Quenrix::ABSystem::HashSetPool<int>;
  // These pools are static and may already hold elements from other tests, so the counts are
  // compared with their starting values and not with zero.
  const int lists = Lists::pool().countInactive(), sets = Sets::pool().countInactive();
  // Were null accepted, a later Get() would hand it out as if it were an element.
  EXPECT_THROW(Lists::Release(nullptr), engine::ArgumentError);
  EXPECT_THROW(Sets::Release(nullptr), engine::ArgumentError);
  EXPECT_EQ(Lists::pool().countInactive(), lists);
  EXPECT_EQ(Sets::pool().countInactive(), sets);
  EXPECT_NE(Lists::Get(), nullptr);
  EXPECT_NE(Sets::Get(), nullptr);
  Quenrix::ABSystem::ObjectPool<std::vector<int>> bare(nullptr, nullptr);
  EXPECT_THROW(bare.Release(nullptr), engine::ArgumentError);
  EXPECT_EQ(bare.countInactive(), 0);
}
