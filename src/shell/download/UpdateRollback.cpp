#include "shell/download/UpdateRollback.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>

#include "engine/core/Errors.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/storage/FileSink.h"
#include "shell/core/AtomicFileWriter.h"
#include "shell/download/AssetsDownloadManager.h"
#include "shell/download/DataDirectoryPath.h"
#include "shell/download/ManifestEntries.h"
#include "shell/download/TextFile.h"
#include "shell/records/VersionConfig.h"

namespace fs = std::filesystem;

namespace shell::rollback {

namespace {

// One lock for every kept folder of the process: the download workers move files aside
// while the main thread may begin, drop or restore.
std::mutex& folderLock() {
  static std::mutex lock;
  return lock;
}

constexpr const char* kIndex = "index";
constexpr const char* kFiles = "files";
constexpr const char* kAdded = "added";
constexpr const char* kRecords = "records";

// What "update_kept/index" says.
struct Index {
  std::string from;                                 // the kept version
  std::optional<std::vector<std::string>> records;  // its record files, once kept
  std::string refusing;                             // set when a restore began: the version it refuses
};

fs::path keptDir(const std::string& dataDir) { return fs::path(dataDir) / KEPT_FOLDER; }

std::optional<Index> readIndex(const std::string& dataDir) {
  const fs::path path = keptDir(dataDir) / kIndex;
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  const auto text = ReadTextFile(path.string());
  auto json = text ? engine::parseJsonObject(*text, path.string()) : engine::Failure(text.error());
  if (!json) {
    engine::logError("[PatchScene] the kept version's index is unusable (" + json.error() + "); nothing is kept");
    return std::nullopt;
  }
  Index index;
  const auto& j = *json;
  if (auto it = j.find("from"); it != j.end() && it->is_string()) index.from = it->get<std::string>();
  if (auto it = j.find("refusing"); it != j.end() && it->is_string()) index.refusing = it->get<std::string>();
  if (auto it = j.find("records"); it != j.end() && it->is_array()) {
    index.records.emplace();
    for (const auto& name : *it)
      if (name.is_string()) index.records->push_back(name.get<std::string>());
  }
  if (index.from.empty()) {
    engine::logError("[PatchScene] the kept version's index " + path.string() + " names no version; nothing is kept");
    return std::nullopt;
  }
  return index;
}

void writeIndex(const std::string& dataDir, const Index& index) {
  engine::Json j = {{"from", index.from}};
  if (index.records) j["records"] = *index.records;
  if (!index.refusing.empty()) j["refusing"] = index.refusing;
  AtomicFileWriter::WriteAllBytes((keptDir(dataDir) / kIndex).string(), j.dump());
}

// The path inside the data directory, or nothing when it is refused or names the kept
// folder itself.
std::optional<fs::path> relativeInData(const std::string& dataDir, std::string_view relative) {
  if (!ResolveInDataDirectory(dataDir, relative)) return std::nullopt;
  if (IsOwnPath(relative)) return std::nullopt;
  const fs::path normal = fs::path(relative).lexically_normal();
  if (normal.empty()) return std::nullopt;
  return normal;
}

// Removes the folder, its index first: a folder without one is never taken for a kept version.
void removeKeptFolder(const std::string& dataDir) {
  std::error_code ec;
  fs::remove(keptDir(dataDir) / kIndex, ec);
  fs::remove_all(keptDir(dataDir), ec);
  if (ec) engine::logError("[PatchScene] cannot delete " + keptDir(dataDir).string() + ": " + ec.message());
}

void giveUp(const std::string& dataDir, const std::string& why) {
  engine::logError("[PatchScene] " + why + "; the kept version is given up, so this update cannot be rolled back");
  removeKeptFolder(dataDir);
}

// An empty marker file, created with its folders.
void touch(const fs::path& path) {
  fs::create_directories(path.parent_path());
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) throw engine::IOError("cannot create " + path.string() + ": " + std::strerror(errno));
  ::close(fd);
  engine::FileSink::syncDirectory(path.parent_path());
}

void moveFile(const fs::path& from, const fs::path& to) {
  fs::create_directories(to.parent_path());
  if (std::rename(from.c_str(), to.c_str()) != 0)
    throw engine::IOError("cannot move " + from.string() + " to " + to.string() + ": " + std::strerror(errno));
}

bool present(const fs::path& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

bool isRegular(const fs::path& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() == fs::file_type::regular;
}

// The regular files under `root`, relative to it.
std::vector<fs::path> filesUnder(const fs::path& root) {
  std::vector<fs::path> out;
  std::error_code ec;
  if (!fs::is_directory(root, ec)) return out;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->symlink_status(ec).type() == fs::file_type::regular) out.push_back(it->path().lexically_relative(root));
  }
  if (ec) throw engine::IOError("cannot list " + root.string() + ": " + ec.message());
  return out;
}

}  // namespace

