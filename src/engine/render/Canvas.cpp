/*
 * Turns lists of draw commands into pixels through an SDL renderer, either on an off-screen
 * surface or in a window. A frame goes through draw(): pictures, which are draw lists used as
 * images, are rendered into target textures first, then the frame's own commands run in order, and
 * last the caches are trimmed. Uploaded textures, rendered texts and picture targets are cached
 * between frames and stamped with frame_. They belong to renderer_, so they have to go before it
 * does. After draw(), read() copies the pixels out and present() shows a window's frame.
 */
#include "engine/render/Canvas.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace engine::render {

namespace {

// Values outside 0..1 are clamped first, so the cast cannot wrap round; 0.5 gives 127.5, which
// rounds to 128.
Uint8 channel(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// Pictures are opaque (drawn over opaque black), so one drawn at full alpha may be copied
// without blending, which the software renderer does several times faster.
bool opaque(float alpha) { return channel(alpha) == 255; }

// Rounds the edges and takes the size from them, so boxes that touch still touch afterwards. A box
// at 0.4 with width 10.4 ends at 10.8 and becomes 0..11, and a neighbour starting at 10.8 starts
// at 11. Rounding the width by itself would give 10 and leave a gap.
SDL_Rect snapped(const PixelRect& r) {
  const long x0 = std::lround(r.x), y0 = std::lround(r.y);
  const long x1 = std::lround(r.x + r.width), y1 = std::lround(r.y + r.height);
  return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
}

// The modulation stays on the texture until it is set again, and cached textures are shared
// between commands, so it has to be set before each copy.
void tint(SDL_Texture* texture, const Color& c) {
  SDL_SetTextureColorMod(texture, channel(c.r), channel(c.g), channel(c.b));
  SDL_SetTextureAlphaMod(texture, channel(c.a));
}

// Names a rendered text by what its bitmap depends on; a style setting that changes the bitmap
// must be added here, or a stale one is shown. Colour is left out because tint() applies it at
// drawing time. Sizes are rounded, so 15.6 and 16.4 share the entry for 16.
std::string textKey(const DrawCommand& c, int wrapWidth) {
  const auto& s = c.style;
  std::string key = c.text;
  key += '\x1f';
  key += s.font;
  key += '\x1f';
  key += FontLibrary::cjkVariant(s.language);
  key += '\x1f';
  key += std::to_string(std::lround(s.size));
  key += '\x1f';
  key += std::to_string(static_cast<int>(s.align));
  key += '\x1f';
  key += std::to_string(wrapWidth);
  // The box matters to the bitmap only when the text is shrunk to fit it; otherwise a box that
  // changes size keeps using the same entry.
  if (s.shrinkToFit) {
    key += '\x1f';
    key += std::to_string(std::lround(c.box.width)) + "x" + std::to_string(std::lround(c.box.height));
  }
  return key;
}

}  // namespace

// Sizes below 1 are raised to 1. On a failure the unique_ptr destroys the half-built canvas, and
// the destructor frees just what was made so far.
Result<std::unique_ptr<Canvas>> Canvas::createOffscreen(int width, int height) {
  std::unique_ptr<Canvas> canvas(new Canvas());
  canvas->surface_ = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, width), std::max(1, height), 32,
                                                    SDL_PIXELFORMAT_ARGB8888);
  if (!canvas->surface_) return Failure(std::string("cannot make an off-screen surface: ") + SDL_GetError());
  canvas->renderer_ = SDL_CreateSoftwareRenderer(canvas->surface_);
  if (!canvas->renderer_) return Failure(std::string("cannot make a software renderer: ") + SDL_GetError());
  if (auto set = canvas->setUp(); !set) return Failure(set.error());
  return canvas;
}

