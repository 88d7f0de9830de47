/*
 * Loads one bundle after its dependencies, from the cached copy when there is one and otherwise
 * from the package. Start begins a pass, LoadDepends sets the dependencies going and counts those
 * to wait for, and the loader queues itself with the manager once the count is zero. LoadBundle
 * then picks the source, and the callbacks registered with the manager end in Complete or Error.
 * The state field ties these steps together: a pass queues only while it is Loading, and unloading
 * the record sets it back to None so that the bundle can load again.
 */
#include "shell/assetbundles/MobileAssetBundleLoader.h"

#include <filesystem>
#include <system_error>

#include "engine/assets/BundleDownloadHandler.h"
#include "shell/core/RequestSuccess.h"
#include "engine/core/Log.h"
#include "shell/assetbundles/AssetBundleManager.h"
#include "shell/assetbundles/AssetBundlePathResolver.h"
#include "shell/assetbundles/AssetBundleSupport.h"

namespace Quenrix::ABSystem {

namespace fs = std::filesystem;

// Shared by all loaders, so the notice in LoadFromPackage is logged once per run and not once per
// bundle.
bool MobileAssetBundleLoader::s_loggedPackageFix = false;

namespace {


}  // namespace

// May be called in any state. A finished or failed loader reports its outcome again without
// loading, and one that is already loading does nothing, because the running pass will report.
void MobileAssetBundleLoader::Start() {
  AssetBundleLoader::Start();
  if (_hasError) {
    state = LoadState::State_Error;
    Error();
    return;
  }
  switch (state) {
    case LoadState::State_Complete:
      Complete();
      break;
    case LoadState::State_Error:
      Error();
      break;
    case LoadState::State_None:
      state = LoadState::State_Loading;
      LoadDepends();
      break;
    case LoadState::State_Loading:
      break;
  }
}

void MobileAssetBundleLoader::LoadDepends() {
  if (!depLoaders) {
    // The second branch is a temporary, so the expression yields a copy in both cases, and the
    // reference keeps it alive to the end of the block.
    const auto& names = bundleData ? bundleData->dependencies : std::vector<std::string>{};
    std::string joined;
    for (const auto& n : names) joined += (joined.empty() ? "" : ",") + n;
    DetailLog("[ABSystem] deps init bundle=" + bundleName + ", depCount=" + std::to_string(names.size()) +
              ", deps=" + joined);
    // The list is made on the first pass only and reused when the bundle loads again after an
    // unload.
    depLoaders.emplace();
    depLoaders->reserve(names.size());
    for (const auto& n : names) depLoaders->push_back(bundleManager->CreateLoader(n, std::nullopt));
    bundleManager->NoteCycle(bundleName);
    RefreshPrority();
  }
  _currentLoadingDepCount = 0;
  queuedThisPass_ = false;
  // A dependency may finish inside its own Start. With dependencies A and B, A could take the
  // count from 1 back to 0 before B is counted, and the bundle would be queued too early. The flag
  // holds queueing back until the loop is done.
  startingDeps_ = true;
  // A copy: handlers run while dependencies start, and may reset the manager.
  const auto deps = *depLoaders;
  std::weak_ptr<AssetBundleLoader> weakSelf = weak_from_this();
  for (const auto& dep : deps) {
    if (bundleManager->InSameCycle(bundleName, dep->bundleName)) {
      // Bundles of a cycle never wait for one another; the dependency is only set going.
      DetailLog("[ABSystem] deps cycle bundle=" + bundleName + ", dep=" + dep->bundleName +
                ", depState=" + LoadStateName(dep->state));
      // Skips a bundle that lists itself, and starts only an idle loader, so a cycle cannot
      // restart its members endlessly.
      if (dep.get() != this && dep->state == LoadState::State_None) dep->Start();
      continue;
    }
    if (dep->isComplete()) {
      DetailLog("[ABSystem] deps ready bundle=" + bundleName + ", dep=" + dep->bundleName +
                ", depState=" + LoadStateName(dep->state));
      continue;
    }
    // Counting and registering come before Start, because a dependency that finishes at once calls
    // the handler during that call.
    ++_currentLoadingDepCount;
    DetailLog("[ABSystem] deps waiting bundle=" + bundleName + ", dep=" + dep->bundleName +
              ", depState=" + LoadStateName(dep->state) + ", depType=" + dep->className());
    // The weak pointer keeps the dependency's handler list from holding this loader alive; a
    // loader that is gone is skipped.
    dep->onComplete.push_back([weakSelf](const std::shared_ptr<AssetBundleInfo>& info) {
      if (auto self = std::static_pointer_cast<MobileAssetBundleLoader>(weakSelf.lock())) self->OnDepComplete(info);
    });
    dep->Start();
  }
  startingDeps_ = false;
  EnqueueWhenReady();
}

// A null record counts down just as a real one does, so the wait ends either way.
void MobileAssetBundleLoader::OnDepComplete(const std::shared_ptr<AssetBundleInfo>& info) {
  --_currentLoadingDepCount;
  DetailLog("[ABSystem] dep complete bundle=" + bundleName + ", dep=" + (info ? info->bundleName : "null") +
            ", remain=" + std::to_string(_currentLoadingDepCount));
  EnqueueWhenReady();
}

// The state test also drops a late call for a loader that has failed or been reset in the
// meantime.
void MobileAssetBundleLoader::EnqueueWhenReady() {
  // Once per pass, by whichever comes last: the end of the starting loop or the last dependency.
  if (startingDeps_ || queuedThisPass_ || _currentLoadingDepCount > 0 || state != LoadState::State_Loading) return;
  queuedThisPass_ = true;
  DetailLog("[ABSystem] deps all ready bundle=" + bundleName + ", enqueue self");
  bundleManager->Enqueue(shared_from_this());
}

// The source path is worked out even when a cached copy exists, since LoadFromCachedFile may still
// fall back to the package. A failed existence check reads as no copy.
void MobileAssetBundleLoader::LoadBundle() {
  auto& resolver = bundleManager->resolver();
  _assetBundleCachedFile = resolver.BundleCacheDir() + "/" + bundleName;
  // True asks for the path form that the request in LoadFromPackage reads; LoadFromPackagePath
  // asks again with false for the form it opens as a file.
  _assetBundleSourceFile = resolver.GetBundleSourceFile(bundleName, true);
  std::error_code ec;
  const bool cacheExists = fs::exists(_assetBundleCachedFile, ec);
  DetailLog("[ABSystem] AssetBundleLoader.LoadBundle bundle=" + bundleName + ", cacheFile=" + _assetBundleCachedFile +
            ", sourceFile=" + _assetBundleSourceFile + ", cacheExists=" + BoolText(cacheExists));
  if (cacheExists)
    LoadFromCachedFile();
  else
    LoadFromPackage();
}

void MobileAssetBundleLoader::LoadFromCachedFile() {
  if (state == LoadState::State_Error) return;
  DetailLog("[ABSystem] LoadFromCachedFile bundle=" + bundleName + ", file=" + _assetBundleCachedFile);
  std::error_code ec;
  const bool isFile = fs::is_regular_file(_assetBundleCachedFile, ec);
  // On failure file_size returns the largest value, which would pass the size test below, so the
  // error code has to be checked first.
  const auto size = isFile && !ec ? fs::file_size(_assetBundleCachedFile, ec) : 0;
  if (ec) {
    engine::logWarning("Check AssetBundle cache failed: " + _assetBundleCachedFile + ", " + ec.message());
    LoadFromPackage();
    return;
  }
  if (isFile && size > 0) {
    auto operation = engine::BundleArchive::loadFromFileAsync(_assetBundleCachedFile);
    // A strong pointer, unlike in the dependency handlers: the loader must live until the callback
    // has delivered its result.
    auto self = std::static_pointer_cast<MobileAssetBundleLoader>(shared_from_this());
    bundleManager->AddLoading(operation, [self, operation] {
      self->_bundle = operation->archive();
      DetailLog("[ABSystem] LoadFromCachedFile callback bundle=" + self->bundleName +
                ", hasBundle=" + BoolText(self->_bundle != nullptr));
      if (self->_bundle) {
        self->Complete();
        return;
      }
      if (operation->status() == engine::BundleArchive::LoadStatus::AlreadyLoaded) {
        // The copy is fine; another archive of this bundle is loaded. Deleting it would lose data.
        engine::logWarning("[ABSystem] AssetBundle " + self->bundleName + " is loaded already elsewhere: " +
                           operation->error());
        self->Error();
        return;
      }
      engine::logWarning("AssetBundle cache is invalid, reload from package: " + self->_assetBundleCachedFile);
      std::error_code removeError;
      // Removed so that the next load does not try the same bad copy. A failed removal is only
      // logged, and the package is used regardless.
      fs::remove(self->_assetBundleCachedFile, removeError);
      if (removeError) engine::logWarning("Delete invalid AssetBundle cache failed: " + removeError.message());
      self->LoadFromPackage();
    });
    return;
  }
  // An empty copy (a download cut short): remove it and use the package's.
  if (fs::exists(_assetBundleCachedFile, ec)) fs::remove(_assetBundleCachedFile, ec);
  if (ec) engine::logWarning("Check AssetBundle cache failed: " + _assetBundleCachedFile + ", " + ec.message());
  LoadFromPackage();
}

// Virtual, so the fallbacks from the cache also reach a platform's own way of reading the package.
void MobileAssetBundleLoader::LoadFromPackage() {
  if (state == LoadState::State_Error) return;
  if (!s_loggedPackageFix) {
    s_loggedPackageFix = true;
    engine::logInfo("[ABSystem] Package bundle loader active: bundles in the package are read as archives, "
                    "their raw data untouched");
  }
  DetailLog("[ABSystem] LoadFromPackage bundle=" + bundleName + ", source=" + _assetBundleSourceFile);
  auto handler = engine::BundleDownloadHandler::get(_assetBundleSourceFile);
  auto self = std::static_pointer_cast<MobileAssetBundleLoader>(shared_from_this());
  auto request = handler->request();
  // Registered with the manager before the request starts. The callback holds the handler too, as
  // the archive is taken from it only at the end.
  bundleManager->AddLoading(request, [self, handler, request] {
    // Turns an exception into a failed load, so that the loader still reports and the request
    // below is still disposed.
    try {
      DetailLog("[ABSystem] LoadFromPackage callback bundle=" + self->bundleName +
                ", result=" + engine::webResultName(request->result()) + ", error=" + request->error());
      if (shell::IsRequestSuccess(*request)) {
        self->_bundle = handler->archive();
        DetailLog("[ABSystem] LoadFromPackage content bundle=" + self->bundleName +
                  ", hasBundle=" + BoolText(self->_bundle != nullptr));
        if (!self->_bundle) {
          engine::logWarning("[ABSystem] LoadFromPackage returned null bundle: " + self->bundleName);
          self->Error();
        } else {
          DetailLog("[ABSystem] Skip cache write for package-loaded asset bundle: " + self->bundleName);
          self->Complete();
        }
      } else {
        self->Error();
      }
    } catch (const std::exception& e) {
      engine::logError("[ABSystem] LoadFromPackage exception bundle=" + self->bundleName + ", error=" + e.what());
      self->Error();
    }
    request->dispose();
  });
  request->start();
}

// Opens the package's archive directly as a file, replacing the source path that LoadBundle had
// set.
void MobileAssetBundleLoader::LoadFromPackagePath() {
  if (state == LoadState::State_Error) return;
  _assetBundleSourceFile = bundleManager->resolver().GetBundleSourceFile(bundleName, false);
  DetailLog("[ABSystem] LoadFromPackage bundle=" + bundleName + ", source=" + _assetBundleSourceFile);
  auto operation = engine::BundleArchive::loadFromFileAsync(_assetBundleSourceFile);
  auto self = std::static_pointer_cast<MobileAssetBundleLoader>(shared_from_this());
  bundleManager->AddLoading(operation, [self, operation] {
    self->_bundle = operation->archive();
    // A record without an archive would be a failure reported as success.
    if (!self->_bundle) {
      engine::logWarning("[ABSystem] LoadFromPackage returned null bundle: " + self->bundleName);
      self->Error();
      return;
    }
    self->Complete();
  });
}

// The record is built only once per load. A repeated call, such as Start on a complete loader,
// goes straight to the base class with the existing record.
void MobileAssetBundleLoader::Complete() {
  if (!bundleInfo) {
    state = LoadState::State_Complete;
    bundleInfo = bundleManager->CreateBundleInfo(shared_from_this(), nullptr, _bundle);
    bundleInfo->setIsReady(true);
    std::weak_ptr<AssetBundleLoader> weakSelf = weak_from_this();
    // The loader holds the record and the record holds this callback, so a strong pointer here
    // would keep both alive for good.
    bundleInfo->onUnloaded = [weakSelf](AssetBundleInfo&) {
      if (auto self = std::static_pointer_cast<MobileAssetBundleLoader>(weakSelf.lock())) self->OnBundleUnloaded();
    };
    std::size_t linked = 0;
    if (depLoaders) {
      const auto deps = *depLoaders;
      for (const auto& dep : deps) {
        // The dependency's record can still be null here, since members of a cycle are not waited
        // for.
        bundleInfo->AddDependency(dep->bundleInfo);
        ++linked;
      }
    }
    DetailLog("[ABSystem] bundle info ready bundle=" + bundleName + ", depLinked=" + std::to_string(linked));
    // From here on the loader reaches the archive only through the record.
    _bundle = nullptr;
  }
  AssetBundleLoader::Complete();
}

// The error flag outlasts the state: nothing in these methods clears it, so a later Start fails
// again without loading. Flag, state and record are set before the base class runs, so it sees a
// loader that has already failed.
void MobileAssetBundleLoader::Error() {
  _hasError = true;
  state = LoadState::State_Error;
  bundleInfo = nullptr;
  AssetBundleLoader::Error();
}

// Forgets the record and returns to None, so the next Start runs a full pass again. The dependency
// loaders stay, and a raised priority falls back to 0.
void MobileAssetBundleLoader::OnBundleUnloaded() {
  bundleInfo = nullptr;
  state = LoadState::State_None;
  if (prority() != 0) setPrority(0);
}

}  // namespace Quenrix::ABSystem
