/*
 * Builds an engine over a fresh directory tree and steps it by hand. The constructor connects
 * paths, settings, resources and log capture before creating the frame loop, which the three run
 * methods then advance. Log queries go to the capture, which starts after the services are set, so
 * earlier set-up lines are absent from it.
 */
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
  if (auto opened = engine::ArchiveReader::open(package()); opened) engine_->setService(*opened);
  log_ = std::make_unique<LogCapture>(engine_->log());
  // Tests drive waiting themselves (runUntilWall), so frames never wait for background work.
  loop_ = std::make_unique<engine::FrameLoop>(*engine_, engine::ClockKind::Virtual, engine::FrameLoop::kVirtualDelta,
                                              std::chrono::milliseconds(0));
}

// The loop and the capture both refer to the engine, so they go first. The settings store and the
// directory are members released after this body, once the engine is gone.
TestEngine::~TestEngine() {
  loop_.reset();
  log_.reset();
  engine_.reset();
}

void TestEngine::writeResource(const std::string& name, std::string_view bytes) const {
  writeFile(package() / "resources" / name, std::string(bytes));
}

void TestEngine::writeResource(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
  writeResource(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void TestEngine::frames(int count) {
  for (int i = 0; i < count; ++i) loop_->runFrame();
}

// The condition is tested before each frame and once after the last, so maxFrames = 2 gives up to
// three tests and two frames, and a condition that already holds runs none.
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
    // Gives other threads time to work; the deadline is checked only between frames, so a slow
    // frame can overrun it.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return condition();
}

std::vector<LogLine> TestEngine::logLines() const { return log_->lines(); }

void TestEngine::clearLog() { log_->clear(); }

bool TestEngine::logged(const std::string& fragment) const { return log_->contains(fragment); }

int TestEngine::countLogged(const std::string& fragment, engine::LogType type) const {
  return log_->count(fragment, type);
}

}  // namespace testsupport
