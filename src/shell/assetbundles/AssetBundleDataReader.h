#pragma once
// The dependency file "dep.all" in its text form (docs/dependency-file.md), and the lookups
// every load request goes through: by full name, then by short name. The binary form's
// reader (AssetBundleDataBinaryReader) derives from this class and shares the maps.
//
// Read never trusts the file: a count or index that does not fit the file is an error, and
// the records read before it stay in the maps. Every way a file can be damaged (a bad number,
// a missing name, a count or an index outside what the file holds, an unreadable stream) is
// one DependencyFileError. Parse() is the entry point that never throws (for the manager and
// for fuzz targets).

#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Result.h"
#include "shell/assetbundles/AssetBundleData.h"
#include "shell/assetbundles/DependencyCycles.h"

namespace Quenrix::ABSystem {

// The bytes are no valid dependency file; the message says where and why.
class DependencyFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ParsedDependencies;

class AssetBundleDataReader {
 public:
  // Full name -> record; a later record of the same full name replaces the earlier one.
  std::unordered_map<std::string, std::shared_ptr<AssetBundleData>> infoMap;
  // Short name -> full name; only the first record of a short name enters it.
  std::unordered_map<std::string, std::string> shortName2FullName;

  virtual ~AssetBundleDataReader() = default;

  // Parses the whole stream into the maps; the stream is left at its end. A file whose
  // first four bytes are not "ABDT" stores nothing and is no error.
  virtual void Read(std::istream& fs);
  // The same for bytes in memory.
  virtual void ReadBytes(std::span<const std::uint8_t> bytes);

  // The record of a full name, or null.
  std::shared_ptr<AssetBundleData> GetAssetBundleInfo(const std::string& fullName) const;
  // The full name recorded for a short name, or nothing.
  std::optional<std::string> GetFullName(const std::string& shortName) const;
  std::shared_ptr<AssetBundleData> GetAssetBundleInfoByShortName(const std::string& shortName) const;

  // Links every record to the records of its dependencies (dependList).
  void Analyze();
  void Analyze(AssetBundleData& record);

  // The dependency cycles of the records, found on the first call after reading.
  const DependencyCycles& Cycles() const;

  // The form by the first bytes: "ABDT" text, "ABD" + anything else binary; null for a file
  // of 4 bytes or less or one that does not start with "ABD".
  static std::unique_ptr<AssetBundleDataReader> ForFile(std::span<const std::uint8_t> bytes);
  // Chooses the form and reads; never throws. No reader and a failed status when the bytes
  // are no dependency file; a reader (with the records before the damage) and a failed
  // status when reading failed part way; a reader and a good status on success.
  static ParsedDependencies Parse(std::span<const std::uint8_t> bytes);
  // The rest of a stream; DependencyFileError when it cannot be read.
  static std::vector<std::uint8_t> ReadAll(std::istream& fs);

 protected:
  // Stores a finished record by the rules of both forms.
  void Store(std::shared_ptr<AssetBundleData> record);

 private:
  mutable std::optional<DependencyCycles> cycles_;  // of the records stored so far
};

// What Parse read. Both halves are kept because a damaged file still shows the records
// before the damage (shell-pack dep dump prints them, then fails).
struct ParsedDependencies {
  std::unique_ptr<AssetBundleDataReader> reader;  // null when the bytes are no dependency file
  engine::Status status;                          // why reading failed, or success
};

}  // namespace Quenrix::ABSystem
