// The boot scene's side of the rollback after failed launches (shell/download/UpdateRollback.h):
// the check at the start of the boot, the count of each launch of a committed update that
// has not reported up yet, the report (DoLoginOver) that confirms it, and the version check's
// refusal of a version that was rolled back.

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/RunRecord.h"
#include "shell/boot/PatchScene.h"
#include "shell/download/UpdateRollback.h"
#include "shell/lua/LuaInstance.h"
#include "shell/sdk/CustomAnalysisProxy.h"

namespace shell {

namespace {

// Follows one launch record on disk through the life of an unconfirmed update. CountLaunch marks
// the record as launching before the scripts run, and the login callback deletes it once the game
// reports. A start that still finds the mark counts a failed launch, while onStartFailed counts
// one at once and clears the mark. CheckFailedLaunches is the step that restores the kept version
// when the count reaches MAX_FAILED_LAUNCHES. KeepRecordsForRollback does nothing unless something
// is already being kept.
constexpr const char* kRolledBackEvent = "update_rolled_back";
// The download queue's record file name (AssetsDownloader::loadCatchFile), after its task id.
constexpr const char* kDownloadRecord = "donwload_cache.txt";

// Per engine: a game was started by this process, so its downloads may still be writing and
// a boot started again from the scripts leaves the count and the restore to the next start.
struct LaunchedInThisEngine {
  bool launched = false;
};

LaunchedInThisEngine& launchState() {
  return engine::Engine::current().ensureService<LaunchedInThisEngine>();
}

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// The first report of the game: the version works, so what was kept for its rollback goes.
void reportUp(const std::string& dataDir, const std::string& version) {
  if (!rollback::IsKeeping(dataDir)) return;
  // Asked before DropKept, so the answer describes the state in which this launch was counted.
  // When it is false the launch record stays, and with it a refused version that IsRefusedVersion
  // still has to find.
  const bool counted = rollback::UnconfirmedVersion(dataDir, version).has_value();
  rollback::DropKept(dataDir, "version " + version + " reported that it is up");
  if (counted) rollback::DeleteLaunchRecord(dataDir);
}

}  // namespace

void PatchScene::CheckFailedLaunches() {
  if (launchState().launched) return;
  // An interrupted restore is finished before the installed version is read or any launch is
  // counted.
  if (rollback::RestorePending(persisUrl)) {
    engine::logWarning("[PatchScene] a rollback was under way when the last run ended; it is finished now");
    RollBack("");
    return;
  }
  const std::string installed = rollback::InstalledVersion(persisUrl);
  if (installed.empty() || !rollback::UnconfirmedVersion(persisUrl, installed)) return;
  auto record = rollback::ReadLaunchRecord(persisUrl);
  if (record.version != installed) return;  // not launched yet
  // Still set means the last run ended without a report and without onStartFailed. Clearing it
  // together with the count makes one launch count once: 1 failure and the mark become 2 failures
  // and no mark.
  if (record.launching) {
    record.launching = false;
    record.failedLaunches += 1;
    engine::logError("[PatchScene] the last launch of version " + installed +
                     " ended before the game reported that it is up (" + std::to_string(record.failedLaunches) +
                     " failed in a row)");
    if (auto written = rollback::WriteLaunchRecord(persisUrl, record); !written)
      engine::logError("[PatchScene] the launch record could not be written: " + written.error());
  }
  // Stands outside the branch above, because a failure counted by onStartFailed leaves the mark
  // cleared and must still lead to the rollback here.
  if (record.failedLaunches >= rollback::MAX_FAILED_LAUNCHES) RollBack(installed);
}

void PatchScene::RollBack(const std::string& refusedVersion) {
  const std::vector<std::string> staleRecords = {std::string(HOTFIX_LOGIN_DOWNLOAD_ID) + kDownloadRecord,
                                                 std::string(DEP_DOWNLOAD_ID) + kDownloadRecord};
  const auto restored = rollback::Restore(persisUrl, refusedVersion, staleRecords);
  // A failed restore is only logged and the boot goes on; neither the run note nor the analytics
  // event is sent for it.
  if (!restored) {
    engine::logError("[PatchScene] the rollback could not be finished: " + restored.error() +
                     "; the next start tries again");
    return;
  }
  const auto& result = *restored;
  engine::logWarning("[PatchScene] version " + result.from + " failed to start " +
                     std::to_string(rollback::MAX_FAILED_LAUNCHES) + " times in a row: rolled back to version " +
                     result.to + " (" + std::to_string(result.files) + " files restored, " +
                     std::to_string(result.removed) + " removed)");
  engine::runNote("install", "rolled back " + result.from + " -> " + result.to);
  auto* analytics = CustomAnalysisProxy::Instance();
  // The rollback can come before analytics has a platform id, so Init runs here first; an id
  // already set is left alone.
  if (analytics->platformId.empty()) {
    const auto record = cacheVersionConfig ? cacheVersionConfig->platformId : platformId;
    analytics->Init(record);
  }
  analytics->SendCustomEvent(kRolledBackEvent);
}

bool PatchScene::IsRefusedVersion(const std::string& installed, const std::string& offered) const {
  const auto record = rollback::ReadLaunchRecord(persisUrl);
  // The empty test keeps an empty offer from matching a record that refuses nothing. The match is
  // on exact text, so a refused "1.2" does not refuse "1.2.0".
  if (record.refused.empty() || record.refused != offered) return false;
  engine::logWarning("[PatchScene] version " + offered +
                     " was rolled back after failed launches; the installed version " + installed +
                     " starts instead of downloading it again");
  return true;
}

// Call it after onLoginAssetsLoaded is set, since that handler is wrapped here, and before the
// host object becomes active, so the mark is on disk when the scripts start.
void PatchScene::CountLaunch(LuaInstance& lua) {
  launchState().launched = true;
  // The callbacks hold copies of these strings instead of the scene, which the login teardown
  // destroys.
  const std::string dataDir = persisUrl;
  const std::string version = cacheVersionConfig ? cacheVersionConfig->version : std::string();
  // The report runs before the old handler, which tears the boot scene down. The wrapping comes
  // before the early return below, so a version that is not counted reports too.
  lua.onLoginAssetsLoaded = [dataDir, version, teardown = std::move(lua.onLoginAssetsLoaded)] {
    reportUp(dataDir, version);
    if (teardown) teardown();
  };
  if (version.empty() || !rollback::UnconfirmedVersion(dataDir, version)) return;
  auto record = rollback::ReadLaunchRecord(dataDir);
  // A record of another version says nothing about this one, so the count starts again at 0; the
  // same version keeps its earlier failures.
  if (record.version != version) record = rollback::LaunchRecord{version, 0, false, {}};
  record.launching = true;
  if (auto written = rollback::WriteLaunchRecord(dataDir, record); !written)
    engine::logError("[PatchScene] the launch record could not be written: " + written.error());
  engine::logInfo("[PatchScene] version " + version + " starts before it has reported that it is up (" +
                  std::to_string(record.failedLaunches) + " failed launches before this one)");
  lua.onStartFailed = [dataDir, version](const std::string& error) {
    // Read again at the time of the failure, because a report may have deleted the record since
    // the launch.
    auto failed = rollback::ReadLaunchRecord(dataDir);
    if (failed.version != version || !failed.launching) return;  // reported up already
    // With the mark cleared, CheckFailedLaunches does not count this launch a second time at the
    // next start.
    failed.launching = false;
    failed.failedLaunches += 1;
    if (auto written = rollback::WriteLaunchRecord(dataDir, failed); !written)
      engine::logError("[PatchScene] the launch record could not be written: " + written.error());
    engine::logError("[PatchScene] version " + version + " failed to start (" + std::to_string(failed.failedLaunches) +
                     " in a row): " + firstLine(error));
    // Only announced here: the restore is left to the next start, as this process may still be
    // writing downloads.
    if (failed.failedLaunches >= rollback::MAX_FAILED_LAUNCHES)
      engine::logWarning("[PatchScene] the next start rolls back to version " +
                         rollback::KeptVersion(dataDir).value_or("?"));
  };
}

// Relies on cacheVersionConfig holding the installed version, not the offered one. A failure is
// logged and does not stop the update.
void PatchScene::KeepForRollback() {
  const std::string installed = cacheVersionConfig ? cacheVersionConfig->version : std::string();
  if (installed.empty()) return;
  if (auto begun = rollback::BeginKeeping(persisUrl, installed); !begun)
    engine::logError("[PatchScene] the files this update replaces cannot be kept (" + begun.error() +
                     "); it cannot be rolled back");
}

void PatchScene::KeepRecordsForRollback() {
  if (!rollback::IsKeeping(persisUrl)) return;
  if (auto kept = rollback::KeepRecords(persisUrl); !kept) {
    engine::logError("[PatchScene] the records of version " + rollback::KeptVersion(persisUrl).value_or("?") +
                     " cannot be kept (" + kept.error() + "); this update cannot be rolled back");
    // Files without their records are no complete version to return to, so everything kept is
    // dropped. The log line above asks for the kept version first, while it is still there.
    rollback::DropKept(persisUrl, "the kept version is incomplete");
  }
}

// Deleting the launch record also forgets the refused version, so IsRefusedVersion no longer turns
// it down.
void PatchScene::ForgetRollback() {
  rollback::DropKept(persisUrl, "the packaged files are installed again");
  rollback::DeleteLaunchRecord(persisUrl);
}

}  // namespace shell
