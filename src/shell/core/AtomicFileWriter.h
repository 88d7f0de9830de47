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
  // target, then the directory is synced. Failures throw engine::IOError naming the path.
  static void WriteAllBytes(const std::string& path, std::span<const std::uint8_t> bytes);
  static void WriteAllBytes(const std::string& path, std::string_view bytes);
};

}  // namespace shell
