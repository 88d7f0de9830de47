#include "player/PlayerOptions.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace fs = std::filesystem;

namespace player {

std::string defaultDataDirectory() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return (fs::path(xdg) / kAppName).string();
  const char* home = std::getenv("HOME");
  return (fs::path(home && *home ? home : ".") / ".local" / "share" / kAppName).string();
}

namespace {

// The demo package that ./dev run prepares, found relative to this executable.
std::string defaultPackage() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return "build/demo-package";
  return (exe.parent_path() / ".." / ".." / ".." / "demo-package").lexically_normal().string();
}

}  // namespace

ParseOutcome parsePlayerOptions(int argc, const char* const* argv) {
  PlayerOptions o;
  CLI::App app("shell-player: hosts the game shell and runs its frame loop", "shell-player");
  app.option_defaults()->always_capture_default();
  app.add_option("--package", o.package, "the application package: a directory or zip archive with assets/ and resources/ (default: the demo package)");
  app.add_option("--data", o.data, "the persistent data directory, created when missing (default: $XDG_DATA_HOME/" + std::string(kAppName) + ")");
  app.add_option("--prefs", o.prefs, "the settings store file (default: settings.sqlite3 in the data directory)");
  app.add_option("--settings", o.settings, "the build settings JSON (default: build-settings.json in the package)");
  std::map<std::string, engine::PlatformKind> platforms{{"device", engine::PlatformKind::Device},
                                                        {"editor", engine::PlatformKind::Editor}};
  app.add_option("--platform", o.platform, "device or editor (default: device)")
      ->transform(CLI::CheckedTransformer(platforms, CLI::ignore_case));
  std::map<std::string, engine::ClockKind> clocks{{"real", engine::ClockKind::Real},
                                                  {"virtual", engine::ClockKind::Virtual}};
  app.add_option("--clock", o.clock, "real, or virtual: frames of 1/60 s of game time without sleeping (default: real)")
      ->transform(CLI::CheckedTransformer(clocks, CLI::ignore_case));
  app.add_option("--exit-on-log", o.exitOnLog, "exit with status 0 as soon as a log line containing TEXT is written");
  app.add_option("--exit-after", o.exitAfter, "exit after SECONDS of game time: status 0, or 1 when --exit-on-log was not met")
      ->check(CLI::NonNegativeNumber);
  app.add_option("--log-file", o.logFile, "also write the log to FILE");
  app.add_flag("--open-urls", o.openUrls, "hand URLs that the game opens to the desktop's opener");

  ParseOutcome outcome;
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    outcome.output = app.help();
    return outcome;
  } catch (const CLI::ParseError& e) {
    std::string message = e.what();
    if (auto nl = message.find('\n'); nl != std::string::npos) message.resize(nl);
    outcome.output = "shell-player: " + message + " (see --help)\n";
    outcome.exitCode = 2;
    return outcome;
  }
  if (o.package.empty()) o.package = defaultPackage();
  if (o.data.empty()) o.data = defaultDataDirectory();
  if (o.prefs.empty()) o.prefs = (fs::path(o.data) / "settings.sqlite3").string();
  outcome.options = std::move(o);
  return outcome;
}

}  // namespace player
