#include "shell/download/DataDirectoryPath.h"

namespace shell {

engine::Result<std::string> ResolveInDataDirectory(const std::string& base, std::string_view relative) {
  auto refuse = [&](const char* why) -> engine::Result<std::string> {
    return engine::Failure("refused path \"" + std::string(relative) + "\": " + why);
  };
  if (relative.empty()) return refuse("empty");
  if (relative.find('\0') != std::string_view::npos) return refuse("holds a NUL character");
  if (relative.front() == '/') return refuse("absolute");
  std::string_view last;
  std::size_t start = 0;
  while (start <= relative.size()) {
    std::size_t end = relative.find('/', start);
    if (end == std::string_view::npos) end = relative.size();
    last = relative.substr(start, end - start);
    if (last == "..") return refuse("climbs out of the data directory");
    start = end + 1;
  }
  if (last.empty() || last == ".") return refuse("names no file");
  if (base.empty() || base.back() == '/') return base + std::string(relative);
  return base + "/" + std::string(relative);
}

}  // namespace shell
