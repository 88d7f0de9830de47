// shell-pack bundle DESCRIPTION.json OUT_DIR [--binary]: builds the bundle archives a
// description lists and their dependency file "dep.all" (text form unless --binary).
// The description format is in docs/bundle-archives.md.

#include <iostream>
#include <memory>

#include "PackCommands.h"
#include "shell/assetbundles/BundleBuilder.h"

namespace pack {

void addBundleCommand(CLI::App& app) {
  struct Options {
    std::string description;
    std::string outDir;
    bool binary = false;
  };
  auto o = std::make_shared<Options>();
  auto* cmd = app.add_subcommand("bundle", "Build bundle archives and dep.all from a bundle description");
  cmd->add_option("DESCRIPTION", o->description, "The bundle description (JSON)")->required()->check(CLI::ExistingFile);
  cmd->add_option("OUT_DIR", o->outDir, "Where the archives and dep.all go")->required();
  cmd->add_flag("--binary", o->binary, "Write dep.all in the binary form");
  cmd->callback([o] {
    try {
      auto result = Quenrix::ABSystem::BundleBuilder::Build(o->description, o->outDir, o->binary);
      for (std::size_t i = 0; i < result.records.size(); ++i)
        std::cout << result.records[i].fullName << "  " << result.records[i].debugName << "\n";
      std::cout << result.dependencyFile.string() << "  " << result.records.size() << " bundles, "
                << (o->binary ? "binary" : "text") << " form\n";
    } catch (const std::exception& e) {
      throw PackError(e.what());
    }
  });
}

}  // namespace pack
