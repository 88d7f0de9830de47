// The ten screen transitions as the renderer draws them off screen, read back as pixels at
// their covered moment and midway. The screen behind is a backdrop pass whose colour the
// tests swap at the obscured moment, as scripts swap their UI.
//
// With SHELL_TEST_SHOTS set to a folder, every picture the tests read is also written there
// as a PNG, to look at.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "engine/assets/RenderTexture.h"
#include "engine/motion/Transition.h"
#include "engine/motion/TransitionPlayer.h"
#include "engine/render/Canvas.h"
#include "engine/render/Image.h"
#include "engine/render/Overlay.h"
#include "engine/render/Renderer.h"
#include "engine/render/TransitionPass.h"
#include "support/TestEngine.h"

namespace render = engine::render;
namespace motion = engine::motion;
using motion::TransitionKind;

namespace {

constexpr int kW = 400, kH = 200;

struct Rgb {
  int r, g, b;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

Rgb rgb(const render::Image& image, int x, int y) {
  const auto v = image.at(x, y);
  return {int(v >> 24), int((v >> 16) & 255), int((v >> 8) & 255)};
}

bool close(Rgb a, Rgb b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

::testing::AssertionResult near(const render::Image& image, int x, int y, Rgb want, int tolerance = 3) {
  const Rgb got = rgb(image, x, y);
  if (close(got, want, tolerance)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << got.r << "," << got.g << ","
                                       << got.b << ", expected " << want.r << "," << want.g << "," << want.b;
}

constexpr Rgb kOld{200, 30, 30};   // the screen before the swap
constexpr Rgb kNew{30, 40, 210};   // and after it

engine::Color colour(Rgb c) { return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1}; }

// Stretches of a row in which the pixels are nearer `c` than the other colour given.
int runsOf(const render::Image& image, int y, Rgb c, Rgb other) {
  int runs = 0;
  bool inside = false;
  for (int x = 0; x < image.width; ++x) {
    const Rgb p = rgb(image, x, y);
    auto distance = [&](Rgb q) { return std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b); };
    const bool here = distance(c) < distance(other);
    if (here && !inside) ++runs;
    inside = here;
  }
  return runs;
}

// What lies behind the transition: a colour, or whatever `paint` draws.
struct Backdrop : render::OverlayPass {
  Rgb fill = kOld;
  std::function<void(render::DrawList&)> painter;
  void paint(render::DrawList& frame) override {
    if (painter) return painter(frame);
    frame.fill({0, 0, float(frame.width()), float(frame.height())}, colour(fill));
  }
};

std::shared_ptr<engine::RenderTexture> texture(int w, int h, const std::function<std::uint32_t(int, int)>& at) {
  auto t = std::make_shared<engine::RenderTexture>(w, h, 0, "pattern");
  std::vector<std::uint8_t> px;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int shift : {24, 16, 8, 0}) px.push_back(static_cast<std::uint8_t>(at(x, y) >> shift));
  EXPECT_TRUE(t->write(std::move(px)));
  return t;
}

class TransitionDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    t->app().setScreenSize(kW, kH);
    render::Overlays::add(backdrop);  // before the renderer adds the transitions' pass
    auto made = render::Canvas::createOffscreen(kW, kH);
    ASSERT_TRUE(made) << made.error();
    canvas = std::move(*made);
    renderer = std::make_unique<render::Renderer>(*canvas);
    // Scripts swap their screen while it is covered.
    motion::TransitionPlayer::of(t.engine()).addObscuredListener([this](const motion::Transition&) {
      backdrop->fill = kNew;
    });
  }

  motion::TransitionPtr play(TransitionKind kind, motion::TransitionSettings settings) {
    renderer->render();  // the screen as it was
    current = std::make_shared<motion::Transition>(kind, std::move(settings));
    motion::TransitionPlayer::of(t.engine()).start(current);
    return current;
  }
  motion::TransitionPtr play(TransitionKind kind) { return play(kind, motion::Transition(kind).settings()); }

  // Runs frames until the transition has run `seconds`, then reads the frame back.
  render::Image at(double seconds, const std::string& name) {
    EXPECT_TRUE(t.runUntil([&] { return current->elapsed() >= seconds - 1e-9 || current->done(); }));
    auto image = renderer->capture();
    if (const char* folder = std::getenv("SHELL_TEST_SHOTS")) {
      std::filesystem::create_directories(folder);
      const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
      std::string file = std::string(info->name()) + "-" + name + ".png";
      std::replace(file.begin(), file.end(), '/', '_');
      (void)render::writePng(image, (std::filesystem::path(folder) / file).string());
    }
    return image;
  }

  testsupport::TestEngine t;
  std::shared_ptr<Backdrop> backdrop = std::make_shared<Backdrop>();
  std::unique_ptr<render::Canvas> canvas;
  std::unique_ptr<render::Renderer> renderer;
  motion::TransitionPtr current;
};

}  // namespace

