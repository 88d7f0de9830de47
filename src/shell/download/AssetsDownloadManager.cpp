#include "shell/download/AssetsDownloadManager.h"

#include <chrono>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <unordered_set>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/RunRecord.h"
#include "shell/crypto/BundleFileName.h"
#include "shell/download/AssetsDownloaderEventBundle.h"
#include "shell/download/ManifestEntries.h"
#include "shell/download/TextFile.h"

namespace fs = std::filesystem;

namespace shell {

namespace {

using Clock = std::chrono::steady_clock;

std::string seconds(Clock::time_point since) {
  std::ostringstream out;
  out << std::chrono::duration<double>(Clock::now() - since).count();
  return out.str();
}

const char* boolText(bool value) { return value ? "True" : "False"; }

// The search resumes behind the inserted text, so a replacement that contains the pattern is not
// replaced again: "a.ab" with ".ab" to ".ab.manifest" changes at 1 and goes on from 13, the end.
// The pattern must not be empty, since that is found at every position and the loop would not end.
std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}


bool exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

std::string inDataDirectory(const std::string& name) {
  const std::string& base = engine::app().persistentDataPath();
  return base.empty() || base.back() == '/' ? base + name : base + "/" + name;
}

}  // namespace

// --- the full index ---

std::shared_ptr<const AssetsDownloadManager::ManifestDic> AssetsDownloadManager::fullDic() const {
  // Acquire pairs with the release that stored the map. The returned pointer keeps that map alive
  // even if another one replaces it while the caller reads.
  return full_->dic.load(std::memory_order_acquire);
}
bool AssetsDownloadManager::isFullManifestLoading() const { return full_->loading.load(std::memory_order_acquire); }
bool AssetsDownloadManager::isFullManifestReady() const { return full_->ready.load(std::memory_order_acquire); }

std::uint64_t AssetsDownloadManager::FullIndex::supersede() {
  std::lock_guard lock(publishMutex);
  return ++generation;
}

bool AssetsDownloadManager::FullIndex::publish(std::uint64_t of, std::shared_ptr<const ManifestDic> index,
                                               bool isReady) {
  std::lock_guard lock(publishMutex);
  if (of != generation) return false;
  dic.store(std::move(index), std::memory_order_release);
  ready.store(isReady, std::memory_order_release);
  loading.store(false, std::memory_order_release);
  return true;
}

void AssetsDownloadManager::StartLoadFullManifestIndexAsync(const std::string& localPath) {
  if (full_->loading.load(std::memory_order_acquire) || full_->ready.load(std::memory_order_acquire)) return;
  StartIndexJob(localPath, false);
}

void AssetsDownloadManager::StartIndexJob(const std::string& localPath, bool emptyMeanwhile) {
  std::uint64_t generation;
  {
    std::lock_guard lock(full_->publishMutex);
    generation = ++full_->generation;
    if (emptyMeanwhile) {
      full_->dic.store(std::make_shared<const ManifestDic>(), std::memory_order_release);
      full_->ready.store(false, std::memory_order_release);
    }
    full_->loading.store(true, std::memory_order_release);
  }
  engine::Engine::current().jobs().submit("manifest index", [full = full_, path = localPath, generation,
                                                              shellFiles = manifestentries::ShellFiles::Of(
                                                                  engine::app().persistentDataPath())] {
    const auto start = Clock::now();
    // A job that a newer request superseded says so instead of reporting its outcome.
    auto dropped = [&] {
      engine::logInfo("[AssetsDownloadManager] async manifest dropped, a newer request replaced it: " + path);
    };
    auto failed = [&](const std::string& why) {
      if (!full->publish(generation, std::make_shared<const ManifestDic>(), false)) return dropped();
      engine::logError("[AssetsDownloadManager] async local manifest load failed: " + path + "\n" + why);
    };
    try {
      auto text = ReadTextFile(path);
      if (!text) return failed(text.error());
      engine::logInfo("[AssetsDownloadManager] async manifest size=" + std::to_string(CharacterCount(*text)));
      auto list = ManifestList::Parse(*text, path);
      if (!list) return failed(list.error());
      if (!list->assetsList) {
        if (!full->publish(generation, std::make_shared<const ManifestDic>(), false)) return dropped();
        engine::logError("[AssetsDownloadManager] async local manifest parse failed or assetsList is null: " + path);
      } else {
        manifestentries::NormaliseInstalledEntries(*list->assetsList, shellFiles, path);
        auto dic = std::make_shared<ManifestDic>(list->assetsList->size());
        for (auto& entry : *list->assetsList)
          if (!entry.path.empty()) dic->insertOrAssign(std::move(entry));
        const std::size_t count = dic->size();
        if (!full->publish(generation, std::move(dic), true)) return dropped();
        engine::logInfo("[AssetsDownloadManager] async manifest ready, fullCount=" + std::to_string(count) +
                        ", cost=" + seconds(start) + "s");
      }
    } catch (const std::exception& e) {
      // Only memory can run out here: the index is then empty, as for an unreadable file.
      failed(e.what());
    }
  });
}