bool IsOwnPath(std::string_view relative) {
  // The manifests' paths are normal already, and this runs for each of their entries: such a
  // path is its own normal form, so the first part is read without making one.
  if (manifestentries::IsNormalPath(relative)) {
    return relative.substr(0, relative.find('/')) == KEPT_FOLDER || relative == LAUNCH_RECORD;
  }
  const fs::path normal = fs::path(relative).lexically_normal();
  return !normal.empty() && (*normal.begin() == KEPT_FOLDER || normal == LAUNCH_RECORD);
}

const std::vector<std::string>& RecordNames() {
  static const std::vector<std::string> names = {VersionConfig::manifestName,
                                                 AssetsDownloadManager::LATER_MANIFEST_NAME,
                                                 AssetsDownloadManager::BEEN_LOADED_CACHE, "version"};
  return names;
}

std::string InstalledVersion(const std::string& dataDir) {
  const auto text = ReadTextFile((fs::path(dataDir) / "version").string());
  if (!text) return {};
  const auto config = VersionConfig::Parse(*text);
  return config ? config->version : std::string();
}

engine::Status BeginKeeping(const std::string& dataDir, const std::string& installedVersion) {
  std::lock_guard lock(folderLock());
  if (readIndex(dataDir)) return engine::Status::success();
  // The file system's calls throw here; the step hands their reason back.
  try {
    removeKeptFolder(dataDir);  // a folder without a usable index is no kept version
    fs::create_directories(keptDir(dataDir));
    writeIndex(dataDir, Index{installedVersion, std::nullopt, {}});
  } catch (const std::exception& e) {
    removeKeptFolder(dataDir);
    return engine::Failure(e.what());
  }
  return engine::Status::success();
}

bool IsKeeping(const std::string& dataDir) {
  std::lock_guard lock(folderLock());
  return readIndex(dataDir).has_value();
}

engine::Status KeepRecords(const std::string& dataDir) {
  std::lock_guard lock(folderLock());
  auto index = readIndex(dataDir);
  if (!index) return engine::Failure("no kept version to add the records to");
  if (index->records) return engine::Status::success();
  try {
    const fs::path folder = keptDir(dataDir) / kRecords;
    fs::remove_all(folder);  // from a keep that ended before its index said so
    fs::create_directories(folder);
    std::vector<std::string> kept;
    for (const auto& name : RecordNames()) {
      const fs::path source = fs::path(dataDir) / name;
      if (!isRegular(source)) continue;
      // A link, not a copy: the commit replaces each record by rename, so the old file lives on.
      std::error_code ec;
      fs::create_hard_link(source, folder / name, ec);
      if (ec) fs::copy_file(source, folder / name, fs::copy_options::overwrite_existing);
      kept.push_back(name);
    }
    engine::FileSink::syncDirectory(folder);
    index->records = std::move(kept);
    writeIndex(dataDir, *index);
  } catch (const std::exception& e) {
    return engine::Failure(e.what());
  }
  return engine::Status::success();
}

