#pragma once
// A clickable UI component with a title. click() raises the click event (the player's Enter,
// tests and scripts click through it).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/Container.h"

namespace engine::ui {

class Button : public Container {
  ENGINE_TYPE_NAME("ui.Button")

 public:
  using ClickHandler = std::function<void()>;
  using HandlerId = std::uint64_t;

  using Container::Container;

  const std::string& title() const { return title_; }
  void setTitle(std::string title);  // traced as "title"

  // Package field "title" (with branch overrides).
  void readPackageFields(const PackageNode& node) override;

  HandlerId addClickHandler(ClickHandler handler);
  void removeClickHandler(HandlerId id);
  void clearClickHandlers() { handlers_.clear(); }
  int clickHandlerCount() const { return static_cast<int>(handlers_.size()); }

  // Runs the click handlers in the order they were added; a disposed button does nothing.
  void click();

  void dispose() override;

 private:
  std::string title_;
  std::vector<std::pair<HandlerId, ClickHandler>> handlers_;
  HandlerId nextHandler_ = 1;
};

}  // namespace engine::ui
