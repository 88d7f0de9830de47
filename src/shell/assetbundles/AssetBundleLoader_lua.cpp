// What scripts see of a bundle loader, the answer of AssetBundleManager:Load.

#include "engine/lua/Publish.h"
#include "shell/assetbundles/AssetBundleLoader.h"

namespace Quenrix::ABSystem {

// Publishes the loader without a constructor and with getters only, so scripts can watch a loader
// but not create or steer one through this type.
void publishAssetBundleLoader(engine::lua::Publisher& lua) {
  using C = AssetBundleLoader;
  // The names repeat those of LoadStateName, so scripts and log lines show the same words. A new
  // state has to be added in both places. Static storage lets the table outlive this call.
  static constexpr engine::EnumValue<LoadState> states[] = {
      {"State_None", LoadState::State_None, "not started, or its bundle was unloaded"},
      {"State_Loading", LoadState::State_Loading, "waiting for dependencies, a slot or the archive"},
      {"State_Error", LoadState::State_Error, "failed; fails at once on every later request"},
      {"State_Complete", LoadState::State_Complete, "loaded: bundleInfo is the record"},
  };
  // The enum is registered ahead of the loader, whose state field has this type.
  lua.publishEnum<LoadState>("Quenrix.ABSystem.LoadState", states, "Where a bundle loader is.");
  // Read-only: the manager drives its loaders.
  lua.publish<C>("Quenrix.ABSystem.AssetBundleLoader", "Brings one bundle in: its dependencies, a load slot, its archive, its record.")
      .readOnlyField("bundleName", &C::bundleName, "The bundle's full name; empty for a bundle the dependency file lacks.")
      .readOnlyField("bundleData", &C::bundleData, "The bundle's record of the dependency file.")
      .readOnlyField("bundleInfo", &C::bundleInfo, "The loaded record, or nil.")
      .readOnlyField("state", &C::state, "Where the loader is.")
      .property("isComplete", &C::isComplete, "Loaded or failed.")
      .property("prority", &C::prority, "Load priority, higher first; a dependency has at least its dependants'.")
      .property("id", &C::id, "Sequence number of the last start; the older loads first among equal priorities.");
}

}  // namespace Quenrix::ABSystem