// Every effect: each of its frames is drawn, the screen it ends on is the new one with nothing
// left over, and from then on frames are unchanged again.
TEST_F(TransitionDraw, EveryEffectIsDrawnEachFrameAndLeavesTheNewScreen) {
  for (int k = 0; k < motion::kTransitionKindCount; ++k) {
    const auto kind = static_cast<TransitionKind>(k);
    SCOPED_TRACE(motion::transitionName(kind));
    backdrop->fill = kOld;
    auto transition = play(kind);
    int frames = 0, drawn = 0;
    t.frames(1);  // it begins in the next frame
    while (!transition->done() && frames < 200) {
      t.frames(1);
      ++frames;
      drawn += renderer->render() ? 1 : 0;
    }
    ASSERT_TRUE(transition->done());
    // No effect here holds still, but a blur of less than half a pixel draws nothing new.
    EXPECT_GE(drawn, frames - (kind == TransitionKind::Blur ? 4 : 0));
    const auto end = at(transition->totalTime(), std::string("end-") + transition->name());
    for (auto [x, y] : {std::pair{2, 2}, {200, 100}, {397, 197}}) EXPECT_TRUE(near(end, x, y, kNew));
    EXPECT_EQ(canvas->pictureTargets(), 0u);  // a frame without pictures lets their targets go
    t.frames(1);
    EXPECT_FALSE(renderer->render());
  }
  EXPECT_EQ(std::ranges::count(render::Overlays::passes(), render::TransitionPass::current(),
                               [](const auto& p) { return p.get(); }),
            1);
  EXPECT_EQ(t.countLogged("overlay pass failed", engine::LogType::Error), 0);
}

TEST_F(TransitionDraw, FadeReachesItsColourAndHoldsItWithoutRedrawing) {
  motion::FadeSettings fade;
  fade.fadedDelay = 0.5;
  fade.fadeToColor = {0.2f, 0.6f, 1.0f, 1};
  play(TransitionKind::Fade, fade);
  const Rgb to{51, 153, 255};
  auto mid = at(0.25, "midway");
  EXPECT_TRUE(near(mid, 200, 100, {(kOld.r + to.r) / 2, (kOld.g + to.g) / 2, (kOld.b + to.b) / 2}, 4));
  auto covered = at(0.5, "covered");
  for (auto [x, y] : {std::pair{0, 0}, {200, 100}, {399, 199}}) EXPECT_TRUE(near(covered, x, y, to));
  // Faded: the screen behind has changed, yet nothing new is drawn while the fade holds.
  t.frames(10);
  EXPECT_FALSE(renderer->render());
  EXPECT_TRUE(near(at(0.9, "held"), 200, 100, to));
  auto revealing = at(1.25, "revealing");
  EXPECT_TRUE(near(revealing, 200, 100, {(kNew.r + to.r) / 2, (kNew.g + to.g) / 2, (kNew.b + to.b) / 2}, 4));
}

