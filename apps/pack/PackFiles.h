#pragma once
// File and settings helpers shared by the shell-pack commands.

#include <CLI/CLI.hpp>

#include <filesystem>
#include <string>
#include <string_view>

namespace pack {

// The whole file; throws PackError naming the path.
std::string readWholeFile(const std::filesystem::path& path);

// Writes through the atomic writer, creating the parent directories; throws PackError.
void writeWholeFile(const std::filesystem::path& path, std::string_view content);

// Loads the build settings and installs them for the process; throws PackError listing every
// problem by key name (never a value).
void loadSettings(const std::filesystem::path& path);

// Adds the common --settings FILE option to a command.
void addSettingsOption(CLI::App* command, std::string& path);

}  // namespace pack
