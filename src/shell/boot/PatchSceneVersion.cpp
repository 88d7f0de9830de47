// The boot scene's version stages: the packaged version file, the installed-or-not decision,
// the persistent version file and the comparison of dotted versions.

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/storage/SettingsStore.h"
#include "shell/boot/PatchScene.h"
#include "shell/boot/PatchSceneSupport.h"
#include "shell/core/CoroutineReplacer.h"

namespace shell {

namespace fs = std::filesystem;
using patchscene::boolText;
using patchscene::combine;

namespace {

// Decides at boot whether the packaged files must be installed, then passes the installed version
// on to the remote check. ReadPackagedVersion fills cacheVersionConfig, originalVersionStr and
// platformId, which the language choice and OnCheckLocalVersion depend on. OnCheckLocalVersion
// compares the packaged version with the persistent file and either installs or goes on.
// OnCheckVersion later replaces cacheVersionConfig with the persistent record, so what that field
// means depends on the stage.
std::string_view trim(std::string_view s) {
  const char* space = " \t\r\n\v\f";
  const auto first = s.find_first_not_of(space);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(space) - first + 1);
}

// A version part as a 32-bit decimal integer; an empty part is 0. A part that is no decimal
// number counts as 0, with a warning.
int versionPart(std::string_view part, std::string_view whole) {
  part = trim(part);
  if (part.empty()) return 0;
  // std::from_chars does not accept a leading plus sign, so it is taken off first.
  if (part.front() == '+') part.remove_prefix(1);
  int value = 0;
  auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
  // The end test catches trailing text: "3b" parses as 3 but stops early, so the part counts as 0.
  // A number too large for an int is reported through ec and counts as 0 too.
  if (ec != std::errc() || end != part.data() + part.size()) {
    engine::logWarning("[PatchScene] version part \"" + std::string(part) + "\" of \"" + std::string(whole) +
                       "\" is not a decimal number; it counts as 0");
    return 0;
  }
  return value;
}

// Gives one part more than there are dots, empty ones included: "1..2" becomes "1", "" and "2",
// and an empty text gives one empty part. The parts are views into the argument, which must
// outlive them.
std::vector<std::string_view> splitDots(std::string_view s) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const auto dot = s.find('.', start);
    parts.push_back(s.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return parts;
}

std::optional<std::string> readWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  // Only a read error counts as failure; an empty file gives an empty text and is left to the
  // parser.
  if (in.bad()) return std::nullopt;
  return out.str();
}

std::optional<VersionConfig> readVersionFile(const fs::path& path) {
  auto text = readWholeFile(path);
  if (!text) {
    engine::logError("[PatchScene] cannot read " + path.string());
    return std::nullopt;
  }
  auto config = VersionConfig::Parse(*text, path.string());
  if (!config) {
    engine::logError("[PatchScene] " + config.error());
    return std::nullopt;
  }
  return std::move(*config);
}

// May return null, so callers check it and fall back to their defaults.
engine::SettingsStore* settingsStore() {
  auto* store = engine::SettingsStore::current();
  if (!store) engine::logWarning("[PatchScene] no settings store; settings read as their defaults");
  return store;
}

}  // namespace

// Compares part by part as numbers, so "1.10" is bigger than "1.9", where a text comparison would
// say the opposite. VERSION_EQUAL comes only from texts that are the same after trimming.
int PatchScene::CompareVersion(std::string_view leftStr, std::string_view rightStr) {
  const std::string_view left = trim(leftStr), right = trim(rightStr);
  if (left == right) return VERSION_EQUAL;
  const auto leftParts = splitDots(left), rightParts = splitDots(right);
  for (std::size_t i = 0; i < leftParts.size(); ++i) {
    const int l = versionPart(leftParts[i], left);
    // Parts missing on the right count as 0: "2.1" against "2" compares 1 with 0 and is bigger.
    const int r = i < rightParts.size() ? versionPart(rightParts[i], right) : 0;
    if (l > r) return VERSION_BIGGER;
    if (l < r) return VERSION_SMAILL;
  }
  // Reached when no part of the left differs from the right, as for "1.2" against "1.2.3".
  return VERSION_SMAILL;
}

void PatchScene::LoadLocalVersion() {
  ReadPackagedVersion([this] { ContinueWithLanguage(); });
}

// Runs next whether or not the file could be read, so the callee must check cacheVersionConfig
// itself. It does not run next when the request cannot be sent or the scene is gone.
void PatchScene::ReadPackagedVersion(std::function<void()> next) {
  const std::string path = combine(engine::app().streamingAssetsPath(), "version");
  engine::logInfo("versionPath " + path);
  auto request = engine::WebRequest::get(path);
  if (!TrySendWebRequest(request, "InitGame version request", nullptr)) {
    request->dispose();
    return;
  }
  engine::Handle<PatchScene> self(this);
  CoroutineReplacer::Instance()->AddLoading(request, [self, request, next = std::move(next)] {
    auto* me = self.get();
    if (!me) {
      request->dispose();
      return;
    }
    if (IsSuccess(*request)) {
      if (auto config = VersionConfig::Parse(request->text(), request->url())) {
        me->cacheVersionConfig = *config;
        me->originalVersionStr = config->version;
        me->platformId = config->platformId;
        engine::logInfo("originalVersionStr " + config->version);
      } else {
        engine::logError("load original version error " + config.error());
      }
    } else {
      engine::logError("load original version error " + request->error());
    }
    request->dispose();
    next();
  });
}

