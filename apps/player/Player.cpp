#include "player/Player.h"

#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "engine/assets/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Input.h"
#include "engine/core/LogText.h"
#include "engine/core/RunRecord.h"
#include "engine/lua/ScriptWatch.h"
#include "engine/sdk/ChannelSdkDesktop.h"
#include "engine/storage/ArchiveReader.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Trace.h"
#include "engine/web/WebAddress.h"
#include "engine/web/WebTransport.h"
#include "player/RunSummary.h"
#include "player/ScreenFollow.h"
#include "shell/app/GameLua.h"
#include "shell/boot/PatchScene.h"
#include "shell/core/BuildSettings.h"
#include "shell/records/VersionConfig.h"
#include "shell/presentation/GameCamera.h"
#include "shell/presentation/SkipQueltLogo.h"

extern char** environ;

namespace fs = std::filesystem;

namespace player {

namespace {
// A template is a small JSON description; anything larger is not one.
constexpr std::uint64_t kMaxTemplateBytes = std::uint64_t(1) << 20;

// Kept outside Player because a signal handler has no object to reach; run tests it between
// frames.
std::atomic<bool> g_stopRequested{false};

// Opens a URL with the desktop's opener: the URL is one argument, never shell text.
void openWithDesktop(const std::string& url) {
  // rfind from position 0 can match only at the start, so this is a prefix test. It is
  // case-sensitive: a scheme in capitals is refused.
  if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
    engine::logWarning("not opening a URL that is not http or https: " + url);
    return;
  }
  pid_t pid = 0;
  const char* argv[] = {"xdg-open", url.c_str(), nullptr};
  // posix_spawnp searches PATH and returns an error number instead of setting errno. The argument
  // array must end in the null pointer.
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) {
    engine::logWarning("cannot start xdg-open for " + url);
    return;
  }
  // A finished child stays a zombie until it is waited for. The detached thread reaps it without
  // holding up the frame loop, and takes the pid by value because the local is gone by then.
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
}

// The canonical form of a path that may not exist yet: its nearest existing parent resolved,
// the rest appended.
fs::path resolved(const fs::path& path) {
  std::error_code ec;
  // Resolving symbolic links lets two spellings of one folder compare equal. If that fails, the
  // next line falls back to an absolute path cleaned up as text alone.
  fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
  if (ec) p = fs::absolute(path, ec).lexically_normal();
  // A trailing slash leaves an empty last element, so "/a/b/" would not equal "/a/b". The second
  // condition leaves a bare "/" as it is.
  if (!p.has_filename() && p.has_relative_path()) p = p.parent_path();
  return p;
}

// True when `inner` is `outer` or lies below it, compared by whole path elements.
bool within(const fs::path& inner, const fs::path& outer) {
  // Reaching the end of outer means that all its elements matched: "/a/b/c" is within "/a/b", but
  // "/a/bc" is not, since "bc" and "b" differ as elements. Equal paths count as within.
  auto [o, i] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
  return o == outer.end();
}

// The default build settings of a zipped package, read only when within the size limit.
void loadZippedSettings(const engine::ArchiveReader& package, const fs::path& packagePath) {
  const std::string entry = "build-settings.json";
  const std::string source = packagePath.string() + "!/" + entry;
  // A missing entry has no size and passes this test; the read below then fails and logs the
  // reason.
  if (const auto size = package.entrySize(entry); size && *size > shell::BuildSettings::MAX_FILE_BYTES) {
    engine::logError("[BuildSettings] " + source + ": larger than 1 MiB, the limit of a build settings file");
    return;
  }
  auto read = package.read(entry, shell::BuildSettings::MAX_FILE_BYTES);
  if (!read.ok()) {
    engine::logError("[BuildSettings] " + read.error);
    return;
  }
  shell::BuildSettings::LoadText(std::string(read.data.begin(), read.data.end()), source);
}

