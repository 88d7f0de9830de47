// The boot scene's hot update: the remote manifest (with automatic retries), its comparison
// with the local one on a worker, the size prompt, the download of the front files with its
// progress label, and the commit of the new version once every file is stored.

#include <filesystem>
#include <system_error>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/RunRecord.h"
#include "engine/core/SceneObject.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Container.h"
#include "shell/boot/PatchScene.h"
#include "shell/boot/PatchSceneSupport.h"
#include "shell/core/CoroutineReplacer.h"
#include "shell/download/AssetsDownloadManager.h"
#include "shell/download/AssetsDownloader.h"
#include "shell/download/HotUpdate.h"
#include "shell/download/ManifestSignature.h"
#include "shell/download/ManifestEntries.h"
#include "shell/download/TextFile.h"

namespace shell {

namespace {
// Fetches the remote manifest, has a worker compare it with the local one, then downloads the
// difference and commits the new version. OnCheckManifest sends the request and OnManifestAnswer
// receives both success and failure; a usable comparison fills the update, later, delete and
// dependency lists that the following steps read. An update with nothing to fetch and a finished
// download both end in CommitAndStartGame. The stages share one confirmAction, so each new
// assignment replaces the action of the stage before. Coroutine, worker, timer and downloader
// callbacks reach the scene through a Handle and give up once it no longer resolves.
constexpr int kManifestTimeoutSeconds = 10;
constexpr double kDownloaderDelaySeconds = 0.3;
}  // namespace

// What the worker hands back: the comparison, or why the remote text is no manifest, or why
// its signature does not vouch for it (refused: no automatic retry).
struct PatchScene::ManifestCheck {
  std::string remoteText;
  // The plan, or why there is none (empty when the failed request was logged already).
  engine::Result<hotupdate::ManifestComparison> comparison = engine::Failure("");
  std::string refused;  // why the signature does not vouch for the manifest; "" when it does
};

void PatchScene::OnCheckManifest(const std::string& manifestUrl, const std::string& preUrl) {
  if (manifestChecking_) {
    engine::logWarning("[PatchScene] OnCheckManifest ignored because the manifest check is already running");
    return;
  }
  engine::runBegin("hot update");
  if (NeedsManifestSignature()) {
    FetchManifestSignature(manifestUrl, preUrl);  // then FetchRemoteManifest
    return;
  }
  FetchRemoteManifest(manifestUrl, preUrl);
}

void PatchScene::FetchRemoteManifest(const std::string& manifestUrl, const std::string& preUrl) {
  const std::string localPath = patchscene::combine(persisUrl, "manifest");
  // Without a local manifest nothing is known to be in place: it counts as empty and every
  // file of the remote one is downloaded, as with one that cannot be read.
  std::error_code ec;
  bool localEmpty = false;
  if (!std::filesystem::is_regular_file(localPath, ec)) {
    engine::logError("Does not found local manifest file.");
    localEmpty = true;
  } else if (const auto localSize = std::filesystem::file_size(localPath, ec); ec || localSize == 0) {
    engine::logError("Local manifest file is empty file.");
    localEmpty = true;
  }
  if (localEmpty)
    engine::logWarning("[PatchScene] the local manifest counts as empty; every file of the remote manifest is downloaded");
  else
    engine::logInfo("local manifest load success");

  const std::string url = manifestUrl + "/" + VersionConfig::manifestName;
  engine::logInfo("remote manifestUrl is " + url);
  auto request = engine::WebRequest::get(url);
  request->setTimeout(kManifestTimeoutSeconds);
  if (!TrySendWebRequest(request, "OnCheckManifest", [this, manifestUrl, preUrl] {
        currentDownloadFailedNum = 0;
        OnManifestFailed(manifestUrl, preUrl);
      })) {
    request->dispose();
    return;
  }
  manifestChecking_ = true;
  engine::Handle<PatchScene> self(this);
  CoroutineReplacer::Instance()->AddLoading(request, [self, request, manifestUrl, preUrl, localPath, localEmpty] {
    auto* me = self.get();
    if (!me) {
      request->dispose();
      return;
    }
    if (!IsSuccess(*request)) {
      me->manifestChecking_ = false;
      engine::logError("load remote manifest error : " + request->error());
      me->OnManifestAnswer(manifestUrl, preUrl, ManifestCheck{});
      request->dispose();
      return;
    }
    // Reading both manifests and comparing them takes a while on a big manifest: a worker
    // does it, with copies of everything it needs.
    std::string remoteText = request->text();
    request->dispose();
    auto work = [remoteText = std::move(remoteText), localPath, localEmpty, dataDir = persisUrl, depend = me->dependFiles,
                 signature = me->manifestSignature_, version = me->remoteVersionValue, key = ContentPublicKey(),
                 shellFiles = manifestentries::ShellFiles::Of(persisUrl)]() mutable {
      ManifestCheck check;
      check.remoteText = std::move(remoteText);
      // A verifying build checks the signature while the text is read; nothing of an
      // unverified manifest is used.
      std::future<engine::Status> verdict;
      if (signature) verdict = manifestsig::VerifyInBackground(*signature, check.remoteText, version, key);
      auto remoteList = hotupdate::ReadRemoteManifest(check.remoteText, shellFiles);
      if (!remoteList) check.comparison = engine::Failure(remoteList.error());
      if (verdict.valid()) check.refused = verdict.get().error();
      if (!remoteList || !check.refused.empty()) return check;
      std::vector<ManifestConfig> local;
      if (!localEmpty) {
        const auto localText = ReadTextFile(localPath);
        if (!localText) engine::logError("[PatchScene] " + localText.error() + "; the local manifest counts as empty");
        local = hotupdate::ReadLocalManifest(localText ? *localText : std::string(), localPath, shellFiles);
      }
      const auto owed = AssetsDownloadManager::ReadOwedLaterList(dataDir);
      check.comparison = hotupdate::CompareManifests(local, std::move(*remoteList), owed, depend);
      return check;
    };
    me->manifestJob_ = engine::Engine::current().jobs().submit(
        "OnCheckManifest", std::move(work), [self, manifestUrl, preUrl](ManifestCheck check) {
          auto* scene = self.get();
          if (!scene) return;
          scene->manifestChecking_ = false;
          scene->OnManifestAnswer(manifestUrl, preUrl, std::move(check));
        });
  });
}

void PatchScene::OnManifestFailed(const std::string& manifestUrl, const std::string& preUrl) {
  manifestSignature_.reset();  // the retry fetches it again
  SetTipPage(CHECK_MANIFEST_ERROR);
  // Page 2 comes first, so a retry that cannot start leaves its error page showing.
  confirmAction = [this, manifestUrl, preUrl] {
    SetTipPage(CHECK_VERSION);
    OnCheckManifest(manifestUrl, preUrl);
  };
}

void PatchScene::OnManifestAnswer(const std::string& manifestUrl, const std::string& preUrl, ManifestCheck check) {
  if (!check.refused.empty()) {
    RefuseManifest(manifestUrl, preUrl, check.refused);
    return;
  }
  if (!check.comparison) {
    // A failed request, or a text that is no manifest: the same retries.
    if (!check.comparison.error().empty())
      engine::logError("[PatchScene] the remote manifest could not be used: " + check.comparison.error());
    currentDownloadFailedNum += 1;
    engine::logInfo("failed num " + std::to_string(currentDownloadFailedNum));
    if (currentDownloadFailedNum > MAX_DOWN_LOAD_NUM) {
      engine::logError("on load remote manifest error");
      currentDownloadFailedNum = 0;
      OnManifestFailed(manifestUrl, preUrl);
    } else {
      OnCheckManifest(manifestUrl, preUrl);
    }
    return;
  }
  engine::logInfo("remote manifest load success");
  currentDownloadFailedNum = 0;
  manifestSignature_.reset();
  remoteManifestStr = std::move(check.remoteText);
  auto& plan = *check.comparison;
  finalUpdateList = std::move(plan.finalUpdateList);
  laterUpdateList = std::move(plan.laterUpdateList);
  needDeleteList = std::move(plan.needDeleteList);
  depUpdateList = std::move(plan.depUpdateList);
  engine::logInfo("on check remote manifest over !");
  totalSize = plan.totalSize;
  AssetsDownloadManager::Instance()->SetManifestLists(laterUpdateList, std::move(plan.fullDic),
                                                      std::move(plan.laterDic));
  KeepForRollback();
  if (!depUpdateList.empty())
    OnDownLoadDepFiles();
  else
    OnDownLoadHotfixAssets();
}

void PatchScene::OnDownLoadHotfixAssets() {
  // Nothing to fetch does not mean nothing to do: the version and manifest still have to be
  // committed.
  if (totalSize == 0) {
    CommitAndStartGame();
    return;
  }
  const std::string text = getDescStrOfSize(totalSize);
  engine::logInfo("need download size is " + text);
  // Too little space does not stop the update here. It is logged and worked into the prompt, and
  // the player can still confirm.
  const auto space = hotupdate::CheckFreeSpace(persisUrl, totalSize);
  if (!space.fits) engine::logError(hotupdate::NoRoomLogLine(persisUrl, space));
  confirmAction = [this] { StartHotfixDownload(); };
  SetTipPage(GET_VERSION);
  auto* screen = ui();
  auto* window = screen ? screen->childAs<engine::ui::Container>("tips_window") : nullptr;
  auto* title = window ? window->childAs<engine::ui::TextField>("title") : nullptr;
  // The title's current text is an input to the prompt and is read after the page change. Without
  // the title only the prompt text is lost, since confirmAction is already set.
  if (title)
    title->setText(hotupdate::SizePromptText(title->text(), text, space));
  else
    engine::logWarning("[PatchScene] the boot screen has no \"tips_window/title\" for the size prompt");
}

void PatchScene::StartHotfixDownload() {
  confirmAction = nullptr;  // a second click must not start a second queue
  auto* screen = ui();
  if (auto* label = screen ? screen->childAs<engine::ui::TextField>("down_load_label") : nullptr) label->setText("");
  if (auto* bar = screen ? screen->childAs<engine::ui::ProgressBar>("download_bar") : nullptr) {
    // The maximum is the raw total size, so OnLoadAssetsUpdate can pass loadedSize without working
    // out a percentage.
    bar->setMax(totalSize);
    bar->setValue(0);
  }
  SetTipPage(DOWN_LOAD_TIP);
  engine::Handle<PatchScene> self(this);
  engine::Timer::registerTimer(
      kDownloaderDelaySeconds,
      [self] {
        auto* me = self.get();
        if (!me) return;
        auto* object = engine::SceneObject::create("downloader");
        auto* downloader = object->addComponent<AssetsDownloader>();
        me->assetsDownloader = downloader;
        const std::string platform = me->cacheVersionConfig ? me->cacheVersionConfig->platformId : std::string();
        downloader->SetDownLoads(HOTFIX_LOGIN_DOWNLOAD_ID, platform, me->downloadUrl, me->finalUpdateList);
        auto* store = engine::SettingsStore::current();
        // Read before the key is overwritten below, since it tells whether the stored download
        // record belongs to this pair of versions.
        const std::string last = store ? store->getString(HOTFIX_VERSION_KEY, "") : std::string();
        // A record of another update's download is of no use to this one.
        if (!last.empty() && last != me->hotfixCacheStr) downloader->ClearDownLoadRecord();
        // Stored before the download starts, so an interrupted update finds its own key next time
        // and keeps its record.
        if (store) store->setString(HOTFIX_VERSION_KEY, me->hotfixCacheStr);
        // The callbacks are, in order, for completion, progress and failure.
        downloader->StarDownLoad(
            [self] {
              if (auto* s = self.get()) s->OnLoadAssetsOver();
            },
            [self] {
              if (auto* s = self.get()) s->OnLoadAssetsUpdate();
            },
            [self] {
              if (auto* s = self.get()) s->OnLoadAssetsError();
            });
      },
      {}, false, false, this);
}

void PatchScene::OnLoadAssetsUpdate() {
  // The handle is emptied when the download is over, so a late progress call changes nothing.
  auto* downloader = assetsDownloader.get();
  if (!downloader) return;
  auto* screen = ui();
  if (auto* bar = screen ? screen->childAs<engine::ui::ProgressBar>("download_bar") : nullptr)
    bar->setValue(downloader->loadedSize);
  if (auto* label = screen ? screen->childAs<engine::ui::TextField>("down_load_label") : nullptr)
    label->setText(hotupdate::ProgressText(downloader->loadedSize, downloader->totalSize));
}

void PatchScene::OnLoadAssetsError() {
  engine::logError("down load assets failed ~");
  SetTipPage(DOWN_LOAD_FAILED);
  // The downloader is left alive on failure, so confirming continues the same queue instead of
  // building a new one.
  confirmAction = [this] {
    SetTipPage(DOWN_LOAD_TIP);
    if (auto* downloader = assetsDownloader.get()) downloader->ContinueDownload();
  };
}

void PatchScene::OnLoadAssetsOver() {
  engine::logInfo("all file loaded.");
  // The component sits on an object of its own made by StartHotfixDownload, so that whole object
  // is destroyed.
  if (auto* downloader = assetsDownloader.get()) engine::destroy(downloader->sceneObject());
  assetsDownloader = {};
  CommitAndStartGame();
}

void PatchScene::CommitAndStartGame() {
  if (!UpdateVersionAndManifest()) {
    // The files are stored; only the commit is owed. Until it succeeds the old version stays.
    SetTipPage(DOWN_LOAD_FAILED);
    confirmAction = [this] {
      SetTipPage(DOWN_LOAD_TIP);
      CommitAndStartGame();
    };
    return;
  }
  engine::logInfo("version and manifest been updated");
  engine::runEnd("hot update", "to " + remoteVersionValue + ": " +
                                   std::to_string(finalUpdateList.size() + depUpdateList.size()) + " files, " +
                                   std::to_string(laterUpdateList.size()) + " deferred");
  hotupdate::DeleteObsoleteFiles(persisUrl, needDeleteList, manifestentries::ShellFiles::Of(persisUrl));
  needDeleteList.clear();
  OnStartGame();
}

bool PatchScene::UpdateVersionAndManifest() {
  if (!cacheVersionConfig) {
    engine::logError("[PatchScene] no installed version record to update; the new version is not written");
    return false;
  }
  VersionConfig next = *cacheVersionConfig;
  next.version = remoteVersionValue;
  KeepRecordsForRollback();
  const auto committed = hotupdate::CommitHotUpdate(persisUrl, laterUpdateList, remoteManifestStr, next);
  if (!committed) {
    engine::logError("[PatchScene] the new version could not be written: " + committed.error());
    return false;
  }
  cacheVersionConfig = std::move(next);
  return true;
}

std::string PatchScene::getDescStrOfSize(double sizeValue) { return hotupdate::getDescStrOfSize(sizeValue); }

bool PatchScene::SaveStrToFile(const std::string& savePath, const std::string& saveStr) {
  if (auto saved = AssetsDownloader::SaveStrToFile(savePath, saveStr); !saved) {
    engine::logError("[PatchScene] " + savePath + " could not be written: " + saved.error());
    return false;
  }
  engine::logInfo(savePath);
  engine::logInfo("file create succeess !");
  return true;
}

}  // namespace shell
