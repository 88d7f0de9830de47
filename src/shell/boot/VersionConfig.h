#pragma once
// The version file "version" (packaged and persistent copies), the version server's answer,
// and the two enumerations they carry. JSON keys are the member names, case-sensitive:
// unknown keys are ignored, a missing key keeps the default, a key of the wrong type keeps
// the default with a warning in the log.

#include <optional>
#include <string>
#include <string_view>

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

enum class SDKLanguage : int {
  Chinese = 1,
  TraditionalChinese = 2,
  English = 3,
  Russian = 4,
  Vietnamese = 5,
  Korean = 6,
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

  // Nothing when the text is not a JSON object (the reason, naming `source`, in error).
  static std::optional<VersionConfig> Parse(std::string_view text, std::string* error = nullptr,
                                            std::string_view source = "version");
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

  static std::optional<VersionConfigForServer> Parse(std::string_view text, std::string* error = nullptr,
                                                     std::string_view source = "version check answer");
  std::string ToJson() const;
};

}  // namespace shell
