#pragma once
// The steps of the hot update that need no boot screen: reading the local and the remote
// manifest, comparing them into the three groups of changed files, the size texts of the
// prompt and of the progress label, the free-space check before the prompt, the commit of
// the new version, and the removal of the files the new manifest no longer lists.
//
// The commit writes "manifest_later", then "manifest", then "version" last, each through
// the atomic writer: a process ended anywhere in between leaves the old version in place,
// so the next start runs the update again and finds what is already there.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"
#include "shell/download/ManifestDic.h"
#include "shell/download/ManifestEntries.h"
#include "shell/records/ManifestConfig.h"
#include "shell/records/VersionConfig.h"

namespace shell::hotupdate {

using shell::ManifestDic;

struct ManifestComparison {
  std::vector<ManifestConfig> depUpdateList;    // changed dependency files of the bundles, fetched first
  std::vector<ManifestConfig> finalUpdateList;  // changed files needed before the game starts
  std::vector<ManifestConfig> laterUpdateList;  // changed files left to download while the game runs
  std::vector<ManifestConfig> needDeleteList;   // local entries the remote manifest no longer lists
  ManifestDic fullDic;                          // every remote entry by path
  ManifestDic laterDic;                         // laterUpdateList by path
  double totalSize = 0;                         // bytes of finalUpdateList
};

// The entries of the remote manifest, paths in their normal form, or nothing with the reason
// when the text is not a manifest (not a JSON object, no "assetsList" array) or is refused
// whole by manifestentries::CheckRemoteEntries (an entry that is no well-formed record, a path
// refused, the shell's own or listed twice, an md5 or size that cannot be checked, no entry):
// the caller treats that as a failed request and retries.
engine::Result<std::vector<ManifestConfig>> ReadRemoteManifest(std::string_view text,
                                                               const manifestentries::ShellFiles& shellFiles = {});
// The entries of the local manifest, paths in their normal form; entries whose path cannot be
// used are left out (logged), and a text that is not a manifest or lists a path twice counts as
// empty (logged), so the update downloads every file of the remote manifest and deletes none.
std::vector<ManifestConfig> ReadLocalManifest(std::string_view text, std::string_view source = "manifest",
                                              const manifestentries::ShellFiles& shellFiles = {});

// Sorts every remote entry that is new or whose MD5 differs from the local one (the size is
// never compared), and every deferred entry still owed from an earlier update that is not
// changed again, into the dependency, front and deferred groups. `owedLater` is the owed
// list (AssetsDownloadManager::ReadOwedLaterList); an owed entry the remote manifest no
// longer lists is dropped. The remote entries move into `fullDic`. Pure and thread-free,
// so the caller can run it (with the two reads) as a job: a large manifest takes a while.
ManifestComparison CompareManifests(const std::vector<ManifestConfig>& localList,
                                    std::vector<ManifestConfig> remoteList,
                                    const std::optional<std::vector<ManifestConfig>>& owedLater,
                                    const std::vector<std::string>& dependFiles);

// The size text of a byte count: KB below 1 MiB, else MB, rounded up to two decimals, in the
// shortest form ("0KB", "1.5KB", "1024KB", "1MB", "4.77MB").
std::string getDescStrOfSize(double sizeValue);
// The download label: "1.5MB/3MB(50%)".
std::string ProgressText(double loaded, double total);

struct FreeSpace {
  bool known = false;          // the file system answered
  std::uint64_t available = 0;  // bytes an unprivileged writer may still use
  std::uint64_t needed = 0;
  bool fits = true;  // also when unknown: the download then goes ahead and reports a full disk as it happens
};
// Room for `neededBytes` on the file system of `dir`.
FreeSpace CheckFreeSpace(const std::string& dir, double neededBytes);
// The size prompt: `title` with "#num#" replaced by `sizeText`, and a line saying so when
// the download does not fit.
std::string SizePromptText(std::string_view title, std::string_view sizeText, const FreeSpace& space);
// The log line naming both sizes when the download does not fit.
std::string NoRoomLogLine(const std::string& dir, const FreeSpace& space);

enum class CommitPoint { LaterManifest, Manifest, Version };
// Writes the new "manifest_later" (deleted when nothing is deferred), "manifest" (the remote
// text unchanged) and "version", in that order, each atomically; the stale
// "later_been_loaded_files" goes first. `reached` is told after each file. A failure names the
// path and the system's words; the files written before stay.
engine::Status CommitHotUpdate(const std::string& persistentDir, const std::vector<ManifestConfig>& laterUpdateList,
                               const std::string& remoteManifestStr, const VersionConfig& newVersion,
                               const std::function<void(CommitPoint)>& reached = {});

// Deletes the files of `needDeleteList` (regular files inside `persistentDir` only, named as
// the file system resolves them; never a folder, never one of the shell's own files under any
// alias), logging each; a file of a version kept for a rollback is moved aside instead. Returns
// how many went.
int DeleteObsoleteFiles(const std::string& persistentDir, const std::vector<ManifestConfig>& needDeleteList,
                        const manifestentries::ShellFiles& shellFiles = {});

}  // namespace shell::hotupdate
