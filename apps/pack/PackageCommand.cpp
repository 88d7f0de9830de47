// shell-pack package CONTENT_DIR OUT [--zip] [--plain-scripts] [--strict]: builds the package of one content version
// (docs/content.md): a folder with assets/, resources/ and the build settings, or the same
// as one zip. The same content always gives the same bytes.

#include <algorithm>
#include <iostream>
#include <memory>

#include "ContentBuild.h"
#include "PackCommands.h"
#include "PlainScripts.h"
#include "ScriptLint.h"
#include "ServerAddress.h"
#include "StagedOutput.h"
#include "ZipWriter.h"

namespace fs = std::filesystem;

namespace pack {

void addPackageCommand(CLI::App& app) {
  struct Options {
    std::string content, out;
    bool zip = false, strict = false;
    bool plainScripts = false;
    std::optional<std::string> server, game;
  };
  auto o = std::make_shared<Options>();
  auto* cmd = app.add_subcommand("package", "Build the package of a content folder (docs/content.md)");
  cmd->add_option("CONTENT_DIR", o->content, "The content folder (with content.json), or the description itself")
      ->required()
      ->check(CLI::ExistingPath);
  cmd->add_option("OUT", o->out, "The package folder to write (or the zip file with --zip)")->required();
  cmd->add_flag("--zip", o->zip, "Write the package as one zip file");
  cmd->add_flag("--plain-scripts", o->plainScripts,
                "Also write the scripts in plain text under LuaPath/, where shell-player --platform editor reads them");
  cmd->add_option("--server", o->server,
                  "Point the version record's versionUrl and hotfixUrl (and an http(s) noticeUrl) at this server; "
                  "their paths stay")
      ->option_text("http://HOST:PORT");
  cmd->add_option("--game-server", o->game, "Set the version record's game connection (host and port)")
      ->option_text("HOST:PORT");
  cmd->add_flag("--strict", o->strict, "Refuse the package when luacheck finds anything in the scripts (or is missing)");
  cmd->callback([o] {
    std::optional<std::string> origin;
    std::optional<std::pair<std::string, std::string>> game;
    std::string error;
    if (o->server && !parseServerOrigin(*o->server, origin.emplace(), error)) throw PackError("--server: " + error);
    if (o->game && !parseGameAddress(*o->game, game.emplace().first, game->second, error))
      throw PackError("--game-server: " + error);
    ContentDescription content = readContentDescription(o->content);
    applyServerAddress(content.version, origin, game);
    lintScripts(content, o->strict);  // luacheck, when installed (ScriptLint.h)
    StagedOutput output(o->out, o->zip ? StagedOutput::Kind::File : StagedOutput::Kind::Folder,
                        "package " + content.version.version, content.inputs());
    ScratchDir scratch;
    const BuiltContent built = buildContent(content, scratch.path());

    std::vector<BuiltFile> plain;
    if (o->plainScripts) plain = plainScriptFiles(built);
    std::vector<const BuiltFile*> written;
    for (const auto& f : built.files) written.push_back(&f);
    for (const auto& f : plain) written.push_back(&f);
    std::stable_sort(written.begin(), written.end(),
                     [](const BuiltFile* a, const BuiltFile* b) { return a->packagePath < b->packagePath; });

    std::uint64_t bytes = 0;
    std::size_t count = 0;
    if (o->zip) {
      ZipWriter zip;
      for (const auto* file : written) {
        const BuiltFile& f = *file;
        if (f.packagePath.empty()) continue;
        if (f.source.empty())
          zip.addBytes(f.packagePath, f.bytes, f.store);
        else
          zip.addFile(f.packagePath, f.source, f.store);
        bytes += static_cast<std::uint64_t>(f.size);
        ++count;
      }
      zip.write(output.staging());
    } else {
      for (const auto* file : written) {
        const BuiltFile& f = *file;
        if (f.packagePath.empty()) continue;
        writeBuiltFile(f, output.staging() / f.packagePath);
        bytes += static_cast<std::uint64_t>(f.size);
        ++count;
      }
    }
    output.commit();

    std::cout << "package " << built.version << " from " << content.file.string() << "\n"
              << "  assets/version\n"
              << "  assets/manifest: " << built.manifest.size() << " entries, " << built.deferred << " deferred\n"
              << "  assets/LuaPath.zip: " << built.scripts << " scripts\n"
              << "  assets/AssetBundles: " << built.bundles << " bundles, dep.all ("
              << (built.binaryDependencyFile ? "binary" : "text") << " form), AssetBundles, AssetBundles.manifest\n"
              << "  assets: " << built.downloadable << " downloadable files\n"
              << "  resources: " << built.resources << " files\n"
              << "  build-settings.json\n";
    if (o->plainScripts) std::cout << "  LuaPath: " << plain.size() << " plain scripts (--platform editor)\n";
    // The boot scene builds its screen from this UI package; without it the player draws nothing.
    const char* bootScreen = "resources/PreloadAssets/UI/Patch.ui.json";
    if (std::none_of(built.files.begin(), built.files.end(), [&](const BuiltFile& f) { return f.packagePath == bootScreen; }))
      std::cout << "  warning: no " << bootScreen << ", the boot screen's UI package: the player would show no boot "
                << "screen (\"UI package not found\"); shell-pack new writes one\n";
    std::cout << "wrote " << output.target().string() << (o->zip ? " (zip, " : " (") << count << " files, " << bytes
              << " bytes)\n";
  });
}

}  // namespace pack
