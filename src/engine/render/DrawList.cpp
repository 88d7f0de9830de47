/*
 * Records drawing calls as commands and compares recorded lists. Each adding method first turns
 * away unusable input, then appends one command that carries its kind and the fields this kind
 * uses, the rest staying at their defaults. Comparison runs from list to command to picture and
 * back into the picture's own list, so nested pictures are compared all the way down. Taking or
 * copying a picture passes the commands to a new list of the same size, returned as const.
 */
#include "engine/render/DrawList.h"

namespace engine::render {

namespace {
// Two null pointers are equal, one null is not. The pointer test comes first, so a shared picture
// is not walked command by command.
bool samePicture(const std::shared_ptr<const DrawList>& a, const std::shared_ptr<const DrawList>& b) {
  return a == b || (a && b && *a == *b);
}
}  // namespace

bool DrawCommand::operator==(const DrawCommand& other) const {
  // Kind, box and colour count for every command; the switch adds what one kind uses. A field that
  // affects drawing must be compared here, or a changed frame would pass for an unchanged one.
  if (kind != other.kind || !(box == other.box) || !(color == other.color)) return false;
  switch (kind) {
    case Kind::Fill:
      return true;
    case Kind::Image:
      return texture == other.texture && revision == other.revision && samePicture(picture, other.picture) &&
             source == other.source && sampling == other.sampling;
    case Kind::Text:
      return text == other.text && style == other.style;
    case Kind::Mesh:
      return texture == other.texture && revision == other.revision && samePicture(picture, other.picture) &&
             vertices == other.vertices && clip == other.clip;
  }
  return false;
}

void DrawList::reset(int width, int height) {
  width_ = width;
  height_ = height;
  commands_.clear();
}

void DrawList::fill(const PixelRect& box, const Color& color) {
  if (box.width <= 0 || box.height <= 0 || color.a <= 0) return;
  DrawCommand c;
  c.kind = DrawCommand::Kind::Fill;
  c.box = box;
  c.color = color;
  commands_.push_back(std::move(c));
}

void DrawList::image(std::shared_ptr<const Texture> texture, const Rect& source, const PixelRect& box,
                     const Color& tint, Sampling sampling) {
  if (!texture || texture->pixels().empty() || box.width <= 0 || box.height <= 0 || tint.a <= 0) return;
  if (source.width <= 0 || source.height <= 0) return;
  DrawCommand c;
  c.kind = DrawCommand::Kind::Image;
  c.box = box;
  c.color = tint;
  // Read before the pointer is moved away on the next line, which leaves `texture` null.
  c.revision = texture->revision();
  c.texture = std::move(texture);
  c.source = source;
  c.sampling = sampling;
  commands_.push_back(std::move(c));
}

void DrawList::image(std::shared_ptr<const Texture> texture, const PixelRect& box, const Color& tint) {
  if (!texture) return;
  const Rect whole{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
  image(std::move(texture), whole, box, tint);
}

void DrawList::text(std::string text, const PixelRect& box, TextStyle style) {
  // The box is not tested: a text with a box of no width is still recorded, and FrameBuilder turns
  // wrapping off for it.
  if (text.empty() || style.size <= 0 || style.color.a <= 0) return;
  DrawCommand c;
  c.kind = DrawCommand::Kind::Text;
  c.box = box;
  c.color = style.color;
  c.text = std::move(text);
  c.style = std::move(style);
  commands_.push_back(std::move(c));
}

void DrawList::image(std::shared_ptr<const DrawList> picture, const Rect& source, const PixelRect& box,
                     const Color& tint, Sampling sampling) {
  if (!picture || picture->width() <= 0 || picture->height() <= 0) return;
  if (box.width <= 0 || box.height <= 0 || tint.a <= 0 || source.width <= 0 || source.height <= 0) return;
  DrawCommand c;
  c.kind = DrawCommand::Kind::Image;
  c.box = box;
  c.color = tint;
  c.picture = std::move(picture);
  c.source = source;
  c.sampling = sampling;
  commands_.push_back(std::move(c));
}

namespace {
// Integer division drops the remainder: 8 corners give 8 / 3 * 3 = 6, and 2 give none, which the
// callers then reject as empty.
void trimTriangles(std::vector<MeshVertex>& triangles) { triangles.resize(triangles.size() / 3 * 3); }
}  // namespace

void DrawList::mesh(std::shared_ptr<const Texture> texture, std::vector<MeshVertex> triangles,
                    std::optional<PixelRect> clip) {
  trimTriangles(triangles);
  if (!texture || texture->pixels().empty() || triangles.empty()) return;
  if (clip && (clip->width <= 0 || clip->height <= 0)) return;
  DrawCommand c;
  c.kind = DrawCommand::Kind::Mesh;
  c.revision = texture->revision();
  c.texture = std::move(texture);
  c.vertices = std::move(triangles);
  c.clip = clip;
  commands_.push_back(std::move(c));
}

void DrawList::mesh(std::shared_ptr<const DrawList> picture, std::vector<MeshVertex> triangles) {
  trimTriangles(triangles);
  if (!picture || picture->width() <= 0 || picture->height() <= 0 || triangles.empty()) return;
  DrawCommand c;
  c.kind = DrawCommand::Kind::Mesh;
  // The revision stays 0, since a picture is compared by its commands instead.
  c.picture = std::move(picture);
  c.vertices = std::move(triangles);
  commands_.push_back(std::move(c));
}

std::shared_ptr<const DrawList> DrawList::takePicture() {
  auto picture = std::make_shared<DrawList>(width_, height_);
  // The new picture's empty vector comes back in exchange, so nothing is copied and this list
  // keeps its size but has no commands.
  picture->commands_.swap(commands_);
  return picture;
}

std::shared_ptr<const DrawList> DrawList::copyPicture() const {
  auto picture = std::make_shared<DrawList>(width_, height_);
  // Copies the commands, while textures and nested pictures stay shared through their pointers.
  picture->commands_ = commands_;
  return picture;
}

bool DrawList::operator==(const DrawList& other) const {
  return width_ == other.width_ && height_ == other.height_ && commands_ == other.commands_;
}

}  // namespace engine::render
