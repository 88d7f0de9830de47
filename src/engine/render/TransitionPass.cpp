#include "engine/render/TransitionPass.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/assets/RenderTexture.h"
#include "engine/core/Engine.h"
#include "engine/motion/Transition.h"
#include "engine/motion/TransitionPlayer.h"
#include "engine/render/FrameBuilder.h"

namespace engine::render {

namespace motion = engine::motion;
using motion::TransitionKind;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

struct PassSlot {
  std::shared_ptr<TransitionPass> pass;
};

// Effects drawn from a still of the screen as it was when they began.
bool fromStill(TransitionKind kind) {
  switch (kind) {
    case TransitionKind::VerticalSlices:
    case TransitionKind::TriangleSlices:
    case TransitionKind::Ripple:
    case TransitionKind::Doorway:
    case TransitionKind::Wind: return true;
    default: return false;
  }
}

// What one effect draws with: the frame's size, and the still scaled onto it.
struct Stage {
  DrawList& frame;
  const motion::Transition& t;
  float w, h;
  float a;  // amount(): how much of the screen is hidden
  std::shared_ptr<const DrawList> still;
  float sx = 1, sy = 1;  // frame pixels to still pixels
};

Color withAlpha(Color c, float alpha) { return {c.r, c.g, c.b, c.a * alpha}; }

MeshVertex corner(const Stage& s, float x, float y, float u, float v, Color color = Color{1, 1, 1, 1}) {
  return {x, y, u * s.sx, v * s.sy, color};
}

// Two triangles: top left, top right, bottom right, bottom left.
void quad(std::vector<MeshVertex>& out, const MeshVertex& tl, const MeshVertex& tr, const MeshVertex& br,
          const MeshVertex& bl) {
  out.insert(out.end(), {tl, tr, br, tl, br, bl});
}

// The reveal of slice i of n: 0 in place, 1 gone; the last one starts SliceStagger later.
float sliceTravel(float reveal, int i, int n) {
  const float stagger = n > 1 ? TransitionPass::SliceStagger : 0;
  const float start = n > 1 ? stagger * static_cast<float>(i) / static_cast<float>(n - 1) : 0;
  const float q = std::clamp((reveal - start) / (1 - stagger), 0.0f, 1.0f);
  return motion::evaluate(motion::Ease::InOutQuad, q);
}

// A number in [0, 1) of its own for each strip: the same every frame.
float scatter(int i) {
  std::uint32_t x = static_cast<std::uint32_t>(i) * 2654435761u + 0x9E3779B9u;
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  x ^= x >> 16;
  return static_cast<float>(x >> 8) / static_cast<float>(1u << 24);
}

void fade(Stage& s, const motion::FadeSettings& f) {
  s.frame.fill({0, 0, s.w, s.h}, withAlpha(f.fadeToColor, s.a));
}

// Slices, strips: no more than the frame has pixels.
int pieces(int asked, float pixels) { return std::clamp(asked, 1, std::max(1, static_cast<int>(pixels))); }

// The still cut into vertical slices; even ones leave upwards, odd ones downwards.
void verticalSlices(Stage& s, const motion::SlicesSettings& k) {
  const int n = pieces(k.divisions, s.w);
  const float width = s.w / static_cast<float>(n);
  for (int i = 0; i < n; ++i) {
    const float shift = sliceTravel(1 - s.a, i, n) * s.h * (i % 2 ? 1.0f : -1.0f);
    const float x = width * static_cast<float>(i);
    s.frame.image(s.still, {x * s.sx, 0, width * s.sx, s.h * s.sy}, {x, shift, width, s.h});
  }
}

// The still cut into bands, each along a diagonal that alternates (/ then \), so the cut runs
// in a zig-zag across the screen; the triangles above it leave upwards, those below downwards.
void triangleSlices(Stage& s, const motion::SlicesSettings& k) {
  const int n = pieces(k.divisions, s.w);
  const float width = s.w / static_cast<float>(n);
  std::vector<MeshVertex> triangles;
  triangles.reserve(static_cast<std::size_t>(n) * 6);
  for (int i = 0; i < n; ++i) {
    // Whole pixels, so each corner shows the very point of the still it covers.
    const float d = std::round(sliceTravel(1 - s.a, i, n) * s.h);
    const float x0 = std::round(width * static_cast<float>(i)), x1 = std::round(width * static_cast<float>(i + 1));
    auto at = [&](float x, float y, float shift) { return corner(s, x, y + shift, x, y); };
    if (i % 2 == 0) {  // from the bottom left to the top right
      triangles.insert(triangles.end(), {at(x0, 0, -d), at(x1, 0, -d), at(x0, s.h, -d)});
      triangles.insert(triangles.end(), {at(x1, 0, d), at(x1, s.h, d), at(x0, s.h, d)});
    } else {  // from the top left to the bottom right
      triangles.insert(triangles.end(), {at(x0, 0, -d), at(x1, 0, -d), at(x1, s.h, -d)});
      triangles.insert(triangles.end(), {at(x0, 0, d), at(x1, s.h, d), at(x0, s.h, d)});
    }
  }
  s.frame.mesh(s.still, std::move(triangles));
}

// The live screen in square blocks that grow from one pixel to the largest size while it is
// covered, and back; the picture meanwhile shrinks to a point, zooms in, or flattens to a
// vertical or a horizontal line. Blocks sit on a grid from the frame's top left corner.
void pixelate(Stage& s, const motion::PixelateSettings& p) {
  float scaleX = 1, scaleY = 1;
  switch (p.finalScale) {
    case motion::PixelateFinalScale::ToPoint: scaleX = scaleY = 1 - s.a; break;
    case motion::PixelateFinalScale::Zoom: scaleX = scaleY = std::pow(TransitionPass::PixelateZoom, s.a); break;
    case motion::PixelateFinalScale::Horizontal: scaleX = 1 - s.a; break;
    case motion::PixelateFinalScale::Vertical: scaleY = 1 - s.a; break;
  }
  const float most = std::max(s.w, s.h);
  const float lowest = std::clamp(std::min(p.pixelateMin, p.pixelateMax), 1.0f, most);
  const float highest = std::clamp(std::max(p.pixelateMin, p.pixelateMax), 1.0f, most);
  const int block = static_cast<int>(std::max(1L, std::lround(lowest + (highest - lowest) * s.a)));
  auto live = s.frame.takePicture();
  const PixelRect box{s.w * (1 - scaleX) / 2, s.h * (1 - scaleY) / 2, s.w * scaleX, s.h * scaleY};
  if (block <= 1) {
    s.frame.image(live, live->bounds(), box);
    return;
  }
  // Drawn small, one pixel a block, then every pixel as a block.
  const float b = static_cast<float>(block);
  const int smallW = static_cast<int>(std::ceil(s.w / b)), smallH = static_cast<int>(std::ceil(s.h / b));
  auto small = std::make_shared<DrawList>(smallW, smallH);
  small->image(live, live->bounds(), {box.x / b, box.y / b, box.width / b, box.height / b}, Color{},
               Sampling::Nearest);
  s.frame.image(std::shared_ptr<const DrawList>(std::move(small)), {0, 0, float(smallW), float(smallH)},
                {0, 0, float(smallW) * b, float(smallH) * b}, Color{}, Sampling::Nearest);
}

// The live screen blurred by a radius (pixels) that rises from blurMin to blurMax while it is
// covered, and falls again: halved again and again (each halving averages four pixels) until
// a pixel spans the blur's width (twice the radius), and stretched back with linear
// filtering; the two halvings nearest that width are blended first.
void blur(Stage& s, const motion::BlurSettings& b) {
  const float radius = std::clamp(b.blurMin + (b.blurMax - b.blurMin) * s.a, 0.0f, std::max(s.w, s.h));
  if (radius < 0.5f) return;
  const float level = std::log2(2 * radius);
  const int lower = static_cast<int>(std::floor(level));
  const float blend = level - static_cast<float>(lower);
  std::vector<std::shared_ptr<const DrawList>> levels{s.frame.takePicture()};
  for (int k = 1; k <= lower + 1; ++k) {
    const auto& above = levels.back();
    const int w = std::max(1, (above->width() + 1) / 2), h = std::max(1, (above->height() + 1) / 2);
    auto half = std::make_shared<DrawList>(w, h);
    half->image(above, above->bounds(), {0, 0, float(w), float(h)});
    levels.push_back(std::move(half));
    if (w == 1 && h == 1) break;
  }
  // The two halvings are blended at the finer one's size, then stretched once.
  const auto& base = levels[std::min<std::size_t>(static_cast<std::size_t>(lower), levels.size() - 1)];
  std::shared_ptr<const DrawList> shown = base;
  if (static_cast<std::size_t>(lower) + 1 < levels.size() && blend > 0.01f) {
    const auto& next = levels[static_cast<std::size_t>(lower) + 1];
    auto mixed = std::make_shared<DrawList>(base->width(), base->height());
    const PixelRect all{0, 0, float(base->width()), float(base->height())};
    mixed->image(base, base->bounds(), all);
    mixed->image(next, next->bounds(), all, Color{1, 1, 1, blend});
    shown = std::move(mixed);
  }
  s.frame.image(shown, shown->bounds(), {0, 0, s.w, s.h});
}

// A grid of squareSize.x by squareSize.y squares of the square colour, each growing from its
// cell's centre; smoothness spreads their start from the top left corner (0: all together)
// towards the bottom right, so that all are whole when the screen is covered.
void squares(Stage& s, const motion::SquaresSettings& q) {
  auto count = [](float v) { return std::clamp(static_cast<int>(std::lround(v)), 1, 256); };
  const int nx = count(q.squareSize.x), ny = count(q.squareSize.y);
  const float spread = std::clamp(q.smoothness, 0.0f, 0.99f);
  const float cw = s.w / static_cast<float>(nx), ch = s.h / static_cast<float>(ny);
  const float span = static_cast<float>(std::max(1, nx + ny - 2));
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      const float order = static_cast<float>(i + j) / span;
      const float size = std::clamp((s.a - spread * order) / (1 - spread), 0.0f, 1.0f);
      if (size <= 0) continue;
      const float cx = (static_cast<float>(i) + 0.5f) * cw, cy = (static_cast<float>(j) + 0.5f) * ch;
      const PixelRect box = size >= 1 ? PixelRect{static_cast<float>(i) * cw, static_cast<float>(j) * ch, cw, ch}
                                      : PixelRect{cx - cw * size / 2, cy - ch * size / 2, cw * size, ch * size};
      s.frame.fill(box, q.squareColor);
    }
}

