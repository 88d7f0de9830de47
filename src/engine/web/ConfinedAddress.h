#pragma once
// Web requests that game scripts make read local files only where scripts may read files:
// a "file://" address, a plain path or the archive of a "jar:file://" address must lie in
// the data directory or the package (engine/storage/Files.h). http(s) addresses are not
// touched. Archives opened by path (bundle archives) follow the same rule.

#include <string>
#include <string_view>

namespace engine {

// Throws ArgumentError naming `what` when `url` is a local read outside those folders.
void checkConfinedAddress(const std::string& url, std::string_view what);
// The same for the path of an archive to open: a file, "ARCHIVE!ENTRY" (every existing
// ARCHIVE part counts, links resolved) or a "jar:file://" address.
void checkConfinedArchivePath(const std::string& path, std::string_view what);

}  // namespace engine
