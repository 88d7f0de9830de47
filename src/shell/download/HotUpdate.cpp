/*
 * Turns two manifest texts into lists of files to fetch and to delete, words the size prompt and
 * progress label, and writes the outcome of an update to the data directory. The two readers hand
 * over entries with normalised paths, which lets CompareManifests match local and remote files by
 * plain path text and sort the differences into groups. Its deferred group is what CommitHotUpdate
 * stores, and its list of dropped entries is what DeleteObsoleteFiles works through. The functions
 * keep no state between calls; what carries over to the next start is the files the commit leaves
 * on disk.
 */
#include "shell/download/HotUpdate.h"

#include <sys/statvfs.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unordered_set>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/LogText.h"
#include "shell/core/AtomicFileWriter.h"
#include "shell/download/AssetsDownloadManager.h"
#include "shell/download/DataDirectoryPath.h"
#include "shell/download/ManifestEntries.h"
#include "shell/download/PathIndex.h"
#include "shell/download/UpdateRollback.h"

namespace fs = std::filesystem;

namespace shell::hotupdate {

namespace {

// An empty `dir` yields the bare name, and a trailing slash is not doubled: "data" and "data/"
// both give "data/version".
std::string join(const std::string& dir, const char* name) {
  return dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name;
}

// The entries of a manifest text, or the reason it is no manifest; `warnings`, when given,
// receives the reader's instead of the log.
engine::Result<std::vector<ManifestConfig>> readManifest(std::string_view text, std::string_view source,
                                                         std::vector<std::string>* warnings = nullptr) {
  auto list = ManifestList::Parse(text, source, warnings);
  if (!list) return engine::Failure(list.error());
  if (!list->assetsList) return engine::Failure(std::string(source) + " has no \"assetsList\" array");
  return std::move(*list->assetsList);
}

// A file that is already absent counts as success, because fs::remove reports that through its
// return value and leaves `ec` clear; only a real system error fails.
engine::Status removeIfPresent(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
  if (ec) return engine::Failure("cannot delete '" + path + "': " + ec.message());
  return engine::Status::success();
}

}  // namespace

engine::Result<std::vector<ManifestConfig>> ReadRemoteManifest(std::string_view text,
                                                               const manifestentries::ShellFiles& shellFiles) {
  constexpr std::string_view kSource = "remote manifest";
  // Gathered instead of logged, because CheckRemoteEntries takes the reader's warnings as part of
  // its input. Either step can refuse the text, and then no partial list comes back.
  std::vector<std::string> warnings;
  auto entries = readManifest(text, kSource, &warnings);
  if (!entries) return entries;
  if (auto checked = manifestentries::CheckRemoteEntries(*entries, text, warnings, shellFiles, kSource); !checked)
    return engine::Failure(checked.error());
  return entries;
}

std::vector<ManifestConfig> ReadLocalManifest(std::string_view text, std::string_view source,
                                              const manifestentries::ShellFiles& shellFiles) {
  auto entries = readManifest(text, source);
  if (entries) {
    // Has to run before the index is built: it can drop entries, which shifts positions, and two
    // spellings of one path compare equal only in normal form.
    manifestentries::NormaliseInstalledEntries(*entries, shellFiles, source);
    PathIndex paths(entries->size(), [&](std::uint32_t i) -> std::string_view { return (*entries)[i].path; });
    std::optional<std::uint32_t> twice;
    paths.insertEach(static_cast<std::uint32_t>(entries->size()), [&](std::uint32_t i, std::uint32_t) {
      // One repeat is enough to reject the list, hence false here; CompareManifests returns true
      // because it needs every repeat.
      twice = i;
      return false;
    });
    if (twice)
      entries = engine::Failure(std::string(source) + " lists the path \"" +
                                engine::printableText((*entries)[*twice].path, 200) + "\" twice");
  }
  if (entries) return std::move(*entries);
  engine::logError("[PatchScene] the local manifest is not usable (" + entries.error() +
                   "); it counts as empty, so every file of the remote manifest is downloaded");
  return {};
}

// With local a:1, b:2, c:3 and remote a:1, b:9, d:4 (path:MD5), a is left alone, b and d need an
// update, and c goes to needDeleteList.
ManifestComparison CompareManifests(const std::vector<ManifestConfig>& localList, std::vector<ManifestConfig> remoteList,
                                    const std::optional<std::vector<ManifestConfig>>& owedLater,
                                    const std::vector<std::string>& dependFiles) {
  ManifestComparison out;
  // The local entries by path: the first of each path, as a map would keep it.
  PathIndex localIndex(localList.size(), [&](std::uint32_t i) -> std::string_view { return localList[i].path; });
  // Maps each local position to the first entry with the same path. It starts as the identity and
  // repeats are redirected: paths x, y, x give 0, 1, 0.
  std::vector<std::uint32_t> firstLocal(localList.size());
  for (std::uint32_t i = 0; i < localList.size(); ++i) firstLocal[i] = i;
  localIndex.insertEach(static_cast<std::uint32_t>(localList.size()), [&](std::uint32_t i, std::uint32_t earlier) {
    firstLocal[i] = earlier;
    return true;
  });
  std::vector<bool> localKept(localList.size(), false);
  // New, or an MD5 other than the local one's (the size never counts).
  auto changed = [&](const ManifestConfig& remote) {
    const std::uint32_t local = localIndex.find(remote.path);
    return local == kNotIndexed || localList[local].md5 != remote.md5;
  };

  // The index takes the remote entries over, the first of each path, in their order.
  out.fullDic = ManifestDic(std::move(remoteList));
  // Holds pointers into fullDic and, further down, into `owedLater`, so neither may change until
  // the entries have been copied into their groups.
  std::vector<const ManifestConfig*> needUpdate;
  const ManifestConfig* const remotes = out.fullDic.data();
  localIndex.findEach(
      static_cast<std::uint32_t>(out.fullDic.size()),
      [&](std::uint32_t i) -> std::string_view { return remotes[i].path; },
      [&](std::uint32_t i, std::uint32_t local) {
        if (local != kNotIndexed) {
          // Marked before the MD5s are compared, so a changed file counts as still listed and is
          // updated, not deleted.
          localKept[local] = true;
          if (localList[local].md5 == remotes[i].md5) return;
        }
        needUpdate.push_back(&remotes[i]);
      });
  // The marks sit on first positions only, so a repeated local path is judged through firstLocal;
  // otherwise its second entry would be listed for deletion while the file is still in use.
  for (std::uint32_t i = 0; i < localList.size(); ++i)
    if (!localKept[firstLocal[i]]) out.needDeleteList.push_back(localList[i]);
  // The commit stores the whole remote manifest, deferred files included, before their bodies have
  // arrived. At the next comparison their MD5s therefore look up to date, and this list is what
  // still brings them in.
  if (owedLater) {
    for (const auto& entry : *owedLater) {
      const ManifestConfig* remote = out.fullDic.find(entry.path);
      if (!remote) {
        engine::logInfo("[PatchScene] the deferred file " + entry.path + " is no longer in the manifest; not fetched");
        continue;
      }
      if (changed(*remote)) continue;  // already listed, as the new entry
      needUpdate.push_back(&entry);
    }
  }

  const std::unordered_set<std::string_view> depends(dependFiles.begin(), dependFiles.end());
  // Each entry lands in one group. The dependency test comes first, so a dependency file stays in
  // that group even when packToPackage is false. Only the last group adds to totalSize.
  for (const ManifestConfig* entry : needUpdate) {
    if (depends.count(entry->path)) {
      out.depUpdateList.push_back(*entry);
    } else if (!entry->packToPackage) {
      out.laterUpdateList.push_back(*entry);
      out.laterDic.insert(*entry);
    } else {
      out.finalUpdateList.push_back(*entry);
      out.totalSize += double(entry->size);
    }
  }
  return out;
}

// Rounding up keeps a non-empty file from showing as zero: 1 byte gives "0.01KB". The unit is
// chosen before rounding, so 1048575 bytes reads "1024KB" and not "1MB".
std::string getDescStrOfSize(double sizeValue) {
  double value = 0;
  const char* unit = "KB";
  if (sizeValue < 1048576) {
    value = sizeValue / 1024;
  } else {
    value = sizeValue / 1024 / 1024;
    unit = "MB";
  }
  value = std::ceil(value * 100) / 100;
  char text[64];
  // Fifteen significant digits hide the binary error of values such as 4.77, and %g drops trailing
  // zeros. A small negative count rounds up to minus zero, which equals 0 and is printed as plain
  // "0".
  std::snprintf(text, sizeof text, "%.15g", value == 0 ? 0.0 : value);  // no "-0"
  return std::string(text) + unit;
}

std::string ProgressText(double loaded, double total) {
  // Rounded down, so 999 of 1000 bytes shows 99%. A total of 0 gives 0% instead of a division by
  // zero, and a `loaded` above the total is not capped at 100.
  const long percent = total > 0 ? long(std::floor(loaded / total * 100)) : 0;
  return getDescStrOfSize(loaded) + "/" + getDescStrOfSize(total) + "(" + std::to_string(percent) + "%)";
}

FreeSpace CheckFreeSpace(const std::string& dir, double neededBytes) {
  FreeSpace space;
  // A sum past what 64 bits hold needs more than any disk has (and converting it would overflow).
  constexpr double kPastUint64 = 18446744073709551616.0;
  // Written as a negated comparison so that NaN, like zero and negative sizes, ends up as 0
  // instead of reaching the integer conversion. A fraction of a byte counts as a whole one.
  space.needed = !(neededBytes > 0) ? 0
                 : neededBytes >= kPastUint64 ? UINT64_MAX
                                               : std::uint64_t(std::ceil(neededBytes));
  // The word `struct` is required, since a function of the same name hides the type.
  struct statvfs info {};
  if (::statvfs(dir.c_str(), &info) != 0) {
    engine::logWarning("[PatchScene] the free space of " + dir + " is not known: " + std::strerror(errno));
    return space;
  }
  space.known = true;
  // f_bavail counts blocks of f_frsize bytes. Both are widened before multiplying, because 2000000
  // blocks of 4096 bytes already exceed 32 bits.
  space.available = std::uint64_t(info.f_bavail) * std::uint64_t(info.f_frsize);
  space.fits = space.available >= space.needed;
  return space;
}

std::string SizePromptText(std::string_view title, std::string_view sizeText, const FreeSpace& space) {
  std::string text(title);
  constexpr std::string_view kMark = "#num#";
  // The search resumes behind the inserted text, so a `sizeText` that itself contained the mark
  // could not keep the loop running forever.
  for (std::size_t at = text.find(kMark); at != std::string::npos; at = text.find(kMark, at + sizeText.size()))
    text.replace(at, kMark.size(), sizeText);
  if (!space.fits) {
    text += "\nNot enough free space: " + getDescStrOfSize(double(space.needed)) + " needed, " +
            getDescStrOfSize(double(space.available)) + " free";
  }
  return text;
}

std::string NoRoomLogLine(const std::string& dir, const FreeSpace& space) {
  return "[PatchScene] the download needs " + std::to_string(space.needed) + " bytes but " + dir + " has " +
         std::to_string(space.available) + " bytes free";
}

// Stops at the first failure, and since "version" is written last, any failed write leaves the old
// version number in place.
engine::Status CommitHotUpdate(const std::string& persistentDir, const std::vector<ManifestConfig>& laterUpdateList,
                               const std::string& remoteManifestStr, const VersionConfig& newVersion,
                               const std::function<void(CommitPoint)>& reached) {
  // The old been-loaded list names files of the old deferred list; kept beside the new one it
  // would hide a deferred file that changed again.
  if (auto removed = removeIfPresent(join(persistentDir, AssetsDownloadManager::BEEN_LOADED_CACHE)); !removed)
    return removed;
  // The atomic writer throws its I/O errors; the commit hands them back as its outcome.
  try {
    const std::string laterPath = join(persistentDir, AssetsDownloadManager::LATER_MANIFEST_NAME);
    // An earlier update's list must not remain beside the new manifest, so an empty group removes
    // the file.
    if (laterUpdateList.empty()) {
      if (auto removed = removeIfPresent(laterPath); !removed) return removed;
    } else {
      ManifestList later;
      later.assetsList = laterUpdateList;
      AtomicFileWriter::WriteAllBytes(laterPath, later.ToJson());
    }
    // Reported as well when the file was deleted or absent, so `reached` sees the same three
    // points in every complete commit.
    if (reached) reached(CommitPoint::LaterManifest);
    AtomicFileWriter::WriteAllBytes(join(persistentDir, VersionConfig::manifestName), remoteManifestStr);
    if (reached) reached(CommitPoint::Manifest);
    AtomicFileWriter::WriteAllBytes(join(persistentDir, "version"), newVersion.ToJson());
    if (reached) reached(CommitPoint::Version);
  } catch (const engine::IOError& e) {
    // Only IOError becomes a returned failure; any other exception, including one from `reached`,
    // passes through to the caller.
    return engine::Failure(e.what());
  }
  return engine::Status::success();
}

// An entry that is refused or cannot be deleted is skipped and the rest still run. The count
// includes files moved aside for a rollback.
int DeleteObsoleteFiles(const std::string& persistentDir, const std::vector<ManifestConfig>& needDeleteList,
                        const manifestentries::ShellFiles& shellFiles) {
  std::error_code ec;
  // Resolved once, so that it can be compared with each entry's resolved parent without links in
  // the way. If the directory cannot be resolved, nothing is deleted.
  const fs::path realDir = fs::canonical(persistentDir, ec);
  if (ec) {
    engine::logError("[PatchScene] obsolete files not deleted: " + persistentDir + ": " + ec.message());
    return 0;
  }
  int deleted = 0;
  for (const auto& entry : needDeleteList) {
    auto normal = manifestentries::NormalPath(entry.path);
    if (!normal) {
      engine::logError("[PatchScene] obsolete file not deleted: refused path \"" +
                       engine::printableText(entry.path, 200) + "\": " + normal.error());
      continue;
    }
    // The name as the file system resolves it: a folder link inside the data directory must not
    // turn "x/version" into the shell's own "version".
    const fs::path named = realDir / *normal;
    // Only the parent is resolved, not the last name: when the entry is itself a link, the link is
    // removed and its target stays.
    const fs::path realParent = fs::canonical(named.parent_path(), ec);
    if (ec) continue;  // no such folder, so no such file
    // For the directory /d, a parent /d/x gives "x", while /e gives "../e". The leading ".." marks
    // the latter as outside, and `resolved` then keeps its initial failure.
    const fs::path inDir = realParent.lexically_relative(realDir);
    engine::Result<std::string> resolved = engine::Failure("outside the data directory");
    if (!inDir.empty() && *inDir.begin() != "..")
      resolved = manifestentries::NormalPath((inDir / named.filename()).generic_string());
    if (!resolved) {
      engine::logError("[PatchScene] obsolete file not deleted: " + join(persistentDir, normal->c_str()) +
                       " lies outside the data directory");
      continue;
    }
    std::string own = shellFiles.Reason(*normal);
    // Both names are tested, as the path written in the manifest and the place it resolves to can
    // differ; a match on either one protects the file.
    if (own.empty()) own = shellFiles.Reason(*resolved);
    if (!own.empty()) {
      engine::logWarning("[PatchScene] obsolete entry not deleted: \"" + engine::printableText(entry.path, 200) +
                         "\": " + own);
      continue;
    }
    // Removed where it was resolved; named in the log as the data directory's file.
    const fs::path path = realParent / named.filename();
    const std::string shown = join(persistentDir, normal->c_str());
    // Looks at the link itself, so a dangling link still counts as present and a link to a folder
    // is not taken for a folder. A missing file is passed over silently.
    const auto status = fs::symlink_status(path, ec);
    if (ec || status.type() == fs::file_type::not_found) continue;
    if (status.type() == fs::file_type::directory) {
      engine::logWarning("[PatchScene] obsolete entry not deleted, it is a folder: " + shown);
      continue;
    }
    // While the update can be rolled back, a file of the kept version is moved aside instead.
    if (rollback::KeepInsteadOfDelete(persistentDir, normal->c_str()) || fs::remove(path, ec)) {
      ++deleted;
      engine::logInfo("[PatchScene] deleted the obsolete file " + shown);
    } else if (ec) {
      // Reached only when the file was not kept aside and fs::remove failed, so `ec` holds the
      // reason for that removal. A file that vanished in the meantime leaves `ec` clear and is
      // neither counted nor logged.
      engine::logError("[PatchScene] cannot delete the obsolete file " + shown + ": " + ec.message());
    }
  }
  return deleted;
}

}  // namespace shell::hotupdate
