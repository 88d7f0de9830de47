#pragma once
// What the player shows: a window that draws the engine's frames and feeds its input to the
// engine, or, headless, an off-screen surface that is drawn only for screenshots.
//
// Window input: mouse clicks and touches press and click UI buttons; Escape is the back key;
// Enter presses the confirm button; losing the focus or minimising pauses the application
// and getting them back resumes it; a resize makes the scene follow (ScreenFollow); closing
// the window stops the player. A window that shows nothing new is not drawn again.
//
// Screenshots: at the first frame whose game time reaches a screenshot's seconds, the frame
// is drawn and read back, and its PNG is written by an engine job; finish() waits for the
// files and names every screenshot whose time never came.

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/render/Canvas.h"
#include "engine/render/DisplayWindow.h"
#include "engine/render/Renderer.h"
#include "engine/ui/PointerInput.h"
#include "player/DisplayOptions.h"

namespace engine {
class Engine;
}

namespace player {

class PlayerScreen {
 public:
  struct Hooks {
    std::function<void()> confirm;         // Enter
    std::function<void(bool down)> back;   // Escape pressed or let go
  };

  // A window (`window` true) of the application's screen size titled `title`, or an
  // off-screen surface of that size; null with the reason in `error`.
  static std::unique_ptr<PlayerScreen> open(engine::Engine& engine, bool window, const std::string& title,
                                            std::vector<Screenshot> screenshots, Hooks hooks, std::string& error);
  ~PlayerScreen();

  bool windowed() const { return window_ != nullptr; }
  bool closeRequested() const { return closeRequested_; }
  // Window events, before the frame.
  void beforeFrame();
  // Screenshots that are due, then the window's frame.
  void afterFrame();
  // Waits for the screenshot files (a bounded wait) and logs what never happened.
  void finish();
  // One window event, as beforeFrame hands them over (public for tests).
  void handle(const engine::render::WindowEvent& event);

  engine::render::Renderer& renderer() { return *renderer_; }

 private:
  PlayerScreen(engine::Engine& engine, Hooks hooks) : engine_(engine), hooks_(std::move(hooks)) {}
  void setPaused();
  void takeScreenshots();
  void reportWrites();

  engine::Engine& engine_;
  Hooks hooks_;
  std::unique_ptr<engine::render::DisplayWindow> window_;
  std::unique_ptr<engine::render::Canvas> offscreen_;
  std::unique_ptr<engine::render::Renderer> renderer_;
  engine::ui::PointerInput pointer_;
  std::vector<Screenshot> screenshots_;  // not taken yet, soonest first
  bool closeRequested_ = false;
  bool focusLost_ = false;
  bool minimized_ = false;
  bool paused_ = false;
  int sleepTimeout_ = 0;
  bool sleepTimeoutApplied_ = false;

  // What the screenshot jobs report; guarded by mutex.
  struct Writes {
    std::mutex mutex;
    std::condition_variable done;
    int pending = 0;
    std::vector<std::string> lines;  // log lines for the main thread: "+..." written, "-..." failed
  };
  std::shared_ptr<Writes> writes_ = std::make_shared<Writes>();
};

// The window title for a package path: the folder's name, or a zip's file name without ".zip".
std::string packageTitle(const std::string& packagePath);

}  // namespace player
