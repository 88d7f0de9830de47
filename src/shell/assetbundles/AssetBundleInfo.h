#pragma once
// The record of one loaded asset bundle: it owns the loaded archive, gives out the bundle's
// main object (and clones of it) and keeps the three kinds of hold that keep a bundle
// loaded: dependants and anonymous holds (both counted in refCount) and owner objects, held
// weakly so that a destroyed owner stops holding without any call. The bundle manager makes
// records, hands them to load handlers and disposes them once isUnused says so.
//
// Main thread only. After Dispose the record is dead.

#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/assets/BundleArchive.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "shell/assetbundles/AssetBundleData.h"

namespace engine {
class Component;
class SceneObject;
}  // namespace engine

namespace Quenrix::ABSystem {

class AssetBundleInfo;

// What a load request is answered with: the record, or null when the load failed.
using LoadAssetCompleteHandler = std::function<void(const std::shared_ptr<AssetBundleInfo>&)>;

class AssetBundleInfo : public std::enable_shared_from_this<AssetBundleInfo> {
 public:
  using OnUnloadedHandler = std::function<void(AssetBundleInfo&)>;
  using DependencySet = std::unordered_set<std::shared_ptr<AssetBundleInfo>>;

  // Fields in declared order.
  OnUnloadedHandler onUnloaded;                  // called at the end of Dispose
  std::shared_ptr<engine::BundleArchive> bundle;  // null once unloaded
  bool willUnload = false;   // the main object of a Root bundle was taken: the archive goes on a later frame
  std::string bundleName;    // the full name in lower case; the manager's key
  std::shared_ptr<AssetBundleData> data;
  float minLifeTime = 5.0f;  // seconds a ready record stays loaded at least

  AssetBundleInfo();
  virtual ~AssetBundleInfo();
  AssetBundleInfo(const AssetBundleInfo&) = delete;
  AssetBundleInfo& operator=(const AssetBundleInfo&) = delete;

  // `target` holds one more dependant (once per target).
  void AddDependency(const std::shared_ptr<AssetBundleInfo>& target);
  // Anonymous holds, without any bound.
  void Retain();
  void Release();
  // Owner holds: ArgumentError "Please set the user!" for a null or destroyed owner; the
  // same owner twice is held once.
  void Retain(engine::Object* owner);
  void Release(engine::Object* owner);
  // Retain(user), then the main object.
  std::shared_ptr<engine::Object> Require(engine::Object* user);
  // The owner is c's scene object when bindSceneObject is set and both are alive, else c.
  std::shared_ptr<engine::Object> Require(engine::Component* c, bool bindSceneObject);

  // Clones of the main object when it is a scene-object template (null otherwise), held by
  // the clone. The template's active flag is set to `enable` first.
  virtual engine::SceneObject* Instantiate();
  virtual engine::SceneObject* Instantiate(bool enable);
  virtual engine::SceneObject* Instantiate(engine::Vec3 position, engine::Quaternion rotation, bool enable);
  virtual void Dispose();
  // The first asset of the archive, loaded on first use once the record is ready; for a
  // Root bundle taking it sets willUnload. IndexError when the archive holds no assets.
  virtual std::shared_ptr<engine::Object> mainObject();

  bool isReady() const { return _isReady; }
  void setIsReady(bool ready) { _isReady = ready; }
  int refCount() const { return refCount_; }
  // Ready, no dependants or anonymous holds, no live owner (dead ones are dropped here) and
  // ready for longer than minLifeTime.
  bool isUnused();
  // Restarts the minimum life time of a ready record.
  void ResetLifeTime();
  double readyTime() const { return _readyTime; }

  // Taken from the pools; null after Dispose.
  std::shared_ptr<DependencySet> deps;                               // the records this one needs
  std::shared_ptr<std::vector<std::string>> depChildren;             // bundleNames of those that need this one
  std::shared_ptr<std::vector<engine::Handle<engine::Object>>> references;  // the owners

 private:
  double _readyTime = 0;
  bool _isReady = false;
  std::shared_ptr<engine::Object> _mainObject;
  int refCount_ = 0;
};

}  // namespace Quenrix::ABSystem
