#include "engine/render/FrameBuilder.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/assets/Camera.h"
#include "engine/assets/SpriteRenderer.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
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

  const Vec3 eye = camera.sceneObject()->position();
  const float aspect = camera.aspect();
  const float tanHalf = std::tan(camera.fieldOfView() * std::numbers::pi_v<float> / 360.0f);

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
    const float halfHeight = camera.orthographic() ? camera.orthographicSize() : depth * tanHalf;
    if (halfHeight <= 0) continue;
    const float halfWidth = halfHeight * aspect;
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
    // The material's main colour tints on top of the renderer's.
    Color tint = renderer->color();
    if (const auto& material = renderer->material()) tint = times(tint, material->color());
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
