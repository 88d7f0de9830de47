#pragma once
// The commands of shell-pack. Each command registers itself on the application in its own
// file (add<Name>Command); main() lists them once. A command reports failure by throwing
// PackError (or any std::exception); main() prints it and exits with status 1.

#include <CLI/CLI.hpp>

#include <stdexcept>

namespace pack {

class PackError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

void addNewCommand(CLI::App& app);
void addEncipherCommand(CLI::App& app);
void addDecipherCommand(CLI::App& app);
void addEncipherTreeCommand(CLI::App& app);
void addKeygenCommand(CLI::App& app);
void addDigestCommand(CLI::App& app);
void addBundleCommand(CLI::App& app);
void addDepCommand(CLI::App& app);
void addPackageCommand(CLI::App& app);
void addUpdateCommand(CLI::App& app);
void addPublishCommand(CLI::App& app);
void addSignCommand(CLI::App& app);
void addApiDocsCommand(CLI::App& app);

}  // namespace pack
