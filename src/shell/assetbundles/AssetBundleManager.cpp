/*
 * Turns asset paths into loaders and loaded records, and runs the frame and timer work that
 * starts, completes and unloads them. Load derives a bundle name, CreateLoader finds or makes its
 * loader from the dependency data, and the scheduler starts it on a later step; Enqueue,
 * CreateBundleInfo, LoadComplete and LoadError take the loader further. Records stay in
 * _loadedAssetBundle until UnloadUnusedBundle, RemoveBundle or RemoveAll disposes them. Init has
 * to bring in the dependency data first, because without it a request ends in a
 * MissAssetBundleLoader.
 */
#include "shell/assetbundles/AssetBundleManager.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/core/Engine.h"
#include "shell/core/RequestSuccess.h"
#include "engine/core/Log.h"
#include "engine/media/MediaBundleKinds.h"
#include "shell/assetbundles/AssetBundleSupport.h"
#include "shell/assetbundles/MissAssetBundleLoader.h"
#include "shell/assetbundles/MobileAssetBundleLoader.h"
#include "shell/core/AtomicFileWriter.h"
#include "shell/core/ListPool.h"
#include "shell/crypto/BundleFileName.h"
#include "shell/crypto/HashUtil.h"

namespace Quenrix::ABSystem {

namespace fs = std::filesystem;

std::string AssetBundleManager::version = "0.1.0";
std::string AssetBundleManager::NAME = "AssetBundleManager";
// Gates DetailLog alone; warnings and errors are logged either way.
bool AssetBundleManager::enableLog = true;

void DetailLog(const std::string& message) {
  if (AssetBundleManager::enableLog) engine::logInfo(message);
}

namespace {


// Runs a completion action of the frame step; what escapes it is logged and the step goes on.
void runGuarded(const std::function<void()>& action) {
  if (!action) return;
  try {
    action();
  } catch (const std::exception& e) {
    engine::logException(std::string("[ABSystem] ") + e.what());
  } catch (...) {
    engine::logException("[ABSystem] unknown error in a completion action");
  }
}

// Result of a background read. A non-empty error means the bytes must not be used, even if some
// were read.
struct FileBytes {
  std::vector<std::uint8_t> bytes;
  std::string error;
};

FileBytes readFileBytes(const std::string& path) {
  FileBytes out;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    out.error = "cannot open " + path;
    return out;
  }
  out.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) out.error = "cannot read " + path;
  return out;
}

}  // namespace

AssetBundleManager::AssetBundleManager() {
  // Audio and video assets of bundles decode with the media room's readers.
  engine::installMediaBundleKinds();
}

AssetBundleManager::~AssetBundleManager() {
  // Loaders of a dependency cycle hold each other; let them go with the manager.
  for (auto& [name, loader] : _loaderCache) loader->depLoaders.reset();
}

void AssetBundleManager::onCreate() {
  Singleton<AssetBundleManager>::onCreate();
  // With false, the periodic check stands aside while a batch is loading.
  invokeRepeating([this] { UnloadUnusedBundle(false); }, 0, UNUSED_CHECK_INTERVAL);
}

void AssetBundleManager::onDestroy() { RemoveAll(); }

AssetBundlePathResolver& AssetBundleManager::resolver() {
  // The default is made on first use, so a resolver set before that is kept.
  if (!pathResolver) pathResolver = std::make_shared<AssetBundlePathResolver>();
  return *pathResolver;
}

// --- dependency data ---

void AssetBundleManager::Init(std::function<void()> callback) {
  // Kept in a member rather than in the routine, so that RemoveAll can drop it together with the
  // stopped routine.
  _initCallback = std::move(callback);
  startRoutine(LoadDependFile());
}

