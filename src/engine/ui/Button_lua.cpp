// UIButton for scripts. A click handler is a Lua function run on the main thread when the
// button is clicked; one that fails is logged with its traceback and the others still run.

#include <memory>

#include "engine/core/Log.h"
#include "engine/lua/LuaError.h"
#include "engine/ui/Button.h"
#include "engine/ui/Elements_lua.h"

namespace engine::ui::binding {

namespace {

Button::ClickHandler clickHandler(Button& b, engine::lua::LuaFunction fn) {
  // The handler does not hold the button (the button holds the handler), and a handler whose
  // environment is gone does nothing, as any callback from Lua.
  std::weak_ptr<Object> button = b.weak_from_this();
  return [fn = std::move(fn), button, self = &b] {
    if (!fn.state()) return;
    try {
      fn.call();
    } catch (const std::exception& e) {
      auto alive = button.lock();
      const std::string who = alive ? describe(*self) : std::string("UIButton");
      if (auto* luaError = dynamic_cast<const engine::lua::LuaError*>(&e))
        engine::logException(who + ": a click handler failed: " + luaError->message(), luaError->traceback());
      else
        engine::logError(who + ": a click handler failed: " + e.what());
    }
  };
}

}  // namespace

void publishButtons(engine::lua::Publisher& lua) {
  lua.publish<Button>("UIButton", "A clickable UI component with a title.")
      .base<Container>()
      .factory([](std::optional<std::string> name) {
                 return engine::lua::Owned<Button>{std::make_shared<Button>(name.value_or(""))};
               },
               "UIButton.New(name): a button without a title.", {"name?"})
      .property("title", [](Button& b) { return live(b).title(); },
                [](Button& b, const std::string& t) { live(b).setTitle(t); }, "The caption.")
      .property("titleColor", [](Button& b) { return live(b).titleColor(); },
                [](Button& b, const Color& c) { live(b).setTitleColor(c); }, "The caption's Color.")
      .property("titleSize", [](Button& b) { return live(b).titleSize(); },
                [](Button& b, float size) { live(b).setTitleSize(size); }, "The caption's size in UI units; 0 or less is 24.")
      .method("AddClickHandler",
              [](Button& b, engine::lua::LuaFunction fn) {
                if (fn.isNil()) throw ArgumentError("UIButton:AddClickHandler: the handler is nil");
                return live(b).addClickHandler(clickHandler(b, std::move(fn)));
              },
              "Calls the function at every click, after those added before; returns its id.", {"handler"})
      .method("RemoveClickHandler", [](Button& b, Button::HandlerId id) { live(b).removeClickHandler(id); },
              "Stops calling the handler of that id (an unknown id: nothing).", {"id"})
      .method("Click", [](Button& b) { live(b).click(); }, "Clicks it: runs its handlers in order.");
}

}  // namespace engine::ui::binding
