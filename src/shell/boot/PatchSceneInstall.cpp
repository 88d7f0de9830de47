// The first-run install: remove the old copies in the persistent data directory, copy the
// packaged files there, extract the script archive, and mark the package version installed.
// The blocking work runs as jobs of the engine's job service: every packaged file is streamed
// into place through a file sink, and an archive's entries are inflated by a few jobs at once.
// A packaged file that cannot be read or written, or an archive that cannot be extracted,
// ends on tip page 12, whose confirm installs again.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <optional>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/RunRecord.h"
#include "engine/storage/ArchiveReader.h"
#include "engine/storage/FileSink.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Container.h"
#include "engine/web/WebAddress.h"
#include "shell/boot/PatchScene.h"
#include "shell/boot/PatchSceneSupport.h"

namespace shell {

namespace fs = std::filesystem;
using patchscene::combine;
using patchscene::number;

std::string PatchScene::extractFile = "LuaPath.zip";
std::string PatchScene::persisUrl = "";

namespace {

// Entries of one archive inflated at the same time: enough to keep a few cores busy, few
// enough that memory stays a handful of chunk buffers.
constexpr unsigned kInflatingJobs = 4;
// Entries a job takes at a time.
constexpr std::size_t kEntriesPerTake = 64;

struct CopyOutcome {
  engine::ArchiveReader::ReadStatus status = engine::ArchiveReader::ReadStatus::ReadError;
  std::string error;
};

// The entry name of a plain file inside a directory package (the package folder itself, not
// a zip), or nothing: such a file is read through the package's archive reader, so the copy
// follows the rule its reads and listings follow (a link leading outside is refused).
std::optional<std::string> entryInDirectoryPackage(const engine::WebAddress& source) {
  if (source.kind != engine::WebAddress::Kind::File) return std::nullopt;
  const std::string& package = engine::app().dataPath();
  std::error_code ec;
  if (package.empty() || !fs::is_directory(package, ec)) return std::nullopt;
  const fs::path relative =
      fs::path(source.path).lexically_normal().lexically_relative(fs::path(package).lexically_normal());
  if (relative.empty() || *relative.begin() == ".." || relative == ".") return std::nullopt;
  return relative.generic_string();
}

// A packaged file streamed to its target; runs on a worker. `packageEntry` names it inside
// the directory package `package` when it lies there.
CopyOutcome copyPackagedFile(const engine::WebAddress& source, const std::string& package,
                             const std::optional<std::string>& packageEntry, const std::string& target, bool durable,
                             const engine::JobState& job) {
  CopyOutcome outcome;
  try {
    engine::FileSink sink;
    engine::FileSink::Options options;
    options.temporarySuffix = ".tmp";  // the atomic writer's name for a file not yet complete
    options.durable = durable;
    if (!sink.open(target, options)) {
      outcome.status = engine::ArchiveReader::ReadStatus::WriteError;
      outcome.error = sink.error();
      return outcome;
    }
    auto stop = [&job] { return job.cancelled(); };
    engine::ArchiveReader::ExtractResult result;
    if (source.kind == engine::WebAddress::Kind::ArchiveEntry || packageEntry) {
      auto opened = engine::ArchiveReader::open(packageEntry ? fs::path(package) : fs::path(source.path));
      if (!opened) {
        outcome.error = opened.error();
        return outcome;
      }
      result = (*opened)->extract(packageEntry ? *packageEntry : source.entry, sink, stop);
    } else {
      result = engine::ArchiveReader::copyFile(source.path, sink, stop);
    }
    outcome.status = result.status;
    outcome.error = result.error;
  } catch (const std::exception& e) {
    outcome.status = engine::ArchiveReader::ReadStatus::ReadError;
    outcome.error = e.what();
  }
  return outcome;
}

// The reason of an archive reader's open error, without its own "cannot open archive "P": ".
std::string openReason(const std::string& archive, const std::string& error) {
  const std::string prefix = "cannot open archive \"" + archive + "\": ";
  return error.rfind(prefix, 0) == 0 ? error.substr(prefix.size()) : error;
}

}  // namespace

struct PatchScene::InstallRun {
  std::atomic<int> extracted{0};  // file entries written, all archives
};

struct PatchScene::ArchiveCount {
  std::shared_ptr<engine::ArchiveReader> reader;  // its file entries are taken by position, never copied
};

struct PatchScene::ArchiveRun {
  std::string archive, folder;
  bool ownFolder = true;  // the folder holds this archive's files only (not the data directory itself)
  std::shared_ptr<engine::ArchiveReader> reader;  // released by the last job
  std::size_t entries = 0;                        // the reader's file entries, in archive order
  std::shared_ptr<InstallRun> install;
  std::atomic<std::size_t> next{0};  // the first entry not yet taken
  std::atomic<int> running{0};       // jobs not yet done with the archive
  std::atomic<bool> failed{false};
  std::mutex errorMutex;  // guards error
  std::string error;      // the first failure