void AssetsDownloadManager::LoadFullManifestNow(const std::string& localPath) {
  // Built here and now: a job still running for an earlier request must not replace it (the
  // ready flag keeps what it was).
  full_->supersede();
  full_->loading.store(false, std::memory_order_release);
  auto fail = [&](const std::string& why) {
    engine::logError("[AssetsDownloadManager] local manifest load failed: " + localPath + "\n" + why);
    full_->dic.store(std::make_shared<const ManifestDic>(), std::memory_order_release);
  };
  engine::logInfo("[AssetsDownloadManager] begin read manifest: " + localPath);
  auto start = Clock::now();
  auto text = ReadTextFile(localPath);
  if (!text) return fail(text.error());
  engine::logInfo("[AssetsDownloadManager] manifest size=" + std::to_string(CharacterCount(*text)) +
                  ", readCost=" + seconds(start));
  start = Clock::now();
  auto list = ManifestList::Parse(*text, localPath);
  engine::logInfo("[AssetsDownloadManager] manifest parse finished, parseCost=" + seconds(start));
  if (!list) return fail(list.error());
  if (!list->assetsList) {
    engine::logError("[AssetsDownloadManager] local manifest parse failed or assetsList is null: " + localPath);
    full_->dic.store(std::make_shared<const ManifestDic>(), std::memory_order_release);
    return;
  }
  const auto shellFiles = manifestentries::ShellFiles::Of(engine::app().persistentDataPath());
  auto& entries = *list->assetsList;
  engine::logInfo("[AssetsDownloadManager] local manifest assets count=" + std::to_string(entries.size()));
  auto dic = std::make_shared<ManifestDic>(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    auto& entry = entries[i];
    if (entry.path.empty()) {
      engine::logWarning("[AssetsDownloadManager] local manifest has empty path at index=" + std::to_string(i));
      continue;
    }
    auto normal = manifestentries::InstalledPath(entry.path, shellFiles);
    if (!normal) {
      engine::logWarning(manifestentries::InstalledEntryLeftOut(localPath, i, entry.path, normal.error()));
      continue;
    }
    entry.path = std::move(*normal);
    if (dic->contains(entry.path))
      engine::logWarning("[AssetsDownloadManager] duplicate manifest path ignored: " + entry.path +
                         ", index=" + std::to_string(i));
    dic->insertOrAssign(std::move(entry));
  }
  full_->dic.store(std::move(dic), std::memory_order_release);
}

// --- the lists ---

void AssetsDownloadManager::SetPaths() {
  manifestLaterPath = inDataDirectory(LATER_MANIFEST_NAME);
  laterBeenLoadedPath = inDataDirectory(BEEN_LOADED_CACHE);
  // A new CommaListFile starts out of step: until it is marked in step, its first write replaces
  // the whole file.
  beenLoaded_ = CommaListFile(laterBeenLoadedPath);
}

void AssetsDownloadManager::SetManifestLists(std::vector<ManifestConfig> laterList_, ManifestDic fullDic_,
                                             ManifestDic laterDic_) {
  SetPaths();
  laterList = std::move(laterList_);
  // The check's index is the newest request: a job still building an older one drops its map.
  full_->publish(full_->supersede(), std::make_shared<const ManifestDic>(std::move(fullDic_)), true);
  laterDic = std::move(laterDic_);
  hasNewTask = true;
  toSaveDic.emplace();
  recordDic.emplace();
  // The new deferred list no longer holds what the old been-loaded list named; writing the
  // old names again would hide changed files from the next start.
  laterBeenLoadStr = "";
  pendingBeenLoaded_.clear();
}

