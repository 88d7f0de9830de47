#pragma once
// The way of a fetched file into the data directory, between a finished transfer and a stored
// file: where it may go, where its body waits, the check against its manifest entry and the
// move into place. No engine objects and no Lua: the check and the move run on a worker of the
// job service, and every step is tested on its own.
//
// A body streams into a staging file beside its target, "<target>.<md5>.download" when the
// entry has an MD5 (32 hex digits), "<target>.download" otherwise; the web request's file sink
// writes "<staging>.part" until the body is whole. The staging file is checked (the size when
// the entry's is above 0, the MD5 when it has one) and renamed over the target, the folder
// synced. (The download queue leaves the body in "<staging>.part" and hands that file to
// CheckAndStore, which saves a rename per file.) While a hot update can be rolled back, the file it replaces is kept aside first
// (rollback::KeepBeforeStore). A staging file that fails the check is removed.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"
#include "engine/storage/FileSink.h"
#include "shell/download/ManifestEntries.h"
#include "shell/records/ManifestConfig.h"

namespace shell::downloadstaging {

inline constexpr std::string_view STAGING_SUFFIX = ".download";
inline constexpr std::string_view PART_SUFFIX = ".part";

// The entry's MD5 as 32 lower-case hex digits, or "" when it is not one.
std::string ExpectedMd5(const ManifestConfig& entry);
// What stands between a fetched file and its entry: "" when it matches, else the reason.
// `md5` is the file's, or "" when it was not computed.
std::string MismatchOf(const ManifestConfig& entry, std::uint64_t storedBytes, std::string_view md5);
// Where the body of an entry streams to before it is checked: "<target>.<md5>.download", or
// "<target>.download" when the entry has no MD5 (such a file never resumes).
std::string StagingPathOf(const std::string& target, const ManifestConfig& entry);

// Where the file of `entry` is stored in `dataDir`, or a failure ("refused path \"P\": why")
// when its path leaves the directory or, whoever made the list, names one of the shell's own
// files.
engine::Result<std::string> TargetOf(const std::string& dataDir, const ManifestConfig& entry,
                                     const manifestentries::ShellFiles& shellFiles);

// How CheckAndStore makes a file durable. By default the staging file is taken as flushed
// (the sink did it) and the folder is synced after the rename. The download queue instead
// flushes the file here, before its name points at it, and syncs the folders of all the files
// it stored in a frame once, before it records them.
struct StoreOptions {
  bool flushFile = false;
  bool syncFolder = true;
  engine::FileSystemCalls* calls = nullptr;  // null: the operating system's
  // The staging file's MD5 (lower-case hex) as its body was written, so the check only
  // compares; empty: the check reads the file back.
  std::string md5;
};

// Checks the staging file against its entry and renames it over `target`, the file it replaces
// kept aside while an update of `dataDir` can be rolled back. A failure names the reason ("T
// does not match its manifest entry: ...", "cannot write T: ..."); the staging file is gone
// either way, unless it could not be read at all.
engine::Status CheckAndStore(const std::string& staging, const std::string& target, const ManifestConfig& entry,
                             const std::string& dataDir, const StoreOptions& options = {});

// Removes the staging and partial files beside the targets of `entries` that a fetch of these
// entries would not use (left by a run that ended while the manifest named another MD5).
// Files of other names are never touched.
void RemoveStaleStaging(const std::string& dataDir, const std::vector<ManifestConfig>& entries);

}  // namespace shell::downloadstaging
