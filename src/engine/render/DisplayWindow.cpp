/*
 * Opens an SDL window with its canvas and turns SDL's queued events into WindowEvents. Opening
 * goes in steps, video subsystem, window, then canvas, and the destructor undoes in reverse
 * whatever steps were reached. Polling empties SDL's queue in arrival order; events with no
 * counterpart here are taken off it and lost. Sizes come from the canvas, so polling needs a
 * window that was opened successfully.
 */
#include "engine/render/DisplayWindow.h"

#include <SDL.h>

#include <cstdlib>

namespace engine::render {

namespace {
bool named(const char* variable) {
  const char* value = std::getenv(variable);
  return value && *value;
}

WindowEvent::Key keyOf(SDL_Keycode key) {
  switch (key) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
      return WindowEvent::Key::Back;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return WindowEvent::Key::Confirm;
    default:
      return WindowEvent::Key::Other;
  }
}

// Touch ids are large numbers; pointers are small ones, the mouse being 0.
int pointerOf(SDL_FingerID finger) { return 1 + static_cast<int>(static_cast<std::uint64_t>(finger) % 0x7FFFFFFE); }
}  // namespace

bool DisplayWindow::displayNamed() { return named("DISPLAY") || named("WAYLAND_DISPLAY"); }

Result<std::unique_ptr<DisplayWindow>> DisplayWindow::open(const std::string& title, int width, int height) {
  // The host keeps its own Ctrl-C handling.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Owned from the start, so each early return below runs the destructor on the half-built object;
  // videoStarted_ and the null pointers tell it what there is to release.
  std::unique_ptr<DisplayWindow> window(new DisplayWindow());
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return Failure(std::string("cannot reach the display: ") + SDL_GetError());
  window->videoStarted_ = true;
  window->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                     SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
  if (!window->window_) return Failure(std::string("cannot open a window: ") + SDL_GetError());
  window->windowId_ = SDL_GetWindowID(window->window_);
  auto canvas = Canvas::createForWindow(window->window_);
  if (!canvas) return Failure(canvas.error());
  window->canvas_ = std::move(*canvas);
  return window;
}

DisplayWindow::~DisplayWindow() {
  // The canvas must go while its window still exists; left to member destruction, it would go only
  // after this body had destroyed the window.
  canvas_.reset();
  if (window_) SDL_DestroyWindow(window_);
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void DisplayWindow::allowScreenSaver(bool allow) {
  if (allow)
    SDL_EnableScreenSaver();
  else
    SDL_DisableScreenSaver();
}

std::vector<WindowEvent> DisplayWindow::pollEvents() {
  std::vector<WindowEvent> out;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    WindowEvent w;
    switch (e.type) {
      case SDL_QUIT:
        // SDL also sends SDL_QUIT when its last window is closed, so one click on the close button
        // can give two Close events.
        w.kind = WindowEvent::Kind::Close;
        out.push_back(w);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        // Touches come as finger events; SDL's mouse copies of them are left out.
        if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID) break;
        w.kind = e.type == SDL_MOUSEBUTTONDOWN ? WindowEvent::Kind::PointerDown : WindowEvent::Kind::PointerUp;
        w.pointer = 0;
        w.x = static_cast<float>(e.button.x);
        w.y = static_cast<float>(e.button.y);
        out.push_back(w);
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERUP:
        w.kind = e.type == SDL_FINGERDOWN ? WindowEvent::Kind::PointerDown : WindowEvent::Kind::PointerUp;
        // The result runs from 1 to 0x7FFFFFFE, so it fits an int and never equals the mouse's 0.
        w.pointer = pointerOf(e.tfinger.fingerId);
        // SDL gives finger positions as fractions of the window: 0.25 on a canvas 800 pixels wide
        // becomes 400 × 0.5 = 200.
        w.x = e.tfinger.x * static_cast<float>(width());
        w.y = e.tfinger.y * static_cast<float>(height());
        out.push_back(w);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        w.kind = e.type == SDL_KEYDOWN ? WindowEvent::Kind::KeyDown : WindowEvent::Kind::KeyUp;
        w.key = keyOf(e.key.keysym.sym);
        w.repeat = e.key.repeat != 0;
        out.push_back(w);
        break;
      case SDL_WINDOWEVENT:
        if (e.window.windowID != windowId_) break;
        // A break here leaves only this inner switch and reaches the push_back below; continue
        // goes to the next SDL event and reports nothing.
        switch (e.window.event) {
          case SDL_WINDOWEVENT_FOCUS_LOST: w.kind = WindowEvent::Kind::FocusLost; break;
          case SDL_WINDOWEVENT_FOCUS_GAINED: w.kind = WindowEvent::Kind::FocusGained; break;
          case SDL_WINDOWEVENT_MINIMIZED:
            minimized_ = true;
            w.kind = WindowEvent::Kind::Minimized;
            break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_MAXIMIZED:
            // Restored is reported only after a Minimized, so maximising a visible window, or
            // returning it to normal size, adds no Restored event.
            if (!minimized_) continue;
            minimized_ = false;
            w.kind = WindowEvent::Kind::Restored;
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            w.kind = WindowEvent::Kind::Resized;
            w.width = width();
            w.height = height();
            break;
          case SDL_WINDOWEVENT_EXPOSED: w.kind = WindowEvent::Kind::Exposed; break;
          case SDL_WINDOWEVENT_CLOSE: w.kind = WindowEvent::Kind::Close; break;
          default: continue;
        }
        out.push_back(w);
        break;
      default:
        break;
    }
  }
  return out;
}

}  // namespace engine::render