  void fail(const std::string& why) {
    std::lock_guard lock(errorMutex);
    if (!failed.exchange(true)) error = why;
  }

  // One job's share of the entries; true for the job that finished the archive last.
  bool inflate(const engine::JobState& job) {
    try {
      const auto stop = [this, &job] { return job.cancelled() || failed.load(); };
      // Runs of neighbouring entries, which mostly share a folder: jobs that write into one
      // folder at once queue on its lock.
      for (bool more = true; more && !stop();) {
        const std::size_t begin = next.fetch_add(kEntriesPerTake);
        const std::size_t end = std::min(entries, begin + kEntriesPerTake);
        more = end < entries;
        for (std::size_t i = begin; i < end && !stop(); ++i) {
          const fs::path target = fs::path(folder) / reader->zipEntryAt(i).name;
          engine::FileSink sink;
          // Not synced one by one: the installed flag, set only after every entry was
          // written, is what a later start relies on.
          if (!sink.open(target, {.durable = false})) {
            fail(sink.error());
            break;
          }
          auto result = reader->extractZipEntryAt(i, sink, stop);
          if (!result.ok()) {
            if (result.status != engine::ArchiveReader::ReadStatus::Stopped) fail(result.error);
            break;
          }
          install->extracted.fetch_add(1);
        }
      }
    } catch (const std::exception& e) {
      fail(std::string("extraction failed: ") + e.what());
    }
    if (running.fetch_sub(1) != 1) return false;
    if (job.cancelled()) return true;  // the scene is gone; the next start installs again
    // The last job: the archive goes, and a failed extraction takes what it wrote with it. The
    // reader, whose names say what that was, is released last.
    std::error_code ec;
    fs::remove(archive, ec);
    if (ec) engine::logError("[PatchScene] cannot delete " + archive + ": " + ec.message());
    if (failed.load()) {
      if (ownFolder) {
        fs::remove_all(folder, ec);
      } else {
        for (std::size_t i = 0; i < entries; ++i) fs::remove(fs::path(folder) / reader->zipEntryAt(i).name, ec);
      }
      if (ec) engine::logError("[PatchScene] cannot remove the partly extracted " + folder + ": " + ec.message());
    }
    reader.reset();
    return true;
  }
};

void PatchScene::ResetExtractState() {
  CancelInstallJobs();
  installRun_ = std::make_shared<InstallRun>();
  showExtractProgress = false;
  totalExtractNum = 0;
  curExtractNum = 0;
  beenExtractZipNum = 0;
  needStartThread = 0;
  beenStartThread = 0;
  failedExtractZipNum_ = 0;
  // The bar and label of an earlier boot screen are not this one's.
  extractBar.reset();
  extractTipsText.reset();
}

void PatchScene::CancelInstallJobs() {
  for (auto& job : installJobs_) job.cancel();
  installJobs_.clear();
}

void PatchScene::ClearAndCopyAssets() {
  if (installRunning_) {
    engine::logWarning("[PatchScene] an install is already running; the request to install again is ignored");
    return;
  }
  installRunning_ = true;
  engine::logInfo("first time in game, copy assets");
  engine::runBegin("install");
  SetTipPage(UMCOMPRES);
  engine::Timer::registerTimer(
      0.5,
      [this] {
        loadTasks.clear();
        loadedNum = 0;
        failedCopies_ = 0;
        ResetExtractState();
        const std::string streaming = engine::app().streamingAssetsPath();
        for (const auto& name : copyFileList) {
          std::string source = combine(streaming, name), target = combine(persisUrl, name);
          engine::logInfo("fromFile " + source);
          engine::logInfo("toFile " + target);
          loadTasks.emplace_back(std::move(source), std::move(target));
        }
        // Archive entry names are their raw bytes taken as UTF-8 (the archive reader's one rule).
        // An earlier install of this version may have set the flag: from the first file touched
        // on, the install counts as not done until it has completely succeeded.
        if (auto* store = engine::SettingsStore::current()) store->deleteKey(platformId + "_" + originalVersionStr);
        try {
          ClearPersistentPath();
          ForgetRollback();
        } catch (const std::exception& e) {
          OnInstallFailed(std::string("cannot remove the old files: ") + e.what());
          return;
        }
        StartLoadLocalFile();
      },
      {}, false, false, this);
}

void PatchScene::ClearPersistentPath() {
  const fs::path root = persisUrl;
  fs::create_directories(root);
  std::vector<fs::path> doomed;
  for (const auto& entry : fs::directory_iterator(root)) {
    // Matched against the name inside the persistent data directory, never the full path:
    // the directory's own path may well contain "version" or "manifest".
    const std::string relative = entry.path().lexically_relative(root).generic_string();
    bool match = relative.find("AssetBundles") != std::string::npos || relative.find("LuaPath") != std::string::npos;
    for (const auto& name : copyFileList) match = match || relative.find(name) != std::string::npos;
    if (match) doomed.push_back(entry.path());
  }
  for (const auto& path : doomed) {
    if (fs::is_directory(fs::symlink_status(path)))
      fs::remove_all(path);
    else
      fs::remove(path);
  }
}

void PatchScene::StartLoadLocalFile() {
  engine::logInfo("on start load ~~~~~~~~~");
  for (int i = 0; i < static_cast<int>(loadTasks.size()); ++i) CopyByWebRequest(i);
}

// The packaged file is read the way a web request would read it (a plain path, a file:// or
// jar:file:// address) but streamed to its target in chunks, never held whole in memory.
void PatchScene::CopyByWebRequest(int taskIndex) {
  const auto [source, target] = loadTasks[taskIndex];
  engine::logInfo("fromPath " + source);
  const auto address = engine::WebAddress::parse(source);
  if (!address.isLocal()) {
    const std::string why = address.kind == engine::WebAddress::Kind::Invalid ? address.error : "not a local file";
    engine::logError("[PatchScene] cannot read the packaged file " + source + ": " + why);
    FinishCopyTask(taskIndex, false);
    return;
  }
  // An archive is extracted and deleted by this same install: flushing it to disk first would
  // only write it out for nothing.
  const bool durable = std::find(extractList.begin(), extractList.end(), copyFileList[taskIndex]) == extractList.end();
  auto handle = engine::Engine::current().jobs().submit(
      "CopyToPersistent",
      [address, package = engine::app().dataPath(), entry = entryInDirectoryPackage(address), target = target,
       durable](const engine::JobState& job) { return copyPackagedFile(address, package, entry, target, durable, job); },
      [this, taskIndex, source = source](CopyOutcome outcome) {
        const bool ok = outcome.status == engine::ArchiveReader::ReadStatus::Ok;
        if (outcome.status == engine::ArchiveReader::ReadStatus::WriteError)
          engine::logError("[PatchScene] " + outcome.error);  // names the target and the system's reason
        else if (!ok)
          engine::logError("[PatchScene] cannot read the packaged file " + source + ": " + outcome.error);
        FinishCopyTask(taskIndex, ok);
      });
  installJobs_.push_back(std::move(handle));
}

void PatchScene::FinishCopyTask(int, bool ok) {
  loadedNum += 1;
  if (!ok) failedCopies_ += 1;
  if (loadedNum != static_cast<int>(loadTasks.size())) return;
  if (failedCopies_ > 0) {
    OnInstallFailed(std::to_string(failedCopies_) + " of " + std::to_string(loadTasks.size()) +
                    " packaged files could not be copied");
    return;
  }
  engine::logInfo("all loaded ~~~~~~");
  extractTime = static_cast<float>(engine::time().realtimeSinceStartup);
  ExtractFile();
}

void PatchScene::ExtractFile() {
  needStartThread = static_cast<int>(extractList.size());
  if (extractList.empty()) {
    OnAssetCopyOver();
    return;
  }
  for (std::size_t i = 0; i < extractList.size(); ++i) {
    const std::string archive = combine(persisUrl, extractList[i]);
    const std::string folder = combine(persisUrl, i < extractFolders.size() ? extractFolders[i] : "");
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) engine::logError("[PatchScene] cannot create " + folder + ": " + ec.message());
    ExtractZipFile(archive, folder);
  }
}

