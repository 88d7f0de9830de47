#include "shell/boot/VersionConfig.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace shell {

namespace {

using Json = nlohmann::json;

// Reads one key into a field when it is present and of the field's kind.
class Reader {
 public:
  Reader(const Json& object, std::string_view source) : object_(object), source_(source) {}

  void text(const char* key, std::string& field) {
    auto it = object_.find(key);
    if (it == object_.end()) return;
    if (it->is_string())
      field = it->get<std::string>();
    else if (it->is_null())
      field = "";
    else
      wrongType(key, "a string");
  }
  void flag(const char* key, bool& field) {
    auto it = object_.find(key);
    if (it == object_.end()) return;
    if (it->is_boolean())
      field = it->get<bool>();
    else
      wrongType(key, "true or false");
  }
  template <class E>
  void enumeration(const char* key, E& field) {
    auto it = object_.find(key);
    if (it == object_.end()) return;
    if (it->is_number_integer() && it->get<std::int64_t>() >= INT32_MIN && it->get<std::int64_t>() <= INT32_MAX)
      field = static_cast<E>(it->get<int>());
    else
      wrongType(key, "an integer");
  }

 private:
  void wrongType(const char* key, const char* expected) {
    engine::logWarning("[VersionConfig] " + std::string(source_) + ": \"" + key + "\" is not " + expected +
                       "; the default is kept");
  }
  const Json& object_;
  std::string_view source_;
};

std::optional<Json> parseObject(std::string_view text, std::string* error, std::string_view source) {
  Json json = Json::parse(text.begin(), text.end(), nullptr, false);
  if (json.is_discarded() || !json.is_object()) {
    if (error) *error = std::string(source) + (json.is_discarded() ? " is not valid JSON" : " is not a JSON object");
    return std::nullopt;
  }
  return json;
}

}  // namespace

std::optional<VersionConfig> VersionConfig::Parse(std::string_view text, std::string* error, std::string_view source) {
  auto json = parseObject(text, error, source);
  if (!json) return std::nullopt;
  VersionConfig c;
  Reader r(*json, source);
  r.text("channel", c.channel);
  r.text("platformId", c.platformId);
  r.text("version", c.version);
  r.text("versionUrl", c.versionUrl);
  r.text("hotfixUrl", c.hotfixUrl);
  r.enumeration("sdkSystem", c.sdkSystem);
  r.text("host", c.host);
  r.text("port", c.port);
  r.text("noticeUrl", c.noticeUrl);
  r.flag("isRelease", c.isRelease);
  r.text("language", c.language);
  r.enumeration("Language", c.Language);
  return c;
}

std::string VersionConfig::ToJson() const {
  nlohmann::ordered_json j;
  j["channel"] = channel;
  j["platformId"] = platformId;
  j["version"] = version;
  j["versionUrl"] = versionUrl;
  j["hotfixUrl"] = hotfixUrl;
  j["sdkSystem"] = static_cast<int>(sdkSystem);
  j["host"] = host;
  j["port"] = port;
  j["noticeUrl"] = noticeUrl;
  j["isRelease"] = isRelease;
  j["language"] = language;
  j["Language"] = static_cast<int>(Language);
  return j.dump();
}

std::optional<VersionConfigForServer> VersionConfigForServer::Parse(std::string_view text, std::string* error,
                                                                   std::string_view source) {
  auto json = parseObject(text, error, source);
  if (!json) return std::nullopt;
  VersionConfigForServer c;
  Reader r(*json, source);
  r.text("VersionId", c.VersionId);
  r.text("ServerListUrl", c.ServerListUrl);
  r.text("ManifestUrl", c.ManifestUrl);
  r.text("ResourceUrl", c.ResourceUrl);
  r.text("PlatformId", c.PlatformId);
  r.text("HexieVersion", c.HexieVersion);
  r.text("MinHotFixVersion", c.MinHotFixVersion);
  r.text("FullPackageUrl", c.FullPackageUrl);
  r.flag("HasFullPackageUpdate", c.HasFullPackageUpdate);
  r.text("ServerGroup", c.ServerGroup);
  return c;
}

std::string VersionConfigForServer::ToJson() const {
  nlohmann::ordered_json j;
  j["VersionId"] = VersionId;
  j["ServerListUrl"] = ServerListUrl;
  j["ManifestUrl"] = ManifestUrl;
  j["ResourceUrl"] = ResourceUrl;
  j["PlatformId"] = PlatformId;
  j["HexieVersion"] = HexieVersion;
  j["MinHotFixVersion"] = MinHotFixVersion;
  j["FullPackageUrl"] = FullPackageUrl;
  j["HasFullPackageUpdate"] = HasFullPackageUpdate;
  j["ServerGroup"] = ServerGroup;
  return j.dump();
}

}  // namespace shell
