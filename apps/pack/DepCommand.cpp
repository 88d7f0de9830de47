// shell-pack dep dump FILE: prints the records of a dependency file of either form, sorted
// by full name, one block per record.

#include <algorithm>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>

#include "PackCommands.h"
#include "shell/assetbundles/AssetBundleDataReader.h"

namespace pack {

// Registers "dep" with its "dump" subcommand. The path sits in a shared_ptr because CLI11 fills it
// and runs the callback while parsing, after this function has returned.
void addDepCommand(CLI::App& app) {
  auto file = std::make_shared<std::string>();
  auto* dep = app.add_subcommand("dep", "Inspect dependency files (dep.all)");
  dep->require_subcommand(1);
  auto* dump = dep->add_subcommand("dump", "Print the records of a dependency file (text or binary form)");
  dump->add_option("FILE", *file, "The dependency file")->required()->check(CLI::ExistingFile);
  dump->callback([file] {
    std::ifstream in(*file, std::ios::binary);
    if (!in) throw PackError("cannot read \"" + *file + "\"");
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Two results come back: no reader means nothing could be read and the command stops here,
    // while a reader with a failed status still holds records, which are printed before that
    // status fails the command at the end.
    auto [reader, status] = Quenrix::ABSystem::AssetBundleDataReader::Parse(bytes);
    if (!reader) throw PackError(*file + ": " + status.error());
    // The fourth byte tells the forms apart, 'T' meaning text; the size test keeps the index in
    // range.
    const bool text = bytes.size() > 3 && bytes[3] == 'T';
    // These pointers borrow from the reader's infoMap, so the reader must outlive the printing.
    // Sorting them makes the output independent of the map's own order.
    std::vector<const Quenrix::ABSystem::AssetBundleData*> records;
    for (const auto& [name, record] : reader->infoMap) records.push_back(record.get());
    std::sort(records.begin(), records.end(), [](auto* a, auto* b) { return a->fullName < b->fullName; });
    std::cout << "form: " << (text ? "text" : "binary") << ", records: " << records.size() << "\n";
    for (const auto* r : records) {
      std::cout << "\n" << r->fullName << "\n";
      std::cout << "  debugName: " << r->debugName << "\n";
      std::cout << "  shortName: " << r->shortName << "\n";
      std::cout << "  hash: " << r->hash << "\n";
      std::cout << "  exportType: " << Quenrix::ABSystem::AssetBundleExportTypeName(r->compositeType) << "\n";
      std::cout << "  dependencies: " << r->dependencies.size() << "\n";
      for (const auto& d : r->dependencies) std::cout << "    " << d << "\n";
    }
    // Records before the damage are shown; the damage still fails the command.
    if (!status) throw PackError(*file + ": " + status.error());
  });
}

}  // namespace pack
