#pragma once
// The boot scene's component. It sets up the screen, shows the boot screen (UI package
// "Patch", component "Main") and walks the boot flow one stage after the other: packaged
// version, language and boot screen, installed or not, first-run install, script hotfix
// check, persistent version and version server, ... Every stage ends by calling the next,
// from a web request's completion, a timer or the confirm button; the tip page (controller
// "tips_controller") tells the player what is happening.
//
// After a hot update the scene commits the new version and starts the game: the bundle
// manager, then "LuaObject" with the boot data; the scripts end the scene.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/assets/SpriteRenderer.h"
#include "engine/core/JobService.h"
#include "engine/core/Object.h"
#include "engine/core/Result.h"
#include "engine/core/Timer.h"
#include "engine/core/TypeName.h"
#include "engine/ui/Controller.h"
#include "engine/ui/Panel.h"
#include "engine/ui/ProgressBar.h"
#include "engine/ui/TextField.h"
#include "engine/web/WebRequest.h"
#include "shell/records/GameHotfixConfig.h"
#include "shell/records/ManifestConfig.h"
#include "shell/records/VersionConfig.h"

namespace engine {
class BundleArchive;
class Engine;
class SceneObject;
namespace lua {
class LuaEnv;
}
}  // namespace engine

namespace Quenrix::ABSystem {
class AssetBundleManager;
}

namespace shell {

class AssetsDownloader;
class LuaInstance;

class PatchScene : public engine::Component {
  ENGINE_TYPE_NAME("PatchScene")

 public:
  static constexpr int MAX_DOWN_LOAD_NUM = 3;
  // Tip pages.
  static constexpr int UMCOMPRES = 1;
  static constexpr int CHECK_VERSION = 2;
  static constexpr int GET_VERSION = 3;
  static constexpr int DOWN_LOAD_TIP = 4;
  static constexpr int NEW_PAKCAGE = 5;
  static constexpr int CHECK_VERSION_ERROR = 6;
  static constexpr int DOWN_LOAD_FAILED = 7;
  static constexpr int CHECK_MANIFEST_ERROR = 8;
  static constexpr int CLEAR_OLD_RESOURCE = 9;
  static constexpr int DOWNLOAD_DEP_FILES = 10;
  static constexpr int DOWNLOAD_DEP_FILES_FAILED = 11;
  // A packaged file could not be read or an archive could not be extracted; confirm installs again.
  static constexpr int INSTALL_FAILED = 12;
  // Version comparison.
  static constexpr int VERSION_BIGGER = 1;
  static constexpr int VERSION_EQUAL = 2;
  static constexpr int VERSION_SMAILL = 3;
  static constexpr const char* HOTFIX_VERSION_KEY = "hotfix_version_key";
  static constexpr const char* HOTFIX_LOGIN_DOWNLOAD_ID = "login_hotfix_download_id";
  static constexpr const char* DEP_DOWNLOAD_ID = "dep_download_id";

  // Instance fields, in declaration order.
  engine::Handle<Quenrix::ABSystem::AssetBundleManager> abManager;  // set once the bundle manager exists
  engine::Handle<engine::ui::Panel> uiPanel;
  std::string remoteVersionValue = "";
  std::string remoteManifestStr = "";
  std::optional<VersionConfig> cacheVersionConfig;  // unset until a version file was read
  std::string serverListUrl = "";
  std::shared_ptr<engine::ui::Controller> tipController;
  std::function<void()> confirmAction;
  bool isHexie = false;
  bool abMode = false;
  std::string serverGroup = "";
  engine::Handle<AssetsDownloader> assetsDownloader;
  engine::Handle<AssetsDownloader> depDownloader;
  std::shared_ptr<engine::lua::LuaEnv> luaEnv;  // from the game's VM owner (engine::lua::LuaVm)
  std::optional<GameHotfixConfig> hotfixConfig;
  engine::ui::FitMode fitScreen = engine::ui::FitMode::None;
  int designWidth = 0;
  int designHeight = 640;
  std::shared_ptr<engine::Timer> galleryTimer;
  std::string downloadUrl = "";
  std::vector<ManifestConfig> laterUpdateList;  // deferred to in-game download
  std::vector<ManifestConfig> depUpdateList;    // changed dependency files
  std::vector<ManifestConfig> finalUpdateList;  // to download before the game starts
  engine::Handle<engine::SpriteRenderer> LoadingSprite;
  int currentDownloadFailedNum = 0;
  double totalSize = 0;
  bool isFirstTimeRun = false;
  std::string hotfixCacheStr = "";
  bool hasStartedGameFlow = false;
  bool hasLoadedObjects = false;
  std::vector<std::string> dependFiles{"AssetBundles/dep.all", "AssetBundles/AssetBundles",
                                       "AssetBundles/AssetBundles.manifest"};
  std::vector<std::string> copyFileList{"version", "manifest", "LuaPath.zip"};
  std::vector<std::string> extractList{"LuaPath.zip"};
  std::vector<std::string> extractFolders{"LuaPath"};
  std::vector<std::pair<std::string, std::string>> loadTasks;
  int loadedNum = 0;
  std::string originalVersionStr = "";
  std::string platformId = "";
  std::vector<ManifestConfig> needDeleteList;  // old local entries the remote manifest no longer lists
  // Wall time a hotfix chunk may run: past it the chunk fails like any failing chunk.
  double hotfixTimeLimitSeconds = 5;