// Does all its work before returning. The callback runs after refused data too, so it signals the
// end of the attempt and not its success.
void AssetBundleManager::Init(std::istream& depStream, std::function<void()> callback) {
  std::vector<std::uint8_t> bytes;
  std::string readError;
  try {
    bytes = AssetBundleDataReader::ReadAll(depStream);
  } catch (const std::exception& e) {
    readError = e.what();
  }
  engine::logInfo("depStream.Length + " + std::to_string(bytes.size()));
  if (!readError.empty())
    RefuseDependencyData("the dependency file cannot be read: " + readError);
  else
    InitFromBytes(bytes);
  if (callback) callback();
}

void AssetBundleManager::InitFromBytes(const std::vector<std::uint8_t>& bytes) {
  auto parsed = AssetBundleDataReader::Parse(bytes);
  // Half a file would load bundles without some of their dependencies: it is not taken.
  if (!parsed.reader || !parsed.status)
    return RefuseDependencyData("the dependency file is damaged: " + parsed.status.error());
  // The old reader is replaced after the new one has parsed completely. Cycle warnings belong to
  // one set of data, so their memory starts afresh. Loaders already cached keep the record they
  // were made with.
  _depInfoReader = std::move(parsed.reader);
  depDataGood_ = true;
  loggedCycles_.clear();
}

// After one good load, bad data changes nothing. Before that, an empty reader is installed:
// lookups then find no bundle, and Load no longer warns that the data has not been loaded.
void AssetBundleManager::RefuseDependencyData(const std::string& why) {
  if (depDataGood_) {
    engine::logError("[ABSystem] " + why + "; the last good dependency data is kept");
    return;
  }
  engine::logError("[ABSystem] " + why + "; no bundle is known");
  _depInfoReader = std::make_shared<AssetBundleDataReader>();
  loggedCycles_.clear();
}

// The wait conditions capture plain pointers, never owning ones: GCC 12 may release the
// captures of a co_await operand twice, and the frame's own locals keep everything alive
// while the routine waits.
engine::Routine AssetBundleManager::LoadDependFile() {
  const std::string path = resolver().BundleCacheDir() + "/" + resolver().DependFileName();
  engine::logInfo("depFile + " + path);
  auto& jobs = engine::Engine::current().jobs();
  std::error_code ec;
  // A cached copy is used as it is, without asking the source for a newer one; the download runs
  // when there is none.
  if (fs::is_regular_file(path, ec)) {
    // The optional stays empty until the job's result arrives, which is what the wait tests.
    // Shared ownership lets the completion callback write to it even if the routine has been
    // stopped and its frame is gone.
    auto read = std::make_shared<std::optional<FileBytes>>();
    initJob_ = jobs.submit("read " + path, [path] { return readFileBytes(path); },
                           [read](FileBytes result) { *read = std::move(result); });
    co_await engine::waitUntil([state = read.get()] { return state->has_value(); });
    if (!(*read)->error.empty()) {
      RefuseDependencyData("the dependency file cannot be read: " + (*read)->error);
    } else {
      engine::logInfo("depStream.Length + " + std::to_string((*read)->bytes.size()));
      InitFromBytes((*read)->bytes);
    }
  } else {
    auto request = engine::WebRequest::get(resolver().GetBundleSourceFile(resolver().DependFileName(), true));
    request->start();
    co_await engine::waitUntil([raw = request.get()] { return raw->isDone(); });
    // A failed download leaves the reader as it was, possibly null, and the init callback still
    // runs below.
    if (!shell::IsRequestSuccess(*request)) {
      engine::logError(path + " not exist!");
    } else {
      // Copied into shared storage, so the write job does not depend on the request, which is
      // disposed below.
      auto bytes = std::make_shared<std::vector<std::uint8_t>>(request->data());
      engine::logInfo("depStream.Length + " + std::to_string(bytes->size()));
      InitFromBytes(*bytes);
      // The next start reads the cached copy.
      auto written = std::make_shared<std::optional<std::string>>();
      // Uses the same member as the read job, so RemoveAll cancels whichever of the two is under
      // way. An empty string reports success.
      initJob_ = jobs.submit(
          "write " + path,
          [path, bytes] {
            try {
              shell::AtomicFileWriter::WriteAllBytes(path, *bytes);
              return std::string();
            } catch (const std::exception& e) {
              return std::string(e.what());
            }
          },
          [written](std::string error) { *written = std::move(error); });
      co_await engine::waitUntil([state = written.get()] { return state->has_value(); });
      // A failed write costs no more than the cached copy: the data was taken into use above.
      if (!(*written)->empty()) engine::logError("[ABSystem] the dependency file was not cached: " + **written);
    }
    request->dispose();
  }
  // Moved out and cleared before the call, so a callback that calls Init again stores its new
  // callback without having it wiped afterwards.
  auto callback = std::move(_initCallback);
  _initCallback = nullptr;
  if (callback) callback();
}

