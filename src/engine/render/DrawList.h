#pragma once
// One frame as a list of drawing commands in screen pixels, drawn in order over a cleared
// frame: filled rectangles, images (parts of textures), texts and meshes (textured triangles
// with a colour at each corner). It is built from the scene without touching any graphics
// library (FrameBuilder), so it can be compared with the last frame drawn: an unchanged frame
// is not drawn again.
//
// Images and meshes take their pixels from a texture or from a picture: another draw list of
// its own size, drawn off screen first and then used like a texture. That is how effects warp
// the frame drawn so far (takePicture) or a still of an earlier screen.
//
// Textures are held by shared pointer and compared by identity and pixel revision; texts by
// their contents and style; pictures by their commands. A list handed out as a picture is
// never changed again (the canvas keeps what it drew from it).

#include <cstdint>
#include <memory>
#include <optional>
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
  bool clip = false;    // nothing drawn outside the box (a text field's box)
  bool shrinkToFit = false;  // drawn smaller, down to half its size, until it fits its box
  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

// How an image is scaled: blended between neighbouring pixels, or each pixel as a block.
enum class Sampling { Linear, Nearest };

// A corner of a mesh triangle: where it is drawn (pixels of the frame), which point of the
// source it shows (pixels of the texture or picture, from its top left) and its colour, which
// tints the source and blends across the triangle.
struct MeshVertex {
  float x = 0, y = 0;
  float u = 0, v = 0;
  Color color{1, 1, 1, 1};
  friend bool operator==(const MeshVertex&, const MeshVertex&) = default;
};

class DrawList;

struct DrawCommand {
  enum class Kind { Fill, Image, Text, Mesh };
  Kind kind = Kind::Fill;
  PixelRect box;             // where it is drawn
  Color color{1, 1, 1, 1};   // fill colour, or the tint of an image
  // Images and meshes: a texture, or else a picture.
  std::shared_ptr<const Texture> texture;
  std::uint64_t revision = 0;
  std::shared_ptr<const DrawList> picture;
  Rect source;  // images: the part of the texture or picture, in its pixels from the top left
  Sampling sampling = Sampling::Linear;
  // Meshes: triangles, three corners each, and the part of the frame they may cover (all of
  // it when not set).
  std::vector<MeshVertex> vertices;
  std::optional<PixelRect> clip;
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
             const Color& tint = Color{}, Sampling sampling = Sampling::Linear);
  // The whole texture.
  void image(std::shared_ptr<const Texture> texture, const PixelRect& box, const Color& tint = Color{});
  void text(std::string text, const PixelRect& box, TextStyle style);
  // A part of a picture; nothing for an empty picture.
  void image(std::shared_ptr<const DrawList> picture, const Rect& source, const PixelRect& box,
             const Color& tint = Color{}, Sampling sampling = Sampling::Linear);
  // Triangles (a multiple of three corners; a partial one at the end is dropped), cut to
  // `clip` when given.
  void mesh(std::shared_ptr<const Texture> texture, std::vector<MeshVertex> triangles,
            std::optional<PixelRect> clip = std::nullopt);
  void mesh(std::shared_ptr<const DrawList> picture, std::vector<MeshVertex> triangles);

  // Moves the commands so far into a picture of this list's size and returns it; this list
  // is left empty, as a cleared frame. The picture shows exactly what the frame would have.
  std::shared_ptr<const DrawList> takePicture();
  // The commands so far, copied into a picture (this list keeps them).
  std::shared_ptr<const DrawList> copyPicture() const;

  const std::vector<DrawCommand>& commands() const { return commands_; }
  bool empty() const { return commands_.empty(); }
  // The whole list as a source rectangle.
  Rect bounds() const { return {0, 0, static_cast<float>(width_), static_cast<float>(height_)}; }

  bool operator==(const DrawList& other) const;

 private:
  int width_ = 0, height_ = 0;
  std::vector<DrawCommand> commands_;
};

}  // namespace engine::render