// Slices leave alternately up and down: along a row near the top, old and new alternate once
// per vertical slice; triangles cut in a zig-zag leave half as many runs of the old screen,
// plus one.
TEST_F(TransitionDraw, SlicesShowTheirNumberOfDivisions) {
  struct Case {
    TransitionKind kind;
    int divisions;
    int oldRuns, newRuns;
  };
  for (const Case& c : {Case{TransitionKind::VerticalSlices, 1, 1, 0}, Case{TransitionKind::VerticalSlices, 3, 2, 1},
                        Case{TransitionKind::VerticalSlices, 8, 4, 4}, Case{TransitionKind::TriangleSlices, 4, 3, 2},
                        Case{TransitionKind::TriangleSlices, 5, 3, 3}, Case{TransitionKind::TriangleSlices, 6, 4, 3}}) {
    SCOPED_TRACE(std::string(motion::transitionName(c.kind)) + " " + std::to_string(c.divisions));
    backdrop->fill = kOld;
    motion::SlicesSettings slices;
    slices.divisions = c.divisions;
    play(c.kind, slices);
    // Covered at once: the still of the old screen, though the screen behind has changed.
    auto first = at(1.0 / 60, "covered-" + std::to_string(c.divisions));
    EXPECT_EQ(backdrop->fill, kNew);
    EXPECT_TRUE(near(first, 200, 100, kOld));
    EXPECT_EQ(runsOf(first, 10, kNew, kOld), 0);
    auto mid = at(0.5, "midway-" + std::to_string(c.divisions));
    EXPECT_EQ(runsOf(mid, 10, kOld, kNew), c.oldRuns);
    EXPECT_EQ(runsOf(mid, 10, kNew, kOld), c.newRuns);
    t.runUntil([&] { return current->done(); });
  }
}

// A screen of many colours, in blocks that sit on a grid from the top left corner: every
// block of the expected size is one colour, blocks differ, and a grid shifted by half a block
// is not one colour per block.
TEST_F(TransitionDraw, PixelateBlocksGrowToTheLargestSizeWhenCovered) {
  std::mt19937 random(7);
  auto noise = texture(kW, kH, [&](int, int) {
    auto c = [&] { return std::uint32_t(64 + random() % 192); };
    return (c() << 24) | (c() << 16) | (c() << 8) | 0xFF;
  });
  backdrop->painter = [noise](render::DrawList& frame) { frame.image(noise, {0, 0, float(kW), float(kH)}); };
  auto blocksOf = [](const render::Image& image, int size, int offset) {
    int uniform = 0, cells = 0;
    for (int by = offset; by + size <= image.height; by += size)
      for (int bx = offset; bx + size <= image.width; bx += size) {
        ++cells;
        const auto first = image.at(bx, by);
        bool same = true;
        for (int y = by; y < by + size && same; ++y)
          for (int x = bx; x < bx + size && same; ++x) same = image.at(x, y) == first;
        uniform += same;
      }
    return std::pair{uniform, cells};
  };
  motion::PixelateSettings p;
  p.pixelateMax = 41;  // 1 + 40 x amount: 21 pixels midway
  p.finalScale = motion::PixelateFinalScale::Zoom;
  play(TransitionKind::Pixelate, p);
  for (auto [seconds, size, name] : {std::tuple{0.25, 21, "midway"}, std::tuple{0.5, 41, "covered"}}) {
    SCOPED_TRACE(name);
    auto image = at(seconds, name);
    auto [uniform, cells] = blocksOf(image, size, 0);
    EXPECT_GT(cells, 0);
    EXPECT_EQ(uniform, cells);
    EXPECT_NE(image.at(0, 0), image.at(size, 0));
    EXPECT_NE(image.at(0, 0), image.at(0, size));
    EXPECT_LT(blocksOf(image, size, size / 2).first, 2);
  }
}

