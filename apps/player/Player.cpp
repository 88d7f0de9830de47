#include "player/Player.h"

#include <spawn.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "engine/core/Engine.h"
#include "engine/core/FrameLoop.h"
#include "engine/storage/ArchiveReader.h"
#include "engine/storage/SettingsStore.h"

extern char** environ;

namespace fs = std::filesystem;

namespace player {

namespace {
std::atomic<bool> g_stopRequested{false};

// Opens a URL with the desktop's opener: the URL is one argument, never shell text.
void openWithDesktop(const std::string& url) {
  if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
    engine::logWarning("not opening a URL that is not http or https: " + url);
    return;
  }
  pid_t pid = 0;
  const char* argv[] = {"xdg-open", url.c_str(), nullptr};
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) {
    engine::logWarning("cannot start xdg-open for " + url);
    return;
  }
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
}
}  // namespace

std::string formatLogLine(std::string_view level, std::string_view message) {
  std::string line(level);
  line += ' ';
  for (char c : message) {
    line += c;
    if (c == '\n') line += "  ";
  }
  line += '\n';
  return line;
}

void Player::requestStop() { g_stopRequested.store(true); }

Player::Player(PlayerOptions options) : options_(std::move(options)) {}

Player::~Player() {
  engine_.reset();
  if (logFile_) std::fclose(logFile_);
}

void Player::installLogSinks() {
  engine_->log().addSink([this](engine::LogType type, std::string_view message, std::string_view) {
    const std::string line = formatLogLine(engine::logTypeName(type), message);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
    if (logFile_) {
      std::fwrite(line.data(), 1, line.size(), logFile_);
      std::fflush(logFile_);
    }
    if (options_.exitOnLog && message.find(*options_.exitOnLog) != std::string_view::npos) exitLogSeen_.store(true);
  });
}

bool Player::setUp(std::string& error) {
  std::error_code ec;
  if (!options_.logFile.empty()) {
    if (fs::path(options_.logFile).has_parent_path()) fs::create_directories(fs::path(options_.logFile).parent_path(), ec);
    logFile_ = std::fopen(options_.logFile.c_str(), "ab");
    if (!logFile_) {
      error = "--log-file: cannot open " + options_.logFile;
      return false;
    }
  }
  const fs::path packagePath = fs::absolute(options_.package, ec);
  if (!fs::exists(packagePath, ec)) {
    error = "--package: no such directory or zip archive: " + options_.package;
    return false;
  }
  auto opened = engine::ArchiveReader::open(packagePath);
  if (!opened.archive) {
    error = "--package: " + opened.error;
    return false;
  }
  package_ = opened.archive;
  fs::create_directories(options_.data, ec);
  if (ec) {
    error = "--data: cannot create " + options_.data + ": " + ec.message();
    return false;
  }
  if (options_.settings.empty()) options_.settings = (packagePath / "build-settings.json").string();

  engine_ = std::make_unique<engine::Engine>();
  installLogSinks();
  auto& app = engine_->app();
  const std::string streaming = package_->isZip() ? "jar:file://" + packagePath.string() + "!/assets"
                                                  : (packagePath / "assets").string();
  app.setPaths({fs::absolute(options_.data).lexically_normal().string(), streaming, packagePath.string()});
  app.setPlatform(options_.platform);
  if (options_.openUrls) app.setUrlOpener(openWithDesktop);

  settings_ = std::make_shared<engine::SettingsStore>(options_.prefs);
  engine_->setService(settings_);
  engine_->setService(package_);
  // Built-in resources live under resources/ in the package.
  engine_->templates().setReader([package = package_](const std::string& relative) -> std::optional<std::string> {
    auto read = package->read("resources/" + relative);
    if (!read.ok()) return std::nullopt;
    return std::string(read.data.begin(), read.data.end());
  });
  return true;
}

void Player::buildFirstScene() {
  // Until the boot scene exists the player runs an empty scene.
  engine_->log().info("player started: package " + options_.package + ", data " + engine_->app().persistentDataPath());
}

int Player::run() {
  std::string error;
  if (!setUp(error)) {
    std::cerr << "shell-player: " << error << "\n";
    return 2;
  }
  buildFirstScene();

  engine::FrameLoop loop(*engine_, options_.clock);
  int status = 0;
  for (;;) {
    if (exitLogSeen_.load()) break;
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
    loop.runFrame();
  }
  engine_->shutdown();
  return status;
}

}  // namespace player
