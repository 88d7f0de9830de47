#include "PackFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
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

void writeFileWithMode(const std::filesystem::path& path, std::string_view content, mode_t mode) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  const std::string tmp = path.string() + ".tmp";
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  auto fail = [&](const char* what) {
    const std::string why = std::strerror(errno);
    if (fd >= 0) ::close(fd);
    ::unlink(tmp.c_str());
    throw PackError(std::string("cannot ") + what + " '" + path.string() + "': " + why);
  };
  if (fd < 0) fail("create");
  if (::fchmod(fd, mode) != 0) fail("protect");
  std::size_t done = 0;
  while (done < content.size()) {
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) fail("write");
    done += std::size_t(n);
  }
  if (::fsync(fd) != 0) fail("flush");
  ::close(fd);
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    const std::string why = std::strerror(errno);
    ::unlink(tmp.c_str());
    throw PackError("cannot write '" + path.string() + "': " + why);
  }
}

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