// The still on a mesh whose corners rings of waves push to and from the centre, harder as it
// fades out over the live screen. amplitude: the strongest push in thousandths of the frame's
// height; speed: how fast the rings run outwards, in radians of their wave per second. The
// waved still is laid over the live screen first, so where its edges are pulled in the live
// screen shows, and that picture is faded in one go.
void ripple(Stage& s, const motion::RippleSettings& r) {
  const int cols = std::clamp(static_cast<int>(std::ceil(s.w / TransitionPass::RippleCell)), 4, 96);
  const int rows = std::clamp(static_cast<int>(std::ceil(s.h / TransitionPass::RippleCell)), 4, 96);
  const float push = std::clamp(r.amplitude, -1000.0f, 1000.0f) / 1000 * s.h * (1 - s.a);
  const float wave = 2 * kPi / (s.h * TransitionPass::RippleSpacing);
  const float phase = static_cast<float>(std::fmod(s.t.elapsed() * r.speed, 2 * std::numbers::pi));
  const float cx = s.w / 2, cy = s.h / 2;
  std::vector<MeshVertex> grid(static_cast<std::size_t>(cols + 1) * (rows + 1));
  for (int j = 0; j <= rows; ++j)
    for (int i = 0; i <= cols; ++i) {
      const float x = s.w * static_cast<float>(i) / static_cast<float>(cols);
      const float y = s.h * static_cast<float>(j) / static_cast<float>(rows);
      const float dx = x - cx, dy = y - cy, d = std::hypot(dx, dy);
      const float off = d > 0 ? push * std::sin(d * wave - phase) / d : 0;
      grid[static_cast<std::size_t>(j) * (cols + 1) + i] = corner(s, x + dx * off, y + dy * off, x, y);
    }
  std::vector<MeshVertex> triangles;
  triangles.reserve(static_cast<std::size_t>(cols) * rows * 6);
  auto at = [&](int i, int j) { return grid[static_cast<std::size_t>(j) * (cols + 1) + i]; };
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < cols; ++i) quad(triangles, at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
  auto live = s.frame.takePicture();
  const PixelRect whole{0, 0, s.w, s.h};
  auto waved = std::make_shared<DrawList>(live->width(), live->height());
  waved->image(live, live->bounds(), whole);
  waved->mesh(s.still, std::move(triangles));
  s.frame.image(live, live->bounds(), whole);
  s.frame.image(std::shared_ptr<const DrawList>(std::move(waved)), live->bounds(), whole, Color{1, 1, 1, s.a});
}

