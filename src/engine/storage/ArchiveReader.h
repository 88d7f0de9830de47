#pragma once
// Read-only access to the entries of an archive: a zip file or a plain directory that is
// laid out the same way (an unpacked package). Entry names are relative and '/'-separated;
// names that are absolute or climb out of the archive are refused, never resolved.
//
// Reads are thread-safe: a zip handle is shared behind one mutex, directory reads open
// their own files.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct zip;

namespace engine {

class ArchiveReader {
 public:
  enum class ReadStatus { Ok, NotFound, InvalidName, ReadError };

  struct ReadResult {
    ReadStatus status = ReadStatus::ReadError;
    std::vector<std::uint8_t> data;
    std::string error;  // empty when ok; names the entry and the archive otherwise
    bool ok() const { return status == ReadStatus::Ok; }
  };

  struct OpenResult {
    std::shared_ptr<ArchiveReader> archive;  // null on failure
    std::string error;                       // names the path on failure
  };

  // Opens a directory or a zip file; which one is decided by what the path is.
  static OpenResult open(const std::filesystem::path& path);

  ~ArchiveReader();
  ArchiveReader(const ArchiveReader&) = delete;
  ArchiveReader& operator=(const ArchiveReader&) = delete;

  const std::filesystem::path& path() const { return path_; }
  bool isZip() const { return zip_ != nullptr; }

  // True for a file entry (not a directory) of a valid name.
  bool exists(std::string_view entry) const;
  // Size in bytes of a file entry, or nothing when it is missing or the name is refused.
  std::optional<std::uint64_t> entrySize(std::string_view entry) const;
  ReadResult read(std::string_view entry) const;
  // The file entries whose names start with prefix, sorted. Unsafe names in a zip are
  // left out (and reported once, when the archive is opened).
  std::vector<std::string> list(std::string_view prefix = {}) const;

  // The canonical form of an entry name ("a//./b" -> "a/b"), or nothing with the reason
  // in error when the name is empty, absolute, has a backslash or a drive letter, or
  // climbs out with "..".
  static std::optional<std::string> normalizeEntryName(std::string_view name, std::string* error = nullptr);

 private:
  struct Tag {};

 public:
  ArchiveReader(Tag, std::filesystem::path path, zip* handle);

 private:
  void indexZip();
  std::filesystem::path directoryFile(const std::string& normalized) const;

  std::filesystem::path path_;
  zip* zip_ = nullptr;
  mutable std::mutex zipMutex_;  // guards every call on zip_
  std::unordered_map<std::string, std::uint64_t> zipIndex_;  // normalized name -> entry index; set once at open
};

}  // namespace engine
