#pragma once
// A clickable UI component with a title. click() raises the click event (the player's Enter,
// tests and scripts click through it). It is pressed while a pointer holds it down (the
// pointer input sets that; a press that ends on the button clicks it).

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

  // Title look: colour (default black) and size in UI units (default 24).
  const Color& titleColor() const { return titleColor_; }
  void setTitleColor(Color color) { titleColor_ = color; }
  float titleSize() const { return titleSize_; }
  void setTitleSize(float size) { titleSize_ = size > 0 ? size : 24; }

  bool pressed() const { return pressed_; }
  void setPressed(bool pressed);  // traced as "pressed"

  // Package fields "title" (with branch overrides), "titleColor" and "titleSize".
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
  Color titleColor_{0, 0, 0, 1};
  float titleSize_ = 24;
  bool pressed_ = false;
  std::vector<std::pair<HandlerId, ClickHandler>> handlers_;
  HandlerId nextHandler_ = 1;
};

}  // namespace engine::ui
