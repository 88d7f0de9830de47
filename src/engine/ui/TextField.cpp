/*
 * Holds a text with its look and lets a controller's pages drive it. readPackageFields() has to
 * run before linkPackageFields(), because the text read first becomes the base text for pages
 * without their own.
 */
#include "engine/ui/TextField.h"

#include "engine/ui/Config.h"
#include "engine/ui/Controller.h"
#include "engine/ui/PackageNode.h"

namespace engine::ui {

void TextField::setText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  trace("text", text_);
}

// Resolved on each call, so a field with no font of its own follows a later change of the default.
std::string TextField::effectiveFont() const { return font_.empty() ? Config::defaultFont() : font_; }

void TextField::followPages(const std::shared_ptr<Controller>& controller, std::map<int, std::string> pageTexts,
                            std::string baseText) {
  if (!controller) return;
  pageTexts_ = std::move(pageTexts);
  baseText_ = std::move(baseText);
  following_ = true;
  // The handler captures this field, so it must not outlive it; its id is handed to watch()
  // together with the controller.
  auto id = controller->addChangedHandler([this](Controller& c) { applyPage(c.selectedIndex(), true); });
  watch(controller, id);
  applyPage(controller->selectedIndex(), false);
}

void TextField::readPackageFields(const PackageNode& node) {
  Element::readPackageFields(node);
  if (node.find("text", true)) setText(node.string("text", "", true));
  if (node.find("font", true)) setFont(node.string("font", "", true));
  if (node.has("size")) {
    const double size = node.number("size", fontSize_);
    // A size out of range is warned about and the former one stays. NaN fails both comparisons and
    // is refused too.
    if (size > 0 && size <= 1000)
      fontSize_ = static_cast<float>(size);
    else
      node.warn("size", "a font size above 0 and at most 1000");
  }
  if (auto c = node.color("color")) color_ = *c;
  if (node.has("align")) {
    const std::string align = node.string("align", "left");
    if (align == "left")
      align_ = TextAlign::Left;
    else if (align == "center")
      align_ = TextAlign::Center;
    else if (align == "right")
      align_ = TextAlign::Right;
    else
      node.warn("align", "\"left\", \"center\" or \"right\"");
  }
}

void TextField::linkPackageFields(const PackageNode& node) {
  linkShowOn(node);
  if (auto controller = node.gearController("pageTexts", *this)) followPages(controller, node.pages(), text_);
}

// With {1: "Loading"} and the base text "Ready", page 1 gives "Loading" and page 0 gives "Ready".
std::string TextField::textForPage(int page) const {
  auto it = pageTexts_.find(page);
  return it != pageTexts_.end() ? it->second : baseText_;
}

// The untraced way writes the member directly, since setText() would report the starting page as a
// change.
void TextField::applyPage(int page, bool traced) {
  if (traced)
    setText(textForPage(page));
  else
    text_ = textForPage(page);
}

}  // namespace engine::ui
