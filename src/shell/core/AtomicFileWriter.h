#pragma once
// Writes a whole file so that a crash or kill never leaves a half-written file under the
// final name: the old content stays until the new content is complete and durable.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

class AtomicFileWriter {
 public:
  // Writes `bytes` to `path` through `path + ".tmp"`, flushed to disk, renamed over the
  // target, then the directory is synced. Failures throw engine::IOError naming the path and
  // the system's reason; a failed write removes its temporary file and leaves the old file.
  static void WriteAllBytes(const std::string& path, std::span<const std::uint8_t> bytes);
  static void WriteAllBytes(const std::string& path, std::string_view bytes);

  // The temporary file's suffix.
  static constexpr const char* TemporarySuffix = ".tmp";
};

}  // namespace shell
