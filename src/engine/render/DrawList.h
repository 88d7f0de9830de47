#pragma once
// One frame as a list of drawing commands in screen pixels, drawn in order over a cleared
// frame: filled rectangles, images (parts of textures) and texts. It is built from the scene
// without touching any graphics library (FrameBuilder), so it can be compared with the last
// frame drawn: an unchanged frame is not drawn again.
//
// Textures are held by shared pointer and compared by identity and pixel revision; texts by
// their contents and style.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Texture.h"
#include "engine/core/Math.h"
#include "engine/ui/TextField.h"

namespace engine::render {

// A rectangle in pixels, from the top left corner of the frame.
struct PixelRect {
  float x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

struct TextStyle {
  std::string font;      // a UI font name (FontRegistry, the built-in resources); empty: fallbacks only
  std::string language;  // the UI branch, which picks the variant of the fallback CJK face
  float size = 24;       // pixels
  Color color{0, 0, 0, 1};
  ui::TextAlign align = ui::TextAlign::Left;
  bool middle = false;  // centred vertically in its box (else from the top)
  bool wrap = true;     // lines broken to the box's width
  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

struct DrawCommand {
  enum class Kind { Fill, Image, Text };
  Kind kind = Kind::Fill;
  PixelRect box;             // where it is drawn
  Color color{1, 1, 1, 1};   // fill colour, or the tint of an image
  // Images.
  std::shared_ptr<const Texture> texture;
  std::uint64_t revision = 0;
  Rect source;  // the part of the texture, in its pixels from the top left
  // Texts.
  std::string text;
  TextStyle style;

  bool operator==(const DrawCommand& other) const;
};

class DrawList {
 public:
  DrawList() = default;
  DrawList(int width, int height) : width_(width), height_(height) {}

  int width() const { return width_; }
  int height() const { return height_; }
  void reset(int width, int height);

  // Nothing is added for an empty box, a fully transparent colour or a texture without pixels.
  void fill(const PixelRect& box, const Color& color);
  void image(std::shared_ptr<const Texture> texture, const Rect& source, const PixelRect& box,
             const Color& tint = Color{});
  // The whole texture.
  void image(std::shared_ptr<const Texture> texture, const PixelRect& box, const Color& tint = Color{});
  void text(std::string text, const PixelRect& box, TextStyle style);

  const std::vector<DrawCommand>& commands() const { return commands_; }
  bool empty() const { return commands_.empty(); }

  bool operator==(const DrawList& other) const;

 private:
  int width_ = 0, height_ = 0;
  std::vector<DrawCommand> commands_;
};

}  // namespace engine::render