// --- requests ---

std::shared_ptr<AssetBundleLoader> AssetBundleManager::Load(const std::string& path, LoadAssetCompleteHandler handler,
                                                            bool isCust) {
  return Load(path, 0, std::move(handler), isCust);
}

std::shared_ptr<AssetBundleLoader> AssetBundleManager::Load(const std::string& path, int prority,
                                                            LoadAssetCompleteHandler handler, bool isCust) {
  // For "UI/Main" with isCust false, the name is the hash of "ui/main" plus ".ab", and "ui/main"
  // itself serves as the short name if that file name is unknown. With isCust true the name is the
  // bare hash and there is no second lookup.
  const std::string lower = ToLower(path);
  std::string name = shell::HashUtil::Get(lower);
  std::optional<std::string> fallback;
  if (!isCust) {
    name += ".ab";
    fallback = lower;
  }
  if (!_depInfoReader)
    engine::logWarning("[ABSystem] Load before the dependency data is loaded (Init has not read \"dep.all\"): path=" +
                       path + " cannot be found");
  auto loader = CreateLoader(name, fallback);
  // The latest request decides the priority: a loader at 5 that is asked for again with 0 goes to
  // 0.
  if (prority != loader->prority()) loader->setPrority(prority);
  DetailLog("[ABSystem] Load request path=" + path + ", loader=" + loader->className() + ", bundle=" +
            loader->bundleName + ", state=" + LoadStateName(loader->state) +
            ", isComplete=" + BoolText(loader->isComplete()));
  // Attached before the loader joins the batch, so the handler is in place when the loader starts
  // on a later step.
  if (handler) loader->onComplete.push_back(std::move(handler));
  scheduler_.Request(loader);
  return loader;
}

std::shared_ptr<AssetBundleLoader> AssetBundleManager::CreateLoader(const std::string& abFileName,
                                                                    const std::optional<std::string>& oriName) {
  // Looks up the requested name first, then the dependency record, then the record's full name.
  // The order matters because one bundle can be asked for under several names.
  if (auto it = _loaderCache.find(abFileName); it != _loaderCache.end()) return it->second;
  std::shared_ptr<AssetBundleData> data;
  if (_depInfoReader) {
    data = _depInfoReader->GetAssetBundleInfo(abFileName);
    if (!data && oriName) data = _depInfoReader->GetAssetBundleInfoByShortName(*oriName);
  }
  // A miss is not put into the caches, so the same name is looked up again next time and can
  // succeed once dependency data has arrived.
  if (!data) {
    auto miss = std::make_shared<MissAssetBundleLoader>();
    miss->bundleManager = this;
    return miss;
  }
  // Another name already led to this bundle. The existing loader is stored under the new name as
  // well, so that one bundle never gets two loaders and has its archive loaded twice.
  if (auto it = _loaderByFullName.find(data->fullName); it != _loaderByFullName.end()) {
    _loaderCache[abFileName] = it->second;
    return it->second;
  }
  auto loader = CreateLoader();
  loader->bundleManager = this;
  loader->bundleData = data;
  loader->bundleName = data->fullName;
  _loaderCache[abFileName] = loader;
  _loaderByFullName[data->fullName] = loader;
  return loader;
}