// The message of the store's log line without the store and path it starts with.
std::string storeReason(const std::string& logged) {
  // Cuts after the last quote, colon and space, three characters: "cannot open '/a/b': disk full"
  // becomes "disk full". Text without that mark is returned whole.
  const auto at = logged.rfind("': ");
  return logged.empty() ? "unknown reason" : at == std::string::npos ? logged : logged.substr(at + 3);
}
}  // namespace

// The first-run install removes old copies from the data directory, so the data directory
// and the package must not overlap: neither may hold the other.
bool checkDataDirectory(const fs::path& package, const std::string& data, std::string& error) {
  const fs::path p = resolved(package), d = resolved(data);
  // Equality is tested first because within is also true for equal paths, and the message would
  // then be the wrong one.
  if (d == p)
    error = "--data: " + data + " is the package itself; choose a folder outside the package";
  else if (within(d, p))
    error = "--data: " + data + " lies inside the package " + p.string() + "; choose a folder outside it";
  else if (within(p, d))
    error = "--data: " + data + " holds the package " + p.string() + "; choose a folder that does not";
  // The result is read from the error text, so the caller must pass in an empty string.
  // checkPrefsFile has the same rule.
  return error.empty();
}

// The settings store must be a file in an existing folder (the data directory, made at start,
// counts as existing).
bool checkPrefsFile(const std::string& prefs, const std::string& data, std::string& error) {
  std::error_code ec;
  const fs::path file = fs::absolute(prefs, ec);
  // A file that does not exist yet passes; only a directory in its place is refused. The data
  // directory is compared by path because setUp creates it after this check.
  if (fs::is_directory(file, ec)) {
    error = "--prefs: " + prefs + " is a directory, not a settings store file";
  } else if (const fs::path folder = file.parent_path();
             !fs::is_directory(folder, ec) && resolved(folder) != resolved(data)) {
    error = "--prefs: the folder " + folder.string() + " does not exist";
  }
  return error.empty();
}

std::optional<std::string> readPackageTemplate(const engine::ArchiveReader& package, const std::string& relative) {
  const std::string entry = "resources/" + relative;
  // The size is looked up first so that an oversized entry is not unpacked. A missing entry has no
  // size and ends as nullopt below, without a log line from here.
  if (const auto size = package.entrySize(entry); size && *size > kMaxTemplateBytes) {
    engine::logError("template " + entry + " is larger than 1 MiB; not read");
    return std::nullopt;
  }
  auto read = package.read(entry);
  if (!read.ok()) return std::nullopt;
  return std::string(read.data.begin(), read.data.end());
}

std::string formatLogLine(std::string_view level, std::string_view message) {
  std::string line(level);
  line += ' ';
  // Messages carry text from servers and manifests: no control byte reaches the terminal or
  // the log file raw, only the line breaks of the message's own further lines.
  for (char c : engine::printableText(message, std::string_view::npos, engine::LineBreaks::Kept)) {
    line += c;
    if (c == '\n') line += "  ";
  }
  line += '\n';
  return line;
}

// A script that does not return would keep the frame loop from seeing the flag: the Lua
// watchdog stops it.
void Player::requestStop() {
  g_stopRequested.store(true);
  engine::lua::ScriptWatch::requestStop();
}

Player::Player(PlayerOptions options) : options_(std::move(options)) {}

// The order matters. The trace listener holds this object, so it goes first; the screen was opened
// on the engine, so it goes before it; the log file closes last because the engine's log sink
// writes to it.
Player::~Player() {
  engine::ui::setTraceListener({});
  screen_.reset();
  engine_.reset();
  if (logFile_) std::fclose(logFile_);
}

void Player::writeOutput(const std::string& text) {
  std::lock_guard lock(outputMutex_);
  // Returns to the first column and erases the row, so the text takes the place of the status
  // line, which is then drawn again below. The text should end in a newline, or the status would
  // continue on its row.
  if (!statusText_.empty()) std::fputs("\r\x1b[K", stdout);
  std::fwrite(text.data(), 1, text.size(), stdout);
  if (!statusText_.empty()) std::fwrite(statusText_.data(), 1, statusText_.size(), stdout);
  std::fflush(stdout);
}

