// AssetBundleInfo for scripts: a loaded bundle, its main object and the holds that keep it.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/lua/Publish.h"
#include "shell/assetbundles/AssetBundleInfo.h"

namespace Quenrix::ABSystem {

// Registers the handler type and the record. Overloaded methods are bound one signature at a time
// through select, and a call through a pointer to a virtual method such as Instantiate or Dispose
// still reaches a derived class's override.
void publishAssetBundleInfo(engine::lua::Publisher& lua) {
  using engine::lua::select;
  using C = AssetBundleInfo;

  // The parameter type does the conversion: the script function arrives as a
  // LoadAssetCompleteHandler and the body passes it on unchanged.
  lua.publish<LoadAssetCompleteHandler>("Quenrix.ABSystem.LoadAssetCompleteHandler",
                                        "Handler type function(info): a load request's answer, the record or nil when it failed.")
      .factory([](LoadAssetCompleteHandler f) { return f; }, "Returns its function argument as this handler type.",
               {"handler"});

  // Two of the properties do work when read: mainObject may load the asset and, for a Root bundle,
  // set willUnload, and isUnused drops destroyed owners from the references. bundleName must keep
  // the value the record was stored under, because the manager's RemoveBundle erases its map entry
  // by this field; a changed name would leave a disposed record in the map.
  lua.publish<C>("Quenrix.ABSystem.AssetBundleInfo", "A loaded bundle: its archive, main object and holds (dependants, anonymous holds, owners).")
      .constructor<>("An empty record with a minimum life time of 5 s.")
      // Set by the manager and the loader that made the record; scripts read them.
      .readOnlyField("onUnloaded", &C::onUnloaded, "Called at the end of Dispose; set by the loader that made the record.")
      .readOnlyField("bundle", &C::bundle, "The loaded archive; nil once unloaded.")
      .field("willUnload", &C::willUnload, "The main object of a Root bundle was taken: the archive goes on a later frame.")
      .field("bundleName", &C::bundleName, "The bundle's full name in lower case; the manager's key.")
      .field("data", &C::data, "The bundle's record of the dependency file.")
      .field("minLifeTime", &C::minLifeTime, "Seconds a ready record stays loaded at least.")
      .method("AddDependency", &C::AddDependency, "Makes the target hold one more dependant (once per target).",
              {"target"})
      .method("Retain", select<void()>(&C::Retain), "One more anonymous hold.")
      .method("Retain", select<void(engine::Object*)>(&C::Retain),
              "Holds the bundle while the owner object lives; an error without one; an owner counts once.", {"owner"})
      .method("Release", select<void()>(&C::Release), "One anonymous hold less.")
      .method("Release", select<void(engine::Object*)>(&C::Release), "Drops the owner's hold; an unknown owner is ignored.",
              {"owner"})
      .method("Require", select<std::shared_ptr<engine::Object>(engine::Object*)>(&C::Require),
              "Retain(user), then the main object.", {"user"})
      .method("Require", select<std::shared_ptr<engine::Object>(engine::Component*, bool)>(&C::Require),
              "Holds through the component (or its scene object when bindSceneObject), then the main object.",
              {"component", "bindSceneObject"})
      .method("Instantiate", select<engine::SceneObject*()>(&C::Instantiate),
              "An active clone of the main template held by the clone, or nil when the main object is no template.")
      .method("Instantiate", select<engine::SceneObject*(bool)>(&C::Instantiate),
              "A clone of the main template with the template's active flag set to enable first, or nil.", {"enable"})
      .method("Instantiate", select<engine::SceneObject*(engine::Vec3, engine::Quaternion, bool)>(&C::Instantiate),
              "The same, the clone placed at a position and rotation.", {"position", "rotation", "enable"})
      .method("Dispose", &C::Dispose, "Unloads the archive and lets the dependencies go; the record is dead afterwards.")
      .property("mainObject", &C::mainObject, "The archive's first asset, loaded on first use once ready; an error when it holds none.")
      .property("isReady", &C::isReady, &C::setIsReady, "True once the loader completed the record.")
      .property("refCount", &C::refCount, "Dependants plus anonymous holds.")
      .property("isUnused", &C::isUnused, "Ready, no holds, no live owner and ready for longer than minLifeTime.")
      .method("ResetLifeTime", &C::ResetLifeTime, "Restarts the minimum life time of a ready record.")
      .property("deps",
                [](const C& info) {
                  // The set has no fixed order, so scripts must not rely on positions. The copied
                  // pointers keep the C++ records in memory but add nothing to refCount, so a
                  // script that holds this list does not stop a dependency from being disposed.
                  std::vector<std::shared_ptr<C>> out;
                  // deps is null after Dispose, and the test turns that into an empty list instead
                  // of a null dereference.
                  if (info.deps) out.assign(info.deps->begin(), info.deps->end());
                  return out;
                },
                "The records this one needs (a copy); empty once disposed.")
      .property("depChildren", [](const C& info) { return info.depChildren ? *info.depChildren : std::vector<std::string>{}; },
                "bundleNames of the records that need this one (a copy); empty once disposed.")
      .property("references",
                [](const C& info) {
                  // Copies the handles, not the objects, so the list keeps no owner alive, and
                  // taking entries out of it releases no hold; Release(owner) does that. The typed
                  // empty vector gives both branches one type.
                  return info.references ? *info.references : std::vector<engine::Handle<engine::Object>>{};
                },
                "The owner objects (a copy; destroyed ones read as nil until the next isUnused); empty once disposed.");
}

}  // namespace Quenrix::ABSystem
