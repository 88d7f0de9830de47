#pragma once
// The player's command line. It is a contract: options are added, never changed or removed.

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Log.h"
#include "player/DisplayOptions.h"

namespace player {

// An input or application event delivered at a time of game time (--event SECONDS:NAME).
struct PlayerEvent {
  enum class Kind { BackDown, BackUp, Pause, Resume, Confirm, Quit };
  double seconds = 0;
  Kind kind = Kind::Quit;
  std::string name;  // as written: "back-down", "back-up", "pause", "resume", "confirm", "quit"
};

struct PlayerOptions {
  std::string package;   // directory or zip archive holding assets/ and resources/
  std::string data;      // persistent data directory
  std::string prefs;     // settings store file
  std::string settings;  // build settings (JSON)
  engine::PlatformKind platform = engine::PlatformKind::Device;
  engine::ClockKind clock = engine::ClockKind::Real;
  std::optional<std::string> exitOnLog;
  std::optional<double> exitAfter;
  std::string logFile;
  engine::LogType logLevel = engine::LogType::Info;  // the least level written to the terminal
  bool openUrls = false;
  bool traceUi = false;      // a line "ui <path> <property>=<value>" whenever the shown UI changes
  bool autoConfirm = false;  // click the boot screen's confirm button on every page that shows it
  int screenWidth = 1920;    // the screen in pixels
  int screenHeight = 1080;
  std::optional<std::string> lang;  // preset of the settings string "font"
  std::string sdkAnswers;  // the desktop channel SDK's answers file (docs/sdk-desktop.md)

  // The display (DisplayOptions.h): a window, or headless with an off-screen surface.
  DisplayMode display = DisplayMode::Auto;
  std::vector<Screenshot> screenshots;  // in the order given
  bool startLua = false;             // after the install, start the scripts without the network stages
  std::vector<PlayerEvent> events;   // in the order given; delivered by time, ties in that order
  bool summary = false;              // print the run's summary at the end (RunSummary.h)
};

// "2.5:back-down" -> 2.5, BackDown; false unless SECONDS is as for --exit-after and NAME is known.
bool parseEvent(const std::string& text, PlayerEvent& event);

// "2.5" -> 2.5; false unless the whole text is a finite number, 0 or more.
bool parseSeconds(const std::string& text, double& seconds);

// "1136x640" -> 1136, 640; false unless both are whole numbers from 1 to 100000.
bool parseScreenSize(const std::string& text, int& width, int& height);

struct ParseOutcome {
  std::optional<PlayerOptions> options;  // set when the player should run
  int exitCode = 0;                      // otherwise: 0 after --help, 2 for bad arguments
  std::string output;                    // what to print (help text or the one-line error)
};

// Parses argv; defaults that depend on the machine (data directory, demo package) are filled in.
ParseOutcome parsePlayerOptions(int argc, const char* const* argv);

// Where the player keeps its data when --data is not given.
std::string defaultDataDirectory();

constexpr const char* kAppName = "game-shell";

}  // namespace player
