#pragma once
// The parsed form of a web request's address: an http(s) URL for the network, or a local
// read of a file ("file://" URL or plain path) or of an archive entry
// ("jar:file://ARCHIVE!/ENTRY", ARCHIVE a zip file or a directory).

#include <string>
#include <string_view>

namespace engine {

struct WebAddress {
  enum class Kind { Http, File, ArchiveEntry, Invalid };

  Kind kind = Kind::Invalid;
  std::string path;   // File: the file; ArchiveEntry: the archive
  std::string entry;  // ArchiveEntry: the entry name inside the archive
  std::string error;  // Invalid: why

  static WebAddress parse(std::string_view url);
  bool isLocal() const { return kind == Kind::File || kind == Kind::ArchiveEntry; }
};

}  // namespace engine
