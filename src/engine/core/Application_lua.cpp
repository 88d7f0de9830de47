// What the application knows about itself, for scripts.

#include <string>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/RecordFields.h"
#include "engine/lua/Publish.h"

namespace engine {

// Gives scripts a class of static members over the engine's application state, with the two enums
// its properties return. Each accessor calls app() when the script uses it, not when it is
// published, so it reads the engine current at that moment and throws InvalidOperationError if
// none is running. Only targetFrameRate and sleepTimeout have a second lambda that writes; paths,
// platform, screen size and reachability are read-only here and change through Application's C++
// setters.
void publishApplication(lua::Publisher& lua) {
  // Static storage keeps the table and its texts valid after this call returns, whatever the
  // publisher retains of them.
  static constexpr EnumValue<PlatformKind> platforms[] = {
      {"Device", PlatformKind::Device, "a phone: scripts are read enciphered from the data directory"},
      {"Editor", PlatformKind::Editor, "the editor: scripts are read as plain files of the package"},
  };
  static constexpr EnumValue<NetworkReachability> reachability[] = {
      {"NotReachable", NetworkReachability::NotReachable, "no connection"},
      {"ViaCarrierDataNetwork", NetworkReachability::ViaCarrierDataNetwork, "through the mobile network"},
      {"ViaLocalAreaNetwork", NetworkReachability::ViaLocalAreaNetwork, "through Wi-Fi or a cable"},
  };
  lua.publishEnum<PlatformKind>("PlatformKind", platforms, "Where the game runs.");
  lua.publishEnum<NetworkReachability>("NetworkReachability", reachability, "How the device reaches the internet.");
  // Path getters return std::string by value, since a lambda's deduced return type drops the
  // reference, so a later setPaths cannot change a string already handed out. Quit() arrives as an
  // empty optional and becomes exit code 0, while Quit(3) passes 3 on.
  lua.publish<Application>("Application", "The running application: its folders, platform, screen, network and life.")
      .staticProperty("persistentDataPath", [] { return app().persistentDataPath(); },
                      "The writable data directory of the game.")
      .staticProperty("streamingAssetsPath", [] { return app().streamingAssetsPath(); },
                      "The package's streaming assets (a folder, or a jar:file:// address inside a zipped package).")
      .staticProperty("dataPath", [] { return app().dataPath(); }, "The package itself.")
      .staticProperty("platform", [] { return app().platform(); }, "Device or Editor.")
      .staticProperty("isEditor", [] { return app().isEditor(); }, "Whether the platform is the editor.")
      .staticProperty("targetFrameRate", [] { return app().targetFrameRate(); }, [](int fps) { app().setTargetFrameRate(fps); },
                      "Frames per second aimed at; -1 is the platform's default.")
      .staticProperty("sleepTimeout", [] { return app().sleepTimeout(); }, [](int t) { app().setSleepTimeout(t); },
                      "Screen sleep: -1 never, -2 the system's setting, or seconds.")
      .staticProperty("screenWidth", [] { return app().screenWidth(); }, "The screen's width in pixels.")
      .staticProperty("screenHeight", [] { return app().screenHeight(); }, "The screen's height in pixels.")
      .staticProperty("internetReachability", [] { return app().internetReachability(); },
                      "How the internet is reached now (NetworkReachability).")
      .staticMethod("OpenURL", [](const std::string& url) { app().openURL(url); },
                    "Opens a URL in the platform's browser (logged; the desktop opens it only when allowed).", {"url"})
      .staticMethod("Quit", [](std::optional<int> code) { app().quit(code.value_or(0)); },
                    "Ends the application after this frame, with an exit code (0 when none).", {"code?"});
}

}  // namespace engine
