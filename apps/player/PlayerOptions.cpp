#include "player/PlayerOptions.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "shell/download/ManifestEntries.h"

namespace fs = std::filesystem;

namespace player {

// An empty variable counts as unset. With HOME=/home/u and no XDG_DATA_HOME the result is
// /home/u/.local/share/ followed by kAppName; without either, the path starts at the current
// directory.
std::string defaultDataDirectory() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return (fs::path(xdg) / kAppName).string();
  const char* home = std::getenv("HOME");
  return (fs::path(home && *home ? home : ".") / ".local" / "share" / kAppName).string();
}

namespace {

// The demo package that ./dev run prepares, found relative to this executable.
std::string defaultPackage() {
  std::error_code ec;
  // On Linux this link names the running executable. From /w/build/x/apps/player/shell-player,
  // three levels above its folder is /w/build, giving /w/build/demo-package. If the link cannot be
  // read, a path relative to the current directory is used.
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return "build/demo-package";
  return (exe.parent_path() / ".." / ".." / ".." / "demo-package").lexically_normal().string();
}

}  // namespace

bool parseSeconds(const std::string& text, double& seconds) {
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up, so "2.5s" fails. from_chars also accepts "inf" and "nan",
  // which the finite test refuses. The caller's value is left alone on failure.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value < 0) return false;
  seconds = value;
  return true;
}

bool parseScreenSize(const std::string& text, int& width, int& height) {
  const auto x = text.find_first_of("xX");
  if (x == std::string::npos) return false;
  auto number = [](std::string_view part, int& out) {
    auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), out);
    // Requires the part to be a whole number from 1 to 100000 with nothing after it. "1x2x3"
    // splits at the first x, and "2x3" then fails because parsing stops at its x.
    return ec == std::errc() && end == part.data() + part.size() && out >= 1 && out <= 100000;
  };
  int w = 0, h = 0;
  // Both parts are parsed into locals first, so a bad height does not leave a changed width
  // behind.
  if (!number(std::string_view(text).substr(0, x), w) || !number(std::string_view(text).substr(x + 1), h)) return false;
  width = w;
  height = h;
  return true;
}

bool parseEvent(const std::string& text, PlayerEvent& event) {
  static const std::map<std::string, PlayerEvent::Kind> kinds{
      {"back-down", PlayerEvent::Kind::BackDown}, {"back-up", PlayerEvent::Kind::BackUp},
      {"pause", PlayerEvent::Kind::Pause},        {"resume", PlayerEvent::Kind::Resume},
      {"confirm", PlayerEvent::Kind::Confirm},    {"quit", PlayerEvent::Kind::Quit}};
  // "2.5:pause" splits at the first colon into 2.5 and "pause". The name must match a key exactly,
  // including its case, and event is written only when both halves are good.
  const auto colon = text.find(':');
  if (colon == std::string::npos) return false;
  double seconds = 0;
  if (!parseSeconds(text.substr(0, colon), seconds)) return false;
  const std::string name = text.substr(colon + 1);
  const auto kind = kinds.find(name);
  if (kind == kinds.end()) return false;
  event = {seconds, kind->second, name};
  return true;
}

