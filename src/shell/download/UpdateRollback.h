#pragma once
// The way back from a hot update whose scripts fail at start: the files the update replaces
// or deletes are kept aside, with the old records, until the new version reports that it is
// up; launches of the new version are counted meanwhile; after two failed launches in a row
// the kept version is restored, and the version that failed is remembered.
//
// Two files of the shell's own in the data directory (docs/downloads.md, "Rollback"):
//   "update_kept"      the folder of the kept version: "index" (JSON), "files/<path>" (the
//                      kept version's files, moved there by rename), "added/<path>" (empty
//                      markers of files the kept version did not have), "records/<name>" (the
//                      kept version's record files, hard links).
//   "update_launches"  the launch count of the newly committed version and the refused one
//                      (JSON).
//
// The kept folder always holds the last version that reported up: a second update that
// commits before the first is confirmed adds to it only the files it replaces that are still
// that version's, and its launches are counted afresh.
//
// Every call may come from any thread; the folder's calls are serialised by one lock.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"

namespace shell::rollback {

inline constexpr const char* KEPT_FOLDER = "update_kept";
inline constexpr const char* LAUNCH_RECORD = "update_launches";
// Failed launches in a row after which the kept version is restored.
inline constexpr int MAX_FAILED_LAUNCHES = 2;

// True for the launch record and anything inside the kept folder, however the path is
// spelled: a manifest's entry never names them.
bool IsOwnPath(std::string_view relative);

// The record files of an installed version, restored together (the version file last).
const std::vector<std::string>& RecordNames();

// The "version" of the installed version record, or "" when there is none (read quietly).
std::string InstalledVersion(const std::string& dataDir);

// --- the kept folder ---

// From now on every file stored or deleted in `dataDir` is kept aside first. A kept folder
// that exists stays as it is (it holds the last confirmed version); otherwise one is begun
// for `installedVersion`. A failure says why it could not be begun.
engine::Status BeginKeeping(const std::string& dataDir, const std::string& installedVersion);
// A kept folder exists (being filled, or a committed update awaits its report).
bool IsKeeping(const std::string& dataDir);
// Before the commit writes the new records: the current ones are linked into the kept folder,
// once per kept version (a commit run again keeps the first).
engine::Status KeepRecords(const std::string& dataDir);

// Before a file is stored at `relative`: the present file moves aside when it is still the
// kept version's; a file the kept version did not have is marked as added. Nothing when no
// folder is kept. A move that fails gives up the kept folder (logged): that update then
// cannot be rolled back, but it is never held up.
void KeepBeforeStore(const std::string& dataDir, std::string_view relative);
// Instead of deleting the file at `relative`: true when it was moved aside (it is gone from
// its place), false when the caller is to delete it (nothing kept, or not the kept version's).
bool KeepInsteadOfDelete(const std::string& dataDir, std::string_view relative);
// The first report of a working version: the kept folder goes.
void DropKept(const std::string& dataDir, const std::string& why);

// The installed version when it is a committed update that has not reported up yet (a kept
// folder with its records, for another version than the installed one); nothing otherwise.
std::optional<std::string> UnconfirmedVersion(const std::string& dataDir, const std::string& installedVersion);
// The version whose files the kept folder holds, or nothing.
std::optional<std::string> KeptVersion(const std::string& dataDir);
// A restore was begun and not finished: the next start finishes it first.
bool RestorePending(const std::string& dataDir);

enum class RestorePoint {
  Marked,        // the index says a restore of the refused version runs
  AddedRemoved,  // the files the kept version did not have are gone
  FileBack,      // one kept file is back in its place (told for each)
  RecordsBack,   // the records are the kept version's again, "version" last
  Remembered,    // the launch record names the refused version
  Cleared,       // the kept folder is gone
};
struct Restored {
  std::string from;   // the refused version
  std::string to;     // the restored version
  int files = 0;      // kept files moved back
  int removed = 0;    // added files deleted
};
// Puts the kept version back in one crash-safe step: begun with the index marked, so a
// process ended anywhere is finished by the next call (RestorePending). `refusedVersion` is
// the installed version (ignored when finishing a marked restore). `staleRecords` are deleted
// with the records (download records of the hot update that name the refused version's
// files). `reached` is told after each step.
engine::Result<Restored> Restore(const std::string& dataDir, const std::string& refusedVersion,
                                 const std::vector<std::string>& staleRecords = {},
                                 const std::function<void(RestorePoint)>& reached = {});

// --- the launch record ---

struct LaunchRecord {
  std::string version;     // the committed version whose launches are counted
  int failedLaunches = 0;  // failed launches of it in a row
  bool launching = false;  // a launch began and has neither failed nor reported up
  std::string refused;     // the version a rollback refused ("" when none)

  std::string ToJson() const;
  static engine::Result<LaunchRecord> Parse(std::string_view text);
};
// The record; an empty one when there is none, and an unreadable one counts as empty (logged).
LaunchRecord ReadLaunchRecord(const std::string& dataDir);
// Written atomically; a failure names the file and the reason.
engine::Status WriteLaunchRecord(const std::string& dataDir, const LaunchRecord& record);
void DeleteLaunchRecord(const std::string& dataDir);

}  // namespace shell::rollback
