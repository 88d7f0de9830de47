#include "PlainScripts.h"

namespace pack {

std::vector<BuiltFile> plainScriptFiles(const BuiltContent& built) {
  std::vector<BuiltFile> files;
  for (const auto& [rel, source] : built.scriptSources) {
    BuiltFile f;
    f.packagePath = "LuaPath/" + rel + ".txt";
    f.source = source;
    std::error_code ec;
    f.size = static_cast<std::int64_t>(std::filesystem::file_size(source, ec));
    files.push_back(std::move(f));
  }
  return files;
}

}  // namespace pack