void KeepBeforeStore(const std::string& dataDir, std::string_view relative) {
  std::lock_guard lock(folderLock());
  const fs::path kept = keptDir(dataDir);
  if (!present(kept / kIndex)) return;
  const auto rel = relativeInData(dataDir, relative);
  if (!rel) return;
  const fs::path keptCopy = kept / kFiles / *rel, marker = kept / kAdded / *rel, target = fs::path(dataDir) / *rel;
  // Already the kept version's copy, or a file of an update since: what is there now may go.
  if (present(keptCopy) || present(marker)) return;
  try {
    std::error_code ec;
    const auto type = fs::symlink_status(target, ec).type();
    if (type == fs::file_type::not_found) {
      touch(marker);
    } else if (type == fs::file_type::regular) {
      moveFile(target, keptCopy);
      engine::FileSink::syncDirectory(keptCopy.parent_path());
    }
  } catch (const std::exception& e) {
    giveUp(dataDir, e.what());
  }
}

bool KeepInsteadOfDelete(const std::string& dataDir, std::string_view relative) {
  std::lock_guard lock(folderLock());
  const fs::path kept = keptDir(dataDir);
  if (!present(kept / kIndex)) return false;
  const auto rel = relativeInData(dataDir, relative);
  if (!rel) return false;
  const fs::path keptCopy = kept / kFiles / *rel, target = fs::path(dataDir) / *rel;
  if (present(keptCopy) || present(kept / kAdded / *rel) || !isRegular(target)) return false;
  try {
    moveFile(target, keptCopy);
    engine::FileSink::syncDirectory(keptCopy.parent_path());
    engine::FileSink::syncDirectory(target.parent_path());
  } catch (const std::exception& e) {
    giveUp(dataDir, e.what());
    return false;
  }
  return true;
}

void DropKept(const std::string& dataDir, const std::string& why) {
  std::lock_guard lock(folderLock());
  if (!present(keptDir(dataDir))) return;
  engine::logInfo("[PatchScene] " + why + ": the kept files are deleted");
  removeKeptFolder(dataDir);
}

std::optional<std::string> UnconfirmedVersion(const std::string& dataDir, const std::string& installedVersion) {
  std::lock_guard lock(folderLock());
  auto index = readIndex(dataDir);
  if (!index || !index->records || !index->refusing.empty() || index->from == installedVersion) return std::nullopt;
  return installedVersion;
}

std::optional<std::string> KeptVersion(const std::string& dataDir) {
  std::lock_guard lock(folderLock());
  auto index = readIndex(dataDir);
  if (!index) return std::nullopt;
  return index->from;
}

bool RestorePending(const std::string& dataDir) {
  std::lock_guard lock(folderLock());
  auto index = readIndex(dataDir);
  return index && !index->refusing.empty();
}