// Two doors, the halves of a picture hinged at the frame's sides, that swing open towards the
// viewer in perspective, while the picture behind them comes forward from `depth` times
// farther away. Forwards the doors are the still and the live screen comes from behind;
// reversed the doors are the live screen closing, and the still falls back behind them.
// perspective: the viewer stands the frame's width divided by it away (at most about 1.8).
void doorway(Stage& s, const motion::DoorwaySettings& d) {
  auto live = s.frame.takePicture();
  const bool reverse = d.runEffectInReverse;
  const float open = reverse ? s.a : 1 - s.a;  // 0 shut, 1 wide open
  const float back = reverse ? 1 - s.a : s.a;  // how far the picture behind stands back
  const float depth = std::clamp(d.depth, 1.0f, 1000.0f);
  const auto& behind = reverse ? s.still : live;
  const auto& doors = reverse ? live : s.still;

  const float scale = 1 / (1 + (depth - 1) * back);
  s.frame.image(behind, behind->bounds(), {s.w * (1 - scale) / 2, s.h * (1 - scale) / 2, s.w * scale, s.h * scale});

  const float angle = open * kPi / 2;
  const float eye = d.perspective > 0 ? std::max(s.w / d.perspective, 0.55f * s.w) : 0;
  const float cx = s.w / 2, cy = s.h / 2;
  const float shade = 1 - 0.35f * std::sin(angle);
  const Color tint{shade, shade, shade, 1};
  const float dsx = static_cast<float>(doors->width()) / s.w, dsy = static_cast<float>(doors->height()) / s.h;
  // Each door in strips and rows: triangles map their part of the picture evenly, so small
  // cells keep its lines straight in perspective.
  constexpr int strips = TransitionPass::DoorStrips, rows = TransitionPass::DoorRows;
  std::vector<MeshVertex> triangles;
  triangles.reserve(2 * strips * rows * 6);
  for (int side = 0; side < 2; ++side) {
    const float hinge = side == 0 ? 0 : s.w, away = side == 0 ? 1.0f : -1.0f;
    auto point = [&](int k, int j) {
      const float along = s.w / 2 * static_cast<float>(k) / strips;
      const float x = hinge + away * along * std::cos(angle);
      const float z = -along * std::sin(angle);  // towards the viewer
      const float f = eye > 0 ? eye / std::max(eye + z, 0.05f * eye) : 1;
      const float y = s.h * static_cast<float>(j) / rows;
      return MeshVertex{cx + (x - cx) * f, cy + (y - cy) * f, (hinge + away * along) * dsx, y * dsy, tint};
    };
    for (int k = 0; k < strips; ++k)
      for (int j = 0; j < rows; ++j)
        quad(triangles, point(k, j), point(k + 1, j), point(k + 1, j + 1), point(k, j + 1));
  }
  s.frame.mesh(doors, std::move(triangles));
}

