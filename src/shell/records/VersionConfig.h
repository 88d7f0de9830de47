#pragma once
// The version file "version" (packaged and persistent copies), the version server's answer,
// and the two enumerations they carry. JSON keys are the member names, case-sensitive:
// unknown keys are ignored, a missing key keeps the default, a key of the wrong type keeps
// the default with a warning in the log. Each record's field table is its one list of
// fields: its JSON reader and writer (and a binding, where there is one) use it.

#include <string>
#include <string_view>

#include "engine/core/RecordFields.h"
#include "engine/core/Result.h"

namespace shell {

// Channel SDK family.
enum class SDKSystem : int {
  CUSTOM = 0,
  YIJIE = 1,
  TENCENT = 2,
  OTHER = 3,
  QUICK = 4,
  GOOGLE = 5,
  QUANMING = 6,
  BTARD = 7,
  XIAO7 = 8,
};

inline constexpr engine::EnumValue<SDKSystem> SDKSystemValues[] = {
    {"CUSTOM", SDKSystem::CUSTOM, "a custom channel SDK"},
    {"YIJIE", SDKSystem::YIJIE, "the YiJie channel SDK"},
    {"TENCENT", SDKSystem::TENCENT, "the Tencent channel SDK"},
    {"OTHER", SDKSystem::OTHER, "another channel SDK"},
    {"QUICK", SDKSystem::QUICK, "the QuickSDK channel SDK"},
    {"GOOGLE", SDKSystem::GOOGLE, "the Google channel SDK"},
    {"QUANMING", SDKSystem::QUANMING, "the QuanMing channel SDK"},
    {"BTARD", SDKSystem::BTARD, "the BTARD channel SDK"},
    {"XIAO7", SDKSystem::XIAO7, "the Xiao7 channel SDK"},
};

enum class SDKLanguage : int {
  Chinese = 1,
  TraditionalChinese = 2,
  English = 3,
  Russian = 4,
  Vietnamese = 5,
  Korean = 6,
};

inline constexpr engine::EnumValue<SDKLanguage> SDKLanguageValues[] = {
    {"Chinese", SDKLanguage::Chinese, "simplified Chinese"},
    {"TraditionalChinese", SDKLanguage::TraditionalChinese, "traditional Chinese"},
    {"English", SDKLanguage::English, "English"},
    {"Russian", SDKLanguage::Russian, "Russian"},
    {"Vietnamese", SDKLanguage::Vietnamese, "Vietnamese"},
    {"Korean", SDKLanguage::Korean, "Korean"},
};

class VersionConfig {
 public:
  // File name of the manifest at the manifest URL.
  static constexpr const char* manifestName = "manifest";

  std::string channel = "";
  std::string platformId = "platformId";
  std::string version = "0.0.0";
  std::string versionUrl = "versionUrl";
  std::string hotfixUrl = "hotUrl";
  SDKSystem sdkSystem = SDKSystem::CUSTOM;
  std::string host = "host";
  std::string port = "80";
  std::string noticeUrl = "noticeUrl";
  bool isRelease = true;
  std::string language = "";  // language code as decimal text
  SDKLanguage Language = SDKLanguage::Chinese;  // kept and written back; nothing reads it

  // In the file's key order.
  static constexpr auto fields() {
    using C = VersionConfig;
    return engine::fieldTable(
        engine::field("channel", &C::channel, "distribution channel id"),
        engine::field("platformId", &C::platformId, "platform id of the package"),
        engine::field("version", &C::version, "dotted version of the installed files"),
        engine::field("versionUrl", &C::versionUrl, "URL of the version check"),
        engine::field("hotfixUrl", &C::hotfixUrl, "URL of the script hotfix check"),
        engine::field("sdkSystem", &C::sdkSystem, "channel SDK family"),
        engine::field("host", &C::host, "game server host"),
        engine::field("port", &C::port, "game server port as text"),
        engine::field("noticeUrl", &C::noticeUrl, "notice page URL"),
        engine::field("isRelease", &C::isRelease, "release build flag"),
        engine::field("language", &C::language, "default language code as decimal text"),
        engine::field("Language", &C::Language, "the language as an SDKLanguage value; kept and written back"));
  }

  // The reason, naming `source`, when the text is not a JSON object.
  static engine::Result<VersionConfig> Parse(std::string_view text, std::string_view source = "version");
  // Compact JSON in the file's key order; enumerations as integers.
  std::string ToJson() const;
};

// The body of the version check's answer.
class VersionConfigForServer {
 public:
  std::string VersionId = "0.0.0";
  std::string ServerListUrl = "serverListUrl";
  std::string ManifestUrl = "manifestUrl";
  std::string ResourceUrl = "resourcePreUrl";
  std::string PlatformId = "platformId";
  std::string HexieVersion = "-1.0.0";
  std::string MinHotFixVersion = "0.0.0";
  std::string FullPackageUrl = "fullVersionUpdateUrl";
  bool HasFullPackageUpdate = true;
  std::string ServerGroup = "";

  static constexpr auto fields() {
    using C = VersionConfigForServer;
    return engine::fieldTable(
        engine::field("VersionId", &C::VersionId, "newest hot-update version"),
        engine::field("ServerListUrl", &C::ServerListUrl, "server list URL"),
        engine::field("ManifestUrl", &C::ManifestUrl, "base URL of the remote manifest"),
        engine::field("ResourceUrl", &C::ResourceUrl, "base URL of the downloadable files"),
        engine::field("PlatformId", &C::PlatformId, "the platform id, echoed"),
        engine::field("HexieVersion", &C::HexieVersion, "the hexie version"),
        engine::field("MinHotFixVersion", &C::MinHotFixVersion, "lowest installed version that may be hot-updated"),
        engine::field("FullPackageUrl", &C::FullPackageUrl, "page or file of the full package"),
        engine::field("HasFullPackageUpdate", &C::HasFullPackageUpdate, "a full package exists for older installs"),
        engine::field("ServerGroup", &C::ServerGroup, "server group"));
  }

  static engine::Result<VersionConfigForServer> Parse(std::string_view text,
                                                      std::string_view source = "version check answer");
  std::string ToJson() const;
};

}  // namespace shell