engine::Result<Restored> Restore(const std::string& dataDir, const std::string& refusedVersion,
                                 const std::vector<std::string>& staleRecords,
                                 const std::function<void(RestorePoint)>& reached) {
  std::lock_guard lock(folderLock());
  Restored result;
  auto index = readIndex(dataDir);
  if (!index || !index->records) return engine::Failure("there is no kept version with its records to restore");
  const auto tell = [&](RestorePoint point) {
    if (reached) reached(point);
  };
  const fs::path data(dataDir), kept = keptDir(dataDir);
  try {
    if (index->refusing.empty()) {
      index->refusing = refusedVersion;
      writeIndex(dataDir, *index);
    }
    result.from = index->refusing;
    result.to = index->from;
    tell(RestorePoint::Marked);

    // Files the kept version did not have. One with a kept copy as well was the kept
    // version's after all (moved aside, then its place stood empty); the copy comes back below.
    for (const auto& rel : filesUnder(kept / kAdded)) {
      if (present(kept / kFiles / rel)) continue;
      std::error_code ec;
      const auto type = fs::symlink_status(data / rel, ec).type();
      if (type == fs::file_type::not_found || type == fs::file_type::directory) continue;
      if (!fs::remove(data / rel, ec) && ec)
        throw engine::IOError("cannot delete " + (data / rel).string() + ": " + ec.message());
      ++result.removed;
    }
    tell(RestorePoint::AddedRemoved);

    std::set<fs::path> touched;
    for (const auto& rel : filesUnder(kept / kFiles)) {
      moveFile(kept / kFiles / rel, data / rel);
      touched.insert((data / rel).parent_path());
      ++result.files;
      tell(RestorePoint::FileBack);
    }
    for (const auto& dir : touched) engine::FileSink::syncDirectory(dir);

    // The records, "version" last: until it is back the index still says a restore runs.
    const auto& had = *index->records;
    for (const auto& name : RecordNames()) {
      const fs::path keptRecord = kept / kRecords / name, target = data / name;
      if (name == "version") {
        for (const auto& stale : staleRecords) {
          std::error_code ec;
          if (auto path = ResolveInDataDirectory(dataDir, stale)) fs::remove(*path, ec);
        }
      }
      if (std::find(had.begin(), had.end(), name) != had.end()) {
        if (present(keptRecord)) moveFile(keptRecord, target);
      } else {
        std::error_code ec;
        fs::remove(target, ec);
        if (ec) throw engine::IOError("cannot delete " + target.string() + ": " + ec.message());
      }
    }
    engine::FileSink::syncDirectory(data);
    tell(RestorePoint::RecordsBack);

    LaunchRecord record;
    record.refused = result.from;
    if (auto written = WriteLaunchRecord(dataDir, record); !written) throw engine::IOError(written.error());
    tell(RestorePoint::Remembered);

    removeKeptFolder(dataDir);
    tell(RestorePoint::Cleared);
  } catch (const engine::IOError& e) {
    return engine::Failure(e.what());
  } catch (const fs::filesystem_error& e) {
    return engine::Failure(e.what());
  }
  return result;
}

std::string LaunchRecord::ToJson() const {
  engine::Json j = {{"version", version}, {"failedLaunches", failedLaunches}, {"launching", launching}};
  if (!refused.empty()) j["refused"] = refused;
  return j.dump();
}

engine::Result<LaunchRecord> LaunchRecord::Parse(std::string_view text) {
  auto json = engine::parseJsonObject(text, LAUNCH_RECORD);
  if (!json) return engine::Failure(json.error());
  LaunchRecord record;
  engine::JsonRecordReader reader(*json, LAUNCH_RECORD, "[PatchScene] ");
  reader.text("version", record.version);
  std::int64_t failed = 0;
  reader.integer("failedLaunches", failed);
  record.failedLaunches = failed < 0 ? 0 : failed > 1000 ? 1000 : int(failed);
  reader.flag("launching", record.launching);
  reader.text("refused", record.refused);
  return record;
}

LaunchRecord ReadLaunchRecord(const std::string& dataDir) {
  const std::string path = (fs::path(dataDir) / LAUNCH_RECORD).string();
  std::error_code ec;
  if (!fs::exists(path, ec)) return {};
  auto text = ReadTextFile(path);
  auto record = text ? LaunchRecord::Parse(*text) : engine::Failure(text.error());
  if (!record) {
    engine::logError("[PatchScene] the launch record is unusable (" + record.error() + "); it counts as empty");
    return {};
  }
  return *record;
}

engine::Status WriteLaunchRecord(const std::string& dataDir, const LaunchRecord& record) {
  try {
    AtomicFileWriter::WriteAllBytes((fs::path(dataDir) / LAUNCH_RECORD).string(), record.ToJson());
  } catch (const engine::IOError& e) {
    return engine::Failure(e.what());
  }
  return engine::Status::success();
}

void DeleteLaunchRecord(const std::string& dataDir) {
  std::error_code ec;
  fs::remove(fs::path(dataDir) / LAUNCH_RECORD, ec);
  if (ec) engine::logError("[PatchScene] cannot delete the launch record: " + ec.message());
}

}  // namespace shell::rollback
