/*
 * Moves whole files between memory and disk and reports the failures it detects as PackError with
 * the reason in the text. Writing goes one of two ways: file by file through the atomic writer, or
 * many files through a non-durable sink, followed by one syncOutputs call. loadSettings changes
 * process-wide state, so it must run before code that reads the current BuildSettings.
 */
#include "PackFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "PackCommands.h"
#include "engine/storage/FileSink.h"
#include "shell/core/AtomicFileWriter.h"
#include "shell/core/BuildSettings.h"

namespace pack {

std::string readWholeFile(const std::filesystem::path& path) {
  std::error_code ec;
  // A missing path passes this test and is reported by the failed open below.
  if (std::filesystem::exists(path, ec) && !std::filesystem::is_regular_file(path, ec))
    throw PackError("'" + path.string() + "' is not a regular file");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw PackError("cannot open '" + path.string() + "' for reading");
  std::ostringstream text;
  // Inserting an empty buffer sets the fail bit on text, not on in, so an empty file gives an
  // empty string and no error.
  text << in.rdbuf();
  if (in.bad()) throw PackError("cannot read '" + path.string() + "'");
  return text.str();
}

void writeWholeFile(const std::filesystem::path& path, std::string_view content) {
  try {
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    shell::AtomicFileWriter::WriteAllBytes(path.string(), content);
  } catch (const std::exception& e) {
    throw PackError("cannot write '" + path.string() + "': " + e.what());
  }
}

void writeOutputFile(const std::filesystem::path& path, std::string_view content) {
  engine::FileSink sink;
  engine::FileSink::Options options;
  options.durable = false;
  if (!sink.open(path, options) || !sink.write(content) || !sink.commit()) throw PackError(sink.error());
}

void syncOutputs(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 || ::syncfs(fd) != 0) {
    // Copied before close, which may overwrite errno.
    const std::string why = std::strerror(errno);
    if (fd >= 0) ::close(fd);
    throw PackError("cannot flush '" + folder.string() + "' to disk: " + why);
  }
  ::close(fd);
}

void loadSettings(const std::filesystem::path& path) {
  const auto result = shell::BuildSettings::ReadFile(path);
  std::string problems;
  for (const auto& e : result.errors) problems += "\n  " + e;
  // Install is reached only with a usable result, so a failed load leaves the installed settings
  // as they were.
  if (!result.ok()) throw PackError("the build settings '" + path.string() + "' are not usable:" + problems);
  shell::BuildSettings::Install(result.settings);
}

void addSettingsOption(CLI::App* command, std::string& path) {
  command->add_option("--settings", path, "The build settings (JSON) with the script password")
      ->required()
      ->check(CLI::ExistingFile)
      ->type_name("FILE");
}

}  // namespace pack