// The player's stored "font" setting goes before the packaged record's language; with neither, the
// code stays 0.
void PatchScene::ContinueWithLanguage() {
  std::string code;
  if (auto* store = settingsStore()) code = store->getString("font", "");
  if (code.empty() && cacheVersionConfig) code = cacheVersionConfig->language;
  int lanCode = 0;
  const std::string_view text = trim(code);
  if (!text.empty()) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), lanCode);
    if (ec != std::errc() || end != text.data() + text.size()) {
      engine::logWarning("[PatchScene] language code \"" + code + "\" is not a decimal number; the main branch is used");
      // Needed because from_chars may already have written a value: "12x" leaves 12 here before
      // the end test fails.
      lanCode = 0;
    }
  }
  SwitchLanguage(lanCode);
}

// An empty result covers a missing file as well as an unusable one, and OnCheckLocalVersion
// answers both with an install.
std::string PatchScene::GetCacheVersion() {
  const fs::path path = combine(persisUrl, "version");
  // With an error code, exists does not throw; a path that cannot be examined counts as missing.
  std::error_code ec;
  if (!fs::exists(path, ec)) {
    engine::logInfo("persistent version file dose not exits");
    return "";
  }
  engine::logInfo("persistent version file exits!");
  auto config = readVersionFile(path);
  if (!config) {
    // An unreadable installed version is no version: the packaged files are installed again.
    engine::logWarning("[PatchScene] the persistent version file is unusable; it counts as missing");
    return "";
  }
  return config->version;
}

void PatchScene::OnCheckLocalVersion() {
  if (!cacheVersionConfig) {
    engine::logError("[PatchScene] the packaged version file could not be read; nothing can be installed. Tip page " +
                     std::to_string(INSTALL_FAILED) + ", confirm reads it again");
    SetTipPage(INSTALL_FAILED);
    // Confirm reads the packaged file again and then repeats this whole check, so a read that
    // works the second time carries on normally.
    confirmAction = [this] { ReadPackagedVersion([this] { OnCheckLocalVersion(); }); };
    return;
  }
  if (trim(originalVersionStr).empty()) {
    // Installed under "<platformId>_" it would count as not installed and install on every start.
    engine::logError("[PatchScene] bad version record: the packaged version file has no \"version\"; nothing can be "
                     "installed. Tip page " + std::to_string(INSTALL_FAILED) + ", confirm reads it again");
    SetTipPage(INSTALL_FAILED);
    confirmAction = [this] { ReadPackagedVersion([this] { OnCheckLocalVersion(); }); };
    return;
  }
  // Must come before GetCacheVersion: a rollback can change the installed version, and the
  // decisions below have to see the restored one.
  CheckFailedLaunches();
  const std::string cache = GetCacheVersion();
  if (cache.empty()) {
    engine::logInfo("cache version not found,that was first time open game.");
    isFirstTimeRun = true;
    ClearAndCopyAssets();
    return;
  }
  engine::logInfo(std::string("isFirstTimeRun: ") + boolText(isFirstTimeRun));
  // A newer package replaces the installed files: packaged "1.3.0" over installed "1.2.5" clears
  // and copies.
  if (CompareVersion(originalVersionStr, cache) == VERSION_BIGGER) {
    engine::logInfo("original version was bigger!");
    engine::logInfo("tipController" + std::to_string(CLEAR_OLD_RESOURCE));
    SetTipPage(CLEAR_OLD_RESOURCE);
    engine::Timer::registerTimer(0.5, [this] { ClearAndCopyAssets(); }, {}, false, false, this);
    return;
  }
  engine::logInfo("original version was samller or equal");
  auto* store = settingsStore();
  // The install mark is kept per platform and packaged version, such as "10000_1.2.0". Without a
  // settings store it reads as 0, and the files are copied again.
  const auto installed = store ? store->getInt(platformId + "_" + originalVersionStr, 0) : 0;
  if (installed == 1)
    OnAssetCopyOver();
  else
    ClearAndCopyAssets();
}

void PatchScene::OnCheckVersion() {
  engine::logInfo("on check version ~~~~~~~~~~~~~~");
  SetTipPage(CHECK_VERSION);
  const fs::path path = combine(persisUrl, "version");
  std::error_code ec;
  if (!fs::exists(path, ec)) {
    engine::logInfo("version file dose not exits");
    ShowInstalledVersionUnusable("missing");
    return;
  }
  engine::logInfo("version file exits!");
  auto config = readVersionFile(path);
  if (!config) {
    ShowInstalledVersionUnusable("unusable");
    return;
  }
  // Until here the field may hold the packaged record; the remote check must get the version that
  // is really installed.
  cacheVersionConfig = *config;
  engine::logInfo("game version is " + config->version);
  engine::logInfo("game platform is " + config->platformId);
  engine::logInfo(std::string("is release package ") + boolText(config->isRelease));
  OnCheckRemoteVersion(*cacheVersionConfig);
}

void PatchScene::ShowInstalledVersionUnusable(const std::string& why) {
  // The install wrote it, so the install is what mends it, as a start without it would.
  engine::logError("[PatchScene] the persistent version file is " + why + "; the version cannot be checked. Tip page " +
                   std::to_string(INSTALL_FAILED) + ", confirm installs again from the package");
  SetTipPage(INSTALL_FAILED);
  confirmAction = [this] {
    // Set as for a first start, so the repeated install takes the same state as one begun without
    // a version file.
    isFirstTimeRun = true;
    ClearAndCopyAssets();
  };
}

}  // namespace shell
