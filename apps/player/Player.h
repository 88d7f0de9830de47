#pragma once
// The desktop host: builds the engine from the command line's options, writes the log to
// the console (and a file), loads the package and runs the frame loop until the player
// quits, an exit condition is met or Ctrl-C is pressed.

#include <atomic>
#include <memory>
#include <string>

#include "player/PlayerOptions.h"

namespace engine {
class Engine;
class ArchiveReader;
class SettingsStore;
}  // namespace engine

namespace player {

class Player {
 public:
  explicit Player(PlayerOptions options);
  ~Player();

  // Runs until the end; the process's exit status.
  int run();

  // Set from a signal handler: stop after the current frame.
  static void requestStop();

 private:
  bool setUp(std::string& error);
  void installLogSinks();
  void buildFirstScene();

  PlayerOptions options_;
  std::unique_ptr<engine::Engine> engine_;
  std::shared_ptr<engine::ArchiveReader> package_;
  std::shared_ptr<engine::SettingsStore> settings_;
  std::FILE* logFile_ = nullptr;
  std::atomic<bool> exitLogSeen_{false};
};

// Writes one log line the way the console shows it: the level word, a space, the message;
// further lines of the message indented by two spaces.
std::string formatLogLine(std::string_view level, std::string_view message);

}  // namespace player
