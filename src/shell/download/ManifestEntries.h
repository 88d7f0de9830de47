#pragma once
// What a manifest entry may name and carry before anything is fetched, stored or deleted for
// it.
//
// Paths: the normal form is "/"-separated parts with no "." or empty part ("./a//b/" is
// "a/b"); a path that is empty, absolute, holds a NUL byte or a backslash, has a drive letter
// or a ".." part has none. Two paths with one normal form are the same file.
//
// The shell's own files in the data directory are never a manifest's: the record files
// ("version", "manifest", "manifest_later", "later_been_loaded_files") and their atomic-write
// temporaries, the settings store (its default "settings.sqlite3" and the store in use when it
// lies in the data directory, with SQLite's companion files), download records (names ending
// in "donwload_cache.txt"), download staging files (".download", ".download.part") and the log
// file "gameLog.log". Compared without regard to ASCII case, as a case-insensitive file system
// would.
//
// A remote manifest is taken whole or not at all: every entry a record of the right kinds, its
// path a file that is not the shell's and not listed before, a 32-hex-digit "md5", a whole
// "size" from 0 to 2^53, and at least one entry. An installed manifest ("manifest",
// "manifest_later", the package's) is read leniently: an entry whose path cannot be used is left
// out with a warning, so it is neither fetched, kept nor deleted, and the next verified remote
// manifest replaces the file.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"
#include "shell/records/ManifestConfig.h"

namespace shell::manifestentries {

// Largest size a remote entry may give: 2^53, the largest whole number a double (and so every
// sum of sizes, and every JSON reader) holds exactly.
inline constexpr std::int64_t MAX_ENTRY_SIZE = std::int64_t(1) << 53;
// The settings store's file when the host names none: the data directory's "settings.sqlite3".
inline constexpr const char* DEFAULT_SETTINGS_FILE = "settings.sqlite3";

// The normal form of `path`, or the reason it has none ("climbs out with \"..\"").
engine::Result<std::string> NormalPath(std::string_view path);
// Whether `path` is in its normal form already (NormalPath gives it back unchanged).
bool IsNormalPath(std::string_view path);

// The shell's own files of one data directory.
class ShellFiles {
 public:
  // The fixed names only.
  ShellFiles() = default;
  // The fixed names and the current settings store's file when it lies in `dataDir` (main
  // thread: it asks the engine's settings store).
  static ShellFiles Of(const std::string& dataDir);
  // Adds a file (a normal path relative to the data directory) with its SQLite companions.
  void AddSettingsFile(std::string_view normalPath);

  // Why the normal path `normalPath` is one of them ("the shell's record file \"version\""),
  // or "" when it is not.
  std::string Reason(std::string_view normalPath) const;

 private:
  std::vector<std::string> settingsFiles_;  // lower case
};

// Checks the entries of a remote manifest read from `text` and puts each path into its normal
// form. `readWarnings` are the reader's (ManifestList::Parse): any of them means an entry that
// is not a well-formed record. Success when the manifest can be used, else one line naming the
// first entry that cannot ("remote manifest: assetsList[3] (\"./version\"): ...").
engine::Status CheckRemoteEntries(std::vector<ManifestConfig>& entries, std::string_view text,
                                  const std::vector<std::string>& readWarnings, const ShellFiles& shellFiles,
                                  std::string_view source = "remote manifest");

// The normal form of an installed entry's path, or the reason when it has none or is one of
// the shell's files.
engine::Result<std::string> InstalledPath(std::string_view path, const ShellFiles& shellFiles);
// The warning for an installed entry left out: "[ManifestConfig] SOURCE: assetsList[I] (\"P\")
// is left out, its path is refused: WHY".
std::string InstalledEntryLeftOut(std::string_view source, std::size_t index, std::string_view path,
                                  const std::string& why);
// Puts the paths of an installed manifest's entries into their normal form and leaves out,
// with one warning each, the entries whose path has none or is one of the shell's files.
void NormaliseInstalledEntries(std::vector<ManifestConfig>& entries, const ShellFiles& shellFiles,
                               std::string_view source);

}  // namespace shell::manifestentries