// The window stays the caller's: the destructor does not destroy it. surface_ is not set here, and
// that is how resize() and present() tell a window canvas from an off-screen one.
Result<std::unique_ptr<Canvas>> Canvas::createForWindow(SDL_Window* window) {
  std::unique_ptr<Canvas> canvas(new Canvas());
  canvas->window_ = window;
  canvas->renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  // Falls back to software drawing where no accelerated renderer can be made.
  if (!canvas->renderer_) canvas->renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!canvas->renderer_) return Failure(std::string("cannot make a renderer for the window: ") + SDL_GetError());
  if (auto set = canvas->setUp(); !set) return Failure(set.error());
  return canvas;
}

Status Canvas::setUp() {
  if (TTF_Init() != 0) return Failure(std::string("cannot start the font library: ") + TTF_GetError());
  // Set only after TTF_Init succeeded, so that the destructor's TTF_Quit is matched with a
  // successful start.
  ttf_ = true;
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  fonts_ = std::make_unique<FontLibrary>();
  text_ = std::make_unique<TextRenderer>(*fonts_);
  return Status::success();
}

Canvas::~Canvas() {
  for (auto& [key, entry] : textures_)
    if (entry.texture) SDL_DestroyTexture(entry.texture);
  for (auto& [key, entry] : texts_)
    if (entry.texture) SDL_DestroyTexture(entry.texture);
  dropTargets();
  // Faces close before the font library does.
  text_.reset();
  fonts_.reset();
  // The renderer goes after its textures and before the surface, because a software renderer draws
  // into that surface's memory.
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
  if (ttf_) TTF_Quit();
}

int Canvas::width() const {
  int w = 0, h = 0;
  if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
  return w;
}

int Canvas::height() const {
  int w = 0, h = 0;
  if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
  return h;
}

// Only an off-screen canvas is rebuilt; a window's renderer takes its output size from the window.
// The new surface and renderer are made before the old ones are touched, so a failure leaves the
// canvas usable at its old size.
Status Canvas::resize(int width, int height) {
  if (!surface_) return Status::success();
  if (width == surface_->w && height == surface_->h) return Status::success();
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, width), std::max(1, height), 32,
                                                        SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  if (!renderer) {
    Failure failure(std::string("cannot resize the off-screen surface: ") + SDL_GetError());
    if (surface) SDL_FreeSurface(surface);
    return failure;
  }
  // Textures belong to their renderer.
  for (auto& [key, entry] : textures_)
    if (entry.texture) SDL_DestroyTexture(entry.texture);
  for (auto& [key, entry] : texts_)
    if (entry.texture) SDL_DestroyTexture(entry.texture);
  // With the caches empty, the next draw uploads and renders again what it needs. The fonts are
  // kept, as they do not depend on the renderer.
  textures_.clear();
  texts_.clear();
  dropTargets();
  SDL_DestroyRenderer(renderer_);
  SDL_FreeSurface(surface_);
  renderer_ = renderer;
  surface_ = surface;
  // The blend mode is a setting of the renderer, so the new one needs it again, as in setUp().
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  return Status::success();
}

// Returns the uploaded copy of the command's texture, or null if there is none to draw. The
// command must have a texture. Entries are found by address and count as current only if both the
// owner and the revision match.
SDL_Texture* Canvas::textureFor(const DrawCommand& command) {
  const Texture* key = command.texture.get();
  auto& entry = textures_[key];
  entry.lastUsed = frame_;
  // The same address may be a new texture once the old one is gone. A failed upload is not
  // tried again until the pixels change.
  if (!entry.owner.expired() && entry.owner.lock() == command.texture && entry.revision == command.revision)
    return entry.texture;
  if (entry.texture) SDL_DestroyTexture(entry.texture);
  entry.texture = nullptr;
  // Recorded before the upload is attempted, so that a failure below leaves a matching entry
  // without a texture, and later frames return null early instead of trying and logging again.
  entry.owner = command.texture;
  entry.revision = command.revision;
  const Texture& t = *command.texture;
  const auto& pixels = t.pixels();
  // SDL_ConvertPixels reads width * 4 bytes per row and cannot know the buffer's length, so a
  // short buffer is refused here; a 2x2 texture needs 16 bytes.
  if (t.width() <= 0 || t.height() <= 0 || pixels.size() < static_cast<std::size_t>(t.width()) * t.height() * 4)
    return nullptr;
  SDL_Texture* texture =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, t.width(), t.height());
  if (!texture) {
    logWarning("renderer: cannot upload the texture " + t.name() + " (" + std::to_string(t.width()) + "x" +
               std::to_string(t.height()) + "): " + SDL_GetError());
    return nullptr;
  }
  std::vector<std::uint8_t> argb(pixels.size());
  SDL_ConvertPixels(t.width(), t.height(), SDL_PIXELFORMAT_RGBA32, pixels.data(), t.width() * 4,
                    SDL_PIXELFORMAT_ARGB8888, argb.data(), t.width() * 4);
  SDL_UpdateTexture(texture, nullptr, argb.data(), t.width() * 4);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  entry.texture = texture;
  return texture;
}

