// The boot scene's remote version check: one PUT of the installed platform id to the version
// URL; the answer picks one of five branches (enter as the hexie version, prompt for a full
// package, wait for the platform's own package, check the manifest, enter as up to date).

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/RunRecord.h"
#include "shell/boot/PatchScene.h"
#include "shell/boot/PatchSceneSupport.h"
#include "shell/core/CoroutineReplacer.h"

namespace shell {

using patchscene::boolText;
using patchscene::jsonString;
using patchscene::textHead;

namespace {
constexpr int kCheckTimeoutSeconds = 10;
}  // namespace

// Returns as soon as the request is under way; the answer reaches OnRemoteVersionAnswer through
// the callback below. versionChecking_ is true from a successful send until that callback runs,
// and a call in between is dropped.
void PatchScene::OnCheckRemoteVersion(const VersionConfig& versionConfig) {
  if (versionChecking_) {
    engine::logWarning("[PatchScene] OnCheckRemoteVersion ignored because the version check is already running");
    return;
  }
  engine::logInfo("on load version from url " + versionConfig.versionUrl);
  const std::string body = "{\"PlatformId\":" + jsonString(versionConfig.platformId) + "}";
  auto request = engine::WebRequest::put(versionConfig.versionUrl, body);
  request->setRequestHeader("Content-Type", "application/json");
  request->setTimeout(kCheckTimeoutSeconds);
  // On this path versionChecking_ is still false, so a retry from the error page is not turned
  // away as a second check.
  if (!TrySendWebRequest(request, "OnCheckRemoteVersion", [this] { ShowVersionCheckFailed(); })) {
    request->dispose();
    return;
  }
  versionChecking_ = true;
  engine::runBegin("version check");
  // The scene can be gone by the time the answer arrives; the callback then only disposes the
  // request.
  engine::Handle<PatchScene> self(this);
  // The record as it was sent: a later read of the version file must not change the answer's meaning.
  CoroutineReplacer::Instance()->AddLoading(request, [self, request, installed = versionConfig] {
    auto* me = self.get();
    if (!me) {
      request->dispose();
      return;
    }
    // Cleared before the answer is handled because that may start the game; the scene is not
    // touched afterwards. The request is disposed last, since the handler reads its text and url.
    me->versionChecking_ = false;
    me->OnRemoteVersionAnswer(*request, installed);
    request->dispose();
  });
}

// The order of the tests decides the branch. With MinHotFixVersion 1.2.0 and VersionId 1.3.0, an
// installed 1.1.0 is below both and must stop at the package branch, while 1.2.0 passes that test
// and goes on to the manifest check.
void PatchScene::OnRemoteVersionAnswer(const engine::WebRequest& request, const VersionConfig& versionConfig) {
  if (!IsSuccess(request)) {
    engine::logError("load remote version error : " + request.error());
    ShowVersionCheckFailed();
    return;
  }
  const std::string text = request.text();
  engine::logInfo("[PatchScene] remote version raw response: " + text);
  const auto parsed = VersionConfigForServer::Parse(text, request.url());
  if (!parsed) {
    engine::logError("[PatchScene] the version check answer is not a version record (" + parsed.error() + "); it began: " +
                     textHead(text) + ". Tip page " + std::to_string(CHECK_VERSION_ERROR) + ", confirm checks again");
    ShowVersionCheckFailed();
    return;
  }
  const VersionConfigForServer& remote = *parsed;
  // Stored before any branch is chosen, so the paths that enter the game directly have the server
  // values too. The hot update later writes remoteVersionValue as the installed version and
  // downloads from downloadUrl.
  remoteVersionValue = remote.VersionId;
  serverListUrl = remote.ServerListUrl;
  serverGroup = remote.ServerGroup;
  downloadUrl = remote.ResourceUrl;

  const std::string& installed = versionConfig.version;
  // The installed version is the first argument in both calls, so VERSION_SMAILL means that it is
  // the lower one.
  const int compareToMinHotfix = CompareVersion(installed, remote.MinHotFixVersion);
  const int compareToRemoteVersion = CompareVersion(installed, remote.VersionId);
  engine::logInfo("local version is " + installed);
  engine::logInfo("remote version is " + remote.VersionId);
  engine::logInfo("remote hexie version is " + remote.HexieVersion);
  engine::logInfo("remote serverGroup is " + remote.ServerGroup);
  engine::logInfo("remote serverListUrl is " + remote.ServerListUrl);
  engine::logInfo("remote minHotFixVersion version is " + remote.MinHotFixVersion);
  engine::logInfo("[PatchScene] compareToMinHotfix=" + std::to_string(compareToMinHotfix) +
                  ", compareToRemoteVersion=" + std::to_string(compareToRemoteVersion) +
                  ", hasFullPackageUpdate=" + boolText(remote.HasFullPackageUpdate));

  // Exactly the same text: no trimming, no numeric comparison.
  if (installed == remote.HexieVersion) {
    engine::logInfo("[PatchScene] branch=hexie_version_direct_enter");
    // An exact match wins over both comparisons: even a version below MinHotFixVersion enters
    // here, with no package prompt and no manifest check.
    isHexie = true;
    engine::runEnd("version check", "hexie version");
    OnStartGame();
    return;
  }
  SetPatchUIHexie(false);
  // If the older remote version is not refused, the flow goes on, and an installed version that is
  // not below MinHotFixVersion ends in the last branch, as if up to date.
  if (compareToRemoteVersion == VERSION_BIGGER && RefuseOlderVersion(installed, remote.VersionId)) return;
  if (compareToMinHotfix == VERSION_SMAILL) {
    engine::logInfo("[PatchScene] branch=below_min_hotfix");
    engine::runEnd("version check", remote.HasFullPackageUpdate ? "a full package is needed" : "the platform's own package is needed");
    engine::logInfo("need new package");
    engine::logInfo(std::string("has full package update ") + boolText(remote.HasFullPackageUpdate));
    if (remote.HasFullPackageUpdate) {
      engine::logInfo("[PatchScene] branch=full_package_update_prompt");
      SetTipPage(NEW_PAKCAGE);
      // The url is copied because the parsed answer is a local that no longer exists when the
      // player confirms.
      confirmAction = [url = remote.FullPackageUrl] {
        engine::logInfo("on open url " + url);
        engine::app().openURL(url);
      };
    } else {
      engine::logInfo("[PatchScene] branch=platform_owned_update_wait");
      engine::logInfo("plate form has own update package, so just waite.");
      // No download and no game start follow from here; the scene stays on this page.
      SetTipPage(CHECK_VERSION);
    }
    return;
  }
  if (compareToRemoteVersion == VERSION_SMAILL) {
    engine::logInfo("[PatchScene] branch=need_hotfix_manifest_check");
    engine::logInfo("need update !+");
    // A refused version is not fetched again: the game starts on the installed one and no manifest
    // is requested.
    if (IsRefusedVersion(installed, remote.VersionId)) {
      engine::runEnd("version check", "refused " + remote.VersionId + ", " + installed + " kept");
      OnStartGame();
      return;
    }
    // Identifies this pair of versions, for example "1.2.01.3.0". StartHotfixDownload compares it
    // with the stored value and clears the download record when they differ, so it must be set
    // before the manifest check.
    hotfixCacheStr = installed + remote.VersionId;
    // The version check run ends before OnCheckManifest begins the "hot update" run.
    engine::runEnd("version check", "update " + installed + " -> " + remote.VersionId);
    OnCheckManifest(remote.ManifestUrl, remote.ResourceUrl);
    return;
  }
  engine::logInfo("[PatchScene] branch=latest_version_direct_enter");
  engine::logInfo("This is the latest version.");
  engine::runEnd("version check", "latest version " + installed);
  OnStartGame();
}

// Shared by a request that cannot be sent, one that fails and an answer that cannot be parsed.
// Unlike the manifest check, nothing is retried until the player confirms.
void PatchScene::ShowVersionCheckFailed() {
  engine::runNote("version check", "failed");
  SetTipPage(CHECK_VERSION_ERROR);
  // Page 2 comes first, so a retry that cannot start leaves its error page showing.
  confirmAction = [this] {
    SetTipPage(CHECK_VERSION);
    OnCheckVersion();
  };
}

}  // namespace shell
