// shell-pack update OLD_PACKAGE NEW_CONTENT OUT [--full]: the server side of a hot update
// from the package a client has installed to a new content version (docs/content.md): the
// new manifest, the deferred entries, the files that changed under files/ (the layout the
// client fetches: resource URL + "/" + manifest path), and the answers of the version and
// hotfix checks for every platform. Only what changed is written; the same inputs always
// give the same bytes. With --key the manifest gets its detached signature ("manifest.sig")
// and the hotfix answers their "Signature", under one private key (docs/content-signing.md).

#include <iostream>
#include <map>
#include <memory>

#include "ContentBuild.h"
#include "PackCommands.h"
#include "PackFiles.h"
#include "StagedOutput.h"
#include "engine/storage/ArchiveReader.h"
#include "shell/boot/PatchScene.h"
#include "shell/core/BuildSettings.h"
#include "shell/crypto/Base64.h"
#include "shell/crypto/CryptoError.h"
#include "shell/crypto/EncryptionCreator.h"
#include "shell/crypto/RSAHelper.h"
#include "shell/download/ManifestSignature.h"
#include "shell/records/GameHotfixConfig.h"
#include "shell/records/VersionConfig.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace pack {

namespace {

// What the comparison needs from the installed package: its version, the MD5 text per manifest
// path, and the build settings whose script password must match this run's.
struct OldPackage {
  std::string version;
  std::map<std::string, std::string> md5ByPath;
  std::shared_ptr<const shell::BuildSettings> settings;  // null when the package has none
};

std::string readEntry(const engine::ArchiveReader& package, const std::string& entry, const std::string& what) {
  auto r = package.read(entry);
  if (!r.ok()) throw PackError("the old package has no readable " + what + ": " + r.error);
  return std::string(r.data.begin(), r.data.end());
}

OldPackage readOldPackage(const fs::path& path) {
  auto opened = engine::ArchiveReader::open(path);
  if (!opened) throw PackError("cannot open the old package: " + opened.error());
  const auto& package = **opened;
  OldPackage old;
  auto version = shell::VersionConfig::Parse(readEntry(package, "assets/version", "assets/version"),
                                             path.string() + "!assets/version");
  if (!version) throw PackError(version.error());
  old.version = version->version;
  auto manifest = shell::ManifestList::Parse(readEntry(package, "assets/manifest", "assets/manifest"),
                                             path.string() + "!assets/manifest");
  if (!manifest) throw PackError(manifest.error());
  if (!manifest->assetsList) throw PackError(path.string() + "!assets/manifest has no \"assetsList\"");
  for (const auto& e : *manifest->assetsList)
    if (!old.md5ByPath.emplace(e.path, e.md5).second)
      throw PackError(path.string() + "!assets/manifest lists \"" + e.path + "\" twice");
  if (package.exists("build-settings.json")) {
    auto r = package.read("build-settings.json", shell::BuildSettings::MAX_FILE_BYTES);
    if (r.ok()) old.settings = shell::BuildSettings::Parse(std::string(r.data.begin(), r.data.end())).settings;
  }
  return old;
}

// Overwrites just the fields whose keys are present, so calls can be layered and the later one
// wins. Unlisted names are passed over, but apart from HasFullPackageUpdate a value must be a
// string even then, because get<std::string>() runs before the name is compared and throws on
// another type.
void setAnswerKeys(shell::VersionConfigForServer& a, const Json& keys) {
  for (const auto& [key, value] : keys.items()) {
    if (key == "HasFullPackageUpdate") {
      a.HasFullPackageUpdate = value.get<bool>();
      continue;
    }
    const std::string text = value.get<std::string>();
    if (key == "ServerListUrl") a.ServerListUrl = text;
    else if (key == "ManifestUrl") a.ManifestUrl = text;
    else if (key == "ResourceUrl") a.ResourceUrl = text;
    else if (key == "HexieVersion") a.HexieVersion = text;
    else if (key == "MinHotFixVersion") a.MinHotFixVersion = text;
    else if (key == "FullPackageUrl") a.FullPackageUrl = text;
    else if (key == "ServerGroup") a.ServerGroup = text;
  }
}

// The private key of --key, checked before anything is built: a private key in the XML form
// whose public half is the one that the old package's clients verify with, if they do.
std::string readSigningKey(const std::string& file, const OldPackage& old) {
  const std::string key = readWholeFile(file);
  const std::string probe = "shell-pack update --key";
  try {
    const auto signature = shell::RSAHelper::SignWithKey(probe, key);
    if (old.settings && !old.settings->contentPublicKey.empty() &&
        !shell::RSAHelper::VerifyWithKey(probe, signature, old.settings->contentPublicKey))
      throw PackError("--key " + file + " is not the pair of the old package's \"contentPublicKey\": its clients "
                      "would refuse what it signs");
  } catch (const shell::CryptoError& e) {
    throw PackError("--key " + file + ": " + e.what());
  }
  return key;
}

std::string hotfixAnswer(const ContentDescription& c, const std::string& signingKey) {
  shell::GameHotfixConfig hotfix;
  if (c.csharpHotfix) {
    const std::string source = readWholeFile(*c.csharpHotfix);
    if (source.empty()) throw PackError("'" + c.csharpHotfix->string() + "' is empty; leave \"CSharpHotfix\" out for no chunk");
    hotfix.CSharpHotfix = shell::EncryptionCreator::GetEncryptBytes(source);
  }
  if (c.luaHotfix) hotfix.LuaHotfix = readWholeFile(*c.luaHotfix);
  nlohmann::ordered_json j;
  j["CSharpHotfix"] = hotfix.CSharpHotfix;
  j["LuaHotfix"] = hotfix.LuaHotfix;
  if (!signingKey.empty())
    j["Signature"] = Pellory::RcxCrypto::Base64::ToBase64String(shell::RSAHelper::SignWithKey(hotfix.CSharpHotfix, signingKey));
  try {
    return j.dump();
  } catch (const nlohmann::json::exception&) {
    throw PackError("the hotfix text for the game scripts is not UTF-8");
  }
}

}  // namespace