std::shared_ptr<AssetBundleLoader> AssetBundleManager::CreateLoader() {
  return std::make_shared<MobileAssetBundleLoader>();
}

std::optional<std::string> AssetBundleManager::GetAssetBundleFullName(const std::string& shortFileName) const {
  return _depInfoReader ? _depInfoReader->GetFullName(shortFileName) : std::nullopt;
}

// The argument is taken as a full name just as it stands; unlike in Load, it is neither
// lower-cased nor hashed.
std::shared_ptr<AssetBundleData> AssetBundleManager::GetAssetBundleInfoByAssetPath(const std::string& assetsPath) const {
  return _depInfoReader ? _depInfoReader->GetAssetBundleInfo(assetsPath) : nullptr;
}

std::shared_ptr<AssetBundleInfo> AssetBundleManager::GetBundleInfo(const std::string& key) const {
  // The map is keyed by the lower-cased full name, so the key is first brought into file name
  // form.
  auto it = _loadedAssetBundle.find(shell::BundleFileName(key));
  return it == _loadedAssetBundle.end() ? nullptr : it->second;
}

void AssetBundleManager::AddLoading(std::shared_ptr<engine::AsyncOperation> operation, std::function<void()> callBack) {
  if (!operation) {
    engine::logWarning("[ABSystem] AddLoading without an operation; its callback never runs");
    return;
  }
  LoadingList.push_back({std::move(operation), std::move(callBack)});
}

void AssetBundleManager::AddLoading(std::shared_ptr<engine::WebRequest> request, std::function<void()> callBack) {
  if (!request) {
    engine::logWarning("[ABSystem] AddLoading without a request; its callback never runs");
    return;
  }
  WebLoadingList.push_back({std::move(request), std::move(callBack)});
}

// --- the frame step ---

void AssetBundleManager::onUpdate() {
  scheduler_.Step();
  // Each action leaves the queue before it runs, so one that throws is logged once and not met
  // again on the next step.
  while (!unloadQueue.empty()) {
    auto action = std::move(unloadQueue.front());
    unloadQueue.pop_front();
    runGuarded(action);
  }
  // Moved after the queue above was drained, which gives the delay: an action added before step N
  // is moved in step N and runs in step N+1. Moving first would run it within step N.
  while (!willUnloadQueue.empty()) {
    unloadQueue.push_back(std::move(willUnloadQueue.front()));
    willUnloadQueue.pop_front();
  }
  // Last to first; actions may add items, which wait for the next step.
  for (std::size_t i = LoadingList.size(); i-- > 0;) {
    // An action that ran before may have shortened the list, so the index is checked again.
    if (i >= LoadingList.size()) continue;
    if (LoadingList[i].reques && !LoadingList[i].reques->isDone()) continue;
    // The action is moved out and its entry erased before it runs, because it may append and make
    // the vector reallocate. With three items, erasing index 2 and appending puts the new item at
    // index 2, while the loop goes on to 1.
    auto call = std::move(LoadingList[i].completeCall);
    LoadingList.erase(LoadingList.begin() + static_cast<std::ptrdiff_t>(i));
    runGuarded(call);
  }
  for (std::size_t i = WebLoadingList.size(); i-- > 0;) {
    if (i >= WebLoadingList.size()) continue;
    // A request disposed behind our back counts as done; its action sees the disposal.
    const auto& request = WebLoadingList[i].reques;
    if (request && !request->isDisposed() && !request->isDone()) continue;
    auto call = std::move(WebLoadingList[i].completeCall);
    WebLoadingList.erase(WebLoadingList.begin() + static_cast<std::ptrdiff_t>(i));
    runGuarded(call);
  }
}

void AssetBundleManager::Enqueue(const std::shared_ptr<AssetBundleLoader>& loader) { scheduler_.Enqueue(loader); }

