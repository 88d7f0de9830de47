#pragma once
// A text on the UI. Its text can follow the selected page of a controller: one text per
// page (pages without one show the field's own text), so each tip page shows its message.
// setText replaces the text until the page changes again. Changes are traced as "text".

#include <map>
#include <memory>
#include <string>

#include "engine/core/RecordFields.h"
#include "engine/ui/Element.h"

namespace engine::ui {

class Controller;

// Where a text sits across its box.
enum class TextAlign { Left, Center, Right };
inline constexpr engine::EnumValue<TextAlign> TextAlignValues[] = {
    {"Left", TextAlign::Left, "Lines start at the box's left edge."},
    {"Center", TextAlign::Center, "Lines are centred in the box."},
    {"Right", TextAlign::Right, "Lines end at the box's right edge."},
};

class TextField : public Element {
  ENGINE_TYPE_NAME("ui.TextField")

 public:
  using Element::Element;

  const std::string& text() const { return text_; }
  void setText(std::string text);

  // The font of this field; empty means the toolkit's default font.
  const std::string& font() const { return font_; }
  void setFont(std::string font) { font_ = std::move(font); }
  std::string effectiveFont() const;

  // Font size in UI units (default 24), text colour (default black), horizontal alignment.
  static constexpr float DefaultFontSize = 24;
  float fontSize() const { return fontSize_; }
  void setFontSize(float size) { fontSize_ = size > 0 ? size : DefaultFontSize; }
  const Color& color() const { return color_; }
  void setColor(Color color) { color_ = color; }
  TextAlign align() const { return align_; }
  void setAlign(TextAlign align) { align_ = align; }

  // From now on the text follows `controller`: pageTexts[page], else `baseText`. Applied at
  // once, without tracing.
  void followPages(const std::shared_ptr<Controller>& controller, std::map<int, std::string> pageTexts,
                   std::string baseText);
  const std::map<int, std::string>& pageTexts() const { return pageTexts_; }
  // The text the field shows on a page (what followPages would set).
  std::string textForPage(int page) const;

  // Package fields "text" and "font" (both with branch overrides), "size", "color" and "align"
  // ("left", "center", "right"); "pageTexts" once linked.
  void readPackageFields(const PackageNode& node) override;
  void linkPackageFields(const PackageNode& node) override;

 private:
  void applyPage(int page, bool traced);

  std::string text_;
  std::string font_;
  float fontSize_ = DefaultFontSize;
  Color color_{0, 0, 0, 1};
  TextAlign align_ = TextAlign::Left;
  std::string baseText_;
  std::map<int, std::string> pageTexts_;
  bool following_ = false;
};

}  // namespace engine::ui