void addUpdateCommand(CLI::App& app) {
  struct Options {
    std::string oldPackage, content, out, key;
    bool full = false;
  };
  auto o = std::make_shared<Options>();
  auto* cmd = app.add_subcommand("update", "Build the server side of a hot update from an installed package to new content");
  cmd->add_option("OLD_PACKAGE", o->oldPackage, "The package clients have installed (a folder or a zip)")
      ->required()
      ->check(CLI::ExistingPath);
  cmd->add_option("NEW_CONTENT", o->content, "The content folder of the new version (with content.json)")
      ->required()
      ->check(CLI::ExistingPath);
  cmd->add_option("OUT", o->out, "The folder to write the server's files to")->required();
  cmd->add_flag("--full", o->full, "Write every file of the new manifest under files/, not only the changed ones");
  cmd->add_option("--key", o->key,
                  "Sign the manifest (manifest.sig) and the hotfix chunk with this private key (<RSAKeyValue> XML, "
                  "as keygen writes it)")
      ->check(CLI::ExistingFile)
      ->type_name("PRIVATE.xml");
  cmd->callback([o] {
    const ContentDescription content = readContentDescription(o->content);
    const OldPackage old = readOldPackage(o->oldPackage);
    const std::string signingKey = o->key.empty() ? std::string() : readSigningKey(o->key, old);
    if (signingKey.empty() && old.settings && !old.settings->contentPublicKey.empty())
      throw PackError("the old package's build settings carry \"contentPublicKey\": its clients refuse an unsigned "
                      "manifest (sign with --key PRIVATE.xml)");
    const std::string& newVersion = content.version.version;
    const int order = shell::PatchScene::CompareVersion(old.version, newVersion);
    if (order == shell::PatchScene::VERSION_BIGGER)
      throw PackError("the new version " + newVersion + " is older than the old package's " + old.version);

    auto inputs = content.inputs();
    inputs.push_back(o->oldPackage);
    StagedOutput output(o->out, StagedOutput::Kind::Folder, "update " + old.version + " " + newVersion, inputs);
    ScratchDir scratch;
    const BuiltContent built = buildContent(content, scratch.path());
    if (old.settings && old.settings->scriptPassword != shell::BuildSettings::Current()->scriptPassword)
      throw PackError("the build settings' script password differs from the old package's: installed clients could "
                      "not read the new scripts");

    std::cout << "update " << old.version << " -> " << newVersion << " from " << content.file.string() << " over "
              << o->oldPackage << "\n";
    if (order == shell::PatchScene::VERSION_EQUAL)
      std::cout << "  warning: the version is the old package's, so clients on it will not update\n";

    std::size_t changed = 0, added = 0, written = 0;
    std::uint64_t bytes = 0;
    std::vector<shell::ManifestConfig> later;
    for (const auto& entry : built.manifest) {
      auto it = old.md5ByPath.find(entry.path);
      const bool isNew = it == old.md5ByPath.end();
      const bool differs = isNew || it->second != entry.md5;
      if (differs) {
        ++(isNew ? added : changed);
        if (!entry.packToPackage) later.push_back(entry);
      }
      if (!differs && !o->full) continue;
      writeBuiltFile(*built.byManifestPath(entry.path), output.staging() / "files" / entry.path);
      ++written;
      bytes += static_cast<std::uint64_t>(entry.size);
      if (differs)
        std::cout << "  files/" << entry.path << " (" << (isNew ? "added" : "changed")
                  << (entry.packToPackage ? "" : ", deferred") << ")\n";
    }
    std::size_t removed = 0;
    for (const auto& [path, md5] : old.md5ByPath) {
      if (built.byManifestPath(path)) continue;
      ++removed;
      std::cout << "  " << path << " (removed)\n";
    }
    const std::string manifestText = built.manifestText();
    writeOutputFile(output.staging() / "manifest", manifestText);
    std::cout << "  manifest: " << built.manifest.size() << " entries: " << changed << " changed, " << added
              << " added, " << removed << " removed, " << built.manifest.size() - changed - added << " unchanged\n";
    if (!signingKey.empty()) {
      const std::string sigName(shell::manifestsig::kFileName);
      writeOutputFile(output.staging() / sigName, shell::manifestsig::Sign(manifestText, newVersion, signingKey));
      std::cout << "  " << sigName << ": the manifest signed as version " << newVersion << "\n";
    }
    if (!later.empty()) {
      shell::ManifestList list;
      list.assetsList = later;
      writeOutputFile(output.staging() / "manifest_later", list.ToJson());
      std::cout << "  manifest_later: " << later.size() << " deferred entries\n";
    }
    if (o->full) std::cout << "  files/: every file of the manifest (--full)\n";

    const std::string hotfix = hotfixAnswer(content, signingKey);
    for (const auto& [platform, keys] : content.platforms) {
      shell::VersionConfigForServer answer;
      answer.ManifestUrl = "{base}";
      answer.ResourceUrl = "{base}/files";
      answer.ServerListUrl = "{base}/serverlist";
      answer.FullPackageUrl = "{base}/package";
      setAnswerKeys(answer, content.versionAnswer);
      setAnswerKeys(answer, keys);
      answer.VersionId = newVersion;
      answer.PlatformId = platform;
      writeOutputFile(output.staging() / "version" / (platform + ".json"), answer.ToJson());
      writeOutputFile(output.staging() / "hotfix" / (platform + ".json"), hotfix);
      std::cout << "  version/" << platform << ".json: VersionId " << answer.VersionId << ", MinHotFixVersion "
                << answer.MinHotFixVersion << "\n"
                << "  hotfix/" << platform << ".json" << (signingKey.empty() ? "" : " (signed)") << "\n";
    }
    output.commit();
    std::cout << "wrote " << output.target().string() << " (" << written << " files under files/, " << bytes
              << " bytes)\n";
  });
}

}  // namespace pack