void PatchScene::ExtractZipFile(const std::string& archiveFilenameIn, const std::string& outFolder) {
  // Counting pass on a worker: open the archive, whose reader indexes its file entries. Names
  // that are absolute, have a drive letter or a backslash, climb out of the target folder, or
  // repeat an earlier entry's name are refused by the reader and never written.
  auto handle = engine::Engine::current().jobs().submit(
      "ExtractZipFile",
      [archive = archiveFilenameIn]() -> engine::Result<ArchiveCount> {
        ArchiveCount counted;
        try {
          auto opened = engine::ArchiveReader::open(archive);
          if (!opened) {
            std::error_code ec;
            fs::remove(archive, ec);  // as after an extraction: the next install copies it again
            return engine::Failure("cannot open the archive " + archive + ": " + openReason(archive, opened.error()));
          }
          if (!(*opened)->isZip()) {
            // Only a copied file lies here; a folder in its place is no archive to extract.
            return engine::Failure("cannot open the archive " + archive + ": it is not a zip file");
          }
          for (const auto& refused : (*opened)->refusedEntries())
            engine::logError("[PatchScene] refused the archive entry \"" + refused.name + "\" of " + archive + ": " +
                             refused.reason);
          counted.reader = std::move(*opened);
        } catch (const std::exception& e) {
          return engine::Failure("cannot read the archive " + archive + ": " + e.what());
        }
        return counted;
      },
      [this, archive = archiveFilenameIn, folder = outFolder](engine::Result<ArchiveCount> counted) {
        OnArchiveCounted(archive, folder, std::move(counted));
      });
  installJobs_.push_back(std::move(handle));
}