ParseOutcome parsePlayerOptions(int argc, const char* const* argv) {
  PlayerOptions o;
  CLI::App app("shell-player: hosts the game shell and runs its frame loop", "shell-player");
  app.add_option("--package", o.package, "the application package: a directory or zip archive with assets/ and resources/ (default: the demo package)")
      ->option_text("PATH");
  app.add_option("--data", o.data, "the persistent data directory, created when missing (default: $XDG_DATA_HOME/" + std::string(kAppName) + ")")
      ->option_text("DIR");
  app.add_option("--prefs", o.prefs, "the settings store file (default: settings.sqlite3 in the data directory)")
      ->option_text("FILE");
  app.add_option("--settings", o.settings, "the build settings JSON (default: build-settings.json in the package)")
      ->option_text("FILE");
  std::map<std::string, engine::PlatformKind> platforms{{"device", engine::PlatformKind::Device},
                                                        {"editor", engine::PlatformKind::Editor}};
  app.add_option("--platform", o.platform, "device or editor (default: device)")
      ->option_text("device|editor")
      ->transform(CLI::CheckedTransformer(platforms, CLI::ignore_case));
  std::map<std::string, engine::ClockKind> clocks{{"real", engine::ClockKind::Real},
                                                  {"virtual", engine::ClockKind::Virtual}};
  app.add_option("--clock", o.clock, "real, or virtual: frames of 1/60 s of game time without sleeping (default: real)")
      ->option_text("real|virtual")
      ->transform(CLI::CheckedTransformer(clocks, CLI::ignore_case));
  app.add_option("--exit-on-log", o.exitOnLog, "exit with status 0 as soon as a log line containing TEXT is written")
      ->option_text("TEXT");
  app.add_option("--exit-after", o.exitAfter, "exit after SECONDS of game time: status 0, or 1 when --exit-on-log was not met")
      ->option_text("SECONDS")
      ->check(CLI::Validator(
          [](std::string& text) {
            double seconds = 0;
            return parseSeconds(text, seconds) ? std::string() : "expected a finite number of seconds, 0 or more";
          },
          "SECONDS"));
  app.add_option("--log-file", o.logFile, "also write the log to FILE")
      ->option_text("FILE");
  std::map<std::string, engine::LogType> levels{
      {"info", engine::LogType::Info}, {"warning", engine::LogType::Warning}, {"error", engine::LogType::Error}};
  app.add_option("--log-level", o.logLevel,
                 "the least level of the lines written to the terminal: info (default), warning or error; the log "
                 "file keeps every line")
      ->option_text("info|warning|error")
      ->transform(CLI::CheckedTransformer(levels, CLI::ignore_case));
  app.add_flag("--open-urls", o.openUrls, "hand URLs that the game opens to the desktop's opener");
  app.add_flag("--trace-ui", o.traceUi, "print a line 'ui <path> <property>=<value>' whenever the shown UI changes");
  app.add_flag("--auto-confirm", o.autoConfirm,
               "click the boot screen's confirm button once, on the next frame, whenever a page that shows it appears");
  std::string screen = "1920x1080";
  app.add_option("--screen", screen, "the screen size in pixels, WIDTHxHEIGHT (default: 1920x1080)")
      ->option_text("WIDTHxHEIGHT")
      ->check(CLI::Validator(
          [](std::string& text) {
            int w = 0, h = 0;
            return parseScreenSize(text, w, h) ? std::string() : "expected WIDTHxHEIGHT, for example 1136x640";
          },
          "WIDTHxHEIGHT"));
  // The codes the boot screen knows, by number or by the name of their UI package branch.
  std::map<std::string, std::string> languages{{"main", "1"}, {"\u4e3b\u5e72", "1"}, {"tc", "2"}, {"en", "3"},
                                               {"rus", "4"},  {"vn", "5"},               {"kor", "6"}};
  app.add_option("--lang", o.lang,
                 "preset the language (the settings string \"font\"): 1 or main, 2 or tc, 3 or en, 4 or rus, 5 or vn, "
                 "6 or kor")
      ->option_text("CODE|BRANCH")
      ->transform(CLI::CheckedTransformer(languages, CLI::ignore_case));
  app.add_option("--sdk-answers", o.sdkAnswers,
                 "how the desktop channel SDK answers logins, payments and the rest (docs/sdk-desktop.md); "
                 "without it every operation succeeds with a desktop user")
      ->option_text("FILE");
  addDisplayOptions(app, o);

  app.add_flag("--start-lua", o.startLua,
               "after the install, skip the network stages and start the scripts (entry \"Main\") with the persistent "
               "version file");
  std::vector<std::string> events;
  app.add_option("--event", events,
                 "at SECONDS of game time deliver NAME: back-down, back-up, pause, resume, confirm or quit (repeatable)")
      ->option_text("SECONDS:NAME")
      ->check(CLI::Validator(
          [](std::string& text) {
            PlayerEvent event;
            return parseEvent(text, event) ? std::string()
                                           : "expected SECONDS:NAME with NAME one of back-down, back-up, pause, "
                                             "resume, confirm, quit";
          },
          "SECONDS:NAME"));

  app.add_flag("--summary", o.summary,
               "at the end, print each boot and game stage with its time, the bytes downloaded and the game "
               "messages sent and received");

  ParseOutcome outcome;
  auto refuse = [&](std::string message) {
    if (auto nl = message.find('\n'); nl != std::string::npos) message.resize(nl);
    outcome.output = "shell-player: " + message + " (see --help)\n";
    outcome.exitCode = 2;
    return outcome;
  };
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    outcome.output = app.help();
    return outcome;
  } catch (const CLI::ParseError& e) {
    return refuse(e.what());
  }
  // An empty path (an unset variable, say) would silently mean the default: another package,
  // or the user's real data.
  for (const auto& [name, value] : {std::pair<const char*, const std::string*>{"--package", &o.package},
                                    {"--data", &o.data},
                                    {"--prefs", &o.prefs},
                                    {"--settings", &o.settings},
                                    {"--sdk-answers", &o.sdkAnswers}})
    if (app.count(name) > 0 && value->empty()) return refuse(std::string(name) + ": must not be empty");
  parseScreenSize(screen, o.screenWidth, o.screenHeight);
  for (const auto& text : events) {
    PlayerEvent event;
    parseEvent(text, event);
    o.events.push_back(event);
  }
  if (o.package.empty()) o.package = defaultPackage();
  if (o.data.empty()) o.data = defaultDataDirectory();
  if (o.prefs.empty()) o.prefs = (fs::path(o.data) / shell::manifestentries::DEFAULT_SETTINGS_FILE).string();
  if (std::string error; !checkDisplayOptions(o, error)) return refuse(error);
  outcome.options = std::move(o);
  return outcome;
}

}  // namespace player
