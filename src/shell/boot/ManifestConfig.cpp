#include "shell/boot/ManifestConfig.h"

#include <functional>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "shell/boot/JsonRecordReader.h"

namespace shell {

std::size_t ManifestConfig::GetHashCode() const {
  return std::hash<std::string>{}(path) ^ std::hash<std::string>{}(md5);
}

std::optional<ManifestList> ManifestList::Parse(std::string_view text, std::string* error, std::string_view source) {
  auto json = JsonRecordReader::parseObject(text, error, source);
  if (!json) return std::nullopt;
  ManifestList list;
  auto it = json->find("assetsList");
  if (it == json->end() || !it->is_array()) return list;
  list.assetsList.emplace();
  list.assetsList->reserve(it->size());
  for (const auto& entry : *it) {
    if (!entry.is_object()) {
      engine::logWarning("[ManifestConfig] " + std::string(source) + ": an entry of \"assetsList\" is not an object");
      continue;
    }
    ManifestConfig c;
    JsonRecordReader r(entry, source, "[ManifestConfig] ");
    r.text("path", c.path);
    r.integer("size", c.size);
    r.text("md5", c.md5);
    r.flag("packToPackage", c.packToPackage);
    list.assetsList->push_back(std::move(c));
  }
  return list;
}

std::string ManifestList::ToJson() const {
  nlohmann::ordered_json root = nlohmann::ordered_json::object();
  if (assetsList) {
    auto& array = root["assetsList"] = nlohmann::ordered_json::array();
    for (const auto& c : *assetsList) {
      nlohmann::ordered_json e;
      e["path"] = c.path;
      e["size"] = c.size;
      e["md5"] = c.md5;
      e["packToPackage"] = c.packToPackage;
      array.push_back(std::move(e));
    }
  }
  return root.dump();
}

}  // namespace shell