void Player::drawStatus(const std::string& text) {
  std::lock_guard lock(outputMutex_);
  // This runs after every frame, so unchanged text is skipped to save terminal output. Both the
  // text and its drawing are covered by the lock, which keeps statusText_ equal to what is on the
  // terminal.
  if (text == statusText_) return;
  std::fputs("\r\x1b[K", stdout);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  statusText_ = text;
}

void Player::installLogSinks() {
  engine_->log().addSink([this](engine::LogType type, std::string_view message, std::string_view) {
    const std::string line = formatLogLine(engine::logTypeName(type), message);
    if (type >= options_.logLevel) writeOutput(line);
    if (logFile_) {
      std::fwrite(line.data(), 1, line.size(), logFile_);
      std::fflush(logFile_);
    }
    if (options_.exitOnLog && message.find(*options_.exitOnLog) != std::string_view::npos) exitLogSeen_.store(true);
  });
}

bool Player::setUp(std::string& error) {
  std::error_code ec;
  // Every argument is checked before anything is created or changed.
  const fs::path packagePath = fs::absolute(options_.package, ec);
  if (!fs::exists(packagePath, ec)) {
    error = "--package: no such directory or zip archive: " + options_.package;
    return false;
  }
  auto opened = engine::ArchiveReader::open(packagePath);
  if (!opened) {
    error = "--package: " + opened.error();
    return false;
  }
  package_ = *opened;
  if (!checkDataDirectory(packagePath, options_.data, error) || !checkPrefsFile(options_.prefs, options_.data, error))
    return false;
  std::optional<engine::ChannelSdkAnswers> sdkAnswers;
  if (!options_.sdkAnswers.empty()) {
    sdkAnswers = engine::ChannelSdkAnswers::readFile(options_.sdkAnswers, error);
    if (!sdkAnswers) {
      error = "--sdk-answers: " + error;
      return false;
    }
  }

  if (!options_.logFile.empty()) {
    if (fs::path(options_.logFile).has_parent_path()) fs::create_directories(fs::path(options_.logFile).parent_path(), ec);
    logFile_ = std::fopen(options_.logFile.c_str(), "ab");
    if (!logFile_) {
      error = "--log-file: cannot open " + options_.logFile;
      return false;
    }
  }
  fs::create_directories(options_.data, ec);
  if (ec) {
    error = "--data: cannot create " + options_.data + ": " + ec.message();
    return false;
  }

  engine_ = std::make_unique<engine::Engine>();
  // The store reports why it cannot open through the log; that reason goes into the error.
  std::string storeError;
  const auto capture = engine_->log().addSink([&storeError](engine::LogType type, std::string_view message, std::string_view) {
    if (type != engine::LogType::Info && storeError.empty()) storeError = message;
  });
  settings_ = std::make_shared<engine::SettingsStore>(options_.prefs);
  engine_->log().removeSink(capture);
  if (!settings_->isOpen()) {
    error = "--prefs: " + options_.prefs + " cannot be used as the settings store (" + storeReason(storeError) + ")";
    return false;
  }
  installLogSinks();
  if (options_.summary) engine_->setService(std::make_shared<engine::RunRecord>());
  if (options_.traceUi)
    engine::ui::setTraceListener([this](const std::string& path, const std::string& property, const std::string& value) {
      writeOutput("ui " + path + " " + property + "=" + value + "\n");
    });
  auto& app = engine_->app();
  app.setScreenSize(options_.screenWidth, options_.screenHeight);
  // Escaped, so a package path holding '%' or "!/" reads back as itself.
  const std::string streaming = package_->isZip() ? engine::WebAddress::archiveEntryUrl(packagePath.string(), "assets")
                                                  : (packagePath / "assets").string();
  app.setPaths({fs::absolute(options_.data).lexically_normal().string(), streaming, packagePath.string()});
  app.setPlatform(options_.platform);
  if (options_.openUrls) app.setUrlOpener(openWithDesktop);

  engine_->setService(settings_);
  if (sdkAnswers) engine::ChannelSdk::install(std::make_shared<engine::ChannelSdkDesktop>(std::move(*sdkAnswers)));
  if (options_.lang) settings_->setString("font", *options_.lang);
  // Problems are logged by key name; the player goes on without the settings.
  if (!options_.settings.empty()) {
    shell::BuildSettings::Load(options_.settings);
  } else if (package_->isZip()) {
    loadZippedSettings(*package_, packagePath);
  } else {
    shell::BuildSettings::Load(packagePath / "build-settings.json");
  }
  engine_->setService(package_);
  // Built-in resources live under resources/ in the package.
  engine_->templates().setReader(
      [package = package_](const std::string& relative) { return readPackageTemplate(*package, relative); });
  return true;
}

