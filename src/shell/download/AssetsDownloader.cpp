#include "shell/download/AssetsDownloader.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <utility>

#include "engine/core/Engine.h"
#include "shell/core/RequestSuccess.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/LogText.h"
#include "engine/storage/FileSink.h"
#include "engine/web/WebAddress.h"
#include "shell/core/CoroutineReplacer.h"
#include "shell/crypto/Md5Util.h"
#include "shell/download/AssetsDownloadManager.h"
#include "shell/download/AssetsDownloaderEventBundle.h"
#include "shell/download/DataDirectoryPath.h"
#include "shell/download/ManifestEntries.h"
#include "shell/download/UpdateRollback.h"

namespace fs = std::filesystem;

namespace shell {

namespace {

constexpr int kFetchTimeoutSeconds = 300;
constexpr std::string_view kStagingSuffix = ".download";
constexpr std::string_view kPartSuffix = ".part";

// The class-wide per-task queues live as long as their engine.
struct DownloadTaskQueues {
  std::unordered_map<std::string, std::deque<std::function<void()>>> queues;
};

bool isHex(std::string_view text) {
  for (char c : text)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

bool endsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// Renames a checked staging file over its target; "" or the reason it could not.
std::string moveIntoPlace(const std::string& staging, const std::string& target) {
  if (std::rename(staging.c_str(), target.c_str()) != 0) {
    const int err = errno;
    std::remove(staging.c_str());
    return "cannot write " + target + ": " + std::strerror(err);
  }
  engine::FileSink::syncDirectory(fs::path(target).parent_path());
  return {};
}

}  // namespace

std::unordered_map<std::string, std::deque<std::function<void()>>>& AssetsDownloader::nextFrameCallDic() {
  auto& engine = engine::Engine::current();
  auto* queues = engine.service<DownloadTaskQueues>();
  if (!queues) {
    auto made = std::make_shared<DownloadTaskQueues>();
    queues = made.get();
    engine.setService(std::move(made));
  }
  return queues->queues;
}

std::string AssetsDownloader::checkAndStore(const std::string& staging, const std::string& target,
                                            const ManifestConfig& entry, const std::string& dataDir) {
  std::error_code ec;
  const auto bytes = fs::file_size(staging, ec);
  if (ec) return "cannot read " + staging + ": " + ec.message();
  std::string md5;
  if (!ExpectedMd5(entry).empty()) {
    try {
      md5 = Md5Util::GetFile(staging);
    } catch (const std::exception& e) {
      std::remove(staging.c_str());
      return e.what();
    }
  }
  const std::string mismatch = MismatchOf(entry, bytes, md5);
  if (!mismatch.empty()) {
    std::remove(staging.c_str());
    return target + " does not match its manifest entry: " + mismatch;
  }
  // While a hot update can still be rolled back, the file it replaces is kept aside.
  rollback::KeepBeforeStore(dataDir, entry.path);
  return moveIntoPlace(staging, target);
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
  record_ = CommaListFile(cacheSavePath);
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

void AssetsDownloader::ClearDownLoadRecord() {
  record_.MarkOutOfStep();
  if (cacheSavePath.empty()) return;
  std::error_code ec;
  if (!fs::exists(cacheSavePath, ec)) return;
  if (auto deleted = record_.Delete(); !deleted) engine::logError("[AssetsDownloader] " + deleted.error());
}

void AssetsDownloader::Init() {
  if (cacheSavePath.empty()) return;
  std::error_code ec;
  if (!fs::exists(cacheSavePath, ec)) return;
  auto text = record_.Read();
  if (!text) {
    engine::logError("[AssetsDownloader] " + text.error());
    return;
  }
  loadedStr = std::move(*text);
  recorded_.clear();
  for (auto& piece : CommaListFile::Split(loadedStr)) {
    loadedDic[piece] = true;
    recorded_.insert(std::move(piece));
  }
}

void AssetsDownloader::StarDownLoad(std::function<void()> onSaveOver_, std::function<void()> onLoadUpdate_,
                                    std::function<void()> onError_) {
  onSaveOver = std::move(onSaveOver_);
  onLoadUpdate = std::move(onLoadUpdate_);
  onError = std::move(onError_);
  persistentPath = engine::app().persistentDataPath();
  RemoveStaleStaging();
  for (int i = 0; i < MAX_LOADING_NUM; ++i) DownLoadAssets();
}

void AssetsDownloader::ContinueDownload() {
  isDownloadError = false;
  IsAutoLoading = true;
  if (frontLoadDic) frontLoadDic->clear();
  for (int i = 0; i < MAX_LOADING_NUM; ++i) DownLoadAssets();
}

void AssetsDownloader::AddInFrontAssets(const std::string& frontPath) {
  if (loadedDic.count(frontPath)) return;
  auto entry = totalDic.find(frontPath);
  if (entry == totalDic.end()) return;
  if (auto handed = taskDic.find(frontPath); handed != taskDic.end() && handed->second) return;
  if (!frontLoadList) frontLoadList.emplace();
  frontLoadList->insert(frontLoadList->begin(), entry->second);
  if (currentLoadingNum < MAX_LOADING_NUM) DownLoadAssets();
}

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
  if (currentLoadingNum >= MAX_LOADING_NUM) return;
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
      LoadSingleAssets(entry);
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
  auto target = ResolveInDataDirectory(persistentPath, assets.path);
  if (target) {
    // Whoever made the list, a download never lands on one of the shell's own files.
    const auto normal = manifestentries::NormalPath(assets.path);
    const std::string own = normal ? manifestentries::ShellFiles::Of(persistentPath).Reason(*normal) : std::string();
    if (!own.empty()) target = engine::Failure("refused path \"" + engine::printableText(assets.path, 200) + "\": " + own);
  }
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
  const std::string staging = StagingPathOf(*target, assets);
  const bool checked = !ExpectedMd5(assets).empty();
  // Only a file whose content the MD5 will prove may be continued from a partial one.
  request->setFileSink(staging, {.resume = checked, .keepPartial = checked});
  if (assets.size > 0) request->setMaxResponseBytes(std::uint64_t(assets.size));
  requests_[assets.path] = request;
  CoroutineReplacer::Instance()->AddLoading(request, [self, assets, request, staging, target = *target] {
    if (auto* me = self.get()) {
      me->FetchDone(assets, request, staging, target);
      return;
    }
    if (request->result() == engine::WebResult::Success) std::remove(staging.c_str());
    request->dispose();
  });
  request->start();
}

void AssetsDownloader::FetchDone(const ManifestConfig& entry, const std::shared_ptr<engine::WebRequest>& request,
                                 const std::string& staging, const std::string& target) {
  currentLoadingNum -= 1;
  const std::string& path = entry.path;
  const bool answered = request->result() == engine::WebResult::Success;
  const bool resumed = request->responseCode() == 206 && request->resumedFrom() > 0;
  if (!answered || !(IsSuccess(*request) || resumed)) {
    // A 2xx answer left its body in the staging file; it is never taken for the file.
    if (answered) std::remove(staging.c_str());
    const std::string failure =
        request->error().empty() ? "HTTP status " + std::to_string(request->responseCode()) : request->error();
    requests_.erase(path);
    request->dispose();
    FetchFailed(path, failure);
    return;
  }
  engine::logInfo(target + "  " + std::to_string(request->bytesReceived()));
  // Checked and moved into place on a worker: hashing on the network thread would hold up
  // every other transfer.
  engine::Handle<AssetsDownloader> self(this);
  engine::Engine::current().jobs().submit(
      "store " + path,
      [staging, target, entry, dataDir = persistentPath] { return checkAndStore(staging, target, entry, dataDir); },
      [self, entry, request](std::string error) {
        auto* me = self.get();
        if (!me) {
          // The task is gone; a file that reached its place is still reported.
          request->dispose();
          if (error.empty()) AssetsDownloadManager::Instance()->SetAssetBeenLoad(entry.path);
          return;
        }
        if (!error.empty()) {
          me->requests_.erase(entry.path);
          request->dispose();
          me->FetchFailed(entry.path, error);
          return;
        }
        me->Stored(entry, request);
      });
}

void AssetsDownloader::Stored(const ManifestConfig& entry, const std::shared_ptr<engine::WebRequest>& request) {
  engine::Handle<AssetsDownloader> self(this);
  taskQueue().push_back([self, entry, request] {
    if (auto* me = self.get()) {
      me->Finalise(entry, request);
    } else {
      request->dispose();
      AssetsDownloadManager::Instance()->SetAssetBeenLoad(entry.path);
    }
  });
}

void AssetsDownloader::Finalise(const ManifestConfig& entry, const std::shared_ptr<engine::WebRequest>& request) {
  const std::string& path = entry.path;
  requests_.erase(path);
  if (auto recorded = RecordStored(path); !recorded) {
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
  if (failures <= MAX_FAILED_NUM) {
    DownLoadAssets();
    return;
  }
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
  if (auto recorded = RecordStored(entry.path); !recorded) engine::logError("[AssetsDownloader] " + recorded.error());
  AfterCounted(entry.path, refill);
}

bool AssetsDownloader::CheckLoad(const std::string& loadedPath) {
  const auto recorded = RecordStored(loadedPath);
  if (!recorded) engine::logError("[AssetsDownloader] " + recorded.error());
  AfterCounted(loadedPath, true);
  return recorded.ok();
}

engine::Status AssetsDownloader::SaveStrToFile(const std::string& savePath, const std::string& saveStr) {
  CommaListFile file(savePath);  // out of step: the write replaces the whole file
  return file.Write(saveStr, saveStr);
}

engine::Status AssetsDownloader::RecordStored(const std::string& path) {
  if (recorded_.count(path)) return engine::Status::success();
  const std::string added = "," + path;
  loadedStr += added;
  if (!cacheSavePath.empty()) {
    if (auto written = record_.Write(loadedStr, added); !written) {
      loadedStr.resize(loadedStr.size() - added.size());
      return engine::Failure("cannot record the stored file " + path + ": " + written.error());
    }
  }
  recorded_.insert(path);
  return engine::Status::success();
}

void AssetsDownloader::AfterCounted(const std::string& path, bool refill) {
  failedDic[path] = 0;
  if (frontLoadDic && !frontLoadDic->empty() && frontLoadDic->erase(path) && frontLoadDic->empty())
    AssetsDownloaderEventBundle::SendFrontAssetsLoadOverEvent();
  if (refill && !isDownloadError && loadedNum != int(totalList.size())) DownLoadAssets();
}

// --- checks ---

std::string AssetsDownloader::ExpectedMd5(const ManifestConfig& entry) {
  if (entry.md5.size() != 32 || !isHex(entry.md5)) return {};
  std::string lower = entry.md5;
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

std::string AssetsDownloader::MismatchOf(const ManifestConfig& entry, std::uint64_t storedBytes, std::string_view md5) {
  if (entry.size > 0 && storedBytes != std::uint64_t(entry.size))
    return std::to_string(storedBytes) + " bytes arrived, the entry says " + std::to_string(entry.size);
  const std::string want = ExpectedMd5(entry);
  if (!want.empty() && md5 != want)
    return "its MD5 is " + (md5.empty() ? std::string("unknown") : std::string(md5)) + ", the entry says " + want;
  return {};
}

std::string AssetsDownloader::StagingPathOf(const std::string& target, const ManifestConfig& entry) {
  const std::string md5 = ExpectedMd5(entry);
  return md5.empty() ? target + std::string(kStagingSuffix) : target + "." + md5 + std::string(kStagingSuffix);
}

void AssetsDownloader::RemoveStaleStaging() {
  // Staging and partial files of these entries that a current fetch would not use (left by
  // a run that ended while the manifest named another MD5) only take room.
  std::map<std::string, std::unordered_map<std::string, std::string>> dirs;  // dir -> file name -> staging name
  for (const auto& entry : totalList) {
    auto target = ResolveInDataDirectory(persistentPath, entry.path);
    if (!target) continue;
    const fs::path t(*target);
    dirs[t.parent_path().string()].emplace(t.filename().string(),
                                           fs::path(StagingPathOf(*target, entry)).filename().string());
  }
  if (dirs.empty()) return;
  engine::Engine::current().jobs().submit("remove stale downloads", [dirs = std::move(dirs)] {
    for (const auto& [dir, names] : dirs) {
      std::error_code ec;
      for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (names.count(name)) continue;  // a file of the task itself
        std::string_view base = name;
        if (endsWith(base, kPartSuffix)) base.remove_suffix(kPartSuffix.size());
        if (!endsWith(base, kStagingSuffix)) continue;
        std::string_view stem = base.substr(0, base.size() - kStagingSuffix.size());
        auto owner = names.find(std::string(stem));
        if (owner == names.end() && stem.size() > 33 && stem[stem.size() - 33] == '.' &&
            isHex(stem.substr(stem.size() - 32)))
          owner = names.find(std::string(stem.substr(0, stem.size() - 33)));
        if (owner == names.end() || owner->second == base) continue;
        std::error_code removeError;
        fs::remove(it->path(), removeError);
      }
    }
  });
}

// --- the frame ---

void AssetsDownloader::onUpdate() {
  if (onLoadUpdate) onLoadUpdate();
  if (loadedNum >= int(totalList.size()) && onSaveOver) {
    auto done = std::move(onSaveOver);
    onSaveOver = nullptr;
    done();
  }
  auto& queue = taskQueue();
  if (!queue.empty()) {
    auto step = std::move(queue.front());
    queue.pop_front();
    if (step) step();
  }
  if (!downLoadListCheckQueue.empty()) {
    auto count = std::move(downLoadListCheckQueue.front());
    downLoadListCheckQueue.pop_front();
    if (count) count();
  }
  for (std::size_t i = downloadList.size(); i-- > 0;) downLoadListCheckQueue.push_back(std::move(downloadList[i].callBack));
  downloadList.clear();
}

void AssetsDownloader::onDestroy() {
  for (auto& [path, request] : requests_) request->dispose();
  requests_.clear();
}

}  // namespace shell