// Midway the picture is half way to its final scale: shrunk to half, zoomed in, or flattened
// horizontally or vertically; black shows where it has left.
TEST_F(TransitionDraw, PixelateEndsInOneOfFourScales) {
  backdrop->painter = [](render::DrawList& frame) {
    frame.fill({0, 0, float(kW), float(kH)}, colour({220, 200, 90}));
  };
  struct Case {
    motion::PixelateFinalScale scale;
    bool cornerBlack, leftBlack, topBlack;
    const char* name;
  };
  for (const Case& c : {Case{motion::PixelateFinalScale::ToPoint, true, true, true, "to-point"},
                        Case{motion::PixelateFinalScale::Zoom, false, false, false, "zoom"},
                        Case{motion::PixelateFinalScale::Horizontal, true, true, false, "horizontal"},
                        Case{motion::PixelateFinalScale::Vertical, true, false, true, "vertical"}}) {
    SCOPED_TRACE(c.name);
    motion::PixelateSettings p;
    p.finalScale = c.scale;
    play(TransitionKind::Pixelate, p);
    auto mid = at(0.25, std::string("midway-") + c.name);
    const Rgb black{0, 0, 0}, screen{220, 200, 90};
    EXPECT_TRUE(near(mid, 200, 100, screen));
    EXPECT_TRUE(near(mid, 5, 5, c.cornerBlack ? black : screen));
    EXPECT_TRUE(near(mid, 20, 100, c.leftBlack ? black : screen));
    EXPECT_TRUE(near(mid, 200, 10, c.topBlack ? black : screen));
    if (c.scale != motion::PixelateFinalScale::Zoom) {
      EXPECT_TRUE(near(at(0.5, std::string("covered-") + c.name), 200, 100, black));
    }
    t.runUntil([&] { return current->done(); });
  }
}

// Half white, half black: the blur smears the edge over more pixels as it grows to its
// maximum, and leaves the far parts as they are.
TEST_F(TransitionDraw, BlurGrowsToItsMaximum) {
  backdrop->painter = [](render::DrawList& frame) {
    frame.fill({0, 0, kW / 2.0f, float(kH)}, {1, 1, 1, 1});
  };
  auto smeared = [](const render::Image& image) {
    int n = 0;
    for (int x = 0; x < image.width; ++x) n += rgb(image, x, 100).r > 20 && rgb(image, x, 100).r < 235;
    return n;
  };
  motion::BlurSettings b;
  b.blurMax = 8;
  play(TransitionKind::Blur, b);
  const int mid = smeared(at(0.25, "midway"));
  auto covered = at(0.5, "covered");
  const int most = smeared(covered);
  EXPECT_GT(mid, 2);
  EXPECT_GT(most, mid + 2);
  EXPECT_LE(most, 4 * 8);
  EXPECT_TRUE(near(covered, 100, 100, {255, 255, 255}));
  EXPECT_TRUE(near(covered, 300, 100, {0, 0, 0}));
}

TEST_F(TransitionDraw, SquaresGrowInTheirGridAndColour) {
  const Rgb green{20, 200, 60};
  struct Case {
    float smoothness;
    const char* name;
  };
  for (const Case& c : {Case{0, "together"}, Case{0.5f, "spread"}}) {
    SCOPED_TRACE(c.name);
    backdrop->fill = kOld;
    motion::SquaresSettings q;
    q.squareSize = {4, 2};  // cells of 100 x 100
    q.smoothness = c.smoothness;
    q.squareColor = colour(green);
    play(TransitionKind::Squares, q);
    auto mid = at(0.25, std::string("midway-") + c.name);
    if (c.smoothness == 0) {
      // Half grown: a square of 50 x 50 in the middle of every cell.
      for (int cx : {50, 150, 250, 350})
        for (int cy : {50, 150}) {
          EXPECT_TRUE(near(mid, cx, cy, green));
          EXPECT_TRUE(near(mid, cx + 20, cy - 20, green));
          EXPECT_TRUE(near(mid, cx - 30, cy - 30, kOld));
        }
      EXPECT_EQ(runsOf(mid, 50, green, kOld), 4);
    } else {
      // The top left one is whole already, the bottom right one not begun.
      EXPECT_TRUE(near(mid, 5, 5, green));
      EXPECT_TRUE(near(mid, 320, 120, kOld));
    }
    auto covered = at(0.5, std::string("covered-") + c.name);
    for (auto [x, y] : {std::pair{0, 0}, {100, 100}, {399, 199}, {250, 60}}) EXPECT_TRUE(near(covered, x, y, green));
    t.runUntil([&] { return current->done(); });
  }
}

