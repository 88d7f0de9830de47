#pragma once
// Where frames are drawn: an SDL renderer over a window (accelerated when the system offers
// it, else software) or over an off-screen software surface (no display needed). Both draw
// a DrawList the same way: the frame is cleared to black, then every command is drawn in
// order with alpha blending; boxes are rounded to whole pixels; images are scaled with
// linear filtering unless they ask for blocks; texts are laid out by the TextRenderer and
// drawn in their colour; meshes are drawn as textured triangles.
//
// Pictures (draw lists used as images) are drawn first, each into a render target of its own
// size cleared to black, before the list that shows them; a picture kept from frame to frame
// (the same list) is drawn once. Pictures may show pictures, down to MaxPictureDepth.
//
// Textures and laid-out texts are kept between frames (a texture is uploaded again when its
// pixel revision changes) and dropped when unused for a few seconds of frames. A picture is
// kept while every frame drawn shows it; the targets of pictures no longer shown are reused
// for the next ones, and released once a frame shows no picture. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Result.h"
#include "engine/render/DrawList.h"
#include "engine/render/FontLibrary.h"
#include "engine/render/Image.h"
#include "engine/render/TextRenderer.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Vertex;
struct SDL_Window;

namespace engine::render {

class Canvas {
 public:
  // Off screen, width x height pixels; or the reason it cannot be made.
  static Result<std::unique_ptr<Canvas>> createOffscreen(int width, int height);
  // Over an open window (which must outlive the canvas); or the reason it cannot be made.
  static Result<std::unique_ptr<Canvas>> createForWindow(SDL_Window* window);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  bool offscreen() const { return surface_ != nullptr; }
  // The output size in pixels (a window's follows the window).
  int width() const;
  int height() const;
  // Off screen: a new surface of that size. A window's canvas follows its window instead.
  Status resize(int width, int height);

  // Clears and draws the frame (not yet shown in a window: present()).
  void draw(const DrawList& frame);
  // The pixels of the frame last drawn; call before present().
  Image read() const;
  void present();

  // The SDL render driver in use ("software", "opengl", ...).
  std::string backend() const;
  FontLibrary& fonts() { return *fonts_; }
  // Kept between frames (for tests and benchmarks).
  std::size_t cachedTextures() const { return textures_.size(); }
  std::size_t cachedTexts() const { return texts_.size(); }
  // Render targets held for pictures, in use or kept for reuse.
  std::size_t pictureTargets() const { return pictures_.size() + spareTargets_.size(); }

  // Unused textures and texts are dropped after this many frames.
  static constexpr std::uint64_t KeepFrames = 180;
  // Targets of pictures no longer shown are kept at most this many frames for the next ones.
  static constexpr std::uint64_t KeepSpareFrames = 30;
  // Pictures inside pictures deeper than this are not drawn (logged once).
  static constexpr int MaxPictureDepth = 8;

 private:
  Canvas() = default;
  Status setUp();
  SDL_Texture* textureFor(const DrawCommand& command);
  struct TextEntry;
  TextEntry* textFor(const DrawCommand& command);
  // Draws the pictures that `list` shows (and theirs) into their targets.
  void preparePictures(const DrawList& list, int depth);
  // The target holding `picture` as drawn this frame or kept, or null.
  SDL_Texture* pictureFor(const DrawCommand& command);
  SDL_Texture* sourceFor(const DrawCommand& command, int* width, int* height);
  // Draws the commands onto the current target.
  void drawCommands(const DrawList& list);
  void dropTargets();
  void evict();

  SDL_Renderer* renderer_ = nullptr;
  SDL_Surface* surface_ = nullptr;  // off screen only
  SDL_Window* window_ = nullptr;
  bool ttf_ = false;
  std::unique_ptr<FontLibrary> fonts_;
  std::unique_ptr<TextRenderer> text_;

  struct TextureEntry {
    std::weak_ptr<const Texture> owner;
    std::uint64_t revision = 0;
    SDL_Texture* texture = nullptr;  // null: the upload failed (not tried again at this revision)
    std::uint64_t lastUsed = 0;
  };
  struct TextEntry {
    SDL_Texture* texture = nullptr;  // null: nothing to draw
    int width = 0, height = 0;
    std::uint64_t lastUsed = 0;
  };
  std::unordered_map<const Texture*, TextureEntry> textures_;
  std::unordered_map<std::string, TextEntry> texts_;
  struct PictureEntry {
    std::weak_ptr<const DrawList> owner;
    SDL_Texture* target = nullptr;
    int width = 0, height = 0;
    std::uint64_t lastUsed = 0;
  };
  struct SpareTarget {
    SDL_Texture* target = nullptr;
    int width = 0, height = 0;
    std::uint64_t since = 0;
  };
  std::unordered_map<const DrawList*, PictureEntry> pictures_;
  std::vector<SpareTarget> spareTargets_;
  std::vector<SDL_Vertex> vertices_;  // a mesh's corners as SDL takes them
  bool depthWarned_ = false;
  bool meshWarned_ = false;
  bool targetsWarned_ = false;
  std::uint64_t frame_ = 0;
};

}  // namespace engine::render
