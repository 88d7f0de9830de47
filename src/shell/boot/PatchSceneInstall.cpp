// The first-run install: remove the old copies in the persistent data directory, copy the
// packaged files there, extract the script archive on one worker per archive, and mark the
// package version installed. A packaged file that cannot be read or an archive that cannot
// be extracted ends on tip page 12, whose confirm installs again.

#include <zip.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "engine/core/BackgroundWork.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/storage/ArchiveReader.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Container.h"
#include "shell/boot/PatchScene.h"
#include "shell/boot/PatchSceneSupport.h"
#include "shell/core/AtomicFileWriter.h"
#include "shell/core/CoroutineReplacer.h"

namespace shell {

namespace fs = std::filesystem;
using patchscene::combine;
using patchscene::number;

std::string PatchScene::extractFile = "LuaPath.zip";
std::string PatchScene::persisUrl = "";
std::atomic<bool> PatchScene::showExtractProgress{false};
std::atomic<float> PatchScene::totalExtractNum{0};
std::atomic<float> PatchScene::curExtractNum{0};
std::atomic<int> PatchScene::beenExtractZipNum{0};
std::atomic<int> PatchScene::needStartThread{0};
std::atomic<int> PatchScene::beenStartThread{0};
float PatchScene::extractTime = 0;
engine::Handle<engine::ui::ProgressBar> PatchScene::extractBar;
engine::Handle<engine::ui::TextField> PatchScene::extractTipsText;
std::vector<std::thread> PatchScene::extractWorkers_;
std::atomic<int> PatchScene::finishedWorkers_{0};
std::atomic<int> PatchScene::failedWorkers_{0};
std::atomic<bool> PatchScene::cancelExtract_{false};

void PatchScene::ResetExtractState() {
  JoinExtractWorkers();
  showExtractProgress = false;
  totalExtractNum = 0;
  curExtractNum = 0;
  beenExtractZipNum = 0;
  needStartThread = 0;
  beenStartThread = 0;
  finishedWorkers_ = 0;
  failedWorkers_ = 0;
  cancelExtract_ = false;
  // The bar and label of an earlier boot screen are not this one's.
  extractBar.reset();
  extractTipsText.reset();
}

void PatchScene::JoinExtractWorkers() {
  for (auto& worker : extractWorkers_)
    if (worker.joinable()) worker.join();
  extractWorkers_.clear();
}

void PatchScene::ClearAndCopyAssets() {
  if (installRunning_) {
    engine::logWarning("[PatchScene] an install is already running; the request to install again is ignored");
    return;
  }
  installRunning_ = true;
  engine::logInfo("first time in game, copy assets");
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
        // Archive entry names are taken as UTF-8 (their raw bytes), see ExtractZipFile.
        try {
          ClearPersistentPath();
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

void PatchScene::CopyByWebRequest(int taskIndex) {
  const auto [source, target] = loadTasks[taskIndex];
  engine::logInfo("fromPath " + source);
  auto request = engine::WebRequest::get(source);
  if (!TrySendWebRequest(request, "CopyToPersistent", nullptr)) {
    request->dispose();
    engine::logError("[PatchScene] cannot read the packaged file " + source);
    FinishCopyTask(taskIndex, false);
    return;
  }
  engine::Handle<PatchScene> self(this);
  CoroutineReplacer::Instance()->AddLoading(request, [self, request, taskIndex, source = source, target = target] {
    auto* me = self.get();
    if (!me) {
      request->dispose();
      return;
    }
    bool ok = IsSuccess(*request);
    if (!ok) {
      std::string why = request->error();
      if (why.empty()) why = "response code " + std::to_string(request->responseCode());
      engine::logError("[PatchScene] cannot read the packaged file " + source + ": " + why);
    } else {
      try {
        AtomicFileWriter::WriteAllBytes(target, request->data());
      } catch (const std::exception& e) {
        engine::logError("[PatchScene] cannot write " + target + ": " + e.what());
        ok = false;
      }
    }
    request->dispose();
    me->FinishCopyTask(taskIndex, ok);
  });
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
    // The virtual clock waits for the worker, as real time would.
    auto work = std::make_shared<engine::BackgroundWork::Token>(engine::BackgroundWork::begin());
    extractWorkers_.emplace_back([archive, folder, work] {
      if (!ExtractZipFile(archive, folder)) failedWorkers_ += 1;
      std::error_code removeError;
      fs::remove(archive, removeError);
      if (removeError) engine::logError("[PatchScene] cannot delete " + archive + ": " + removeError.message());
      finishedWorkers_ += 1;
      work->release();
    });
  }
}

bool PatchScene::ExtractZipFile(const std::string& archiveFilenameIn, const std::string& outFolder) {
  bool counted = false;
  auto countingDone = [&] {
    if (counted) return;
    counted = true;
    const int started = ++beenStartThread;
    showExtractProgress = started == needStartThread.load();
  };
  int openError = 0;
  zip_t* archive = zip_open(archiveFilenameIn.c_str(), ZIP_RDONLY, &openError);
  if (!archive) {
    zip_error_t error;
    zip_error_init_with_code(&error, openError);
    engine::logError("[PatchScene] cannot open the archive " + archiveFilenameIn + ": " + zip_error_strerror(&error));
    zip_error_fini(&error);
    countingDone();
    return false;
  }

  // Counting pass: the safe file entries. Names that are absolute, have a drive letter or a
  // backslash, or climb out of the target folder are refused and never written.
  struct FileEntry {
    zip_uint64_t index;
    std::string name;
  };
  std::vector<FileEntry> files;
  bool ok = true;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* raw = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    if (!raw) {
      engine::logError("[PatchScene] entry " + std::to_string(i) + " of " + archiveFilenameIn +
                       " has no readable name: " + zip_strerror(archive));
      ok = false;
      continue;
    }
    const std::string name = raw;
    if (!name.empty() && name.back() == '/') continue;  // a directory entry
    std::string why;
    auto safe = engine::ArchiveReader::normalizeEntryName(name, &why);
    if (!safe) {
      engine::logError("[PatchScene] refused the archive entry \"" + name + "\" of " + archiveFilenameIn + ": " + why);
      continue;
    }
    files.push_back({static_cast<zip_uint64_t>(i), *safe});
    totalExtractNum.fetch_add(1.0f);
  }
  countingDone();

  for (const auto& file : files) {
    if (!ok || cancelExtract_.load()) {
      ok = false;
      break;
    }
    const fs::path target = fs::path(outFolder) / file.name;
    std::error_code ec;
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    if (ec) {
      engine::logError("[PatchScene] cannot create " + target.parent_path().string() + ": " + ec.message());
      ok = false;
      break;
    }
    zip_file_t* in = zip_fopen_index(archive, file.index, 0);
    if (!in) {
      engine::logError("[PatchScene] cannot read \"" + file.name + "\" of " + archiveFilenameIn + ": " +
                       zip_strerror(archive));
      ok = false;
      break;
    }
    std::FILE* out = std::fopen(target.c_str(), "wb");
    if (!out) {
      engine::logError("[PatchScene] cannot create " + target.string());
      zip_fclose(in);
      ok = false;
      break;
    }
    std::vector<char> buffer(4095);
    for (;;) {
      const zip_int64_t n = zip_fread(in, buffer.data(), buffer.size());
      if (n < 0) {
        engine::logError("[PatchScene] cannot read \"" + file.name + "\" of " + archiveFilenameIn + ": " +
                         zip_file_strerror(in));
        ok = false;
        break;
      }
      if (n == 0) break;
      if (std::fwrite(buffer.data(), 1, static_cast<std::size_t>(n), out) != static_cast<std::size_t>(n)) {
        engine::logError("[PatchScene] cannot write " + target.string());
        ok = false;
        break;
      }
    }
    if (std::fclose(out) != 0 && ok) {
      engine::logError("[PatchScene] cannot write " + target.string());
      ok = false;
    }
    zip_fclose(in);
    if (!ok) break;
    curExtractNum.fetch_add(1.0f);
  }
  if (ok) beenExtractZipNum += 1;
  zip_discard(archive);  // read only: closes the archive and its file without writing
  return ok;
}

void PatchScene::StepExtractProgress() {
  if (!showExtractProgress.load()) return;
  auto* screen = ui();
  if (!extractBar.get() && screen) {
    extractBar = screen->childAs<engine::ui::ProgressBar>("download_bar");
    extractTipsText = screen->childAs<engine::ui::TextField>("down_load_label");
    if (auto* bar = extractBar.get()) bar->setValue(0);
  }
  // Finished archives first: once they are all done, the counts read after them are final, so
  // the frame that hands over shows the bar at N of N.
  const int workers = needStartThread.load();
  const int finishedArchives = beenExtractZipNum.load();
  const float total = totalExtractNum.load(), current = curExtractNum.load();
  auto* bar = extractBar.get();
  if (bar && bar->max() != total) bar->setMax(total);
  const int percent = total > 0 ? static_cast<int>(std::floor(current / total * 100.0f)) : 100;
  if (auto* label = extractTipsText.get()) label->setText(std::to_string(percent) + "%");
  if (bar) bar->setValue(std::min(current, total));

  if (failedWorkers_.load() > 0) {
    if (finishedWorkers_.load() < workers) return;
    showExtractProgress = false;
    JoinExtractWorkers();
    OnInstallFailed("the script archive could not be extracted");
    return;
  }
  if (current == total || finishedArchives == workers) {
    showExtractProgress = false;
    // The last worker may still be closing or deleting its archive.
    JoinExtractWorkers();
    if (failedWorkers_.load() > 0) {
      OnInstallFailed("the script archive could not be extracted");
      return;
    }
    engine::logInfo("extract finished cost " + number(engine::time().realtimeSinceStartup - extractTime));
    OnAssetCopyOver();
  }
}

void PatchScene::OnInstallFailed(const std::string& what) {
  installRunning_ = false;
  engine::logError("[PatchScene] the install failed: " + what + ". Tip page " + std::to_string(INSTALL_FAILED) +
                   ", confirm installs again");
  SetTipPage(INSTALL_FAILED);
  confirmAction = [this] { ClearAndCopyAssets(); };
}

void PatchScene::OnAssetCopyOver() {
  installRunning_ = false;
  engine::logInfo("local files check over ~");
  engine::logInfo("start check hotfix files");
  SetTipPage(CHECK_VERSION);
  if (auto* store = engine::SettingsStore::current())
    store->setInt(platformId + "_" + originalVersionStr, 1);
  else
    engine::logWarning("[PatchScene] no settings store; the installed flag is not stored");
  OnCheckHotfix();
}

}  // namespace shell
