#pragma once
// The player's display options: --window, --headless and --screenshot SECONDS:FILE.

#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace player {

struct PlayerOptions;

enum class DisplayMode {
  Auto,      // a window where a display is named and not under CI, else headless
  Window,    // a window; a display must be named
  Headless,  // no window: the terminal status line; screenshots from an off-screen surface
};

struct Screenshot {
  double seconds = 0;  // game time
  std::string file;    // a PNG file
};

// "2.5:boot.png" -> 2.5, "boot.png"; false unless the seconds are a finite number of 0 or more
// and a file name follows the first colon.
bool parseScreenshot(const std::string& text, Screenshot& shot);

// Window or headless for `mode`, given the environment's DISPLAY, WAYLAND_DISPLAY and CI
// (null when unset). Auto means a window when a display is named, unless CI is set (and not
// "false" or "0").
DisplayMode resolveDisplayMode(DisplayMode mode, const char* display, const char* waylandDisplay, const char* ci);
// The same with this process's environment.
DisplayMode resolveDisplayMode(DisplayMode mode);

// Adds the options to the command line.
void addDisplayOptions(CLI::App& app, PlayerOptions& options);
// After parsing: --window needs a display; false with the one-line error.
bool checkDisplayOptions(const PlayerOptions& options, std::string& error);

}  // namespace player