std::optional<std::vector<ManifestConfig>> AssetsDownloadManager::ReadOwedLaterList(const std::string& persistentDir,
                                                                                    std::string* beenLoadedText) {
  auto join = [&](const char* name) {
    return persistentDir.empty() || persistentDir.back() == '/' ? persistentDir + name : persistentDir + "/" + name;
  };
  const std::string laterPath = join(LATER_MANIFEST_NAME);
  const std::string beenPath = join(BEEN_LOADED_CACHE);
  if (!exists(laterPath)) return std::nullopt;
  auto read = ReadTextFile(laterPath);
  if (!read) engine::logError("[AssetsDownloadManager] " + read.error());
  const std::string text = read.valueOr("");
  engine::logInfo("[AssetsDownloadManager] manifest_later size=" + std::to_string(CharacterCount(text)));
  std::string beenText;
  if (exists(beenPath)) {
    if (auto been = ReadTextFile(beenPath))
      beenText = std::move(*been);
    else
      engine::logError("[AssetsDownloadManager] " + been.error());
  }
  std::unordered_set<std::string> stored;
  for (auto& piece : CommaListFile::Split(beenText)) stored.insert(std::move(piece));
  if (beenLoadedText) *beenLoadedText = std::move(beenText);

  std::vector<ManifestConfig> owed;
  auto list = ManifestList::Parse(text, laterPath);
  if (!list || !list->assetsList) {
    engine::logError("[AssetsDownloadManager] manifest_later parse failed or assetsList is null");
    return owed;
  }
  manifestentries::NormaliseInstalledEntries(*list->assetsList, manifestentries::ShellFiles(), laterPath);
  std::unordered_set<std::string> seen;
  for (auto& entry : *list->assetsList)
    if (!stored.count(entry.path) && seen.insert(entry.path).second) owed.push_back(std::move(entry));
  return owed;
}

std::vector<ManifestConfig> AssetsDownloadManager::CheckLoadingList() {
  if (!hasNewTask) {
    hasNewTask = true;
    const auto start = Clock::now();
    SetPaths();
    engine::logInfo("manifestLaterPath + " + manifestLaterPath);
    engine::logInfo("laterBeenLoadedPath + " + laterBeenLoadedPath);

    std::string beenText;
    auto owed = ReadOwedLaterList(engine::app().persistentDataPath(), &beenText);
    laterDic.clear();
    if (owed) {
      laterBeenLoadStr = std::move(beenText);
      pendingBeenLoaded_.clear();
      beenLoaded_.MarkInStep();
      laterList = std::move(*owed);
      for (const auto& entry : *laterList) laterDic.insert(entry);
    } else {
      laterList.emplace();
    }

    const std::string localPath = inDataDirectory("manifest");
    engine::logInfo("localPath ===> " + localPath);
    if (!exists(localPath)) {
      engine::logWarning("[AssetsDownloadManager] local manifest not found: " + localPath);
    } else if (!engine::app().isEditor()) {
      engine::logInfo("[AssetsDownloadManager] start async manifest preload: " + localPath);
      // A job still running for the last start is superseded, never waited for.
      StartIndexJob(localPath, true);
    } else {
      LoadFullManifestNow(localPath);
    }

    toSaveDic.emplace();
    recordDic.emplace();
    engine::logInfo("[AssetsDownloadManager] CheckLoadingList initCost=" + seconds(start));
  }
  const auto full = fullDic();
  engine::logInfo("[AssetsDownloadManager] CheckLoadingList return laterCount=" +
                  std::to_string(laterList ? long(laterList->size()) : -1L) +
                  ", fullCount=" + std::to_string(full ? long(full->size()) : -1L) +
                  ", fullReady=" + boolText(isFullManifestReady()) +
                  ", fullLoading=" + boolText(isFullManifestLoading()));
  return laterList.value_or(std::vector<ManifestConfig>{});
}

// --- stored files ---