// The still of the old screen fades out over the new one; with an amplitude its picture is
// pushed about by the waves, without it the frame is a plain cross-fade.
TEST_F(TransitionDraw, RippleFadesTheStillAndWavesItByItsAmplitude) {
  auto stripes = texture(kW, kH, [](int x, int) { return (x / 20) % 2 ? 0xF0F0F0FFu : 0x101010FFu; });
  bool swapped = false;
  backdrop->painter = [&](render::DrawList& frame) {
    if (swapped) return frame.fill({0, 0, float(kW), float(kH)}, colour(kNew));
    frame.image(stripes, {0, 0, float(kW), float(kH)});
  };
  motion::TransitionPlayer::of(t.engine()).addObscuredListener([&](const motion::Transition&) { swapped = true; });
  struct Case {
    float amplitude;
    const char* name;
  };
  for (const Case& c : {Case{0, "still"}, Case{100, "waving"}}) {
    SCOPED_TRACE(c.name);
    swapped = false;
    motion::RippleSettings r;
    r.amplitude = c.amplitude;
    play(TransitionKind::Ripple, r);
    auto first = at(1.0 / 60, std::string("covered-") + c.name);
    EXPECT_TRUE(near(first, 10, 100, {16, 16, 16}, 6));
    EXPECT_TRUE(near(first, 30, 100, {240, 240, 240}, 6));
    auto mid = at(0.75, std::string("midway-") + c.name);
    int off = 0;
    for (int y = 0; y < kH; y += 4)
      for (int x = 0; x < kW; x += 2) {
        if (x % 20 == 0 || x % 20 == 19) continue;  // an edge may fall on either side of its pixel
        const int stripe = (x / 20) % 2 ? 240 : 16;
        const Rgb fade{(stripe + kNew.r) / 2, (stripe + kNew.g) / 2, (stripe + kNew.b) / 2};
        off += !close(rgb(mid, x, y), fade, 12);
      }
    if (c.amplitude == 0)
      EXPECT_EQ(off, 0);
    else
      EXPECT_GT(off, 500);
    t.runUntil([&] { return current->done(); });
  }
}

// Forwards, the old screen's halves swing open and the new screen comes from behind;
// reversed, the new screen's halves close over the old one as it falls back.
TEST_F(TransitionDraw, DoorwayOpensOrClosesItsDoors) {
  for (bool reverse : {false, true}) {
    SCOPED_TRACE(reverse ? "reverse" : "forwards");
    backdrop->fill = kOld;
    motion::DoorwaySettings d;
    d.runEffectInReverse = reverse;
    play(TransitionKind::Doorway, d);
    const std::string name = reverse ? "reverse" : "forwards";
    auto first = at(1.0 / 60, "covered-" + name);
    for (auto [x, y] : {std::pair{6, 100}, {200, 100}, {393, 100}}) EXPECT_TRUE(near(first, x, y, kOld, 8));
    auto mid = at(0.5, "midway-" + name);
    const Rgb middle = rgb(mid, 200, 100), leftDoor = rgb(mid, 5, 100), rightDoor = rgb(mid, 395, 100);
    const Rgb inside = reverse ? kOld : kNew;
    EXPECT_TRUE(close(middle, inside, 3)) << middle.r << "," << middle.g << "," << middle.b;
    for (Rgb door : {leftDoor, rightDoor}) {
      // A door turned away from the light, darker than the screen it shows.
      if (reverse)
        EXPECT_TRUE(door.b > 100 && door.b < kNew.b && door.r < 60) << door.r << "," << door.g << "," << door.b;
      else
        EXPECT_TRUE(door.r > 100 && door.r < kOld.r && door.b < 60) << door.r << "," << door.g << "," << door.b;
    }
    // Between the doors and the picture behind: nothing.
    EXPECT_TRUE(near(mid, 200, 20, {0, 0, 0}));
    t.runUntil([&] { return current->done(); });
  }
}