// The still blown away by a wind from the left in `segments` strips: each strip is worn away
// behind a front that crosses the screen along the curve, the strips' fronts scattered over
// `size` of the frame's width, each with a soft edge half as long.
void wind(Stage& s, const motion::WindSettings& k) {
  const int n = pieces(k.segments, s.h);
  const float size = std::clamp(k.size, 0.01f, 1.0f);
  const float front = motion::evaluate(k.curve, 1 - s.a);
  const float tail = std::max(1.0f, std::round(size * s.w / 2));
  const float height = s.h / static_cast<float>(n);
  // The worn parts apart: the rest is copied without blending.
  std::vector<MeshVertex> solid, worn;
  solid.reserve(static_cast<std::size_t>(n) * 6);
  worn.reserve(static_cast<std::size_t>(n) * 6);
  for (int i = 0; i < n; ++i) {
    // Whole pixels, so each corner shows the very point of the still it covers.
    const float y0 = std::round(height * static_cast<float>(i)), y1 = std::round(height * static_cast<float>(i + 1));
    const float cut = std::round(s.w * ((1 + 1.5f * size) * front - size * scatter(i)));
    auto band = [&](std::vector<MeshVertex>& out, float x0, float x1, float alpha0, float alpha1) {
      if (x1 <= x0) return;
      const Color c0{1, 1, 1, alpha0}, c1{1, 1, 1, alpha1};
      quad(out, corner(s, x0, y0, x0, y0, c0), corner(s, x1, y0, x1, y0, c1), corner(s, x1, y1, x1, y1, c1),
           corner(s, x0, y1, x0, y1, c0));
    };
    const float whole = std::clamp(cut, 0.0f, s.w);
    band(solid, whole, s.w, 1, 1);
    const float soft = std::clamp(cut - tail, 0.0f, s.w);
    auto alpha = [&](float x) { return std::clamp((x - (cut - tail)) / tail, 0.0f, 1.0f); };
    band(worn, soft, whole, alpha(soft), alpha(whole));
  }
  s.frame.mesh(s.still, std::move(solid));
  s.frame.mesh(s.still, std::move(worn));
}

