/*
 * Keeps a loaded bundle alive through counted and weak holds and hands out its first asset.
 * AddDependency raises the target's count and Dispose lowers it again, so the two must stay mirror
 * images. Require and Instantiate record an owner and go through mainObject, which loads the asset
 * on demand. isUnused then weighs counts, live owners and age to tell whether the record may be
 * disposed.
 */
#include "shell/assetbundles/AssetBundleInfo.h"

#include <algorithm>

#include "engine/assets/TemplateAsset.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Errors.h"
#include "engine/core/SceneObject.h"
#include "shell/assetbundles/AssetBundleSupport.h"
#include "shell/core/HashSetPool.h"
#include "shell/core/ListPool.h"

namespace Quenrix::ABSystem {

// The containers are borrowed from pools and go back in Dispose, which is why the other methods
// test the pointers before use.
AssetBundleInfo::AssetBundleInfo()
    : deps(HashSetPool<std::shared_ptr<AssetBundleInfo>>::Get()),
      depChildren(ListPool<std::string>::Get()),
      references(ListPool<engine::Handle<engine::Object>>::Get()) {}

AssetBundleInfo::~AssetBundleInfo() = default;

void AssetBundleInfo::AddDependency(const std::shared_ptr<AssetBundleInfo>& target) {
  if (!target || !deps) return;
  // The insert result guards the count: adding the same target twice raises its refCount by 1,
  // which matches the single decrement Dispose makes per set entry.
  if (!deps->insert(target).second) return;
  target->refCount_ += 1;
  if (target->depChildren) target->depChildren->push_back(bundleName);
}

void AssetBundleInfo::Retain() { refCount_ += 1; }
void AssetBundleInfo::Release() { refCount_ -= 1; }

void AssetBundleInfo::Retain(engine::Object* owner) {
  // The check comes before the test of references, so a bad owner is an error even on a disposed
  // record.
  if (engine::Object::isNull(owner)) throw engine::ArgumentError("Please set the user!");
  if (!references) return;
  for (const auto& ref : *references)
    if (ref.get() == owner) return;
  references->emplace_back(owner);
}

void AssetBundleInfo::Release(engine::Object* owner) {
  if (!references || !owner) return;
  // Matches through lockEvenIfDestroyed so that an owner can still be released by address after
  // its destruction.
  auto it = std::find_if(references->begin(), references->end(), [owner](const engine::Handle<engine::Object>& ref) {
    return ref.lockEvenIfDestroyed().get() == owner;
  });
  if (it != references->end()) references->erase(it);
}

std::shared_ptr<engine::Object> AssetBundleInfo::Require(engine::Object* user) {
  Retain(user);
  return mainObject();
}

std::shared_ptr<engine::Object> AssetBundleInfo::Require(engine::Component* c, bool bindSceneObject) {
  engine::Object* owner = c;
  // A null component falls through as the owner, and Retain then throws.
  if (bindSceneObject && !engine::Object::isNull(c) && !engine::Object::isNull(c->sceneObject())) owner = c->sceneObject();
  Retain(owner);
  return mainObject();
}

engine::SceneObject* AssetBundleInfo::Instantiate() { return Instantiate(true); }

engine::SceneObject* AssetBundleInfo::Instantiate(bool enable) {
  auto prefab = std::dynamic_pointer_cast<engine::TemplateAsset>(mainObject());
  if (!prefab) return nullptr;
  // The flag is written to the shared template and is not put back after cloning.
  prefab->setActive(enable);
  engine::SceneObject* clone = prefab->instantiate();
  // The clone owns its hold, so destroying it is enough to let the bundle go.
  Retain(clone);
  return clone;
}

engine::SceneObject* AssetBundleInfo::Instantiate(engine::Vec3 position, engine::Quaternion rotation, bool enable) {
  engine::SceneObject* clone = Instantiate(enable);
  if (clone) {
    clone->transform().localPosition = position;
    clone->transform().localEulerAngles = rotation.eulerAngles();
  }
  return clone;
}

std::shared_ptr<engine::Object> AssetBundleInfo::mainObject() {
  // A destroyed main object is loaded again while the archive is still loaded; after that the
  // result is null.
  const bool cached = _mainObject && !_mainObject->isDestroyed();
  if (!cached && _isReady && bundle && bundle->isLoaded()) {
    auto names = bundle->getAllAssetNames();
    if (names.empty())
      throw engine::IndexError("the bundle archive \"" + bundle->source() + "\" holds no assets");
    _mainObject = bundle->loadAsset(names.front());
    if (data && data->compositeType == AssetBundleExportType::Root) willUnload = true;
  }
  if (_mainObject && _mainObject->isDestroyed()) return nullptr;
  return _mainObject;
}

bool AssetBundleInfo::isUnused() {
  if (!_isReady) return false;
  if (refCount_ > 0) return false;
  if (references) {
    std::erase_if(*references, [](const engine::Handle<engine::Object>& ref) { return ref.get() == nullptr; });
    if (!references->empty()) return false;
  }
  // The comparison is strict: ready at 10 with a minimum of 5, the record is still in use at 15
  // and unused just after.
  return engine::time().time - _readyTime > minLifeTime;
}

void AssetBundleInfo::ResetLifeTime() {
  if (_isReady) _readyTime = engine::time().time;
}

void AssetBundleInfo::Dispose() {
  if (bundle) {
    if (bundle->isLoaded()) {
      DetailLog("Unload : " + AssetBundleExportTypeName(data ? data->compositeType : AssetBundleExportType::Asset) +
                " >> " + (data ? data->debugName : bundleName));
      bundle->unload(false);
    }
    bundle = nullptr;
  }
  if (deps) {
    // Undoes AddDependency for each target. bundleName must be unchanged since then, or the name
    // is not found in the target's list.
    for (const auto& d : *deps) {
      if (d->depChildren) {
        auto it = std::find(d->depChildren->begin(), d->depChildren->end(), bundleName);
        if (it != d->depChildren->end()) d->depChildren->erase(it);
      }
      d->refCount_ -= 1;
    }
    HashSetPool<std::shared_ptr<AssetBundleInfo>>::Release(std::move(deps));
  }
  if (depChildren) ListPool<std::string>::Release(std::move(depChildren));
  if (references) ListPool<engine::Handle<engine::Object>>::Release(std::move(references));
  deps = nullptr;
  depChildren = nullptr;
  references = nullptr;
  if (onUnloaded) onUnloaded(*this);
}

}  // namespace Quenrix::ABSystem