  // Class-wide.
  static std::string extractFile;
  static std::string persisUrl;

  // Extraction progress of this scene's install. The install's jobs report to the main
  // thread; only the count of written files is kept by the workers, and StepExtractProgress
  // reads it into curExtractNum once per frame. Every install starts them from zero.
  bool showExtractProgress = false;
  float totalExtractNum = 0;
  float curExtractNum = 0;
  int beenExtractZipNum = 0;
  int needStartThread = 0;  // archives to extract
  int beenStartThread = 0;  // archives counted
  float extractTime = 0;
  engine::Handle<engine::ui::ProgressBar> extractBar;
  engine::Handle<engine::ui::TextField> extractTipsText;

  // --- the driver ---
  // Starts a request; false (logged, onSendFailed called) when the engine refuses to start it.
  bool TrySendWebRequest(const std::shared_ptr<engine::WebRequest>& webRequest, const std::string& requestName,
                         const std::function<void()>& onSendFailed);
  // A finished request succeeded: no connection, protocol or data-processing error, and
  // response code 0 (a local read) or 200.
  static bool IsSuccess(const engine::WebRequest& request);
  void OnConfirmClick();
  void StartPatch();
  void InitGame();
  void OnPatch();
  void CheckGame();
  // The bundle archive at the streaming assets directory + "/" + bundleName, or null (logged).
  std::shared_ptr<engine::BundleArchive> LoadLocalAB(const std::string& bundleName);

  // --- versions ---
  void LoadLocalVersion();
  std::string GetCacheVersion();
  void OnCheckLocalVersion();
  void OnCheckVersion();
  // How the left dotted version stands to the right one: VERSION_BIGGER, _EQUAL or _SMAILL.
  static int CompareVersion(std::string_view leftStr, std::string_view rightStr);

  // --- first-run install ---
  void ClearAndCopyAssets();
  void ClearPersistentPath();
  void StartLoadLocalFile();
  void CopyByWebRequest(int taskIndex);
  void ExtractFile();
  // Starts the jobs that count and extract one archive into outFolder, then delete it.
  void ExtractZipFile(const std::string& archiveFilenameIn, const std::string& outFolder);
  void OnAssetCopyOver();

  // --- script hotfix check and remote version check ---
  void OnCheckHotfix();
  void OnCheckRemoteVersion(const VersionConfig& versionConfig);

  // --- manifest comparison and hot-update download (PatchSceneManifest.cpp) ---
  void OnCheckManifest(const std::string& manifestUrl, const std::string& preUrl);
  void OnDownLoadHotfixAssets();
  void OnLoadAssetsUpdate();
  void OnLoadAssetsError();
  void OnLoadAssetsOver();
  // Commits the new version: "manifest_later", "manifest", then "version", each atomically.
  // False (logged) when a write failed; the old version then stays in force.
  bool UpdateVersionAndManifest();
  static std::string getDescStrOfSize(double sizeValue);
  static bool SaveStrToFile(const std::string& savePath, const std::string& saveStr);

  // --- game start (PatchSceneGameStart.cpp) ---
  void OnDownLoadDepFiles();
  void OnDownLoadDepFilesFailed();
  void OnStartGame();
  void LoadObjects();

  // --- boot screen ---
  void SwitchLanguage(int lanCode);
  void LoadLanguageXML(const std::string& lanStr);
  void SetPatchUIHexie(bool isHexie);
  // Creates the loading picture on the first call; every call scales it to cover the camera's
  // view (a host calls it again when the screen changes size).
  void AdJustLoadingImg();
  // The design width for a screen of that aspect (width / height) at the design height 640:
  // 1136, or the screen's own proportion when it is wider.
  static int DesignWidthFor(float aspect);
  // The branch and default font of a language code.
  static std::pair<std::string, std::string> LanguageBranch(int lanCode);

  // The boot screen's tree (null before StartPatch or when the package is missing).
  engine::ui::Container* ui() const;
  // Selects a tip page (logged when the boot screen has no such page).
  void SetTipPage(int page);

