#include "shell/boot/ManifestConfig.h"

#include <functional>

#include "engine/core/JsonFields.h"

namespace shell {

std::size_t ManifestConfig::GetHashCode() const {
  return std::hash<std::string>{}(path) ^ std::hash<std::string>{}(md5);
}

std::optional<ManifestList> ManifestList::Parse(std::string_view text, std::string* error, std::string_view source) {
  auto json = engine::parseJsonObject(text, error, source);
  if (!json) return std::nullopt;
  ManifestList list;
  engine::readFields(engine::JsonRecordReader(*json, source, "[ManifestConfig] "), list);
  return list;
}

std::string ManifestList::ToJson() const { return engine::fieldsToJson(*this).dump(); }

}  // namespace shell
