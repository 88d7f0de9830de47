#include "engine/ui/Button.h"

#include <algorithm>

#include "engine/ui/PackageNode.h"

namespace engine::ui {

void Button::readPackageFields(const PackageNode& node) {
  Container::readPackageFields(node);
  if (node.find("title", true)) setTitle(node.string("title", "", true));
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
  auto handlers = handlers_;
  for (auto& [id, handler] : handlers) {
    bool subscribed = std::any_of(handlers_.begin(), handlers_.end(), [id = id](auto& h) { return h.first == id; });
    if (subscribed && handler) handler();
  }
}

void Button::dispose() {
  handlers_.clear();
  Container::dispose();
}

}  // namespace engine::ui