// The wind wears the old screen away from the left; the strips' fronts are scattered over
// `size` of the width.
TEST_F(TransitionDraw, WindBlowsTheStillAwayWithARaggedFront) {
  struct Case {
    float size;
    int minSpread, maxSpread;
  };
  for (const Case& c : {Case{0.3f, 60, 130}, Case{0.02f, 0, 12}}) {
    SCOPED_TRACE(c.size);
    backdrop->fill = kOld;
    motion::WindSettings w;
    w.size = c.size;
    play(TransitionKind::Wind, w);
    auto mid = at(0.5, "midway-" + std::to_string(c.size));
    int lowest = kW, highest = 0;
    for (int y = 1; y < kH; y += 2) {
      int x = 0;
      while (x < kW && rgb(mid, x, y).r < 115) ++x;
      EXPECT_TRUE(near(mid, 2, y, kNew, 4));
      EXPECT_TRUE(near(mid, 397, y, kOld, 4));
      lowest = std::min(lowest, x);
      highest = std::max(highest, x);
    }
    EXPECT_GE(highest - lowest, c.minSpread);
    EXPECT_LE(highest - lowest, c.maxSpread);
    t.runUntil([&] { return current->done(); });
  }
}

// The screen shows through the mask's shape as it shrinks to the middle, the background colour
// all around it: a red background shows red around the mask. A mask may give its shape by
// transparency or, when it has none, by brightness; without a mask the shape is a rectangle.
TEST_F(TransitionDraw, ImageMaskShowsItsBackgroundColourAroundTheMask) {
  const Rgb red{255, 0, 0};
  auto disc = [](bool byAlpha) {
    return texture(64, 64, [byAlpha](int x, int y) {
      const bool inside = std::hypot(x + 0.5 - 32, y + 0.5 - 32) < 30;
      if (byAlpha) return inside ? 0xFFFFFFFFu : 0xFFFFFF00u;
      return inside ? 0xFFFFFFFFu : 0x000000FFu;
    });
  };
  struct Case {
    std::shared_ptr<engine::Texture> mask;
    const char* name;
  };
  for (const Case& c : {Case{disc(true), "by-alpha"}, Case{disc(false), "by-brightness"}, Case{nullptr, "none"}}) {
    SCOPED_TRACE(c.name);
    backdrop->fill = kOld;
    motion::ImageMaskSettings m;
    m.maskTexture = c.mask;
    m.backgroundColor = {1, 0, 0, 1};
    play(TransitionKind::ImageMask, m);
    auto mid = at(0.25, std::string("midway-") + c.name);
    EXPECT_TRUE(near(mid, 200, 100, kOld));
    for (auto [x, y] : {std::pair{2, 2}, {397, 197}, {20, 100}}) EXPECT_TRUE(near(mid, x, y, red));
    if (c.mask) {
      // The mask's box is 224 pixels a side: inside it, but outside the disc.
      EXPECT_TRUE(near(mid, 290, 190, red));
      EXPECT_TRUE(near(mid, 290, 100, kOld));
    } else {
      EXPECT_TRUE(near(mid, 290, 140, kOld));
      EXPECT_TRUE(near(mid, 200, 45, red));
    }
    auto covered = at(0.5, std::string("covered-") + c.name);
    for (auto [x, y] : {std::pair{0, 0}, {200, 100}, {399, 199}}) EXPECT_TRUE(near(covered, x, y, red));
    auto revealing = at(0.75, std::string("revealing-") + c.name);
    EXPECT_TRUE(near(revealing, 200, 100, kNew));
    EXPECT_TRUE(near(revealing, 2, 2, red));
    t.runUntil([&] { return current->done(); });
  }
}