void PatchScene::OnArchiveCounted(const std::string& archive, const std::string& folder,
                                  engine::Result<ArchiveCount> counted) {
  beenStartThread += 1;
  if (!counted) {
    engine::logError("[PatchScene] " + counted.error());
    failedExtractZipNum_ += 1;
  } else {
    const std::size_t entries = counted->reader->zipEntryCount();
    totalExtractNum += static_cast<float>(entries);
    auto run = std::make_shared<ArchiveRun>();
    run->archive = archive;
    run->folder = folder;
    // Only a folder inside the data directory goes whole when its extraction fails.
    const auto relative = fs::path(folder).lexically_normal().lexically_relative(fs::path(persisUrl).lexically_normal());
    run->ownFolder = !relative.empty() && relative != "." && *relative.begin() != "..";
    run->reader = std::move(counted->reader);
    run->entries = entries;
    run->install = installRun_;
    auto& jobs = engine::Engine::current().jobs();
    // At least one job, so that an archive without files is still deleted and reported.
    const unsigned count = std::max<unsigned>(
        1, std::min<std::size_t>({kInflatingJobs, jobs.workerCount(), entries}));
    run->running = static_cast<int>(count);
    for (unsigned i = 0; i < count; ++i) {
      installJobs_.push_back(jobs.submit(
          "ExtractZipFile", [run](const engine::JobState& job) { return run->inflate(job); },
          [this, run](bool last) {
            if (last) OnArchiveFinished(*run);
          }));
    }
  }
  // Shown once every archive is counted, so totalExtractNum is final before the first progress frame.
  showExtractProgress = beenStartThread == needStartThread;
}