// The live screen seen through the mask's shape, which shrinks to the frame's centre while the
// screen is covered and grows again; around the shape, the background colour. The shape is
// the mask's opaque part; its box keeps the mask's proportions, and its shorter side spans
// the frame's diagonal at the start. Without a mask the shape is the frame's own rectangle.
void imageMask(Stage& s, const motion::ImageMaskSettings& m, const std::shared_ptr<Texture>& cut) {
  const float open = 1 - s.a;
  PixelRect box;
  if (cut) {
    const float aspect = static_cast<float>(cut->width()) / static_cast<float>(cut->height());
    const float side = std::hypot(s.w, s.h) * open;
    const float bw = aspect >= 1 ? side * aspect : side, bh = aspect >= 1 ? side : side / aspect;
    box = {(s.w - bw) / 2, (s.h - bh) / 2, bw, bh};
  } else {
    box = {s.w * s.a / 2, s.h * s.a / 2, s.w * open, s.h * open};
  }
  const Color& bg = m.backgroundColor;
  const float x0 = std::clamp(box.x, 0.0f, s.w), x1 = std::clamp(box.x + box.width, 0.0f, s.w);
  const float y0 = std::clamp(box.y, 0.0f, s.h), y1 = std::clamp(box.y + box.height, 0.0f, s.h);
  s.frame.fill({0, 0, s.w, y0}, bg);
  s.frame.fill({0, y1, s.w, s.h - y1}, bg);
  s.frame.fill({0, y0, x0, y1 - y0}, bg);
  s.frame.fill({x1, y0, s.w - x1, y1 - y0}, bg);
  if (cut) s.frame.image(cut, box, bg);
}

}  // namespace

void TransitionPass::install() {
  auto* engine = Engine::tryCurrent();
  if (!engine || engine->service<PassSlot>()) return;
  auto slot = std::make_shared<PassSlot>();
  slot->pass = std::make_shared<TransitionPass>();
  std::weak_ptr<TransitionPass> weak = slot->pass;
  auto& player = motion::TransitionPlayer::of(*engine);
  player.addBeginListener([weak](const motion::Transition& t) {
    if (auto pass = weak.lock()) pass->begun(t);
  });
  player.addCompleteListener([weak](const motion::Transition& t) {
    if (auto pass = weak.lock()) pass->ended(t);
  });
  Overlays::add(slot->pass);
  engine->setService(std::move(slot));
}

TransitionPass* TransitionPass::current() {
  auto* engine = Engine::tryCurrent();
  auto* slot = engine ? engine->service<PassSlot>() : nullptr;
  return slot ? slot->pass.get() : nullptr;
}

