/*
 * Keeps the selected page of a controller and tells its handlers when it changes. The new and
 * previous index are stored before tracing and before any handler runs, so handlers see the
 * finished change.
 */
#include "engine/ui/Controller.h"

#include <algorithm>

#include "engine/core/Errors.h"
#include "engine/ui/Container.h"
#include "engine/ui/Trace.h"

namespace engine::ui {

Controller::Controller(std::string name, int pageCount, std::vector<std::string> pageNames)
    : name_(std::move(name)), pageCount_(pageCount < 0 ? 0 : pageCount), pageNames_(std::move(pageNames)) {}

std::string Controller::path() const {
  if (!owner_) return name_;
  return owner_->path() + "/" + name_;
}

const std::string& Controller::pageName(int index) const {
  static const std::string empty;
  // There may be fewer names than pages; the static empty string keeps the returned reference
  // valid.
  if (index < 0 || static_cast<std::size_t>(index) >= pageNames_.size()) return empty;
  return pageNames_[index];
}

void Controller::setSelectedIndex(int index) {
  // With 3 pages 0 to 2 pass; with none, every index throws.
  if (index < 0 || index >= pageCount_)
    throw IndexError("controller " + path() + ": page " + std::to_string(index) + " outside 0.." +
                     std::to_string(pageCount_ - 1));
  if (index == selected_) return;
  previous_ = selected_;
  selected_ = index;
  if (Trace::enabled()) Trace::emit(path(), "page", std::to_string(index));
  // Handlers may add or remove handlers while they run; each one present now runs once.
  auto handlers = handlers_;
  for (auto& [id, handler] : handlers) {
    // A handler removed by an earlier one is skipped. If one selects another page, that change is
    // fully handled before this loop goes on.
    bool subscribed = std::any_of(handlers_.begin(), handlers_.end(), [id = id](auto& h) { return h.first == id; });
    if (subscribed && handler) handler(*this);
  }
}

Controller::HandlerId Controller::addChangedHandler(ChangedHandler handler) {
  HandlerId id = nextHandler_++;
  handlers_.emplace_back(id, std::move(handler));
  return id;
}

void Controller::removeChangedHandler(HandlerId id) {
  std::erase_if(handlers_, [id](auto& h) { return h.first == id; });
}

}  // namespace engine::ui