// Needs the engine, package and services from setUp, and must run before openScreen and the first
// frame, which use the bootScreen_ made here.
void Player::buildFirstScene() {
  shell::SkipQueltLogo::CancelSplashScreen();
  engine_->log().info("player started: package " + options_.package + ", data " + engine_->app().persistentDataPath());
  // The game's one Lua VM: the boot scene's environment gets the shell's classes.
  shell::GameLua::install(*engine_);
  if (options_.startLua) shell::PatchScene::SetStartLuaAfterInstall(*engine_, true);
  events_ = options_.events;
  // A stable sort keeps the command line's order for equal times, so "1:back-down" followed by
  // "1:back-up" is still a press and then a release.
  std::stable_sort(events_.begin(), events_.end(),
                   [](const PlayerEvent& a, const PlayerEvent& b) { return a.seconds < b.seconds; });
  // The boot scene: the camera first, so its fit is known when the loading picture is scaled.
  auto* cameraObject = engine_->createObject("Main Camera");
  cameraObject->transform().localPosition = {0, 0, -10};
  cameraObject->addComponent<engine::Camera>()->setOrthographicSize(kBootOrthographicSize);
  cameraObject->addComponent<shell::GameCamera>();
  engine_->createObject("PatchScene")->addComponent<shell::PatchScene>();

  bootScreen_ = std::make_unique<BootScreen>(*engine_);
  statusEnabled_ = isatty(STDOUT_FILENO) == 1;
  keyboardEnabled_ = isatty(STDIN_FILENO) == 1;
}

void Player::readKeyboard() {
  pollfd in{STDIN_FILENO, POLLIN, 0};
  // The zero timeout makes poll return at once, so a frame does not wait for input. POLLHUP is let
  // through so that read can report the end of input and switch the keyboard off.
  if (poll(&in, 1, 0) <= 0 || !(in.revents & (POLLIN | POLLHUP))) return;
  char buffer[256];
  const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
  if (n <= 0) {
    keyboardEnabled_ = false;  // end of input
    return;
  }
  for (ssize_t i = 0; i < n; ++i)
    if (buffer[i] == '\n') bootScreen_->confirm();
}

void Player::deliverEvents() {
  const double now = engine_->time().time;
  // Delivers everything due since the last frame: with events at 2.0 and 2.01 and a frame at 2.02,
  // both go out now. The index moves on before the event is handled, so each is delivered once.
  while (nextEvent_ < events_.size() && events_[nextEvent_].seconds <= now) {
    const PlayerEvent& event = events_[nextEvent_++];
    engine_->log().info("[player] event " + event.name + " at " + std::to_string(now) + " s");
    switch (event.kind) {
      case PlayerEvent::Kind::BackDown: engine_->input().setKey(engine::KeyCode::Escape, true); break;
      case PlayerEvent::Kind::BackUp: engine_->input().setKey(engine::KeyCode::Escape, false); break;
      case PlayerEvent::Kind::Pause: engine_->setApplicationPaused(true); break;
      case PlayerEvent::Kind::Resume: engine_->setApplicationPaused(false); break;
      case PlayerEvent::Kind::Confirm:
        if (!bootScreen_->confirm()) engine_->log().warning("[player] event confirm: no confirm button is showing");
        break;
      case PlayerEvent::Kind::Quit: engine_->app().quit(0); break;
    }
  }
}