  // --- the scripts without the network (PatchSceneStartLua.cpp) ---
  // The player's --start-lua: once the install is complete the network stages are skipped and
  // "LuaObject" starts with the boot data of the persistent version file. Per engine, so a boot
  // scene started again from the scripts does the same.
  static void SetStartLuaAfterInstall(engine::Engine& engine, bool on);
  static bool StartLuaAfterInstall();
  void StartLuaOffline();
  void StartLuaHostOffline();  // once the bundle manager has its dependency data
  // Hands the boot data to the Lua host: this scene's values and its version record, or the
  // game start's defaults when there is no record ("1.0.0", "10000", CUSTOM, "3", ...).
  void FillLuaInstance(LuaInstance& lua);
  // The teardown that the host runs once the scripts report their login assets loaded: the
  // boot screen, its UI package and this scene's object go.
  void OnLoginAssetsLoaded(LuaInstance* lua);

  // --- rollback after failed launches (PatchSceneRollback.cpp) ---
  // At the start of the boot, before the installed version is read: finishes a restore that
  // was under way, counts a launch that ended before the game reported that it is up, and
  // restores the kept version after MAX_FAILED_LAUNCHES failed launches in a row.
  void CheckFailedLaunches();
  // Restores the kept version, refusing `refusedVersion` (logged, the analytics event sent).
  void RollBack(const std::string& refusedVersion);
  // True, with one warning, when the version check offers the version a rollback refused.
  bool IsRefusedVersion(const std::string& installed, const std::string& offered) const;
  // Before the entry script runs: counts the launch of a committed update that has not
  // reported up, and gives the host the handlers of its failure and of its report.
  void CountLaunch(LuaInstance& lua);
  // Before the update's first file is stored: the replaced files are kept from here on.
  void KeepForRollback();
  // Before the commit: the records of the kept version join its files.
  void KeepRecordsForRollback();
  // A new install: nothing of an earlier version is kept.
  void ForgetRollback();

  ~PatchScene() override;

 protected:
  void onCreate() override;
  void onStart() override;
  void onUpdate() override;
  void onDestroy() override;

 private:
  void ReadPackagedVersion(std::function<void()> next);
  void ContinueWithLanguage();
  void StepExtractProgress();
  void OnInstallFailed(const std::string& what);
  void FinishCopyTask(int taskIndex, bool ok);
  void ResetExtractState();
  void CancelInstallJobs();

  struct InstallRun;  // what the install's jobs share; they never touch the scene itself
  struct ArchiveRun;  // one archive's extraction
  struct ArchiveCount;
  void OnArchiveCounted(const std::string& archive, const std::string& folder, engine::Result<ArchiveCount> counted);
  void OnArchiveFinished(const ArchiveRun& archive);

  // Hotfix and version checks (PatchSceneHotfix.cpp, PatchSceneRemoteVersion.cpp).
  void OnHotfixAnswer(const engine::WebRequest& request);
  void RunHotfixChunk(const std::string& secretStr);
  void ShowHotfixCheckFailed();
  void OnRemoteVersionAnswer(const engine::WebRequest& request, const VersionConfig& versionConfig);
  void ShowVersionCheckFailed();
  // The persistent version file is missing or unusable at the version check: tip page 12,
  // whose confirm installs the package again.
  void ShowInstalledVersionUnusable(const std::string& why);
  // Manifest check (PatchSceneManifest.cpp).
  struct ManifestCheck;
  void OnManifestAnswer(const std::string& manifestUrl, const std::string& preUrl, ManifestCheck check);
  void OnManifestFailed(const std::string& manifestUrl, const std::string& preUrl);
  void StartHotfixDownload();
  void CommitAndStartGame();
  // Signed content (PatchSceneSignature.cpp), when the build sets "contentPublicKey".
  static std::string ContentPublicKey();  // "" when the build verifies nothing
  bool NeedsManifestSignature() const;
  // The manifest check after the signature (when one is needed): reads the local manifest,
  // fetches the remote one and compares them on a worker.
  void FetchRemoteManifest(const std::string& manifestUrl, const std::string& preUrl);
  void FetchManifestSignature(const std::string& manifestUrl, const std::string& preUrl);
  void RefuseManifest(const std::string& manifestUrl, const std::string& preUrl, const std::string& reason);
  // True (logged, tip page 6 with the retry) when a verifying build is offered an older version.
  bool RefuseOlderVersion(const std::string& installed, const std::string& offered);
  void StartDepDownload();
  void LuaWatchdog();

  bool installRunning_ = false;  // guards a second confirm while an install runs
  bool hotfixChecking_ = false;  // a hotfix request is on its way
  bool versionChecking_ = false;  // a version request is on its way
  int failedCopies_ = 0;
  int failedExtractZipNum_ = 0;
  std::shared_ptr<InstallRun> installRun_;
  std::vector<engine::JobHandle> installJobs_;  // cancelled when the scene goes
  engine::JobHandle manifestJob_;  // the comparison; cancelled when the scene goes
  bool manifestChecking_ = false;  // a manifest request or its comparison is on its way
  std::optional<std::string> manifestSignature_;  // the signature file fetched for this manifest check
  engine::Handle<LuaInstance> luaInstance_;
};

}  // namespace shell
