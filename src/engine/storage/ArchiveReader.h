#pragma once
// Read-only access to the entries of an archive: a zip file or a plain directory that is
// laid out the same way (an unpacked package).
//
// Names: one rule for both kinds. An entry's name is its raw bytes taken as UTF-8 (zip names
// are never re-encoded or guessed at), in the normalized form of normalizeEntryName. That
// form is what lookups take and what list() and forEachEntry() report, so a file written
// under a reported name is found again under it. Names that are absolute or climb out of the
// archive are refused, never resolved; in a zip they are left out (see refusedEntries()).
// A directory archive follows links while they stay inside its folder; a link that leads
// outside is refused with a warning naming it, for reads and listings alike.
//
// Sizes: a declared size (a zip's directory record, a file's size) is a claim, not a fact.
// Whole-entry reads take a byte limit and refuse a larger entry; streamed extraction
// allocates per chunk only and fails an entry that inflates past its declared size.
//
// Thread-safe: a zip's one handle sits behind a mutex that is held only while compressed
// bytes are read; inflation runs on the calling thread, so extractions on several threads
// proceed in parallel. Directory reads open their own files.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"

struct zip;

namespace engine {

class FileSink;

class ArchiveReader {
 public:
  // Stopped and WriteError come from extract() only.
  enum class ReadStatus { Ok, NotFound, InvalidName, ReadError, WriteError, Stopped };

  struct ReadResult {
    ReadStatus status = ReadStatus::ReadError;
    std::vector<std::uint8_t> data;
    std::string error;  // empty when ok; names the entry and the archive otherwise
    bool ok() const { return status == ReadStatus::Ok; }
  };

  struct ExtractResult {
    ReadStatus status = ReadStatus::ReadError;
    std::uint64_t bytes = 0;  // delivered to the sink
    std::string error;        // empty when ok; names the entry (or the file) and the reason
    bool ok() const { return status == ReadStatus::Ok; }
  };

  struct EntryInfo {
    std::string_view name;  // normalized
    std::uint64_t size;     // as declared
  };

  // A zip entry left out when the archive was opened.
  struct RefusedEntry {
    std::string name;  // raw
    std::string reason;
  };

  // Receives an entry's bytes in order; false stops the extraction (status Stopped).
  using ChunkSink = std::function<bool(std::span<const std::uint8_t>)>;
  // Asked between chunks; true stops the extraction (status Stopped).
  using StopCheck = std::function<bool()>;

  // The limit of read() when the caller sets none: no package entry read whole is near it.
  static constexpr std::uint64_t DefaultReadLimit = 256ull << 20;
  // For the package's small text files (settings, version records).
  static constexpr std::uint64_t SmallFileLimit = 1ull << 20;

  // Opens a directory or a zip file; which one is decided by what the path is. A failure
  // names the path ("cannot open archive \"P\": ...").
  static Result<std::shared_ptr<ArchiveReader>> open(const std::filesystem::path& path);

  ~ArchiveReader();
  ArchiveReader(const ArchiveReader&) = delete;
  ArchiveReader& operator=(const ArchiveReader&) = delete;

  const std::filesystem::path& path() const { return path_; }
  bool isZip() const { return zip_ != nullptr; }

  // True for a file entry (not a directory) of a valid name.
  bool exists(std::string_view entry) const;
  // Declared size in bytes of a file entry, or nothing when it is missing or refused.
  std::optional<std::uint64_t> entrySize(std::string_view entry) const;
  // The whole entry; one declaring or delivering more than `limit` bytes is a ReadError.
  ReadResult read(std::string_view entry, std::uint64_t limit = DefaultReadLimit) const;
  // The file entries whose names start with prefix, sorted.
  std::vector<std::string> list(std::string_view prefix = {}) const;
  // Every file entry: a zip's in archive order, a directory's sorted by name.
  void forEachEntry(const std::function<void(const EntryInfo&)>& visit) const;
  // A zip's file entries by position, in forEachEntry's order, without copying the table: a
  // name views the reader's own and lives as long as the reader. A directory archive has none.
  std::size_t zipEntryCount() const { return zipEntries_.size(); }
  EntryInfo zipEntryAt(std::size_t position) const;
  // Zip entries left out at open: unsafe names, and names that repeat an earlier entry's
  // normalized name (the first one counts).
  const std::vector<RefusedEntry>& refusedEntries() const { return refused_; }

  // Streams an entry's bytes to `chunk`, checking them against the declared size and CRC.
  ExtractResult extract(std::string_view entry, const ChunkSink& chunk, const StopCheck& stop = {}) const;
  // Streams an entry into `sink` (opened by the caller) and commits it; on any failure the
  // sink is aborted, so the target is either the whole entry or untouched.
  ExtractResult extract(std::string_view entry, FileSink& sink, const StopCheck& stop = {}) const;
  // The same for the zip entry at `position` (see zipEntryAt), without a lookup by name.
  ExtractResult extractZipEntryAt(std::size_t position, FileSink& sink, const StopCheck& stop = {}) const;
  // A plain file streamed into `sink` the same way; links are followed as any file path read
  // follows them.
  static ExtractResult copyFile(const std::filesystem::path& file, FileSink& sink, const StopCheck& stop = {});

  // The canonical form of an entry name ("a//./b" -> "a/b"), or the reason when the name is
  // empty, absolute, has a backslash or a drive letter, or climbs out with "..".
  static Result<std::string> normalizeEntryName(std::string_view name);

  struct ZipCloser {
    void operator()(zip* handle) const;
  };

 private:
  struct Tag {};

 public:
  ArchiveReader(Tag, std::filesystem::path path, zip* handle);

 private:
  // 24 bytes an entry: an install's archive holds tens of thousands.
  struct ZipEntry {
    const char* name;  // normalized: the archive library's raw name, or one of renamed_
    std::uint32_t nameLength;
    std::uint32_t index;  // in the archive library's table
    std::uint64_t size;   // as declared
    std::string_view view() const { return {name, nameLength}; }
  };
  enum class Resolve { Ok, Missing, Outside };

  Status indexZip();
  const ZipEntry* findZip(std::string_view normalized) const;
  // The real file behind a directory entry; warns (once per name) about a link leading out.
  Resolve resolveFile(const std::string& normalized, std::filesystem::path& real) const;
  ExtractResult extractZip(const ZipEntry& entry, const ChunkSink& chunk, const StopCheck& stop) const;
  std::vector<EntryInfo> directoryEntries(std::vector<std::string>& names) const;
  std::string describe(std::string_view normalized) const;

  std::filesystem::path path_;
  std::unique_ptr<zip, ZipCloser> zip_;
  mutable std::mutex zipMutex_;  // guards every call on zip_ and on the files opened from it
  // Set once at open, read-only afterwards. The names are the archive library's own (its
  // table stays unchanged while the handle is open), copied only where normalizing changed one.
  std::vector<ZipEntry> zipEntries_;       // archive order
  std::vector<std::uint32_t> zipByName_;  // positions in zipEntries_, sorted by name
  std::deque<std::string> renamed_;        // normalized names that differ from the raw ones
  std::vector<RefusedEntry> refused_;
  std::filesystem::path realRoot_;  // a directory archive's folder with links resolved

  mutable std::mutex warnedMutex_;  // guards warnedLinks_
  mutable std::set<std::string> warnedLinks_;
};

}  // namespace engine