void PatchScene::OnArchiveFinished(const ArchiveRun& archive) {
  if (!archive.failed.load()) {
    beenExtractZipNum += 1;
    return;
  }
  engine::logError("[PatchScene] cannot extract " + archive.archive + ": " + archive.error);
  failedExtractZipNum_ += 1;
}

void PatchScene::StepExtractProgress() {
  if (!showExtractProgress) return;
  auto* screen = ui();
  if (!extractBar.get() && screen) {
    extractBar = screen->childAs<engine::ui::ProgressBar>("download_bar");
    extractTipsText = screen->childAs<engine::ui::TextField>("down_load_label");
    if (auto* bar = extractBar.get()) bar->setValue(0);
  }
  if (installRun_) curExtractNum = static_cast<float>(installRun_->extracted.load());
  const float total = totalExtractNum, current = curExtractNum;
  auto* bar = extractBar.get();
  if (bar && bar->max() != total) bar->setMax(total);
  const int percent = total > 0 ? static_cast<int>(std::floor(current / total * 100.0f)) : 100;
  if (auto* label = extractTipsText.get()) label->setText(std::to_string(percent) + "%");
  if (bar) bar->setValue(std::min(current, total));

  // Hand over once every archive's jobs are done (its files written, the archive deleted), so
  // the frame that hands over shows the bar at N of N.
  if (beenExtractZipNum + failedExtractZipNum_ < needStartThread) return;
  showExtractProgress = false;
  installJobs_.clear();
  if (failedExtractZipNum_ > 0) {
    OnInstallFailed("the script archive could not be extracted");
    return;
  }
  engine::logInfo("extract finished cost " + number(engine::time().realtimeSinceStartup - extractTime));
  OnAssetCopyOver();
}

void PatchScene::OnInstallFailed(const std::string& what) {
  installRunning_ = false;
  engine::runNote("install", "failed");
  engine::logError("[PatchScene] the install failed: " + what + ". Tip page " + std::to_string(INSTALL_FAILED) +
                   ", confirm installs again");
  SetTipPage(INSTALL_FAILED);
  confirmAction = [this] { ClearAndCopyAssets(); };
}

void PatchScene::OnAssetCopyOver() {
  installRunning_ = false;
  engine::logInfo("local files check over ~");
  engine::runEnd("install");
  engine::logInfo("start check hotfix files");
  if (!StartLuaAfterInstall()) SetTipPage(CHECK_VERSION);  // --start-lua checks nothing
  if (auto* store = engine::SettingsStore::current())
    store->setInt(platformId + "_" + originalVersionStr, 1);
  else
    engine::logWarning("[PatchScene] no settings store; the installed flag is not stored");
  if (StartLuaAfterInstall()) {
    StartLuaOffline();  // the player's --start-lua
    return;
  }
  // A reinstall after the hotfix check passed (the installed version file went bad at the
  // version check) goes back to the version check; the hotfix check runs once per scene.
  if (hotfixConfig) {
    OnCheckVersion();
    return;
  }
  OnCheckHotfix();
}

}  // namespace shell
