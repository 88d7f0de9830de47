// shell-pack encipher-tree --settings FILE SRC_DIR OUT_DIR: every *.lua below SRC_DIR becomes
// OUT_DIR/<same relative path>.lua.txt, the layout of the script archive. Files are written
// complete under their names and flushed to disk together at the end: one sync instead of
// two per script.

#include <algorithm>
#include <iostream>
#include <memory>
#include <vector>

#include "PackCommands.h"
#include "PackFiles.h"
#include "shell/crypto/EncryptionCreator.h"

namespace fs = std::filesystem;

namespace pack {

void addEncipherTreeCommand(CLI::App& app) {
  struct Options {
    std::string settings, src, out;
  };
  auto o = std::make_shared<Options>();
  auto* cmd = app.add_subcommand("encipher-tree", "Encipher every *.lua below SRC_DIR into OUT_DIR as <path>.lua.txt");
  addSettingsOption(cmd, o->settings);
  cmd->add_option("SRC_DIR", o->src, "The folder of Lua sources")->required()->check(CLI::ExistingDirectory);
  cmd->add_option("OUT_DIR", o->out, "The folder to write the enciphered scripts to")->required();
  cmd->callback([o] {
    loadSettings(o->settings);
    // Collect first: OUT_DIR may lie inside SRC_DIR.
    std::vector<fs::path> sources;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(o->src, ec), end; !ec && it != end; it.increment(ec)) {
      if (it->is_regular_file() && it->path().extension() == ".lua") sources.push_back(it->path());
    }
    if (ec) throw PackError("cannot list '" + o->src + "': " + ec.message());
    std::sort(sources.begin(), sources.end());

    int failed = 0;
    for (const auto& file : sources) {
      const fs::path rel = fs::relative(file, o->src);
      const fs::path target = fs::path(o->out) / (rel.string() + ".txt");
      try {
        const std::string source = readWholeFile(file);
        if (source.empty()) throw PackError("the file is empty; an empty script cannot be enciphered");
        writeOutputFile(target, shell::EncryptionCreator::GetEncryptBytes(source));
      } catch (const std::exception& e) {
        std::cerr << "shell-pack: " << file.string() << ": " << e.what() << "\n";
        ++failed;
      }
    }
    if (fs::is_directory(o->out, ec)) syncOutputs(o->out);
    if (failed) throw PackError(std::to_string(failed) + " of " + std::to_string(sources.size()) + " scripts failed");
    std::cout << "enciphered " << sources.size() << " scripts into " << o->out << "\n";
  });
}

}  // namespace pack
