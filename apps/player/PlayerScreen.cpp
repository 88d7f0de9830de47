#include "player/PlayerScreen.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/render/Image.h"
#include "player/ScreenFollow.h"

namespace fs = std::filesystem;

namespace player {

using engine::render::WindowEvent;

namespace {
// Writing a picture takes well under a second; this only bounds a stuck disk.
constexpr std::chrono::seconds kWriteWait{30};

// std::to_string gives six decimals, so 2.5 arrives as "2.500000" and leaves as "2.5 s"; 3 becomes
// "3." once its zeros are gone, then "3 s".
std::string describe(double seconds) {
  std::string text = std::to_string(seconds);
  while (text.size() > 1 && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text + " s";
}
}  // namespace

std::string packageTitle(const std::string& packagePath) {
  fs::path p = fs::path(packagePath).lexically_normal();
  // A trailing slash survives normalisation and leaves the filename empty: "games/demo/" has to
  // step up to "games/demo" before "demo" can be read.
  if (!p.has_filename()) p = p.parent_path();
  std::string name = p.filename().string();
  // The size test keeps a file named just ".zip" from becoming an empty title.
  if (name.size() > 4 && name.ends_with(".zip")) name.resize(name.size() - 4);
  return name.empty() ? "shell-player" : name;
}

std::unique_ptr<PlayerScreen> PlayerScreen::open(engine::Engine& engine, bool window, const std::string& title,
                                                 std::vector<Screenshot> screenshots, Hooks hooks,
                                                 std::string& error) {
  std::unique_ptr<PlayerScreen> screen(new PlayerScreen(engine, std::move(hooks)));
  auto& app = engine.app();
  engine::render::Canvas* canvas = nullptr;
  if (window) {
    auto opened = engine::render::DisplayWindow::open(title, app.screenWidth(), app.screenHeight());
    if (!opened) {
      error = opened.error();
      return nullptr;
    }
    screen->window_ = std::move(*opened);
    canvas = &screen->window_->canvas();
  } else {
    auto made = engine::render::Canvas::createOffscreen(app.screenWidth(), app.screenHeight());
    if (!made) {
      error = made.error();
      return nullptr;
    }
    screen->offscreen_ = std::move(*made);
    canvas = screen->offscreen_.get();
  }
  screen->renderer_ = std::make_unique<engine::render::Renderer>(*canvas);
  std::stable_sort(screenshots.begin(), screenshots.end(),
                   [](const Screenshot& a, const Screenshot& b) { return a.seconds < b.seconds; });
  screen->screenshots_ = std::move(screenshots);
  engine.log().info(std::string("[player] ") + (window ? "window " : "off-screen surface ") +
                    std::to_string(canvas->width()) + "x" + std::to_string(canvas->height()) + ", drawn by " +
                    canvas->backend());
  // The desktop may have given the window another size than asked for.
  if (window) followScreenSize(engine, canvas->width(), canvas->height());
  return screen;
}

// The renderer goes before the surfaces because it was built on a canvas that one of them owns.
PlayerScreen::~PlayerScreen() {
  // Nothing of ours may run after the screen is gone; the jobs only hold the shared state.
  renderer_.reset();
  offscreen_.reset();
  window_.reset();
}

void PlayerScreen::beforeFrame() {
  if (!window_) return;
  auto events = window_->pollEvents();
  // A drag passes through many sizes within one frame; the scene follows the last one only.
  const auto last = std::find_if(events.rbegin(), events.rend(),
                                 [](const WindowEvent& e) { return e.kind == WindowEvent::Kind::Resized; });
  // Comparing addresses picks out that one resize even if another has the same size. Other events
  // keep their order: resize A, key, resize B is handled as key, resize B.
  for (auto it = events.begin(); it != events.end(); ++it)
    if (it->kind != WindowEvent::Kind::Resized || (last != events.rend() && &*it == &*last)) handle(*it);
  const int timeout = engine_.app().sleepTimeout();
  // The flag forces the first call through: without it, a timeout of 0 would match the field's
  // initial value and never reach the window.
  if (!sleepTimeoutApplied_ || timeout != sleepTimeout_) {
    sleepTimeout_ = timeout;
    sleepTimeoutApplied_ = true;
    window_->allowScreenSaver(timeout != engine::Application::NeverSleep);
  }
}

void PlayerScreen::handle(const WindowEvent& e) {
  switch (e.kind) {
    case WindowEvent::Kind::PointerDown:
      pointer_.press(e.pointer, e.x, e.y);
      break;
    case WindowEvent::Kind::PointerUp:
      pointer_.release(e.pointer, e.x, e.y);
      break;
    case WindowEvent::Kind::KeyDown:
      // Holding Escape or Enter sends repeated key-downs; only the first counts, so back(true) is
      // paired with one back(false).
      if (e.repeat) break;
      if (e.key == WindowEvent::Key::Back && hooks_.back) hooks_.back(true);
      if (e.key == WindowEvent::Key::Confirm && hooks_.confirm) hooks_.confirm();
      break;
    case WindowEvent::Kind::KeyUp:
      if (e.key == WindowEvent::Key::Back && hooks_.back) hooks_.back(false);
      break;
    case WindowEvent::Kind::FocusLost:
      focusLost_ = true;
      pointer_.cancel();
      setPaused();
      break;
    case WindowEvent::Kind::FocusGained:
      focusLost_ = false;
      setPaused();
      break;
    case WindowEvent::Kind::Minimized:
      minimized_ = true;
      pointer_.cancel();
      setPaused();
      break;
    case WindowEvent::Kind::Restored:
      minimized_ = false;
      setPaused();
      renderer_->invalidate();
      break;
    case WindowEvent::Kind::Resized:
      followScreenSize(engine_, e.width, e.height);
      renderer_->invalidate();
      break;
    case WindowEvent::Kind::Exposed:
      renderer_->invalidate();
      break;
    case WindowEvent::Kind::Close:
      // Only recorded here; the owner of the loop reads closeRequested() and decides when to stop.
      closeRequested_ = true;
      break;
  }
}

void PlayerScreen::setPaused() {
  // Two separate causes share one pause. A window that loses focus and is then minimised stays
  // paused after Restored until FocusGained arrives too. The engine hears only of changes in the
  // combined state, and the log names the cause known at that moment.
  const bool paused = focusLost_ || minimized_;
  if (paused == paused_) return;
  paused_ = paused;
  engine_.log().info(paused ? std::string("[player] application paused: the window was ") +
                                  (minimized_ ? "minimised" : "left")
                            : std::string("[player] application resumed"));
  engine_.setApplicationPaused(paused);
}

void PlayerScreen::afterFrame() {
  reportWrites();
  // The front entry is the soonest, so testing it alone is enough.
  const bool due = !screenshots_.empty() && screenshots_.front().seconds <= engine_.time().time;
  if (due) {
    takeScreenshots();
    return;  // the capture drew and presented this frame
  }
  // Without a window nothing is drawn here; the off-screen surface is used only by captures.
  if (window_ && !window_->minimized()) renderer_->render();
}

void PlayerScreen::takeScreenshots() {
  const double now = engine_.time().time;
  auto image = std::make_shared<const engine::render::Image>(renderer_->capture());
  while (!screenshots_.empty() && screenshots_.front().seconds <= now) {
    const Screenshot shot = screenshots_.front();
    screenshots_.erase(screenshots_.begin());
    {
      std::lock_guard lock(writes_->mutex);
      ++writes_->pending;
    }
    const std::string when = describe(shot.seconds) + " (drawn at " + describe(now) + ")";
    engine_.jobs().submit("screenshot " + shot.file, [image, shot, when, writes = writes_] {
      std::error_code ec;
      const fs::path folder = fs::path(shot.file).parent_path();
      if (!folder.empty()) fs::create_directories(folder, ec);
      const auto written = engine::render::writePng(*image, shot.file);
      std::lock_guard lock(writes->mutex);
      writes->lines.push_back(written ? "+[player] screenshot " + shot.file + " at " + when
                                      : "-[player] screenshot " + shot.file + " not written: " + written.error());
      --writes->pending;
      writes->done.notify_all();
    });
  }
}

void PlayerScreen::reportWrites() {
  std::vector<std::string> lines;
  {
    std::lock_guard lock(writes_->mutex);
    // Swapping under the lock and logging outside it keeps the jobs from waiting on the log.
    lines.swap(writes_->lines);
  }
  for (const auto& line : lines) {
    if (line[0] == '+')
      engine_.log().info(line.substr(1));
    else
      engine_.log().error(line.substr(1));
  }
}

void PlayerScreen::finish() {
  {
    std::unique_lock lock(writes_->mutex);
    // The wait releases the mutex while it sleeps, so jobs can report; with nothing pending it
    // returns at once.
    if (!writes_->done.wait_for(lock, kWriteWait, [this] { return writes_->pending == 0; }))
      engine_.log().error("[player] screenshots still being written after " + std::to_string(kWriteWait.count()) +
                          " s; the player stops without them");
  }
  reportWrites();
  for (const auto& shot : screenshots_)
    engine_.log().warning("[player] screenshot " + shot.file + " not taken: the player stopped at " +
                          describe(engine_.time().time) + ", before " + describe(shot.seconds));
  // Emptied so that a second finish() does not repeat the warnings.
  screenshots_.clear();
}

}  // namespace player