// Finds or renders the bitmap for a text. The entry may have no texture, when the text came out
// empty or the upload failed. It stays cached even so, and the work is not repeated until the
// entry has been evicted.
Canvas::TextEntry* Canvas::textFor(const DrawCommand& command) {
  // Zero stands for no wrapping, so a wrapped text in a box of no width gets 1 instead.
  const int wrapWidth = command.style.wrap ? std::max(1, static_cast<int>(std::lround(command.box.width))) : 0;
  auto [it, added] = texts_.try_emplace(textKey(command, wrapWidth));
  TextEntry& entry = it->second;
  entry.lastUsed = frame_;
  if (!added) return &entry;
  const TextBitmap bitmap =
      text_->renderFitted(command.text, command.style, wrapWidth, static_cast<int>(std::lround(command.box.width)),
                          static_cast<int>(std::lround(command.box.height)));
  entry.width = bitmap.width;
  entry.height = bitmap.height;
  if (bitmap.width <= 0 || bitmap.height <= 0) return &entry;
  std::vector<std::uint32_t> argb(bitmap.coverage.size());
  // White pixels with the coverage as alpha: a coverage of 128 becomes 0x80FFFFFF. Modulating
  // white by a colour gives that colour, so one bitmap serves texts of different colours.
  for (std::size_t i = 0; i < argb.size(); ++i) argb[i] = (std::uint32_t(bitmap.coverage[i]) << 24) | 0x00FFFFFFu;
  entry.texture =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, bitmap.width, bitmap.height);
  if (!entry.texture) return &entry;
  SDL_UpdateTexture(entry.texture, nullptr, argb.data(), bitmap.width * 4);
  SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
  return &entry;
}

// The frame number goes up first, because the lookups stamp their entries with it and evict()
// compares against it. Pictures come before the clear, since rendering them switches the render
// target. evict() must come last, when the entries in use have been stamped.
void Canvas::draw(const DrawList& frame) {
  ++frame_;
  preparePictures(frame, 0);
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  drawCommands(frame);
  evict();
}

