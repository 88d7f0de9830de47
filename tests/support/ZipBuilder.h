#pragma once
// Builds zip files for tests from named entries, directory entries included. Names are
// written exactly as given, so tests can make archives with unsafe names ("../evil").

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

class ZipBuilder {
 public:
  ZipBuilder& add(std::string name, std::string content);
  ZipBuilder& add(std::string name, std::vector<std::uint8_t> content);
  // A directory entry; a trailing '/' is added when missing.
  ZipBuilder& addDirectory(std::string name);
  // Entries are deflated unless stored is set (stored entries can be read in place).
  ZipBuilder& stored(bool on = true);

  // Writes the archive, replacing any file at path; throws std::runtime_error on failure.
  void write(const std::filesystem::path& path) const;

 private:
  struct Entry {
    std::string name;
    std::vector<std::uint8_t> content;
    bool directory = false;
  };
  std::vector<Entry> entries_;
  bool stored_ = false;
};

}  // namespace testsupport
