#pragma once
// The build settings: static data that belongs to a build rather than to the code (the script
// password, the RSA keys, the analytics ids), read from one JSON file. Problems are reported by
// key name only; no value ever reaches a message, so secrets stay out of logs.
//
// The player loads the file once at start (Load) and the rest of the shell reads Current().
// Tests install their own object with Install.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

class BuildSettings {
 public:
  // Key of the script cipher: 63 printable ASCII characters. Secret.
  std::string scriptPassword;
  // Public key of the server's pair (<RSAKeyValue> XML, 1024 bits, exponent 65537): texts
  // sent to the server are enciphered with it.
  std::string rsaSendKey;
  // Private key of the client's pair (<RSAKeyValue> XML with every private element, 1024
  // bits): what the server enciphers for the client is deciphered with it. Secret.
  std::string rsaReceiveKey;
  // Umeng application key: 24 lower-case hex digits. Not logged.
  std::string umengAndroidKey;
  // TalkingData application id: 32 upper-case hex digits. Not logged.
  std::string talkingDataAppId;
  // Endpoint of the custom analytics events: "" (none) or an http:// or https:// URL.
  std::string customAnalyticsUrl;
  // Optional. Public key (<RSAKeyValue> XML, 1024 bits or more, exponent 65537) of the pair
  // whose private half signs hotfix chunks; when set, a chunk runs only with a valid
  // signature. "" (or absent): chunks run unchecked.
  std::string hotfixPublicKey;
  // Optional. Public key (the same form) of the pair whose private half signs the content of
  // hot updates: when set, a manifest is used only with a valid detached signature, a version
  // answer may not move the installed version backwards, and hotfix chunks need a signature
  // under it too unless hotfixPublicKey names another key. "" (or absent): content is trusted
  // as it arrives (docs/content-signing.md).
  std::string contentPublicKey;
  // Optional. The ceiling on the memory the game's scripts take, in MiB (a string of digits
  // in the file, 16 to 65536); past it a script gets Lua's "not enough memory" error.
  std::size_t luaMemoryLimitMiB = DEFAULT_LUA_MEMORY_LIMIT_MIB;
  // Optional. Milliseconds of main-thread work a download task may spend each frame finalising
  // the files that have arrived (a string of digits in the file, 1 to 1000); with it a task
  // finalises as many files a frame as fit (at least one) and starts a fetch as soon as a slot
  // frees. 0 (absent): one file a frame, a slot refilled only by a finalisation.
  int downloadFrameBudgetMs = 0;

  struct LoadResult {
    std::shared_ptr<const BuildSettings> settings;  // null unless every value is present and well formed
    std::vector<std::string> errors;                // one line per problem, naming the key, never its value
    std::vector<std::string> warnings;              // keys that are not known, and the like
    bool ok() const { return settings != nullptr; }
  };

  // A settings file (or text) larger than this is refused unread: 1 MiB, far more than the
  // keys above take.
  static constexpr std::size_t MAX_FILE_BYTES = std::size_t(1) << 20;
  // The scripts' memory ceiling when the file names none: 1 GiB.
  static constexpr std::size_t DEFAULT_LUA_MEMORY_LIMIT_MIB = 1024;
  // The range of downloadFrameBudgetMs when it is given.
  static constexpr int MIN_DOWNLOAD_FRAME_BUDGET_MS = 1, MAX_DOWNLOAD_FRAME_BUDGET_MS = 1000;

  // The names of the required keys above, in file order, and which of them are secrets.
  static const std::vector<std::string_view>& KeyNames();
  // The keys that may be left out.
  static const std::vector<std::string_view>& OptionalKeyNames();
  static bool IsSecret(std::string_view key);

  // Every problem of a settings object, by key name.
  static std::vector<std::string> Validate(const BuildSettings& settings);

  // Reads settings from JSON text or a file; errors name the key (or the file and byte offset
  // for a syntax error) and never quote the content. Only a regular file of at most
  // MAX_FILE_BYTES is read.
  static LoadResult Parse(std::string_view jsonText);
  static LoadResult ReadFile(const std::filesystem::path& path);

  // ReadFile, log every problem ("[BuildSettings] " + path + ": " + problem) and, when the
  // file is good, install the settings as the process-wide ones.
  static LoadResult Load(const std::filesystem::path& path);
  // The same for settings read from elsewhere (an entry of a zipped package); `source` names it.
  static LoadResult LoadText(std::string_view jsonText, const std::string& source);

  // The installed settings; throws engine::InvalidOperationError when none are installed.
  static std::shared_ptr<const BuildSettings> Current();
  static bool IsLoaded();
  // Replaces the process-wide settings (null uninstalls) and returns the previous ones.
  static std::shared_ptr<const BuildSettings> Install(std::shared_ptr<const BuildSettings> settings);

 private:
  static LoadResult Report(LoadResult result, const std::string& source);
};

}  // namespace shell
