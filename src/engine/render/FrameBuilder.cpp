#include "engine/render/FrameBuilder.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "engine/assets/Camera.h"
#include "engine/assets/SpriteRenderer.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/VectorMath.h"
#include "engine/media/VideoPlayer.h"
#include "engine/render/Overlay.h"
#include "engine/ui/Button.h"
#include "engine/ui/Config.h"
#include "engine/ui/Loader.h"
#include "engine/ui/Packages.h"
#include "engine/ui/ProgressBar.h"
#include "engine/ui/Root.h"
#include "engine/ui/Screen.h"
#include "engine/ui/TextField.h"

namespace engine::render {

namespace {

Color shaded(Color c, float factor) { return {c.r * factor, c.g * factor, c.b * factor, c.a}; }

Color times(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// The part of `box` inside `clip`, with the matching part of `source`; false when nothing is left.
bool clipImage(PixelRect& box, Rect& source, const PixelRect& clip) {
  const float x0 = std::max(box.x, clip.x), y0 = std::max(box.y, clip.y);
  const float x1 = std::min(box.x + box.width, clip.x + clip.width);
  const float y1 = std::min(box.y + box.height, clip.y + clip.height);
  if (x1 <= x0 || y1 <= y0) return false;
  if (x0 == box.x && y0 == box.y && x1 == box.x + box.width && y1 == box.y + box.height) return true;
  const float kx = source.width / box.width, ky = source.height / box.height;
  source = {source.x + (x0 - box.x) * kx, source.y + (y0 - box.y) * ky, (x1 - x0) * kx, (y1 - y0) * ky};
  box = {x0, y0, x1 - x0, y1 - y0};
  return true;
}

// The render textures of the video players that play onto this camera's far plane: each over
// the whole viewport, behind everything the camera shows.
void addFarPlaneVideos(DrawList& frame, const Camera& camera, const PixelRect& view, const PixelRect& visible,
                       bool cut) {
  for (auto* player : Engine::current().findComponents<VideoPlayer>()) {
    if (!player->isActiveAndEnabled() || player->renderMode() != VideoPlayer::RenderMode::CameraFarPlane) continue;
    if (player->targetCamera() != &camera) continue;
    const auto& texture = player->targetTexture();
    if (!texture || texture->width() <= 0 || texture->height() <= 0) continue;
    PixelRect box = view;
    Rect source{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    if (cut && !clipImage(box, source, visible)) continue;
    frame.image(texture, source, box);
  }
}

// How a camera maps the world onto its viewport.
struct CameraView {
  PixelRect view;  // the viewport in pixels of the frame (may reach beyond it)
  Vec3 eye;
  float aspect = 1;
  float tanHalf = 0;  // perspective: tan(fov / 2)
  bool orthographic = true;
  float orthographicSize = 5;

  float halfHeight(float depth) const { return orthographic ? orthographicSize : depth * tanHalf; }
  // A world point in pixels of the frame; false when the camera cannot show it (behind the eye).
  bool project(Vec3 p, float& x, float& y) const {
    const float half = halfHeight(p.z - eye.z);
    if (!(half > 0)) return false;
    const float halfWidth = half * aspect;
    x = view.x + (p.x - (eye.x - halfWidth)) / (2 * halfWidth) * view.width;
    y = view.y + ((eye.y + half) - p.y) / (2 * half) * view.height;
    return std::isfinite(x) && std::isfinite(y);
  }
};

// At most this many repeats of a tiled texture are drawn along each side of a sprite.
constexpr float kMaxRepeats = 64;
// A sprite tilted towards a perspective camera is cut into this many strips a side, so its
// texture follows the foreshortening closely (each triangle maps its texture evenly).
constexpr int kPerspectiveStrips = 8;

// Where, along a side of the sprite (0..1), the texture coordinate a + b s crosses a whole
// number (a seam of the repeated texture), with the ends and any extra cuts, in order.
std::vector<float> seams(float a, float b, int strips) {
  std::vector<float> cuts{0, 1};
  for (int i = 1; i < strips; ++i) cuts.push_back(static_cast<float>(i) / static_cast<float>(strips));
  if (std::fabs(b) > 1e-6f) {
    const float lo = std::min(a, a + b), hi = std::max(a, a + b);
    for (float k = std::floor(lo) + 1; k < hi; ++k) cuts.push_back((k - a) / b);
  }
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end(), [](float x, float y) { return y - x < 1e-6f; }), cuts.end());
  return cuts;
}

float finiteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

// A sprite drawn as textured triangles: turned by its object's world rotation about its pivot,
// mirrored by a negative scale, its texture shifted and repeated by the material's main
// texture offset and tiling.
void addSpriteMesh(DrawList& frame, const CameraView& camera, const SpriteRenderer& renderer, Color tint,
                   const std::optional<PixelRect>& clip) {
  const auto& sprite = *renderer.sprite();
  const auto& texture = sprite.texture();
  const float texW = static_cast<float>(texture->width()), texH = static_cast<float>(texture->height());
  const Rect rect = sprite.rect();
  if (texW <= 0 || texH <= 0 || rect.width <= 0 || rect.height <= 0) return;
  const SceneObject& object = *renderer.sceneObject();
  const Vec3 scale = object.transform().localScale;
  const Vec2 size = sprite.worldSize();
  const float w = size.x * scale.x, h = size.y * scale.y;
  if (!(std::fabs(w) > 1e-9f) || !(std::fabs(h) > 1e-9f)) return;
  const Quaternion turn = object.rotation();
  const Vec3 origin = object.position();
  // The sprite's corner at its texture's bottom left, and its sides along s and t.
  const Vec3 corner = origin + rotate(turn, Vec3{-sprite.pivot().x * w, -sprite.pivot().y * h, 0});
  const Vec3 side = rotate(turn, Vec3{w, 0, 0}), up = rotate(turn, Vec3{0, h, 0});

  // Texture coordinates (0..1 from the bottom left, as the material's offset and tiling take
  // them) along the sprite's sides: u = a + b s, v = c + d t; only their fractions matter.
  Vec2 tiling{1, 1}, offset;
  if (const auto& material = renderer.material()) {
    tiling = material->textureScale();
    offset = material->textureOffset();
  }
  tiling = {std::clamp(finiteOr(tiling.x, 1), -1e6f, 1e6f), std::clamp(finiteOr(tiling.y, 1), -1e6f, 1e6f)};
  offset = {finiteOr(offset.x, 0), finiteOr(offset.y, 0)};
  float a = rect.x / texW * tiling.x + offset.x;
  float b = rect.width / texW * tiling.x;
  float c = (1 - (rect.y + rect.height) / texH) * tiling.y + offset.y;
  float d = rect.height / texH * tiling.y;
  a -= std::floor(a);
  c -= std::floor(c);
  b = std::clamp(b, -kMaxRepeats, kMaxRepeats);
  d = std::clamp(d, -kMaxRepeats, kMaxRepeats);

  // A quad turned out of the view plane of a perspective camera is foreshortened unevenly.
  const bool uneven = !camera.orthographic && (std::fabs(side.z) + std::fabs(up.z) > 1e-6f);
  const int strips = uneven ? kPerspectiveStrips : 1;
  const std::vector<float> ss = seams(a, b, strips), ts = seams(c, d, strips);

  // Every point of the grid, projected once.
  std::vector<float> px(ss.size() * ts.size()), py(px.size());
  float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
  for (std::size_t j = 0; j < ts.size(); ++j)
    for (std::size_t i = 0; i < ss.size(); ++i) {
      const std::size_t k = j * ss.size() + i;
      if (!camera.project(corner + side * ss[i] + up * ts[j], px[k], py[k])) return;
      minX = std::min(minX, px[k]);
      maxX = std::max(maxX, px[k]);
      minY = std::min(minY, py[k]);
      maxY = std::max(maxY, py[k]);
    }
  const PixelRect bounds = clip.value_or(PixelRect{0, 0, static_cast<float>(frame.width()), static_cast<float>(frame.height())});
  if (maxX <= bounds.x || maxY <= bounds.y || minX >= bounds.x + bounds.width || minY >= bounds.y + bounds.height) return;

  // Each cell is four triangles meeting at its middle: SDL's software renderer takes two
  // triangles that make an upright rectangle for a plain copy and loses a turned texture.
  std::vector<MeshVertex> triangles;
  triangles.reserve((ss.size() - 1) * (ts.size() - 1) * 12);
  for (std::size_t j = 0; j + 1 < ts.size(); ++j) {
    // The repeat this cell shows, from its middle (its edges may lie on a seam).
    const float tm = (ts[j] + ts[j + 1]) / 2;
    const float kv = std::floor(c + d * tm);
    const float v0 = (1 - (c + d * ts[j] - kv)) * texH, v1 = (1 - (c + d * ts[j + 1] - kv)) * texH;
    for (std::size_t i = 0; i + 1 < ss.size(); ++i) {
      const float sm = (ss[i] + ss[i + 1]) / 2;
      const float ku = std::floor(a + b * sm);
      const float u0 = (a + b * ss[i] - ku) * texW, u1 = (a + b * ss[i + 1] - ku) * texW;
      MeshVertex middle{0, 0, (u0 + u1) / 2, (v0 + v1) / 2, tint};
      if (!camera.project(corner + side * sm + up * tm, middle.x, middle.y)) return;
      const std::size_t k00 = j * ss.size() + i, k10 = k00 + 1, k01 = k00 + ss.size(), k11 = k01 + 1;
      const MeshVertex m00{px[k00], py[k00], u0, v0, tint}, m10{px[k10], py[k10], u1, v0, tint};
      const MeshVertex m01{px[k01], py[k01], u0, v1, tint}, m11{px[k11], py[k11], u1, v1, tint};
      triangles.insert(triangles.end(), {m00, m10, middle, m10, m11, middle, m11, m01, middle, m01, m00, middle});
    }
  }
  frame.mesh(texture, std::move(triangles), clip);
}

// Drawn as a plain image: not turned, not mirrored, its texture neither shifted nor tiled.
bool plain(const SpriteRenderer& renderer) {
  const SceneObject& object = *renderer.sceneObject();
  const Quaternion q = normalized(object.rotation());
  if (std::fabs(q.x) > 1e-6f || std::fabs(q.y) > 1e-6f || std::fabs(q.z) > 1e-6f) return false;
  const Vec3 scale = object.transform().localScale;
  if (!(scale.x > 0) || !(scale.y > 0)) return false;
  if (const auto& material = renderer.material())
    return material->textureOffset() == Vec2{} && material->textureScale() == Vec2{1, 1};
  return true;
}

void addSprites(DrawList& frame, const Camera& camera) {
  const float w = static_cast<float>(frame.width()), h = static_cast<float>(frame.height());
  if (w <= 0 || h <= 0 || !camera.sceneObject()) return;
  // The camera's viewport: its rect is in 0..1 of the frame from the bottom left.
  const Rect r = camera.rect();
  const PixelRect view{r.x * w, (1 - r.y - r.height) * h, r.width * w, r.height * h};
  if (view.width <= 0 || view.height <= 0) return;
  PixelRect visible;
  visible.x = std::max(view.x, 0.0f);
  visible.y = std::max(view.y, 0.0f);
  visible.width = std::min(view.x + view.width, w) - visible.x;
  visible.height = std::min(view.y + view.height, h) - visible.y;
  if (visible.width <= 0 || visible.height <= 0) return;
  frame.fill(visible, camera.backgroundColor());
  // A viewport smaller than the frame cuts what it shows; the whole frame needs no cutting.
  const bool cut = view.x > 0 || view.y > 0 || view.x + view.width < w || view.y + view.height < h;
  addFarPlaneVideos(frame, camera, view, visible, cut);

  CameraView projection;
  projection.view = view;
  projection.eye = camera.sceneObject()->position();
  projection.aspect = camera.aspect();
  projection.tanHalf = std::tan(camera.fieldOfView() * std::numbers::pi_v<float> / 360.0f);
  projection.orthographic = camera.orthographic();
  projection.orthographicSize = camera.orthographicSize();
  const Vec3 eye = projection.eye;

  std::vector<SpriteRenderer*> sprites;
  for (auto* renderer : Engine::current().findComponents<SpriteRenderer>())
    if (renderer->isActiveAndEnabled() && renderer->sprite() && renderer->sprite()->texture())
      sprites.push_back(renderer);
  // Farther first; the scene order decides between equals.
  std::stable_sort(sprites.begin(), sprites.end(), [](SpriteRenderer* a, SpriteRenderer* b) {
    return a->sceneObject()->position().z > b->sceneObject()->position().z;
  });

  for (auto* renderer : sprites) {
    const Bounds bounds = renderer->bounds();
    const float depth = bounds.center.z - eye.z;
    if (depth < camera.nearClipPlane() || depth > camera.farClipPlane()) continue;
    // The material's main colour tints on top of the renderer's.
    Color tint = renderer->color();
    if (const auto& material = renderer->material()) tint = times(tint, material->color());
    if (!plain(*renderer)) {
      addSpriteMesh(frame, projection, *renderer, tint, cut ? std::optional<PixelRect>(visible) : std::nullopt);
      continue;
    }
    const float halfHeight = projection.halfHeight(depth);
    if (halfHeight <= 0) continue;
    const float halfWidth = halfHeight * projection.aspect;
    const Vec3 min = bounds.min(), max = bounds.max();
    PixelRect box;
    box.x = view.x + (min.x - (eye.x - halfWidth)) / (2 * halfWidth) * view.width;
    box.y = view.y + ((eye.y + halfHeight) - max.y) / (2 * halfHeight) * view.height;
    box.width = (max.x - min.x) / (2 * halfWidth) * view.width;
    box.height = (max.y - min.y) / (2 * halfHeight) * view.height;
    if (box.width <= 0 || box.height <= 0) continue;
    if (box.x >= w || box.y >= h || box.x + box.width <= 0 || box.y + box.height <= 0) continue;
    const auto& sprite = *renderer->sprite();
    Rect source = sprite.rect();
    if (cut && !clipImage(box, source, visible)) continue;
    frame.image(sprite.texture(), source, box, tint);
  }
}

PixelRect toPixels(const ui::Placement& p, float factor) {
  return {p.x * factor, p.y * factor, p.width * factor, p.height * factor};
}

void addElement(DrawList& frame, ui::Element& element, const ui::Placement& p, float factor,
                const std::string& language) {
  const PixelRect box = toPixels(p, factor);
  if (auto* button = element.as<ui::Button>()) {
    const Color face = button->background().value_or(FrameBuilder::DefaultButtonFace);
    frame.fill(box, button->pressed() ? shaded(face, FrameBuilder::PressedShade) : face);
    TextStyle style;
    style.font = ui::Config::defaultFont();
    style.language = language;
    style.size = button->titleSize() * p.scaleY * factor;
    style.color = button->titleColor();
    style.align = ui::TextAlign::Center;
    style.middle = true;
    style.wrap = false;
    style.shrinkToFit = true;  // a title wider than its button (a longer language) is made smaller
    frame.text(button->title(), box, std::move(style));
    return;
  }
  if (element.background()) frame.fill(box, *element.background());
  if (auto* bar = element.as<ui::ProgressBar>()) {
    if (!element.background()) frame.fill(box, FrameBuilder::DefaultBarTrack);
    PixelRect filled = box;
    filled.width = box.width * static_cast<float>(bar->fraction());
    frame.fill(filled, bar->barColor().value_or(FrameBuilder::DefaultBarFill));
  } else if (auto* loader = element.as<ui::Loader>()) {
    const auto& shown = loader->texture();
    if (shown && shown->texture()) {
      PixelRect target = box;
      // A loader without a size shows the image at its own size.
      if (element.width() <= 0 || element.height() <= 0) {
        target.width = static_cast<float>(shown->width()) * p.scaleX * factor;
        target.height = static_cast<float>(shown->height()) * p.scaleY * factor;
      }
      frame.image(shown->texture(), target);
    }
  } else if (auto* text = element.as<ui::TextField>()) {
    TextStyle style;
    style.font = text->effectiveFont();
    style.language = language;
    style.size = text->fontSize() * p.scaleY * factor;
    style.color = text->color();
    style.align = text->align();
    style.wrap = box.width > 0;
    style.clip = box.width > 0 && box.height > 0;
    style.shrinkToFit = style.clip;
    frame.text(text->text(), box, std::move(style));
  }
}

}  // namespace

void FrameBuilder::build(DrawList& frame, int width, int height, const OverlayPass* without) {
  frame.reset(width, height);
  if (!Engine::tryCurrent()) return;
  addCameraPass(frame);
  addUiPass(frame);
  addOverlayPass(frame, without);
}

void FrameBuilder::addCameraPass(DrawList& frame) {
  for (auto* camera : Engine::current().findComponents<Camera>())
    if (camera->isActiveAndEnabled()) addSprites(frame, *camera);
}

void FrameBuilder::addUiPass(DrawList& frame) {
  const float factor = ui::Root::instance().contentScaleFactor();
  const std::string& language = ui::Packages::branch();
  for (auto* tree : ui::Screen::trees())
    ui::Screen::visit(*tree, [&](ui::Element& element, const ui::Placement& p) {
      addElement(frame, element, p, factor, language);
    });
}

void FrameBuilder::addOverlayPass(DrawList& frame, const OverlayPass* without) {
  for (auto& pass : Overlays::passes()) {
    if (pass.get() == without) continue;
    try {
      pass->paint(frame);
    } catch (const std::exception& e) {
      logError(std::string("overlay pass failed and is removed: ") + e.what());
      Overlays::remove(pass.get());
    }
  }
}

}  // namespace engine::render
