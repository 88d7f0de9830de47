#pragma once
// Where a bundle archive's entries are read from: a zip file on disk (through ArchiveReader)
// or a zip held in memory (a bundle inside the package, a downloaded body). Reads are
// thread-safe and bounded: an entry larger than the caller's limit is an error, never read.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Result.h"
#include "engine/storage/ArchiveReader.h"

namespace engine {

class BundleEntrySource {
 public:
  virtual ~BundleEntrySource() = default;

  // The size the zip declares for a file entry, or nothing when there is no such entry.
  virtual std::optional<std::uint64_t> entrySize(const std::string& entry) const = 0;
  // The whole entry; more than `limit` bytes is a ReadError.
  virtual ArchiveReader::ReadResult read(const std::string& entry, std::uint64_t limit) const = 0;

  static std::shared_ptr<BundleEntrySource> fromArchive(std::shared_ptr<ArchiveReader> archive);
  // The reason when the bytes are no readable zip.
  static Result<std::shared_ptr<BundleEntrySource>> fromMemory(std::vector<std::uint8_t> bytes,
                                                               const std::string& source);
};

}  // namespace engine
