#pragma once
// An engine on a virtual clock with temporary persistent and streaming directories and a
// settings store, that runs frames until a condition holds. The log is captured.
// Built-in resources are files under package()/resources, written with writeResource.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/FrameLoop.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace engine {
class SettingsStore;
}

namespace testsupport {

class TestEngine {
 public:
  TestEngine();
  ~TestEngine();

  engine::Engine& engine() { return *engine_; }
  engine::Engine* operator->() { return engine_.get(); }
  engine::SettingsStore& settings() { return *settings_; }

  const std::filesystem::path& root() const { return dir_.path(); }
  std::filesystem::path persistent() const { return dir_.path() / "persistent"; }
  std::filesystem::path streaming() const { return dir_.path() / "package" / "assets"; }
  std::filesystem::path package() const { return dir_.path() / "package"; }
  // Writes package()/resources/<name>, creating its folders.
  void writeResource(const std::string& name, std::string_view bytes) const;
  void writeResource(const std::string& name, const std::vector<std::uint8_t>& bytes) const;

  // Runs `count` frames of 1/60 s.
  void frames(int count = 1);
  // Runs frames until `condition` holds, at most `maxFrames`; true when it held.
  bool runUntil(const std::function<bool()>& condition, int maxFrames = 600);
  // Runs frames until the condition holds, sleeping a little between frames, for work done
  // on other threads (network, extraction); at most `seconds` of wall time.
  bool runUntilWall(const std::function<bool()>& condition, double seconds = 10);

  // Lines may arrive from other threads (workers log too), so reads take a snapshot.
  std::vector<LogLine> logLines() const;
  bool logged(const std::string& fragment) const;
  int countLogged(const std::string& fragment, engine::LogType type) const;
  void clearLog();

 private:
  TempDir dir_;
  std::unique_ptr<engine::Engine> engine_;
  std::shared_ptr<engine::SettingsStore> settings_;
  std::unique_ptr<engine::FrameLoop> loop_;
  std::unique_ptr<LogCapture> log_;
};

}  // namespace testsupport
