#include "shell/download/DownloadStaging.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <unordered_map>

#include "engine/core/LogText.h"
#include "engine/storage/FileSink.h"
#include "shell/crypto/Md5Util.h"
#include "shell/download/DataDirectoryPath.h"
#include "shell/download/UpdateRollback.h"

namespace fs = std::filesystem;

namespace shell::downloadstaging {

namespace {

// Files from this size on start their write-back before the MD5 pass.
constexpr std::uintmax_t kWritebackFrom = 1 << 20;

bool isHex(std::string_view text) {
  for (char c : text)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

bool endsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// Renames a checked staging file over its target (flushing it first when asked); the reason
// when it could not.
engine::Status moveIntoPlace(const std::string& staging, const std::string& target, const StoreOptions& options) {
  engine::FileSystemCalls& calls = options.calls ? *options.calls : engine::FileSystemCalls::posix();
  auto failed = [&](int err) {
    calls.unlink(staging.c_str());
    return engine::Failure("cannot write " + target + ": " + std::strerror(err));
  };
  if (options.flushFile) {
    // The content reaches the disk before the name points at it.
    const int fd = calls.open(staging.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0) return failed(errno);
    const int flushed = calls.fsync(fd);
    const int err = errno;
    calls.close(fd);
    if (flushed != 0) return failed(err);
  }
  if (calls.rename(staging.c_str(), target.c_str()) != 0) return failed(errno);
  if (options.syncFolder) engine::FileSink::syncDirectory(fs::path(target).parent_path(), calls);
  return engine::Status::success();
}

}  // namespace

std::string ExpectedMd5(const ManifestConfig& entry) {
  if (entry.md5.size() != 32 || !isHex(entry.md5)) return {};
  std::string lower = entry.md5;
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

std::string MismatchOf(const ManifestConfig& entry, std::uint64_t storedBytes, std::string_view md5) {
  if (entry.size > 0 && storedBytes != std::uint64_t(entry.size))
    return std::to_string(storedBytes) + " bytes arrived, the entry says " + std::to_string(entry.size);
  const std::string want = ExpectedMd5(entry);
  if (!want.empty() && md5 != want)
    return "its MD5 is " + (md5.empty() ? std::string("unknown") : std::string(md5)) + ", the entry says " + want;
  return {};
}

std::string StagingPathOf(const std::string& target, const ManifestConfig& entry) {
  const std::string md5 = ExpectedMd5(entry);
  return md5.empty() ? target + std::string(STAGING_SUFFIX) : target + "." + md5 + std::string(STAGING_SUFFIX);
}

engine::Result<std::string> TargetOf(const std::string& dataDir, const ManifestConfig& entry,
                                     const manifestentries::ShellFiles& shellFiles) {
  auto target = ResolveInDataDirectory(dataDir, entry.path);
  if (!target) return target;
  const auto normal = manifestentries::NormalPath(entry.path);
  const std::string own = normal ? shellFiles.Reason(*normal) : std::string();
  if (own.empty()) return target;
  return engine::Failure("refused path \"" + engine::printableText(entry.path, 200) + "\": " + own);
}

engine::Status CheckAndStore(const std::string& staging, const std::string& target, const ManifestConfig& entry,
                             const std::string& dataDir, const StoreOptions& options) {
  std::error_code ec;
  const auto bytes = fs::file_size(staging, ec);
  if (ec) return engine::Failure("cannot read " + staging + ": " + ec.message());
  const bool readBack = options.md5.empty() && !ExpectedMd5(entry).empty();
#ifdef __linux__
  if (options.flushFile && bytes >= kWritebackFrom) {
    // Hands a large file to the disk now, so the flush after the check finds little left.
    const int fd = ::open(staging.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
      ::close(fd);
    }
  }
#endif
  std::string md5 = options.md5;
  if (readBack) {
    try {
      md5 = Md5Util::GetFile(staging);
    } catch (const std::exception& e) {
      std::remove(staging.c_str());
      return engine::Failure(e.what());
    }
  }
  const std::string mismatch = MismatchOf(entry, bytes, md5);
  if (!mismatch.empty()) {
    std::remove(staging.c_str());
    return engine::Failure(target + " does not match its manifest entry: " + mismatch);
  }
  rollback::KeepBeforeStore(dataDir, entry.path);
  return moveIntoPlace(staging, target, options);
}

void RemoveStaleStaging(const std::string& dataDir, const std::vector<ManifestConfig>& entries) {
  std::map<std::string, std::unordered_map<std::string, std::string>> dirs;  // dir -> file name -> staging name
  for (const auto& entry : entries) {
    auto target = ResolveInDataDirectory(dataDir, entry.path);
    if (!target) continue;
    const fs::path t(*target);
    dirs[t.parent_path().string()].emplace(t.filename().string(),
                                           fs::path(StagingPathOf(*target, entry)).filename().string());
  }
  for (const auto& [dir, names] : dirs) {
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (names.count(name)) continue;  // a file of the entries themselves
      std::string_view base = name;
      if (endsWith(base, PART_SUFFIX)) base.remove_suffix(PART_SUFFIX.size());
      if (!endsWith(base, STAGING_SUFFIX)) continue;
      // "<file>.download" or "<file>.<md5>.download": the owner is the file before them.
      std::string_view stem = base.substr(0, base.size() - STAGING_SUFFIX.size());
      auto owner = names.find(std::string(stem));
      if (owner == names.end() && stem.size() > 33 && stem[stem.size() - 33] == '.' &&
          isHex(stem.substr(stem.size() - 32)))
        owner = names.find(std::string(stem.substr(0, stem.size() - 33)));
      if (owner == names.end() || owner->second == base) continue;
      std::error_code removeError;
      fs::remove(it->path(), removeError);
    }
  }
}

}  // namespace shell::downloadstaging