void AssetBundleManager::LoadComplete(const std::shared_ptr<AssetBundleLoader>& loader) {
  DetailLog("[ABSystem] LoadComplete bundle=" + loader->bundleName + ", state=" + LoadStateName(loader->state) +
            ", hasBundleInfo=" + BoolText(loader->bundleInfo != nullptr));
  // The loader leaves the batch before the listener hears of it, so the progress already counts
  // it. The batch is checked for its end after the listener, since that may request more loads and
  // keep the batch open.
  if (auto progress = scheduler_.Finished(loader, onProgress != nullptr))
    runGuarded([this, progress] { onProgress(progress); });
  scheduler_.EndBatchIfOver();
}

void AssetBundleManager::LoadError(const std::shared_ptr<AssetBundleLoader>& loader) {
  engine::logWarning("[ABSystem] Cant load AB : " + loader->bundleName);
  // A failure takes the same way out as a success; otherwise its slot would not come back and the
  // batch would not end.
  LoadComplete(loader);
}

std::shared_ptr<AssetBundleInfo> AssetBundleManager::CreateBundleInfo(const std::shared_ptr<AssetBundleLoader>& loader,
                                                                      std::shared_ptr<AssetBundleInfo> abi,
                                                                      std::shared_ptr<engine::BundleArchive> archive) {
  // A record passed in is filled again, so those who already hold it see the new archive; without
  // one a new record is made.
  auto info = abi ? std::move(abi) : std::make_shared<AssetBundleInfo>();
  info->bundleName = ToLower(loader->bundleName);
  info->bundle = std::move(archive);
  info->data = loader->bundleData;
  // Replaces a record stored under the same name. Readiness is not set here, and until it is,
  // isUnused stays false and the unload check leaves the record alone.
  _loadedAssetBundle[info->bundleName] = info;
  return info;
}

// --- unloading ---

void AssetBundleManager::UnloadUnusedBundle(bool force) {
  if (isCurrentLoading() && !force) return;
  using Entry = std::pair<const std::string*, AssetBundleInfo*>;
  auto keys = ListPool<Entry>::Get();
  keys->reserve(_loadedAssetBundle.size());
  // These point into the map's own entries, so an entry erased from the map has to leave this list
  // too, as happens below.
  for (auto& [name, info] : _loadedAssetBundle) keys->emplace_back(&name, info.get());
  int removed = 0;
  int removedThisPass = 0;
  // Disposing a record lets its dependencies go, which can free one that was passed over earlier.
  // With B before A, and A needing B, the first pass skips B and removes A; the second removes B
  // if its minimum life time is over. The passes end when one removes nothing or the limit is
  // reached.
  do {
    removedThisPass = 0;
    // The index moves on when a record stays; after a removal the next record has slid into the
    // same position.
    for (std::size_t i = 0; i < keys->size() && removed < MAX_UNLOAD_PER_CHECK && !isCurrentLoading();) {
      AssetBundleInfo* info = (*keys)[i].second;
      if (!info->isUnused()) {
        ++i;
        continue;
      }
      // Keep the record alive through its own disposal.
      auto it = _loadedAssetBundle.find(*(*keys)[i].first);
      auto held = it->second;
      held->Dispose();
      _loadedAssetBundle.erase(it);
      keys->erase(keys->begin() + static_cast<std::ptrdiff_t>(i));
      ++removed;
      ++removedThisPass;
    }
  } while (removedThisPass > 0 && removed < MAX_UNLOAD_PER_CHECK && !isCurrentLoading());
  ListPool<Entry>::Release(std::move(keys));
}

void AssetBundleManager::RemoveBundle(const std::string& key) {
  engine::logError("RemoveBundle");
  auto info = GetBundleInfo(key);
  if (!info) return;
  // Disposes the record whatever holds it still has. The local pointer keeps it alive, so its
  // bundleName can still be read for the erase.
  info->Dispose();
  _loadedAssetBundle.erase(info->bundleName);
}