void AssetsDownloadManager::SetAssetBeenLoad(const std::string& filePath) {
  if (!laterDic.erase(filePath)) return;
  if (!toSaveDic) toSaveDic.emplace();
  (*toSaveDic)[filePath] = true;
  waitForNextFrame = true;

  // A bundle is complete once its archive and its ".manifest" partner are both stored. A
  // partner still owed is not stored yet, even when its file is already in place: its own
  // report, a frame later, is the one that completes the bundle, so the event goes once.
  std::string partner;
  if (filePath.find(".ab.manifest") != std::string::npos)
    partner = replaceAll(filePath, ".ab.manifest", ".ab");
  else if (filePath.find(".ab") != std::string::npos)
    partner = replaceAll(filePath, ".ab", ".ab.manifest");
  if (!partner.empty() && (laterDic.contains(partner) || !exists(inDataDirectory(partner)))) return;

  const std::string bundleName = replaceAll(replaceAll(filePath, ".ab.manifest", ".ab"), "AssetBundles/", "");
  if (!bundleDebugNameOf) return;
  auto debugName = bundleDebugNameOf(bundleName);
  if (!debugName) return;
  std::string dotted = *debugName;
  for (char& c : dotted)
    if (c == '\\' || c == '/') c = '.';
  AssetsDownloaderEventBundle::SendDownloadOverEvent(dotted);
}

void AssetsDownloadManager::onUpdate() {
  if (!waitForNextFrame) return;
  waitForNextFrame = false;
  if (!toSaveDic || toSaveDic->empty()) return;
  if (laterList) {
    // Walked from the end so that an erase does not shift entries still to be visited. The names
    // are therefore added in reverse: with b and c of a, b, c stored, the tail is ",c,b".
    for (std::size_t i = laterList->size(); i-- > 0;) {
      const std::string& path = (*laterList)[i].path;
      if (!toSaveDic->count(path)) continue;
      pendingBeenLoaded_ += "," + path;
      laterList->erase(laterList->begin() + std::ptrdiff_t(i));
      engine::runCount("deferred files stored");
    }
  }
  laterBeenLoadStr += pendingBeenLoaded_;
  toSaveDic->clear();
  if (laterList && !laterList->empty()) {
    SaveLaterLoadList();
  } else {
    ClearLaterManifest();
    engine::runEnd("deferred downloads", "every deferred file stored");
  }
}

void AssetsDownloadManager::SaveLaterLoadList() {
  if (laterBeenLoadedPath.empty()) SetPaths();
  if (auto written = beenLoaded_.Write(laterBeenLoadStr, pendingBeenLoaded_); !written)
    engine::logError("[AssetsDownloadManager] " + written.error());
  pendingBeenLoaded_.clear();
}

void AssetsDownloadManager::ClearLaterManifest() {
  if (manifestLaterPath.empty()) SetPaths();
  pendingBeenLoaded_.clear();
  for (const std::string* path : {&manifestLaterPath, &laterBeenLoadedPath}) {
    std::error_code ec;
    // When the file is already gone, remove returns false without an error code, so only a real
    // error is logged.
    if (fs::exists(*path, ec) && !fs::remove(*path, ec) && ec)
      engine::logError("[AssetsDownloadManager] cannot delete " + *path + ": " + ec.message());
  }
  beenLoaded_.MarkOutOfStep();
}

// --- queries for scripts ---

bool AssetsDownloadManager::IsFileNeedDownload(const std::string& filePath) const {
  return laterDic.contains(filePath);
}

bool AssetsDownloadManager::IsFileExist(const std::string& filePath) const {
  auto full = fullDic();
  return full && full->contains(filePath);
}

std::optional<ManifestConfig> AssetsDownloadManager::GetManifestConfigOfFilePath(const std::string& filePath) const {
  auto full = fullDic();
  if (!full) return std::nullopt;
  const ManifestConfig* entry = full->find(filePath);
  if (!entry) return std::nullopt;
  return *entry;
}

std::string AssetsDownloadManager::GetAbNameByPathAndRecord(const std::string& path) {
  std::string name = BundleFileName(path);
  if (recordDic) recordDic->try_emplace(name, path);
  return name;
}

std::string AssetsDownloadManager::GetPathByAbName(const std::string& abName) const {
  if (recordDic) {
    auto it = recordDic->find(abName);
    if (it != recordDic->end()) return it->second;
  }
  engine::logInfo("could not find path of ab " + abName);
  return "";
}

// Only lowers the flag. The lists and the index stay readable until the next CheckLoadingList
// replaces them.
void AssetsDownloadManager::Dispose() { hasNewTask = false; }

}  // namespace shell