// Renders the pictures a list refers to into targets, the innermost first, so that drawCommands()
// only has to look them up. A picture already in the cache is just stamped and not drawn again,
// however many commands show it. Its nested pictures are then not visited and may be evicted,
// which does no harm, as their pixels are already part of its target.
void Canvas::preparePictures(const DrawList& list, int depth) {
  for (const auto& c : list.commands()) {
    if (!c.picture) continue;
    const DrawList* key = c.picture.get();
    auto found = pictures_.find(key);
    if (found != pictures_.end() && found->second.owner.lock() == c.picture) {
      found->second.lastUsed = frame_;
      continue;
    }
    // The frame's own pictures are at depth 0. One that is too deep gets no entry, so pictureFor()
    // returns null and its command is skipped. This also bounds the recursion.
    if (depth >= MaxPictureDepth) {
      if (!depthWarned_) logWarning("renderer: pictures nested deeper than " + std::to_string(MaxPictureDepth) +
                                    " levels are not drawn");
      depthWarned_ = true;
      continue;
    }
    if (!SDL_RenderTargetSupported(renderer_)) {
      if (!targetsWarned_) logWarning("renderer: the " + backend() + " renderer draws into no targets; effects that "
                                      "warp the screen show nothing");
      targetsWarned_ = true;
      // Without target support none of the remaining pictures can be drawn either, so the whole
      // list is given up, not just this one.
      return;
    }
    // What it shows is drawn first, while no target is set up for it.
    preparePictures(*c.picture, depth + 1);
    const int w = c.picture->width(), h = c.picture->height();
    SDL_Texture* target = nullptr;
    found = pictures_.find(key);  // the nested ones may have moved the entries
    if (found != pictures_.end()) {
      // The same address, but a new list: the old one is gone.
      auto& old = found->second;
      // A target of the right size is drawn over; another size is put aside for a later picture.
      if (old.width == w && old.height == h) target = old.target;
      else if (old.target) spareTargets_.push_back({old.target, old.width, old.height, frame_});
      pictures_.erase(found);
    }
    if (!target) {
      // Only an exact match will do, because the target's size is taken to be the picture's size
      // when source rectangles and mesh points are applied.
      auto spare = std::find_if(spareTargets_.begin(), spareTargets_.end(),
                                [&](const SpareTarget& t) { return t.width == w && t.height == h; });
      if (spare != spareTargets_.end()) {
        target = spare->target;
        spareTargets_.erase(spare);
      }
    }
    if (!target) {
      target = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
      if (!target) {
        if (!targetsWarned_) logWarning("renderer: cannot make a " + std::to_string(w) + "x" + std::to_string(h) +
                                        " target for a picture: " + SDL_GetError());
        targetsWarned_ = true;
        continue;
      }
      SDL_SetTextureBlendMode(target, SDL_BLENDMODE_BLEND);
    }
    pictures_[key] = PictureEntry{c.picture, target, w, h, frame_};
    SDL_SetRenderTarget(renderer_, target);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    drawCommands(*c.picture);
    // Going back to the default target is enough: the nested pictures were finished before this
    // target was set, so there is no outer one to restore.
    SDL_SetRenderTarget(renderer_, nullptr);
  }
}

// Only looks up what preparePictures() made. The owner is compared too, so that an entry left by
// another list at the same address is not shown.
SDL_Texture* Canvas::pictureFor(const DrawCommand& command) {
  auto found = pictures_.find(command.picture.get());
  if (found == pictures_.end() || found->second.owner.lock() != command.picture) return nullptr;
  return found->second.target;
}

// A texture wins over a picture if a command has both. With neither, the sizes are left alone, so
// callers set them to zero beforehand.
SDL_Texture* Canvas::sourceFor(const DrawCommand& command, int* width, int* height) {
  if (command.texture) {
    *width = command.texture->width();
    *height = command.texture->height();
    return textureFor(command);
  }
  if (command.picture) {
    *width = command.picture->width();
    *height = command.picture->height();
    return pictureFor(command);
  }
  return nullptr;
}

