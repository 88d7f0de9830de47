#pragma once
// The start-up step that stops the engine's splash screen: run once at application start,
// before the splash screen, it hands the stop to one background task and returns.

namespace shell {

class SkipQueltLogo {
 public:
  static void CancelSplashScreen();
  // Whether the background task has stopped the splash screen (waits for it to finish).
  static bool SplashScreenStopped();
};

}  // namespace shell