bool Player::openScreen(std::string& error) {
  const DisplayMode mode = resolveDisplayMode(options_.display);
  // Nothing would be drawn or saved, so screen_ stays null; the other methods test for that.
  if (mode == DisplayMode::Headless && options_.screenshots.empty()) return true;
  PlayerScreen::Hooks hooks;
  // The hooks hold this object and use bootScreen_ and engine_, which is why the destructor drops
  // the screen before the engine.
  hooks.confirm = [this] { bootScreen_->confirm(); };
  // The window's Escape is the back key.
  hooks.back = [this](bool down) { engine_->input().setKey(engine::KeyCode::Escape, down); };
  const bool window = mode == DisplayMode::Window;
  screen_ = PlayerScreen::open(*engine_, window, packageTitle(options_.package), options_.screenshots, hooks, error);
  if (screen_) return true;
  // A window that was only the default gives way to headless running.
  if (window && options_.display == DisplayMode::Auto) {
    engine_->log().warning("[player] no window (" + error + "); running headless");
    // The second attempt and its caller report through the same string, so the reason for the
    // missing window must not linger in it.
    error.clear();
    if (options_.screenshots.empty()) return true;
    screen_ = PlayerScreen::open(*engine_, false, {}, options_.screenshots, hooks, error);
    if (screen_) return true;
  }
  error = (window ? "--window: " : "--screenshot: ") + error;
  return false;
}

bool Player::confirmEventDue() const {
  // Starts at the next undelivered event, so a confirm that has already been sent does not count.
  for (std::size_t i = nextEvent_; i < events_.size(); ++i)
    if (events_[i].kind == PlayerEvent::Kind::Confirm) return true;
  return false;
}

void Player::beforeFrame() {
  deliverEvents();
  if (screen_) screen_->beforeFrame();
  if (keyboardEnabled_) readKeyboard();
  if (autoConfirmAt_ && engine_->time().unscaledTime >= *autoConfirmAt_) {
    autoConfirmAt_.reset();
    const BootScreen::State state = bootScreen_->read();
    // A page that went meanwhile is not pressed; the next confirm page gets its own press.
    if (state.canConfirm && state.page == autoConfirmPage_) {
      ++autoConfirmPresses_;
      std::string line = "[player] auto-confirm on tip page " + std::to_string(state.page);
      if (autoConfirmPresses_ > 1)
        line += " (attempt " + std::to_string(autoConfirmPresses_) + ", after " +
                std::to_string(static_cast<int>(autoConfirmPause_)) + " s)";
      engine_->log().info(line);
      bootScreen_->confirm();
    }
  }
}

void Player::scheduleAutoConfirm(int page) {
  constexpr double kFirstPause = 1, kLongestPause = 30;
  if (page != autoConfirmPage_) {
    // Another confirm page: pressed at once, and its own count of presses starts.
    autoConfirmPage_ = page;
    autoConfirmPresses_ = 0;
    autoConfirmPause_ = 0;
  } else {
    autoConfirmPause_ = autoConfirmPause_ == 0 ? kFirstPause : std::min(kLongestPause, autoConfirmPause_ * 2);
  }
  autoConfirmAt_ = engine_->time().unscaledTime + autoConfirmPause_;
}