// Draws into whichever target is set, in list order, so later commands cover earlier ones. The
// list's pictures must have been prepared before. A break skips one command, not the rest of the
// list.
void Canvas::drawCommands(const DrawList& list) {
  for (const auto& c : list.commands()) {
    const SDL_Rect box = snapped(c.box);
    switch (c.kind) {
      case DrawCommand::Kind::Fill: {
        if (box.w <= 0 || box.h <= 0) break;
        SDL_SetRenderDrawColor(renderer_, channel(c.color.r), channel(c.color.g), channel(c.color.b),
                               channel(c.color.a));
        SDL_RenderFillRect(renderer_, &box);
        break;
      }
      case DrawCommand::Kind::Image: {
        if (box.w <= 0 || box.h <= 0) break;
        int w = 0, h = 0;
        SDL_Texture* texture = sourceFor(c, &w, &h);
        if (!texture) break;
        const SDL_Rect source{static_cast<int>(std::lround(c.source.x)), static_cast<int>(std::lround(c.source.y)),
                              static_cast<int>(std::lround(c.source.width)),
                              static_cast<int>(std::lround(c.source.height))};
        tint(texture, c.color);
        // Set for each copy, as another command may have drawn the same cached texture with the
        // other sampling.
        SDL_SetTextureScaleMode(texture,
                                c.sampling == Sampling::Nearest ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        if (c.picture) SDL_SetTextureBlendMode(texture, opaque(c.color.a) ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_RenderCopy(renderer_, texture, &source, &box);
        break;
      }
      case DrawCommand::Kind::Text: {
        TextEntry* text = textFor(c);
        if (!text || !text->texture) break;
        // The share of the free width that goes to the left of the text. In a box 100 wide, a text
        // of 60 moves by 20 when centred and by 40 when right-aligned. A centred text of 140 moves
        // by -20 and sticks out equally on both sides.
        const float k = c.style.align == ui::TextAlign::Center ? 0.5f : c.style.align == ui::TextAlign::Right ? 1.0f : 0;
        float x = c.box.x, y = c.box.y;
        if (!c.style.wrap) x += (c.box.width - static_cast<float>(text->width)) * k;
        if (c.style.middle) y += (c.box.height - static_cast<float>(text->height)) / 2;
        // The bitmap's own size, not the box's, so the text is never stretched.
        const SDL_Rect target{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), text->width,
                              text->height};
        tint(text->texture, c.color);
        // A text field's box cuts what does not fit in it.
        const bool cut = c.style.clip && box.w > 0 && box.h > 0;
        if (cut) SDL_RenderSetClipRect(renderer_, &box);
        SDL_RenderCopy(renderer_, text->texture, nullptr, &target);
        if (cut) SDL_RenderSetClipRect(renderer_, nullptr);
        break;
      }
      case DrawCommand::Kind::Mesh: {
        int w = 0, h = 0;
        SDL_Texture* texture = sourceFor(c, &w, &h);
        if (!texture || w <= 0 || h <= 0) break;
        // The vertices carry the colours here, so a tint that an earlier image command left on the
        // shared texture has to be replaced.
        tint(texture, Color{});
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
        if (c.picture) {
          // The blend mode holds for the whole mesh, so a single translucent vertex is enough to
          // need blending.
          const bool solid = std::all_of(c.vertices.begin(), c.vertices.end(),
                                         [](const MeshVertex& m) { return opaque(m.color.a); });
          SDL_SetTextureBlendMode(texture, solid ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        }
        vertices_.resize(c.vertices.size());
        // Turns source points from pixels into the 0..1 range that SDL expects: a u of 64 in a
        // source 256 wide becomes 0.25.
        const float iw = 1.0f / static_cast<float>(w), ih = 1.0f / static_cast<float>(h);
        // Corners are rounded to whole pixels, as boxes are: triangles that share an edge then
        // share it exactly, and the software rasteriser leaves no cracks between them. Corners
        // far outside the frame are brought nearer, so no coordinate overflows. Points of the
        // source are kept within it (SDL refuses a whole mesh for a point a rounding error
        // beyond its edge).
        auto place = [](float v) { return std::isfinite(v) ? std::round(std::clamp(v, -32768.0f, 32768.0f)) : 0.0f; };
        for (std::size_t i = 0; i < c.vertices.size(); ++i) {
          const MeshVertex& m = c.vertices[i];
          vertices_[i] = SDL_Vertex{{place(m.x), place(m.y)},
                                    {channel(m.color.r), channel(m.color.g), channel(m.color.b), channel(m.color.a)},
                                    {std::clamp(m.u * iw, 0.0f, 1.0f), std::clamp(m.v * ih, 0.0f, 1.0f)}};
        }
        SDL_Rect clip{};
        if (c.clip) {
          clip = snapped(*c.clip);
          // An empty clip means that nothing is visible. Leaving here is fine for later commands,
          // as the renderer's clip has not been changed yet.
          if (clip.w <= 0 || clip.h <= 0) break;
          SDL_RenderSetClipRect(renderer_, &clip);
        }
        // Without an index list, SDL takes the vertices three at a time as separate triangles. The
        // warning is logged once, or a failing mesh would repeat it in each frame.
        if (SDL_RenderGeometry(renderer_, texture, vertices_.data(), static_cast<int>(vertices_.size()), nullptr, 0) != 0 &&
            !meshWarned_) {
          logWarning(std::string("renderer: a mesh was not drawn: ") + SDL_GetError());
          meshWarned_ = true;
        }
        // The clip belongs to the renderer and would cut the commands that follow.
        if (c.clip) SDL_RenderSetClipRect(renderer_, nullptr);
        break;
      }
    }
  }
}

// Destroys the targets in use and the spare ones. A target is in one of the two containers at a
// time, so none is destroyed twice. It has to run while their renderer still exists.
void Canvas::dropTargets() {
  for (auto& [key, entry] : pictures_)
    if (entry.target) SDL_DestroyTexture(entry.target);
  for (auto& spare : spareTargets_) SDL_DestroyTexture(spare.target);
  pictures_.clear();
  spareTargets_.clear();
}

void Canvas::evict() {
  // A picture not shown in this frame is not needed; its target waits for the next picture of
  // its size while frames keep showing pictures, and goes once a frame shows none.
  bool shown = false;
  std::erase_if(pictures_, [&](auto& item) {
    auto& entry = item.second;
    const bool drop = entry.owner.expired() || entry.lastUsed != frame_;
    if (drop && entry.target) spareTargets_.push_back({entry.target, entry.width, entry.height, frame_});
    shown = shown || !drop;
    return drop;
  });
  // Runs after the pictures, which decide `shown` and hand over their targets. If no picture was
  // shown, even targets put aside a moment ago are destroyed here.
  std::erase_if(spareTargets_, [&](const SpareTarget& spare) {
    const bool drop = !shown || spare.since + KeepSpareFrames < frame_;
    if (drop) SDL_DestroyTexture(spare.target);
    return drop;
  });
  std::erase_if(textures_, [this](auto& item) {
    auto& entry = item.second;
    // The comparison is strict: if KeepFrames were 5, a texture last used in frame 10 would stay
    // through frame 15 and go in frame 16. One whose owner is gone goes at once.
    const bool drop = entry.owner.expired() || entry.lastUsed + KeepFrames < frame_;
    if (drop && entry.texture) SDL_DestroyTexture(entry.texture);
    return drop;
  });
  // Texts have no owner to expire, so age alone removes them. A text that changes in each frame
  // leaves its old bitmaps here until they are old enough.
  std::erase_if(texts_, [this](auto& item) {
    auto& entry = item.second;
    const bool drop = entry.lastUsed + KeepFrames < frame_;
    if (drop && entry.texture) SDL_DestroyTexture(entry.texture);
    return drop;
  });
}

// Copies the frame as RGBA bytes, in rows without padding. The image is empty if there is no
// output or the reading fails. For a window, call it after draw() and before present(), since SDL
// does not keep the back buffer's contents once it has been presented.
Image Canvas::read() const {
  Image image;
  const int w = width(), h = height();
  if (w <= 0 || h <= 0) return image;
  image.width = w;
  image.height = h;
  image.rgba.resize(static_cast<std::size_t>(w) * h * 4);
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), w * 4) != 0) {
    logWarning(std::string("renderer: cannot read the frame back: ") + SDL_GetError());
    return Image{};
  }
  // The frame is opaque; a driver may leave the alpha channel undefined.
  for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
  return image;
}

// An off-screen canvas has no window to show its frame in; read() fetches it instead.
void Canvas::present() {
  if (!surface_) SDL_RenderPresent(renderer_);
}

// The name SDL gives the renderer, or "unknown" if there is no renderer or it cannot be asked, so
// that log messages can use it without a check.
std::string Canvas::backend() const {
  SDL_RendererInfo info{};
  if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0 && info.name) return info.name;
  return "unknown";
}

}  // namespace engine::render
