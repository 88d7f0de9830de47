#include "shell/records/ManifestConfig.h"

#include <functional>

#include "engine/core/JsonFields.h"

namespace shell {

std::size_t ManifestConfig::GetHashCode() const {
  return std::hash<std::string>{}(path) ^ std::hash<std::string>{}(md5);
}

std::optional<ManifestList> ManifestList::Parse(std::string_view text, std::string* error, std::string_view source,
                                                std::vector<std::string>* warnings) {
  // Read in one pass: a hot update reads manifests of 100,000 entries, and a document of them
  // would cost several times the records it becomes.
  return engine::readRecordText<ManifestList>(text, error, source, "[ManifestConfig] ", engine::kMaxJsonDepth,
                                             warnings);
}

std::string ManifestList::ToJson() const { return engine::fieldsToJson(*this).dump(); }

}  // namespace shell
