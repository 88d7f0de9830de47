#include "shell/download/AssetsDownloader.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "shell/core/BuildSettings.h"
#include "shell/core/RequestSuccess.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/web/WebAddress.h"
#include "shell/core/CoroutineReplacer.h"
#include "shell/download/AssetsDownloadManager.h"
#include "shell/download/AssetsDownloaderEventBundle.h"
#include "shell/download/DataDirectoryPath.h"
#include "shell/download/DownloadStaging.h"
#include "shell/download/ManifestEntries.h"

namespace shell {

namespace {

constexpr int kFetchTimeoutSeconds = 300;
// Files up to this size are hashed on the network thread as they arrive. With a frame budget a
// larger one is hashed by a body worker of the network side as it arrives, and checked and
// moved into place there before its request reports done.
constexpr std::uint64_t kHashInTransferUpTo = 256 * 1024;

// The answers whose body is the whole file: a local read (0), a 200, or a 206 that continues
// the bytes kept from before. Another 2xx left its body in the staging file; it is never taken.
bool HoldsWholeFile(long status, std::uint64_t resumedFrom) {
  return status == 0 || status == 200 || (status == 206 && resumedFrom > 0);
}

// The class-wide per-task queues live as long as their engine.
struct DownloadTaskQueues {
  std::unordered_map<std::string, std::deque<std::function<void()>>> queues;
};

}  // namespace

std::unordered_map<std::string, std::deque<std::function<void()>>>& AssetsDownloader::nextFrameCallDic() {
  auto& engine = engine::Engine::current();
  auto* queues = engine.service<DownloadTaskQueues>();
  if (!queues) {
    auto made = std::make_shared<DownloadTaskQueues>();
    queues = made.get();
    // The engine takes over ownership; the raw pointer stays valid because the engine now holds
    // the object.
    engine.setService(std::move(made));
  }
  return queues->queues;
}

std::deque<std::function<void()>>& AssetsDownloader::taskQueue() { return nextFrameCallDic()[taskId]; }

AssetsDownloader::~AssetsDownloader() = default;

// --- set-up and control ---

void AssetsDownloader::SetDownLoads(const std::string& taskId_, const std::string& platfomId_,
                                    const std::string& preUrl_, std::vector<ManifestConfig> assetsList) {
  taskId = taskId_;
  platfomId = platfomId_;
  preUrl = preUrl_;
  totalList = std::move(assetsList);
  auto record = ResolveInDataDirectory(engine::app().persistentDataPath(), taskId + loadCatchFile);
  if (!record) engine::logError("[AssetsDownloader] the task \"" + taskId + "\" keeps no download record: " + record.error());
  cacheSavePath = record.valueOr("");
  record_ = DownloadRecord(cacheSavePath, calls_);
  if (BuildSettings::IsLoaded()) frameBudgetMs_ = BuildSettings::Current()->downloadFrameBudgetMs;
  loadedNum = 0;
  taskQueue();
  indexOf_.clear();
  walkFrom_ = 0;
  for (std::size_t i = 0; i < totalList.size(); ++i) {
    const auto& entry = totalList[i];
    if (!totalDic.emplace(entry.path, entry).second)
      throw engine::ArgumentError("An item with the same key has already been added. Key: " + entry.path);
    indexOf_.emplace(entry.path, i);
    totalSize += double(entry.size);
  }
}

void AssetsDownloader::setFileSystemCalls(engine::FileSystemCalls* calls) {
  calls_ = calls;
  record_ = DownloadRecord(cacheSavePath, calls_);
}

void AssetsDownloader::ClearDownLoadRecord() {
  if (auto deleted = record_.Delete(); !deleted) engine::logError("[AssetsDownloader] " + deleted.error());
}

void AssetsDownloader::Init() {
  auto recorded = record_.Read();
  if (!recorded) {
    engine::logError("[AssetsDownloader] " + recorded.error());
    return;
  }
  for (const auto& path : *recorded) loadedDic[path] = true;
}

void AssetsDownloader::StarDownLoad(std::function<void()> onSaveOver_, std::function<void()> onLoadUpdate_,
                                    std::function<void()> onError_) {
  onSaveOver = std::move(onSaveOver_);
  onLoadUpdate = std::move(onLoadUpdate_);
  onError = std::move(onError_);
  persistentPath = engine::app().persistentDataPath();
  // Once a start: finding the settings store's file takes system calls, too many to repeat per file.
  shellFiles_ = manifestentries::ShellFiles::Of(persistentPath);
  RemoveStaleStaging();
  for (int i = 0; i < FetchLimit(); ++i) DownLoadAssets();
}

void AssetsDownloader::ContinueDownload() {
  isDownloadError = false;
  IsAutoLoading = true;
  if (frontLoadDic) frontLoadDic->clear();
  for (int i = 0; i < FetchLimit(); ++i) DownLoadAssets();
}

void AssetsDownloader::AddInFrontAssets(const std::string& frontPath) {
  if (loadedDic.count(frontPath)) return;
  auto entry = totalDic.find(frontPath);
  if (entry == totalDic.end()) return;
  if (auto handed = taskDic.find(frontPath); handed != taskDic.end() && handed->second) return;
  if (!frontLoadList) frontLoadList.emplace();
  frontLoadList->insert(frontLoadList->begin(), entry->second);
  if (currentLoadingNum < FetchLimit()) DownLoadAssets();
}

// Takes a snapshot of the files still waiting in front; AfterCounted crosses them off and sends
// the event after the last. A file already taken out for fetching is not part of the group, and an
// empty list leads to no event.
void AssetsDownloader::RecordFrontAssets() {
  if (!frontLoadList) return;
  if (!frontLoadDic) frontLoadDic.emplace();
  frontLoadDic->clear();
  for (const auto& entry : *frontLoadList) frontLoadDic->emplace(entry.path, entry);
}

void AssetsDownloader::ClearFrontAssetsList() {
  if (frontLoadList) frontLoadList->clear();
}

// --- picking and fetching ---

void AssetsDownloader::DownLoadAssets() {
  // Every start of a fetch comes through here (the start, ContinueDownload, a front request,
  // a refill after a stored or failed file), so here is where the limit holds.
  if (currentLoadingNum >= FetchLimit()) return;
  auto handed = [this](const std::string& path) {
    auto it = taskDic.find(path);
    return it != taskDic.end() && it->second;
  };
  if (frontLoadList) {
    while (!frontLoadList->empty()) {
      ManifestConfig entry = std::move(frontLoadList->front());
      frontLoadList->erase(frontLoadList->begin());
      // A path asked for in front twice: the later copy finds it handed and is passed over.
      if (handed(entry.path)) continue;
      takingFront_ = true;
      LoadSingleAssets(entry);
      takingFront_ = false;
      return;
    }
  }
  if (!IsAutoLoading) return;
  while (walkFrom_ < totalList.size()) {
    const ManifestConfig& entry = totalList[walkFrom_];
    if (handed(entry.path)) {
      ++walkFrom_;
      continue;
    }
    if (loadedDic.count(entry.path)) {
      // Read from the record: counted as done here, and the walk goes on to a file to fetch.
      ManifestConfig done = entry;
      taskDic[done.path] = true;
      ++walkFrom_;
      CountDone(done, false);
      continue;
    }
    ManifestConfig next = entry;
    LoadSingleAssets(next);
    return;
  }
}

void AssetsDownloader::LoadSingleAssets(const ManifestConfig& assets) {
  taskDic[assets.path] = true;
  engine::Handle<AssetsDownloader> self(this);
  if (loadedDic.count(assets.path)) {
    downloadList.push_back(DownloadItem{[self, assets] {
      if (auto* me = self.get()) me->CountDone(assets, true);
    }});
    return;
  }
  currentLoadingNum += 1;
  auto target = downloadstaging::TargetOf(persistentPath, assets, shellFiles_);
  if (!target) {
    const std::string& why = target.error();
    engine::logError("[AssetsDownloader] " + why);
    // Counted as a failed fetch, in a later frame like any other failure.
    engine::Engine::current().post([self, path = assets.path, why] {
      if (auto* me = self.get()) {
        me->currentLoadingNum -= 1;
        me->FetchFailed(path, why);
      }
    });
    return;
  }
  auto request = engine::WebRequest::get(UrlOf(assets.path));
  request->setTimeout(kFetchTimeoutSeconds);
  const std::string sinkTarget = downloadstaging::StagingPathOf(*target, assets);
  // The body stays in the sink's partial file, which the check moves straight into place.
  const std::string staging = sinkTarget + std::string(downloadstaging::PART_SUFFIX);
  const bool checked = !downloadstaging::ExpectedMd5(assets).empty();
  // Only a file whose content the MD5 will prove may be continued from a partial one.
  // Not flushed by the sink: the worker that checks it flushes it before the rename.
  request->setFileSink(sinkTarget, {.resume = checked, .keepPartial = checked, .durable = false, .keepPartName = true});
  // A small file is hashed as its body is written (a resumed one's kept bytes once, at its
  // start), so its check only compares: that saves opening and reading it again, which is most
  // of a small file's cost. A large one is hashed by the worker that checks it, reading it back
  // from the page cache: hashed on the network thread it would hold up every other transfer
  // (on loopback that doubles the time of 8 MiB files).
  const bool large = assets.size > 0 && std::uint64_t(assets.size) > kHashInTransferUpTo;
  // With a budget a large file is hashed while it arrives, off the network thread, and checked,
  // flushed and moved into place before its request reports done: a frame sooner than a job
  // the main thread starts once it sees the request done, and the digest is ready by then.
  const bool storedByRequest = frameBudgetMs_ > 0 && large;
  request->setComputeMd5(checked && assets.size > 0 && (!large || storedByRequest));
  if (storedByRequest) {
    request->setFileStep([staging, target = *target, assets, dataDir = persistentPath,
                          calls = calls_](const engine::FinishedFile& file) -> engine::Status {
      if (!HoldsWholeFile(file.status, file.resumedFrom)) {
        std::remove(staging.c_str());
        return engine::Failure("HTTP status " + std::to_string(file.status));
      }
      return downloadstaging::CheckAndStore(staging, target, assets, dataDir,
                                            {.flushFile = true, .syncFolder = false, .calls = calls, .md5 = file.md5});
    });
  }
  if (assets.size > 0) request->setMaxResponseBytes(std::uint64_t(assets.size));
  if (frameBudgetMs_ > 0) {
    if (!slots_) slots_ = std::make_shared<engine::TransferSlots>(engine::TransferSlots{MAX_LOADING_NUM});
    request->setTransferSlots(slots_, takingFront_);
  }
  requests_[assets.path] = request;
  CoroutineReplacer::Instance()->AddLoading(request, [self, assets, request, staging, target = *target, storedByRequest] {
    if (auto* me = self.get()) {
      me->FetchDone(assets, request, staging, target, storedByRequest);
      return;
    }
    const bool success = request->result() == engine::WebResult::Success;
    request->dispose();
    if (success && storedByRequest) {
      // The task is gone; the file reached its place and is still reported, once durable.
      engine::FileSink::syncDirectory(std::filesystem::path(target).parent_path());
      AssetsDownloadManager::Instance()->SetAssetBeenLoad(assets.path);
    } else if (success) {
      std::remove(staging.c_str());
    }
  });
  request->start();
}

void AssetsDownloader::FetchDone(const ManifestConfig& entry, const std::shared_ptr<engine::WebRequest>& request,
                                 const std::string& staging, const std::string& target, bool storedByRequest) {
  currentLoadingNum -= 1;
  const std::string& path = entry.path;
  const bool answered = request->result() == engine::WebResult::Success;
  if (!answered || !HoldsWholeFile(request->responseCode(), request->resumedFrom())) {
    if (answered) std::remove(staging.c_str());
    const std::string failure =
        request->error().empty() ? "HTTP status " + std::to_string(request->responseCode()) : request->error();
    requests_.erase(path);
    request->dispose();
    FetchFailed(path, failure);
    return;
  }
  engine::logInfo(target + "  " + std::to_string(request->bytesReceived()));
  // With a budget the slot is refilled now, not when the file is finalised.
  if (frameBudgetMs_ > 0 && !isDownloadError) DownLoadAssets();
  const std::string folder = std::filesystem::path(target).parent_path().string();
  if (storedByRequest) {
    Stored(entry, request, folder);  // checked, flushed and in place already
    return;
  }
  // Checked, flushed and moved into place on a worker.
  engine::Handle<AssetsDownloader> self(this);
  engine::Engine::current().jobs().submit(
      "store " + path,
      [staging, target, entry, dataDir = persistentPath, calls = calls_, md5 = request->md5()] {
        return downloadstaging::CheckAndStore(staging, target, entry, dataDir,
                                              {.flushFile = true, .syncFolder = false, .calls = calls, .md5 = md5});
      },
      [self, entry, request, folder](engine::Status stored) {
        auto* me = self.get();
        if (!me) {
          // The task is gone; a file that reached its place is still reported, once durable.
          request->dispose();
          if (stored) {
            engine::FileSink::syncDirectory(folder);
            AssetsDownloadManager::Instance()->SetAssetBeenLoad(entry.path);
          }
          return;
        }
        if (!stored) {
          me->requests_.erase(entry.path);
          request->dispose();
          me->FetchFailed(entry.path, stored.error());
          return;
        }
        me->Stored(entry, request, folder);
      });
}

void AssetsDownloader::Stored(const ManifestConfig& entry, const std::shared_ptr<engine::WebRequest>& request,
                              const std::string& folder) {
  unsyncedFolders_.insert(folder);
  engine::Handle<AssetsDownloader> self(this);
  taskQueue().push_back([self, entry, request, folder] {
    if (auto* me = self.get()) {
      me->Finalise(entry, request);
    } else {
      request->dispose();
      engine::FileSink::syncDirectory(folder);
      AssetsDownloadManager::Instance()->SetAssetBeenLoad(entry.path);
    }
  });
}

std::set<std::string> AssetsDownloader::TakeFoldersToSync() {
  // A folder the sink made is itself a new name in its parent: the first time a folder is
  // synced, so are the folders above it, up to the data directory.
  std::set<std::string> folders;
  std::filesystem::path top = std::filesystem::path(persistentPath).lexically_normal();
  if (!top.has_filename()) top = top.parent_path();  // "dir/"
  for (const auto& folder : unsyncedFolders_) {
    folders.insert(folder);
    for (auto at = std::filesystem::path(folder).lexically_normal(); at != top && at.has_relative_path();) {
      if (!syncedFolders_.insert(at.string()).second) break;
      at = at.parent_path();
      folders.insert(at.string());
    }
  }
  unsyncedFolders_.clear();
  return folders;
}

void AssetsDownloader::SyncStoredFolders() {
  if (unsyncedFolders_.empty()) return;
  for (const auto& folder : TakeFoldersToSync())
    engine::FileSink::syncDirectory(folder, calls_ ? *calls_ : engine::FileSystemCalls::posix());
}

void AssetsDownloader::SubmitBatch() {
  if (batchRunning_ || (unreported_.empty() && !record_.HasStaged())) return;
  batchRunning_ = true;
  engine::Handle<AssetsDownloader> self(this);
  engine::Engine::current().jobs().submit(
      "make downloads durable",
      [folders = TakeFoldersToSync(), write = record_.TakeWrite(), calls = calls_] {
        // The names first, then the record that lists them.
        for (const auto& folder : folders)
          engine::FileSink::syncDirectory(folder, calls ? *calls : engine::FileSystemCalls::posix());
        return write();
      },
      [self, reports = std::exchange(unreported_, {})](engine::Status written) {
        if (!written) engine::logError("[AssetsDownloader] " + written.error());
        if (auto* me = self.get()) me->batchRunning_ = false;
        for (const auto& path : reports) AssetsDownloadManager::Instance()->SetAssetBeenLoad(path);
      });
}

void AssetsDownloader::SyncRecord() {
  if (auto synced = record_.Sync(); !synced) engine::logError("[AssetsDownloader] " + synced.error());
}

void AssetsDownloader::Finalise(const ManifestConfig& entry, const std::shared_ptr<engine::WebRequest>& request) {
  const std::string& path = entry.path;
  requests_.erase(path);
  if (frameBudgetMs_ > 0) {
    // Counted now; recorded, and reported to the planner, by the frame's batch once durable.
    record_.Stage(path);
    loadedNum += 1;
    loadedSize += double(entry.size);
    loadedDic[path] = true;
    request->dispose();
    unreported_.push_back(path);
    AfterCounted(path, true);
    return;
  }
  // Once a frame at most: the names of every file stored so far become durable before any of
  // them is recorded (or reported to the planner).
  SyncStoredFolders();
  if (auto recorded = record_.Add(path); !recorded) {
    // Stored but not recorded: fetched again, so the record never misses a file it holds.
    request->dispose();
    FetchFailed(path, recorded.error());
    return;
  }
  loadedNum += 1;
  loadedSize += double(entry.size);
  loadedDic[path] = true;
  request->dispose();
  AfterCounted(path, true);
  AssetsDownloadManager::Instance()->SetAssetBeenLoad(path);
}

void AssetsDownloader::FetchFailed(const std::string& path, const std::string& reason) {
  taskDic[path] = false;
  if (auto it = indexOf_.find(path); it != indexOf_.end() && it->second < walkFrom_) walkFrom_ = it->second;
  engine::logWarning("Loading assets failed " + UrlOf(path));
  engine::logWarning(reason);
  OnLoadError(path);
}

void AssetsDownloader::OnLoadError(const std::string& loadIndex) {
  int& failures = failedDic[loadIndex];
  failures += 1;
  // With a limit of 3, failures one to three each start another fetch and the fourth stops the
  // task. The retry goes through DownLoadAssets, so a waiting front file may be fetched before the
  // failed one.
  if (failures <= MAX_FAILED_NUM) {
    DownLoadAssets();
    return;
  }
  // Set before onError, because the callback may call ContinueDownload, which lowers the flag
  // again. While it is up, AfterCounted starts no further files.
  isDownloadError = true;
  failures = 0;
  if (onError) onError();
}

std::string AssetsDownloader::UrlOf(const std::string& path) const {
  return preUrl + "/" + engine::WebAddress::encodePathSegments(path);
}

bool AssetsDownloader::IsSuccess(const engine::WebRequest& request) { return IsRequestSuccess(request); }

// --- counting ---

void AssetsDownloader::CountDone(const ManifestConfig& entry, bool refill) {
  loadedNum += 1;
  loadedSize += double(entry.size);
  loadedDic[entry.path] = true;
  if (auto recorded = record_.Add(entry.path); !recorded) engine::logError("[AssetsDownloader] " + recorded.error());
  AfterCounted(entry.path, refill);
}

bool AssetsDownloader::CheckLoad(const std::string& loadedPath) {
  const auto recorded = record_.Add(loadedPath);
  if (!recorded) engine::logError("[AssetsDownloader] " + recorded.error());
  AfterCounted(loadedPath, true);
  return recorded.ok();
}

engine::Status AssetsDownloader::SaveStrToFile(const std::string& savePath, const std::string& saveStr) {
  CommaListFile file(savePath);  // out of step: the write replaces the whole file
  return file.Write(saveStr, saveStr);
}

void AssetsDownloader::AfterCounted(const std::string& path, bool refill) {
  // Success clears the count, so the limit applies to failures in a row.
  failedDic[path] = 0;
  // The erase succeeds only for a member of the group, so the event goes once, when its last file
  // is counted.
  if (frontLoadDic && !frontLoadDic->empty() && frontLoadDic->erase(path) && frontLoadDic->empty())
    AssetsDownloaderEventBundle::SendFrontAssetsLoadOverEvent();
  if (refill && !isDownloadError && loadedNum != int(totalList.size())) DownLoadAssets();
}

void AssetsDownloader::RemoveStaleStaging() {
  // Staging and partial files of these entries that a current fetch would not use only take
  // room; looking for them is file work, so it is a job.
  if (totalList.empty()) return;
  engine::Engine::current().jobs().submit(
      "remove stale downloads",
      [dataDir = persistentPath, entries = totalList] { downloadstaging::RemoveStaleStaging(dataDir, entries); });
}

// --- the frame ---

void AssetsDownloader::SaveOver() {
  // The owner commits in onSaveOver: every file and the record are durable before.
  SyncStoredFolders();
  SyncRecord();
  auto done = std::move(onSaveOver);
  onSaveOver = nullptr;
  done();
}

template <typename Queue, typename Run>
void AssetsDownloader::RunPaced(Queue& queue, Run run, std::chrono::steady_clock::time_point frameStart) {
  const auto budget = std::chrono::duration<double, std::milli>(frameBudgetMs_);
  bool first = true;
  while (!queue.empty() && (first || (frameBudgetMs_ > 0 && std::chrono::steady_clock::now() - frameStart < budget))) {
    first = false;
    auto step = std::move(queue.front());
    queue.pop_front();
    run(step);
  }
}

void AssetsDownloader::onUpdate() {
  if (onLoadUpdate) onLoadUpdate();
  const bool batchPending = batchRunning_ || !unreported_.empty() || record_.HasStaged();
  if (loadedNum >= int(totalList.size()) && onSaveOver && !batchPending) SaveOver();
  const auto start = std::chrono::steady_clock::now();
  RunPaced(taskQueue(), [](std::function<void()>& step) { if (step) step(); }, start);
  RunPaced(downLoadListCheckQueue, [](std::function<void()>& count) { if (count) count(); }, start);
  for (std::size_t i = downloadList.size(); i-- > 0;) downLoadListCheckQueue.push_back(std::move(downloadList[i].callBack));
  downloadList.clear();
  if (frameBudgetMs_ == 0) {
    SyncRecord();
  } else if (loadedNum >= int(totalList.size()) && onSaveOver && !batchRunning_) {
    // The task's last files: made durable here, so the owner hears of the end in this step
    // rather than two frames later. The waits are short: the files' contents are flushed.
    for (const auto& folder : TakeFoldersToSync())
      engine::FileSink::syncDirectory(folder, calls_ ? *calls_ : engine::FileSystemCalls::posix());
    if (auto written = record_.TakeWrite()(); !written) engine::logError("[AssetsDownloader] " + written.error());
    for (const auto& path : std::exchange(unreported_, {})) AssetsDownloadManager::Instance()->SetAssetBeenLoad(path);
    SaveOver();
  } else {
    SubmitBatch();
  }
  const double spent = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  longestFinalisationMs_ = std::max(longestFinalisationMs_, spent);
}

void AssetsDownloader::onDestroy() {
  // Requests still held here have not reached Finalise. Steps already in the task queue stay there
  // and handle a missing downloader themselves.
  for (auto& [path, request] : requests_) request->dispose();
  requests_.clear();
}

}  // namespace shell