void AssetBundleManager::RemoveBundleNextFrame(const std::shared_ptr<engine::BundleArchive>& archive) {
  // Held weakly, so the queued action does not prolong the archive's life and does nothing if the
  // archive is gone or unloaded by then.
  std::weak_ptr<engine::BundleArchive> weak = archive;
  willUnloadQueue.push_back([weak] {
    if (auto a = weak.lock(); a && a->isLoaded()) a->unload(false);
  });
}

void AssetBundleManager::RemoveAll() {
  // An Init still under way ends here: its routine stops, its job is cancelled and its callback is
  // dropped without being called.
  stopAllRoutines();
  initJob_.cancel();
  _initCallback = nullptr;
  // The loads that are only waiting (for a load slot, or for dependencies that wait) are
  // dropped with the queues; each is answered, as a failure, once the manager is reset. A
  // load that holds a slot is under way and still answers by itself.
  std::vector<std::shared_ptr<AssetBundleLoader>> dropped;
  // One loader can turn up in the queue, in the batch and in the cache under several names; it
  // must be answered once.
  std::unordered_set<AssetBundleLoader*> seen;
  auto drop = [&](const std::shared_ptr<AssetBundleLoader>& loader) {
    if (loader && AssetBundleLoadScheduler::IsWaiting(*loader) && seen.insert(loader.get()).second)
      dropped.push_back(loader);
  };
  for (const auto& loader : scheduler_.DropQueues()) drop(loader);
  // The cache also covers waiting loaders that are in neither queue, such as those started as
  // dependencies of others.
  for (const auto& [name, loader] : _loaderCache) drop(loader);
  auto answer = [&dropped] {
    // All are failed before any handler runs, so that a dependency's failure does not queue
    // a dependent that is being dropped too.
    for (const auto& loader : dropped) loader->state = LoadState::State_Error;
    for (const auto& loader : dropped) {
      engine::logWarning("[ABSystem] RemoveAll drops the waiting load of " + loader->bundleName);
      loader->Error();
    }
  };
  try {
    // A failing disposal leaves both maps as they are and is raised to the caller.
    for (auto& [name, info] : _loadedAssetBundle) info->Dispose();
  } catch (...) {
    // The waiting requests get their answer even when a disposal throws; the exception goes on to
    // the caller afterwards.
    answer();
    throw;
  }
  _loadedAssetBundle.clear();
  // Dropped loaders may hold each other (dependency cycles); their links go with them.
  for (auto& [name, loader] : _loaderCache) loader->depLoaders.reset();
  // The loaders in dropped survive this, because that list still owns them until they are
  // answered.
  _loaderCache.clear();
  _loaderByFullName.clear();
  // Runs after the maps are empty, so a handler that calls Load again gets a new loader and not
  // one that was just dropped.
  answer();
}

// --- dependency cycles ---

bool AssetBundleManager::InSameCycle(const std::string& a, const std::string& b) {
  return _depInfoReader && _depInfoReader->Cycles().InSameCycle(a, b);
}

void AssetBundleManager::NoteCycle(const std::string& fullName) {
  if (!_depInfoReader) return;
  const DependencyCycles& cycles = _depInfoReader->Cycles();
  const auto id = cycles.CycleOf(fullName);
  if (!id) return;
  const auto& members = cycles.cycles()[*id];
  // The first member stands for the whole cycle. For a cycle a, b, c, a call with b records a and
  // warns; a later call with c finds a already recorded and returns.
  if (!loggedCycles_.insert(members.front()).second) return;
  std::string names;
  for (const auto& member : members) {
    auto record = _depInfoReader->GetAssetBundleInfo(member);
    if (!names.empty()) names += ", ";
    // A record with the debug name Hero and the full name x.ab is shown as "Hero (x.ab)"; without
    // a record or debug name the full name stands alone.
    names += record && !record->debugName.empty() ? record->debugName + " (" + member + ")" : member;
  }
  engine::logWarning("[ABSystem] Dependency cycle between bundles: " + names +
                     "; they load without waiting for one another");
}

}  // namespace Quenrix::ABSystem
