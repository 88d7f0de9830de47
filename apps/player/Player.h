#pragma once
// The desktop host: builds the engine from the command line's options, writes the log to
// the console (and a file), loads the package and runs the frame loop until the player
// quits, an exit condition is met or Ctrl-C is pressed.

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "player/BootScreen.h"
#include "player/PlayerOptions.h"
#include "player/PlayerScreen.h"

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
  // Between frames: Enter presses, the pending automatic confirm; after a frame: the status
  // line and the detection of a new tip page.
  void beforeFrame();
  void afterFrame();
  void nameTheChecks();
  void readKeyboard();
  void scheduleAutoConfirm(int page);
  // The window or the off-screen surface (PlayerScreen); false with the error when the
  // display asked for cannot be had.
  bool openScreen(std::string& error);
  // The --event entries whose time has come, in time order, as the engine's own input and
  // pause events.
  void deliverEvents();
  // An --event confirm is still to come.
  bool confirmEventDue() const;
  // Writes console output, keeping the status line below it.
  void writeOutput(const std::string& text);
  void drawStatus(const std::string& text);

  PlayerOptions options_;
  std::unique_ptr<engine::Engine> engine_;
  std::shared_ptr<engine::ArchiveReader> package_;
  std::shared_ptr<engine::SettingsStore> settings_;
  std::FILE* logFile_ = nullptr;
  std::atomic<bool> exitLogSeen_{false};

  std::unique_ptr<BootScreen> bootScreen_;
  std::mutex outputMutex_;  // guards stdout and statusText_ (the log sink runs on any thread)
  std::string statusText_;  // the status line now drawn, empty when none
  bool statusEnabled_ = false;  // stdout is a terminal
  bool keyboardEnabled_ = false;  // stdin is a terminal
  // --auto-confirm: the press due on a confirm page, the page it is for and the presses made
  // on that page in a row; each press after the first waits twice as long as the one before
  // (1 s, 2 s, 4 s ... 30 s at most), so a check that keeps failing is tried again without
  // flooding the log or the server.
  std::optional<double> autoConfirmAt_;
  double autoConfirmPause_ = 0;
  int autoConfirmPage_ = -1;
  int autoConfirmPresses_ = 0;
  std::set<int> waitNoticed_;  // pages already said to wait for a press nothing gives
  bool checksNamed_ = false;     // the failed checks' addresses were named (nameTheChecks)

  std::unique_ptr<PlayerScreen> screen_;  // null: headless without screenshots
  std::vector<PlayerEvent> events_;  // sorted by time; events_[nextEvent_] is due next
  std::size_t nextEvent_ = 0;
};

// Argument checks of the paths, run before anything is created: false with a one-line error
// naming the option.
bool checkDataDirectory(const std::filesystem::path& package, const std::string& data, std::string& error);
bool checkPrefsFile(const std::string& prefs, const std::string& data, std::string& error);

// The reader of built-in templates: package entry resources/<relative>, nothing when it is
// missing or larger than 1 MiB (logged).
std::optional<std::string> readPackageTemplate(const engine::ArchiveReader& package, const std::string& relative);

// Writes one log line the way the console shows it: the level word, a space, the message;
// further lines of the message indented by two spaces; control bytes other than the line
// breaks and tabs as \xNN.
std::string formatLogLine(std::string_view level, std::string_view message);

}  // namespace player
