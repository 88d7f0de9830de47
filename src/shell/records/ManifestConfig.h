#pragma once
// Manifest records: one downloadable file of a game version (path, size, md5, whether it must
// be present before the game starts), and the list that is the root of every manifest file.
//
// Manifest files are UTF-8 JSON; reading matches keys by exact name, ignores unknown keys and
// leaves missing ones at their defaults; writing is compact with keys in field-table order.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/RecordFields.h"
#include "engine/core/Result.h"

namespace shell {

class ManifestConfig {
 public:
  std::string path;            // relative to the resource base URL and the persistent data directory
  std::int64_t size = 0;       // bytes
  std::string md5;             // compared as text only
  bool packToPackage = false;  // true: needed before the game starts

  // Equal when path and md5 are; size and packToPackage do not count.
  bool Equals(const ManifestConfig& other) const { return path == other.path && md5 == other.md5; }
  bool operator==(const ManifestConfig& other) const { return Equals(other); }
  // Alike for entries that are equal by Equals.
  std::size_t GetHashCode() const;

  static constexpr auto fields() {
    using C = ManifestConfig;
    return engine::fieldTable(
        engine::field("path", &C::path, "path relative to the resource base URL and the persistent data directory"),
        engine::field("size", &C::size, "file size in bytes"),
        engine::field("md5", &C::md5, "MD5 digest of the file, compared as text"),
        engine::field("packToPackage", &C::packToPackage, "true: needed before the game starts"));
  }
};

class ManifestList {
 public:
  // Absent when the text had no "assetsList" array: readers report that as a parse failure.
  std::optional<std::vector<ManifestConfig>> assetsList;

  static constexpr auto fields() {
    return engine::fieldTable(engine::field("assetsList", &ManifestList::assetsList, "the entries, in manifest order"));
  }

  // A list from manifest text, or the reason when the text is not a JSON object. Entries that
  // are not objects are skipped with a warning, and a value of the wrong kind keeps its default
  // with one; given `warnings`, they go there instead of the log.
  // A text of many entries (half a megabyte and up) is read by up to kParseThreads threads, a
  // run of whole entries each.
  static engine::Result<ManifestList> Parse(std::string_view text, std::string_view source = "manifest",
                                            std::vector<std::string>* warnings = nullptr);
  // The same with at most `threads` threads (one: all on the calling thread).
  static engine::Result<ManifestList> ParseUsingThreads(std::size_t threads, std::string_view text,
                                                        std::string_view source = "manifest",
                                                        std::vector<std::string>* warnings = nullptr);
  static constexpr std::size_t kParseThreads = 4;
  // The same with the streaming reader alone (engine::readRecordText): Parse hands it every text
  // its quicker parser is not sure of, so the two agree on every text.
  static engine::Result<ManifestList> ParseStreaming(std::string_view text, std::string_view source = "manifest",
                                                     std::vector<std::string>* warnings = nullptr);
  std::string ToJson() const;
};

}  // namespace shell

template <>
struct std::hash<shell::ManifestConfig> {
  std::size_t operator()(const shell::ManifestConfig& c) const { return c.GetHashCode(); }
};
