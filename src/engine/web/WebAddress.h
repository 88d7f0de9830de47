#pragma once
// The parsed form of a web request's address: an http(s) URL for the network, or a local
// read of a file ("file://" URL or plain path) or of an archive entry
// ("jar:file://ARCHIVE!/ENTRY", ARCHIVE a zip file or a directory).
//
// Local paths in addresses are percent-encoded: parse() decodes "%XX" in them, so a path that
// holds '%' or "!/" must be escaped first (escapePath, archiveEntryUrl). Paths without such
// characters read the same escaped or not.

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
  // A path with every byte outside letters, digits and "-._~/:@$&'()*+,;=" written as %XX
  // ('%', '!', '#', '?', spaces, controls and non-ASCII bytes among them).
  static std::string escapePath(std::string_view path);
  // A "/"-separated relative path for the path of an http(s) URL (RFC 3986): in each segment
  // every byte but letters, digits and "-._~" as %XX, so "a#b.txt", "a?b.txt", "a b.txt" and
  // "100%25.txt" reach the server as those names. The "/" between segments stays.
  static std::string encodePathSegments(std::string_view path);
  // "jar:file://ARCHIVE!/ENTRY" with both parts escaped; parse() gives them back unchanged.
  static std::string archiveEntryUrl(std::string_view archivePath, std::string_view entry);
  bool isLocal() const { return kind == Kind::File || kind == Kind::ArchiveEntry; }
};

}  // namespace engine
