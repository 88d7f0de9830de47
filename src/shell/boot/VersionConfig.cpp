/*
 * Converts two flat records, the local version file and the version server's answer, between JSON
 * text and typed members. Each Parse copies key after key over a default-built record, and each
 * ToJson writes the members back under the same names. The key strings are spelled out in both
 * directions, so a renamed or added key must change in the matching pair together.
 */
#include "shell/boot/VersionConfig.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "shell/boot/JsonRecordReader.h"

namespace shell {

namespace {
using Json = nlohmann::json;
constexpr std::string_view kLogPrefix = "[VersionConfig] ";
}  // namespace

std::optional<VersionConfig> VersionConfig::Parse(std::string_view text, std::string* error, std::string_view source) {
  auto json = JsonRecordReader::parseObject(text, error, source);
  // Only a text that yields no object ends the parse with nothing, so a returned record may still
  // hold defaults.
  if (!json) return std::nullopt;
  VersionConfig c;
  JsonRecordReader r(*json, source, kLogPrefix);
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
  // This key differs from "language" above only in its capital letter, and the two fill separate
  // members.
  r.enumeration("Language", c.Language);
  return c;
}

std::string VersionConfig::ToJson() const {
  // ordered_json writes keys in the order they are assigned here; the plain json type would sort
  // them by name.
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
  auto json = JsonRecordReader::parseObject(text, error, source);
  if (!json) return std::nullopt;
  VersionConfigForServer c;
  JsonRecordReader r(*json, source, kLogPrefix);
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
  // dump throws if a member holds text that is not valid UTF-8.
  return j.dump();
}

}  // namespace shell
