#include "support/TestEngine.h"

#include <chrono>
#include <thread>

#include "engine/storage/ArchiveReader.h"
#include "engine/storage/SettingsStore.h"

namespace testsupport {

TestEngine::TestEngine() : dir_("engine") {
  std::filesystem::create_directories(persistent());
  std::filesystem::create_directories(streaming());
  std::filesystem::create_directories(package() / "resources");
  engine_ = std::make_unique<engine::Engine>();
  engine_->app().setPaths({persistent().string(), streaming().string(), package().string()});
  settings_ = std::make_shared<engine::SettingsStore>((dir_.path() / "settings.sqlite3").string());
  engine_->setService(settings_);
  // The package as a directory: built-in resources under resources/, streaming assets under assets/.
  if (auto opened = engine::ArchiveReader::open(package()); opened.archive) engine_->setService(opened.archive);
  engine_->log().addSink([this](engine::LogType type, std::string_view message, std::string_view trace) {
    std::lock_guard lock(linesMutex_);
    lines_.push_back({type, std::string(message), std::string(trace)});
  });
  // Tests drive waiting themselves (runUntilWall), so frames never wait for background work.
  loop_ = std::make_unique<engine::FrameLoop>(*engine_, engine::ClockKind::Virtual, engine::FrameLoop::kVirtualDelta,
                                              std::chrono::milliseconds(0));
}

TestEngine::~TestEngine() {
  loop_.reset();
  engine_.reset();
}

void TestEngine::frames(int count) {
  for (int i = 0; i < count; ++i) loop_->runFrame();
}

bool TestEngine::runUntil(const std::function<bool()>& condition, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    if (condition()) return true;
    loop_->runFrame();
  }
  return condition();
}

bool TestEngine::runUntilWall(const std::function<bool()>& condition, double seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    loop_->runFrame();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return condition();
}

std::vector<LogLine> TestEngine::logLines() const {
  std::lock_guard lock(linesMutex_);
  return lines_;
}

void TestEngine::clearLog() {
  std::lock_guard lock(linesMutex_);
  lines_.clear();
}

bool TestEngine::logged(const std::string& fragment) const {
  std::lock_guard lock(linesMutex_);
  for (auto& l : lines_)
    if (l.message.find(fragment) != std::string::npos) return true;
  return false;
}

int TestEngine::countLogged(const std::string& fragment, engine::LogType type) const {
  std::lock_guard lock(linesMutex_);
  int n = 0;
  for (auto& l : lines_)
    if (l.type == type && l.message.find(fragment) != std::string::npos) ++n;
  return n;
}

}  // namespace testsupport
