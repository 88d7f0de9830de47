/*
 * Turns the display flags and the environment into player settings. addDisplayOptions() records
 * what the command line asks for, resolveDisplayMode() settles Auto from the environment, and
 * checkDisplayOptions() rejects an explicit window request without a display. parseScreenshot()
 * serves both the validator and the callback of --screenshot, so the two agree on what is well
 * formed.
 */
#include "player/DisplayOptions.h"

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <string_view>

#include "player/PlayerOptions.h"

namespace player {

namespace {
bool set(const char* value) { return value && *value; }
}  // namespace

bool parseScreenshot(const std::string& text, Screenshot& shot) {
  // Splits at the first colon, so the file name may contain more: "2.5:a:b.png" gives 2.5 and
  // "a:b.png". "2.5:" is refused for its empty file name.
  const auto colon = text.find(':');
  if (colon == std::string::npos || colon + 1 >= text.size()) return false;
  double seconds = 0;
  if (!parseSeconds(text.substr(0, colon), seconds)) return false;
  shot.seconds = seconds;
  shot.file = text.substr(colon + 1);
  return true;
}

DisplayMode resolveDisplayMode(DisplayMode mode, const char* display, const char* waylandDisplay, const char* ci) {
  if (mode != DisplayMode::Auto) return mode;
  // An empty CI, "false" or "0" does not count as running under CI. With DISPLAY=:0, CI=true gives
  // Headless and CI=0 gives Window.
  const bool underCi = set(ci) && std::string_view(ci) != "false" && std::string_view(ci) != "0";
  return !underCi && (set(display) || set(waylandDisplay)) ? DisplayMode::Window : DisplayMode::Headless;
}

DisplayMode resolveDisplayMode(DisplayMode mode) {
  return resolveDisplayMode(mode, std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"), std::getenv("CI"));
}

void addDisplayOptions(CLI::App& app, PlayerOptions& o) {
  auto* window = app.add_flag_callback(
      "--window", [&o] { o.display = DisplayMode::Window; },
      "open a window that shows the game (the default where DISPLAY or WAYLAND_DISPLAY is set, except under CI)");
  auto* headless = app.add_flag_callback(
      "--headless", [&o] { o.display = DisplayMode::Headless; },
      "no window: the boot screen as a status line on the terminal (the default under CI and without a display)");
  window->excludes(headless);
  app.add_option_function<std::vector<std::string>>(
         "--screenshot",
         [&o](const std::vector<std::string>& values) {
           for (const auto& value : values) {
             Screenshot shot;
             // The result can be ignored: CLI11 runs the validator below on each value before this
             // callback.
             parseScreenshot(value, shot);
             o.screenshots.push_back(std::move(shot));
           }
         },
         "at SECONDS of game time, write what is drawn to FILE as a PNG (repeatable; headless too)")
      ->option_text("SECONDS:FILE")
      ->allow_extra_args(false)
      ->check(CLI::Validator(
          [](std::string& text) {
            Screenshot shot;
            return parseScreenshot(text, shot) ? std::string()
                                               : "expected SECONDS:FILE, for example 2.5:boot.png (seconds: a finite "
                                                 "number, 0 or more)";
          },
          "SECONDS:FILE"));
}

bool checkDisplayOptions(const PlayerOptions& o, std::string& error) {
  // Auto passes unchecked, because it resolves to Headless when neither variable is set.
  if (o.display == DisplayMode::Window && !set(std::getenv("DISPLAY")) && !set(std::getenv("WAYLAND_DISPLAY"))) {
    error = "--window: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    return false;
  }
  return true;
}

}  // namespace player
