#pragma once
// What the running application knows about itself: its directories, the platform kind,
// frame rate, sleep time-out, screen size, network reachability, opening URLs and quitting.

#include <functional>
#include <optional>
#include <string>

namespace engine {

enum class PlatformKind { Device, Editor };

// How the device reaches the internet, as the platform reports it.
enum class NetworkReachability { NotReachable = 0, ViaCarrierDataNetwork = 1, ViaLocalAreaNetwork = 2 };

class Application {
 public:
  static constexpr int NeverSleep = -1;
  static constexpr int SystemSetting = -2;

  struct Paths {
    std::string persistentDataPath;   // writable, per application
    std::string streamingAssetsPath;  // read-only, inside the package
    std::string dataPath;             // the package itself
  };

  const std::string& persistentDataPath() const { return paths_.persistentDataPath; }
  const std::string& streamingAssetsPath() const { return paths_.streamingAssetsPath; }
  const std::string& dataPath() const { return paths_.dataPath; }
  void setPaths(Paths paths) { paths_ = std::move(paths); }

  PlatformKind platform() const { return platform_; }
  bool isEditor() const { return platform_ == PlatformKind::Editor; }
  void setPlatform(PlatformKind kind) { platform_ = kind; }

  // -1: the platform's default (the real clock then runs at 60 frames per second).
  int targetFrameRate() const { return targetFrameRate_; }
  void setTargetFrameRate(int fps) { targetFrameRate_ = fps; }

  int sleepTimeout() const { return sleepTimeout_; }
  void setSleepTimeout(int timeout) { sleepTimeout_ = timeout; }

  int screenWidth() const { return screenWidth_; }
  int screenHeight() const { return screenHeight_; }
  void setScreenSize(int width, int height) {
    screenWidth_ = width;
    screenHeight_ = height;
  }

  // A desktop is taken to be on its local network; a host or test may say otherwise.
  NetworkReachability internetReachability() const { return reachability_; }
  void setInternetReachability(NetworkReachability reachability) { reachability_ = reachability; }

  // Logs the URL; the desktop opener runs only when one was installed (the player's choice).
  void openURL(const std::string& url);
  void setUrlOpener(std::function<void(const std::string&)> opener) { urlOpener_ = std::move(opener); }

  // Asks the frame loop to stop after the current frame.
  void quit(int exitCode = 0);
  bool quitRequested() const { return quitCode_.has_value(); }
  int exitCode() const { return quitCode_.value_or(0); }

 private:
  Paths paths_;
  PlatformKind platform_ = PlatformKind::Device;
  int targetFrameRate_ = -1;
  int sleepTimeout_ = SystemSetting;
  int screenWidth_ = 1920;
  int screenHeight_ = 1080;
  NetworkReachability reachability_ = NetworkReachability::ViaLocalAreaNetwork;
  std::function<void(const std::string&)> urlOpener_;
  std::optional<int> quitCode_;
};

}  // namespace engine
