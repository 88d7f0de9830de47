#pragma once
// Zip archives whose bytes depend only on their entries: entries in the order given, one
// fixed time stamp, fixed file attributes, no directory entries. Stored entries suit
// content that is compressed already (archives); the rest is deflated.

#include <filesystem>
#include <string>
#include <vector>

struct zip;

namespace pack {

class ZipWriter {
 public:
  // An entry from bytes held by the writer.
  void addBytes(std::string name, std::string bytes, bool store = false);
  // An entry read from a file when the archive is written.
  void addFile(std::string name, std::filesystem::path source, bool store = false);

  std::size_t size() const { return entries_.size(); }

  // The archive in memory; throws PackError.
  std::string build() const;
  // The archive written to `path` (replaced when it exists); throws PackError.
  void write(const std::filesystem::path& path) const;

 private:
  struct Entry {
    std::string name;
    std::string bytes;
    std::filesystem::path source;  // empty for bytes
    bool store = false;
  };
  void addEntries(::zip* za) const;
  std::vector<Entry> entries_;
};

}  // namespace pack
