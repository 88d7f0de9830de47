#include "shell/records/ManifestConfig.h"

#include <functional>

#include "engine/core/JsonFields.h"

namespace shell {

std::size_t ManifestConfig::GetHashCode() const {
  return std::hash<std::string>{}(path) ^ std::hash<std::string>{}(md5);
}

engine::Result<ManifestList> ManifestList::Parse(std::string_view text, std::string_view source,
                                                 std::vector<std::string>* warnings) {
  // Read in one pass: a hot update reads manifests of 100,000 entries, and a document of them
  // would cost several times the records it becomes.
  return engine::readRecordText<ManifestList>(text, source, "[ManifestConfig] ", engine::kMaxJsonDepth,
                                             warnings);
}

std::string ManifestList::ToJson() const { return engine::fieldsToJson(*this).dump(); }

}  // namespace shell