// A failed check most often means that nothing serves the address the package was made for (a
// development server that is no longer running, say): say which address that is and what
// serves it, once a run.
void Player::nameTheChecks() {
  const fs::path path = fs::path(engine_->app().persistentDataPath()) / "version";
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  const auto installed = shell::VersionConfig::Parse(text.str(), path.string());
  if (!installed) return;
  engine_->log().info("[player] the checks go to " + engine::printableText(installed->versionUrl, 200) + " and " +
                      engine::printableText(installed->hotfixUrl, 200) +
                      " (the installed version file's \"versionUrl\" and \"hotfixUrl\"): a server must answer there "
                      "(./dev run starts a development server and prints how to start one by hand; docs/devserver.md), "
                      "or package again with shell-pack package --server URL");
}

void Player::afterFrame() {
  if (screen_) screen_->afterFrame();
  const BootScreen::State state = bootScreen_->read();
  // A confirm page that is still (or again) showing after a press gets the next one: a retry
  // that failed within the frame shows no other page in between.
  if (options_.autoConfirm && state.canConfirm && (!autoConfirmAt_ || autoConfirmPage_ != state.page))
    scheduleAutoConfirm(state.page);
  if (state.page == shell::PatchScene::CHECK_VERSION_ERROR && !checksNamed_) {
    checksNamed_ = true;
    nameTheChecks();
  }
  // Nothing can press the button: say so once per page rather than wait without a word.
  const bool pressComing = autoConfirmAt_.has_value() || keyboardEnabled_ || (screen_ && screen_->windowed()) ||
                           confirmEventDue();
  if (state.canConfirm && !pressComing && waitNoticed_.insert(state.page).second) {
    engine_->log().info("[player] tip page " + std::to_string(state.page) +
                        " waits for its confirm button, which nothing here presses (no terminal, no window, no "
                        "--auto-confirm or --event confirm)");
  }
  if (statusEnabled_) {
    winsize size{};
    int columns = ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
    drawStatus(formatStatusLine(state, columns - 1));
  }
}

int Player::run() {
  std::string error;
  if (!setUp(error)) {
    std::cerr << "shell-player: " << error << "\n";
    return 2;
  }
  buildFirstScene();
  if (!openScreen(error)) {
    std::cerr << "shell-player: " << error << "\n";
    engine_->shutdown();
    return 1;
  }

  const auto wallStart = std::chrono::steady_clock::now();
  engine::FrameLoop loop(*engine_, options_.clock);
  int status = 0;
  for (;;) {
    if (exitLogSeen_.load()) break;
    if (screen_ && screen_->closeRequested()) {
      engine_->log().info("player stopped: the window was closed");
      break;
    }
    if (g_stopRequested.load()) {
      engine_->log().info("player stopped by interrupt");
      break;
    }
    if (engine_->app().quitRequested()) {
      status = engine_->app().exitCode();
      break;
    }
    if (options_.exitAfter && engine_->time().time >= *options_.exitAfter) {
      status = options_.exitOnLog ? 1 : 0;
      if (options_.exitOnLog) engine_->log().error("exit-after reached without the log line \"" + *options_.exitOnLog + "\"");
      break;
    }
    beforeFrame();
    loop.runFrame();
    afterFrame();
  }
  // Stages still running end here, before the shutdown closes what they wait for.
  const double endTime = engine_->time().unscaledTime;
  if (screen_) screen_->finish();
  engine_->shutdown();
  if (statusEnabled_) {
    std::lock_guard lock(outputMutex_);
    if (!statusText_.empty()) std::fputs("\n", stdout);
    statusText_.clear();
    std::fflush(stdout);
  }
  if (auto* record = engine_->service<engine::RunRecord>()) {
    RunTotals totals;
    totals.endTime = endTime;
    totals.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    if (auto* web = engine_->service<engine::WebTransport>()) totals.bytesDownloaded = web->bytesReceived();
    // Stage notes carry server text (the version a hot update went to): escaped like log lines.
    const std::string text =
        engine::printableText(formatRunSummary(*record, totals), std::string_view::npos, engine::LineBreaks::Kept);
    writeOutput(text);
    if (logFile_) {
      std::fwrite(text.data(), 1, text.size(), logFile_);
      std::fflush(logFile_);
    }
  }
  return status;
}

}  // namespace player
