#pragma once
// File and settings helpers shared by the shell-pack commands.

#include <sys/types.h>

#include <CLI/CLI.hpp>

#include <filesystem>
#include <string>
#include <string_view>

namespace pack {

// The whole of a regular file (a device or pipe would never end); throws PackError naming
// the path.
std::string readWholeFile(const std::filesystem::path& path);

// Writes through the atomic writer (flushed to disk), creating the parent directories;
// throws PackError.
void writeWholeFile(const std::filesystem::path& path, std::string_view content);

// The same without flushing each file, for commands that write many: the file appears under
// its name complete or not at all, and syncOutputs makes all of them durable at once.
void writeOutputFile(const std::filesystem::path& path, std::string_view content);
// Written under a temporary name with its final mode from the start, flushed, then renamed, so
// that a secret is never readable by others, not even for a moment; creates the parent
// directories; throws PackError.
void writeFileWithMode(const std::filesystem::path& path, std::string_view content, mode_t mode);

// Flushes everything written to the file system that holds `folder`, with one call.
void syncOutputs(const std::filesystem::path& folder);

// Loads the build settings and installs them for the process; throws PackError listing every
// problem by key name (never a value).
void loadSettings(const std::filesystem::path& path);

// Adds the common --settings FILE option to a command.
void addSettingsOption(CLI::App* command, std::string& path);

}  // namespace pack
