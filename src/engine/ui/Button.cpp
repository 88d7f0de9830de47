/*
 * Holds a button's title, look and pressed state and runs its click handlers. Handlers are kept by
 * id in the order added, and click() works through a copy of that list.
 */
#include "engine/ui/Button.h"

#include <algorithm>

#include "engine/ui/PackageNode.h"

namespace engine::ui {

void Button::readPackageFields(const PackageNode& node) {
  Container::readPackageFields(node);
  if (node.find("title", true)) setTitle(node.string("title", "", true));
  if (auto c = node.color("titleColor")) titleColor_ = *c;
  if (node.has("titleSize")) {
    // 1000 is accepted; 0 or 1000.5 warns and keeps the current size.
    const double size = node.number("titleSize", titleSize_);
    if (size > 0 && size <= 1000)
      titleSize_ = static_cast<float>(size);
    else
      node.warn("titleSize", "a font size above 0 and at most 1000");
  }
}

void Button::setPressed(bool pressed) {
  if (pressed == pressed_) return;
  pressed_ = pressed;
  trace("pressed", pressed ? "true" : "false");
}

void Button::setTitle(std::string title) {
  if (title == title_) return;
  title_ = std::move(title);
  trace("title", title_);
}

Button::HandlerId Button::addClickHandler(ClickHandler handler) {
  HandlerId id = nextHandler_++;
  handlers_.emplace_back(id, std::move(handler));
  return id;
}

void Button::removeClickHandler(HandlerId id) {
  std::erase_if(handlers_, [id](auto& h) { return h.first == id; });
}

void Button::click() {
  if (isDisposed()) return;
  // Handlers may change the list while running: one removed before its turn is skipped, one added
  // waits for the next click.
  auto handlers = handlers_;
  for (auto& [id, handler] : handlers) {
    bool subscribed = std::any_of(handlers_.begin(), handlers_.end(), [id = id](auto& h) { return h.first == id; });
    if (subscribed && handler) handler();
  }
}

void Button::dispose() {
  // Emptying the list also stops a click() still in progress.
  handlers_.clear();
  pressed_ = false;
  Container::dispose();
}

}  // namespace engine::ui