// Settings far out of any sensible range are drawn as their nearest sensible ones: no slice
// thinner than a pixel, no block or blur beyond the frame, no wave higher than it.
TEST_F(TransitionDraw, OutlandishSettingsAreDrawnWithinTheFrame) {
  motion::SlicesSettings slices;
  slices.divisions = 2'000'000'000;
  motion::PixelateSettings pixelate;
  pixelate.pixelateMax = 1e12f;
  motion::BlurSettings blur;
  blur.blurMax = 1e9f;
  motion::SquaresSettings squares;
  squares.squareSize = {1e9f, -5};
  squares.smoothness = 40;
  motion::RippleSettings ripple;
  ripple.amplitude = 1e30f;
  ripple.speed = -1e30f;
  motion::DoorwaySettings doorway;
  doorway.perspective = 1e20f;
  doorway.depth = -3;
  motion::WindSettings wind;
  wind.size = 1e7f;
  const std::pair<TransitionKind, motion::TransitionSettings> cases[] = {
      {TransitionKind::VerticalSlices, slices}, {TransitionKind::TriangleSlices, slices},
      {TransitionKind::Pixelate, pixelate},     {TransitionKind::Blur, blur},
      {TransitionKind::Squares, squares},       {TransitionKind::Ripple, ripple},
      {TransitionKind::Doorway, doorway},       {TransitionKind::Wind, wind},
  };
  for (const auto& [kind, settings] : cases) {
    SCOPED_TRACE(motion::transitionName(kind));
    backdrop->fill = kOld;
    play(kind, settings);
    at(current->totalTime() / 4, "quarter");
    EXPECT_LE(renderer->lastFrame().commands().size(), 500u);
    t.runUntil([&] { return current->done(); });
    EXPECT_TRUE(near(at(current->totalTime(), "end"), 200, 100, kNew));
  }
  EXPECT_EQ(t.countLogged("overlay pass failed", engine::LogType::Error), 0);
}

// A frame that 100 strips do not divide evenly (2.7 pixels each): the meshes' points of the
// still fall a rounding error past its edge, and every mesh is still drawn.
TEST_F(TransitionDraw, MeshesAreDrawnOnFramesOfAnySize) {
  t->app().setScreenSize(480, 270);
  auto odd = render::Canvas::createOffscreen(480, 270);
  ASSERT_TRUE(odd) << odd.error();
  renderer = std::make_unique<render::Renderer>(**odd);
  for (auto kind : {TransitionKind::TriangleSlices, TransitionKind::Ripple, TransitionKind::Doorway,
                    TransitionKind::Wind}) {
    SCOPED_TRACE(motion::transitionName(kind));
    backdrop->fill = kOld;
    play(kind);
    auto first = at(1.0 / 60, "covered-odd");
    EXPECT_TRUE(near(first, 400, 260, kOld, 8));
    t.runUntil([&] { return current->done(); });
  }
  EXPECT_EQ(t.countLogged("a mesh was not drawn", engine::LogType::Warning), 0);
}

// Headless, frames are drawn only for screenshots: the still is taken when the effect begins
// even when no frame was drawn before it, at the screen's size.
TEST_F(TransitionDraw, AStillIsTakenThoughNoFrameWasDrawnBefore) {
  current = std::make_shared<motion::Transition>(TransitionKind::Doorway);
  motion::TransitionPlayer::of(t.engine()).start(current);
  auto first = at(0.1, "covered");
  EXPECT_EQ(renderer->framesDrawn(), 1u);
  EXPECT_TRUE(near(first, 100, 100, kOld, 12));  // on the left door, a little turned
  EXPECT_EQ(first.width, kW);
}
