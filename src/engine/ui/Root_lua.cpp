// UIRoot for scripts: the UI's size, its content scale and the windows on screen.

#include "engine/ui/Elements_lua.h"
#include "engine/ui/Root.h"
#include "engine/ui/Window.h"

namespace engine::ui::binding {

namespace {
// Turns a script's argument into a Window, or throws an ArgumentError that starts with `what`, as
// in "UIRoot.ShowWindow: the window is nil". The null test comes first because the lines after it
// dereference the pointer. The reference returned does not own the window: the caller's shared_ptr
// must outlive its use.
Window& windowOf(const std::shared_ptr<Container>& c, const char* what) {
  if (!c) throw ArgumentError(std::string(what) + ": the window is nil");
  auto* w = live(*c).as<Window>();
  if (!w) throw ArgumentError(std::string(what) + ": " + describe(*c) + " is not a window");
  return *w;
}
}  // namespace

// The size, scale and window list entries call Root::instance() at each use instead of capturing a
// root here, so they follow the engine that is current then. ShowWindow and HideWindow accept any
// Container and leave the type check to windowOf, whose error names the method called.
void publishRoot(engine::lua::Publisher& lua) {
  lua.publish<Root>("UIRoot", "The UI of the screen: its size in UI units, its scale, its windows.")
      .staticProperty("width", [] { return Root::instance().width(); }, "Width of the screen in UI units.")
      .staticProperty("height", [] { return Root::instance().height(); }, "Height of the screen in UI units.")
      .staticProperty("contentScaleFactor", [] { return Root::instance().contentScaleFactor(); },
                      "Pixels per UI unit: the design resolution fitted inside the screen (1 without one).")
      .staticMethod("SetContentScaleFactor", [](int w, int h) { Root::instance().setContentScaleFactor(w, h); },
                    "Sets the design resolution the UI is laid out for (both sides positive, else logged).",
                    {"width", "height"})
      .staticMethod("ShowWindow", [](std::shared_ptr<Container> w) { windowOf(w, "UIRoot.ShowWindow").show(); },
                    "Shows a window above the rest of the UI (its first show initialises it).", {"window"})
      .staticMethod("HideWindow", [](std::shared_ptr<Container> w) { windowOf(w, "UIRoot.HideWindow").hide(); },
                    "Hides a showing window through its hide step.", {"window"})
      .staticProperty("windows",
                      [] {
                        // Copied at each read, so a window shown or hidden later changes the
                        // root's vector but not a list already handed out.
                        ElementList list;
                        for (auto& w : Root::instance().windows()) list.items.push_back(w);
                        return list;
                      },
                      "The windows showing, in the order they were shown, as a table.");
}

}  // namespace engine::ui::binding