void TransitionPass::begun(const motion::Transition& transition) {
  still_.reset();
  stillOf_.reset();
  if (!fromStill(transition.kind())) return;
  auto& engine = Engine::current();
  int w = width_, h = height_;
  if (w <= 0 || h <= 0) {
    w = engine.app().screenWidth();
    h = engine.app().screenHeight();
  }
  if (w <= 0 || h <= 0) return;
  auto still = std::make_shared<DrawList>();
  FrameBuilder::build(*still, w, h, this);
  still_ = std::move(still);
  stillOf_ = motion::TransitionPlayer::of(engine).running();
}

void TransitionPass::ended(const motion::Transition&) {
  still_.reset();
  stillOf_.reset();
}

std::shared_ptr<Texture> TransitionPass::maskCut(const std::shared_ptr<Texture>& mask) {
  if (maskCut_ && mask_.lock() == mask && maskRevision_ == mask->revision()) return maskCut_;
  const auto& px = mask->pixels();
  const std::size_t count = static_cast<std::size_t>(mask->width()) * static_cast<std::size_t>(mask->height());
  if (px.size() < count * 4) return nullptr;
  // The shape is the alpha channel; a mask without transparency gives it by brightness.
  bool transparent = false;
  for (std::size_t i = 0; i < count && !transparent; ++i) transparent = px[i * 4 + 3] < 255;
  std::vector<std::uint8_t> cut(count * 4, 255);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* p = &px[i * 4];
    const int shape = transparent ? p[3] : (p[0] * 299 + p[1] * 587 + p[2] * 114) / 1000;
    cut[i * 4 + 3] = static_cast<std::uint8_t>(255 - shape);
  }
  auto texture = std::make_shared<RenderTexture>(mask->width(), mask->height(), 0, mask->name() + " (cut out)");
  texture->write(std::move(cut));
  mask_ = mask;
  maskRevision_ = mask->revision();
  maskCut_ = std::move(texture);
  return maskCut_;
}

void TransitionPass::paint(DrawList& frame) {
  width_ = frame.width();
  height_ = frame.height();
  auto* engine = Engine::tryCurrent();
  if (!engine || width_ <= 0 || height_ <= 0) return;
  const auto& running = motion::TransitionPlayer::of(*engine).running();
  if (!running) return;
  const motion::Transition& t = *running;
  if (t.phase() == motion::TransitionPhase::Waiting || t.phase() == motion::TransitionPhase::Done) return;
  const float amount = std::clamp(t.amount(), 0.0f, 1.0f);
  Stage s{frame, t, static_cast<float>(width_), static_cast<float>(height_), amount, nullptr};
  if (fromStill(t.kind())) {
    // Begun before this pass was there: the frame so far stands in for the still.
    s.still = stillOf_.lock() == running && still_ ? still_ : frame.copyPicture();
    s.sx = static_cast<float>(s.still->width()) / s.w;
    s.sy = static_cast<float>(s.still->height()) / s.h;
  }
  switch (t.kind()) {
    case TransitionKind::Fade: fade(s, t.settingsAs<motion::FadeSettings>()); break;
    case TransitionKind::VerticalSlices: verticalSlices(s, t.settingsAs<motion::SlicesSettings>()); break;
    case TransitionKind::TriangleSlices: triangleSlices(s, t.settingsAs<motion::SlicesSettings>()); break;
    case TransitionKind::Pixelate: pixelate(s, t.settingsAs<motion::PixelateSettings>()); break;
    case TransitionKind::Blur: blur(s, t.settingsAs<motion::BlurSettings>()); break;
    case TransitionKind::Squares: squares(s, t.settingsAs<motion::SquaresSettings>()); break;
    case TransitionKind::Ripple: ripple(s, t.settingsAs<motion::RippleSettings>()); break;
    case TransitionKind::Doorway: doorway(s, t.settingsAs<motion::DoorwaySettings>()); break;
    case TransitionKind::Wind: wind(s, t.settingsAs<motion::WindSettings>()); break;
    case TransitionKind::ImageMask: {
      const auto& m = t.settingsAs<motion::ImageMaskSettings>();
      std::shared_ptr<Texture> cut;
      if (m.maskTexture && m.maskTexture->width() > 0 && m.maskTexture->height() > 0) cut = maskCut(m.maskTexture);
      imageMask(s, m, cut);
      break;
    }
  }
}

}  // namespace engine::render
