// The renderer off screen at 1920 x 1080: frames per second drawing the boot screen of the
// demo package and a UI of 500 elements (every frame drawn in full), and what a frame costs
// when nothing changed (the frame is built and compared, not drawn): per step, and over one
// second of real-clock frames at 60 per second as an idle player runs them. Then each screen
// transition over the boot screen at its midway moment, against the plain boot screen frame
// measured beside it (with SHELL_BENCH_SHOTS set to a folder, each frame measured is also
// written there as a PNG). The transitions give the rows of the table (transition/NAME), without
// goals; the other frames have nothing measured beside them.

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/assets/Camera.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/SpriteRenderer.h"
#include "engine/assets/Texture.h"
#include "engine/core/Engine.h"
#include "engine/core/FrameLoop.h"
#include "engine/motion/Transition.h"
#include "engine/motion/TransitionPlayer.h"
#include "engine/render/Canvas.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/storage/ArchiveReader.h"
#include "engine/ui/Controller.h"
#include "engine/ui/Packages.h"
#include "engine/ui/Panel.h"
#include "engine/ui/ProgressBar.h"
#include "engine/ui/Root.h"
#include "engine/ui/TextField.h"
#include "support/BenchRows.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

double processCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// An engine with an off-screen canvas of the full-HD screen.
struct Stage {
  engine::Engine engine;
  std::unique_ptr<engine::render::Canvas> canvas;
  std::unique_ptr<engine::render::Renderer> renderer;
  Stage() {
    engine.app().setScreenSize(kWidth, kHeight);
    canvas = engine::render::Canvas::createOffscreen(kWidth, kHeight).valueOr(nullptr);
    if (canvas) renderer = std::make_unique<engine::render::Renderer>(*canvas);
  }
  engine::ui::Panel* panel(const std::string& package, const std::string& component) {
    auto* p = engine.createObject("UI")->addComponent<engine::ui::Panel>();
    p->setPackageName(package);
    p->setComponentName(component);
    p->setFitScreen(engine::ui::FitMode::FitHeightAndSetMiddle);
    p->createUI();
    return p;
  }
};

// The boot screen as the boot scene shows it while installing: the loading picture behind,
// the English tip page 1 and the bar at 40 %.
void buildBootScreen(Stage& s) {
  auto opened = engine::ArchiveReader::open(SHELL_SOURCE_DIR "/demo");
  s.engine.setService(*opened);
  auto* eye = s.engine.createObject("Main Camera");
  eye->transform().localPosition = {0, 0, -10};
  eye->addComponent<engine::Camera>()->setOrthographicSize(3.2f);
  auto texture = engine::Texture::loadResource("PreloadAssets/loading_img");
  if (texture) {
    auto* loading = s.engine.createObject("PatchScene");
    auto* renderer = loading->addComponent<engine::SpriteRenderer>();
    renderer->setSprite(engine::Sprite::create(
        texture, {0, 0, float(texture->width()), float(texture->height())}, {0.5f, 0.5f}, 100.0f));
    const float cover = std::max(6.4f * kWidth / kHeight / (texture->width() / 100.0f), 6.4f / (texture->height() / 100.0f));
    loading->transform().localScale = {cover, cover, 1};
  }
  engine::ui::Root::instance().setContentScaleFactor(1136, 640);
  engine::ui::Packages::setBranch("en");
  engine::ui::Packages::addPackage("PreloadAssets/UI/Patch");
  auto* ui = s.panel("Patch", "Main")->ui();
  if (!ui) return;
  ui->controller("tips_controller")->setSelectedIndex(1);
  ui->childAs<engine::ui::ProgressBar>("download_bar")->setValue(40);
  ui->childAs<engine::ui::TextField>("down_load_label")->setText("40%");
}

// 500 elements: 100 each of panels, texts, buttons, progress bars and loaders, in a grid.
void buildUi500(Stage& s) {
  std::string children;
  for (int i = 0; i < 100; ++i) {
    const int x = (i % 10) * 113, y = (i / 10) * 64;
    auto at = [&](int dx, int dy) { return "\"x\": " + std::to_string(x + dx) + ", \"y\": " + std::to_string(y + dy); };
    if (i) children += ",";
    children += "{\"kind\": \"element\", \"name\": \"p" + std::to_string(i) + "\", " + at(0, 0) +
                ", \"width\": 110, \"height\": 60, \"background\": \"#20304080\"},";
    children += "{\"kind\": \"text\", \"name\": \"t" + std::to_string(i) + "\", " + at(4, 2) +
                ", \"width\": 100, \"height\": 20, \"size\": 14, \"color\": \"#FFFFFF\", \"text\": \"Item " +
                std::to_string(i) + "\"},";
    children += "{\"kind\": \"button\", \"name\": \"b" + std::to_string(i) + "\", " + at(60, 30) +
                ", \"width\": 46, \"height\": 24, \"title\": \"OK\", \"titleSize\": 14},";
    children += "{\"kind\": \"progress\", \"name\": \"g" + std::to_string(i) + "\", " + at(4, 24) +
                ", \"width\": 50, \"height\": 6, \"value\": " + std::to_string(i) + "},";
    children += "{\"kind\": \"loader\", \"name\": \"l" + std::to_string(i) + "\", " + at(4, 32) +
                ", \"width\": 50, \"height\": 26, \"url\": \"ui://Grid/picture\"}";
  }
  const std::string text = R"({"name": "Grid", "maxElements": 1000, "images": {"picture": "PreloadAssets/loading_img"},
    "components": {"Main": {"width": 1136, "height": 640, "children": [)" + children + "]}}}";
  auto opened = engine::ArchiveReader::open(SHELL_SOURCE_DIR "/demo");
  s.engine.setService(*opened);
  engine::ui::Root::instance().setContentScaleFactor(1136, 640);
  engine::ui::Packages::addPackageFromText(text, "UI/Grid");
  s.panel("Grid", "Main");
}

void drawEveryFrame(benchmark::State& state, void (*build)(Stage&)) {
  Stage s;
  if (!s.renderer) return state.SkipWithError("no off-screen canvas");
  build(s);
  s.renderer->render(true);
  for (auto _ : state) s.renderer->render(true);
  state.SetItemsProcessed(state.iterations());  // items per second: frames per second
  state.counters["commands"] = double(s.renderer->lastFrame().commands().size());
}

void unchangedFrames(benchmark::State& state, void (*build)(Stage&)) {
  Stage s;
  if (!s.renderer) return state.SkipWithError("no off-screen canvas");
  build(s);
  s.renderer->render(true);
  for (auto _ : state) {
    s.engine.step(1.0 / 60, 1.0 / 60);
    if (s.renderer->render()) return state.SkipWithError("an unchanged frame was drawn");
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

static void BM_BootScreenFrame(benchmark::State& state) { drawEveryFrame(state, buildBootScreen); }
BENCHMARK(BM_BootScreenFrame)->Unit(benchmark::kMillisecond);

static void BM_Ui500Frame(benchmark::State& state) { drawEveryFrame(state, buildUi500); }
BENCHMARK(BM_Ui500Frame)->Unit(benchmark::kMillisecond);

// An engine step and a frame that is built, compared and not drawn.
static void BM_BootScreenUnchangedFrame(benchmark::State& state) { unchangedFrames(state, buildBootScreen); }
BENCHMARK(BM_BootScreenUnchangedFrame)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

static void BM_Ui500UnchangedFrame(benchmark::State& state) { unchangedFrames(state, buildUi500); }
BENCHMARK(BM_Ui500UnchangedFrame)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// One second of an idle player: 60 real-clock frames paced by the frame loop (which sleeps
// between them), each followed by the renderer's frame. cpu_per_frame is the process's CPU
// time over the second divided by the frames; cpu_share is that second's CPU over its wall time.
static void BM_IdlePlayerSecond(benchmark::State& state) {
  Stage s;
  if (!s.renderer) return state.SkipWithError("no off-screen canvas");
  buildBootScreen(s);
  s.engine.app().setTargetFrameRate(60);
  engine::FrameLoop loop(s.engine, engine::ClockKind::Real);
  s.renderer->render(true);
  double cpu = 0, wall = 0;
  int frames = 0;
  for (auto _ : state) {
    const double cpu0 = processCpuSeconds();
    const auto wall0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 60; ++i) {
      loop.runFrame();
      s.renderer->render();
    }
    cpu += processCpuSeconds() - cpu0;
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    frames += 60;
  }
  state.counters["cpu_per_frame_us"] = cpu / frames * 1e6;
  state.counters["cpu_share_percent"] = wall > 0 ? cpu / wall * 100 : 0;
  state.counters["frames_drawn"] = double(s.renderer->framesDrawn());
}
BENCHMARK(BM_IdlePlayerSecond)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// One screen transition over the boot screen, held at its midway moment (half the screen
// hidden), every frame drawn in full: the pictures of the live screen are drawn again each
// frame; a still of the screen taken at the start is drawn once and kept. plain_ms is the
// plain boot screen frame measured first on the same stage, ratio the transition's frame over it.
static void BM_TransitionFrame(benchmark::State& state) {
  namespace motion = engine::motion;
  const auto kind = static_cast<motion::TransitionKind>(state.range(0));
  state.SetLabel(motion::transitionName(kind));
  Stage s;
  if (!s.renderer) return state.SkipWithError("no off-screen canvas");
  buildBootScreen(s);
  s.renderer->render(true);
  constexpr int kPlainFrames = 30;
  const auto plain0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kPlainFrames; ++i) s.renderer->render(true);
  const double plain =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - plain0).count() / kPlainFrames;

  auto transition = std::make_shared<motion::Transition>(kind);
  motion::TransitionPlayer::of(s.engine).start(transition);
  for (int i = 0; i < 1000 && (transition->elapsed() == 0 || std::fabs(transition->amount() - 0.5f) > 0.01f); ++i)
    s.engine.step(1.0 / 60, 1.0 / 60);
  if (transition->done()) return state.SkipWithError("the transition never reached its midway");
  if (const char* folder = std::getenv("SHELL_BENCH_SHOTS")) {
    std::filesystem::create_directories(folder);
    (void)engine::render::writePng(s.renderer->capture(),
                                   (std::filesystem::path(folder) / (std::string(transition->name()) + ".png")).string());
  }
  s.renderer->render(true);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) s.renderer->render(true);
  const double each =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / double(state.iterations());
  state.SetItemsProcessed(state.iterations());
  state.counters["plain_ms"] = plain * 1e3;
  state.counters["ratio"] = plain > 0 ? each / plain : 0;
  state.counters["commands"] = double(s.renderer->lastFrame().commands().size());
}
BENCHMARK(BM_TransitionFrame)->DenseRange(0, engine::motion::kTransitionKindCount - 1)->Unit(benchmark::kMillisecond);

// "VerticalSlices" -> "vertical-slices".
static std::string rowWord(const std::string& name) {
  std::string word;
  for (char c : name) {
    if (std::isupper(static_cast<unsigned char>(c)) && !word.empty()) word += '-';
    word += char(std::tolower(static_cast<unsigned char>(c)));
  }
  return word;
}

int main(int argc, char** argv) {
  namespace motion = engine::motion;
  std::vector<bench::RowSpec> rows;
  for (int kind = 0; kind < motion::kTransitionKindCount; ++kind) {
    const std::string run = "BM_TransitionFrame/" + std::to_string(kind);
    const std::string name = "transition/" + rowWord(motion::transitionName(motion::TransitionKind(kind)));
    rows.push_back({name, {run}, [=](const bench::SecondsReporter& rep) -> std::optional<bench::Row> {
                      auto plain = rep.counter(run, "plain_ms"), ratio = rep.counter(run, "ratio");
                      if (!plain || !ratio) return std::nullopt;
                      return bench::Row{name, *plain * *ratio, *plain, "ms", "the plain boot screen frame", std::nullopt};
                    }});
  }
  return bench::main(argc, argv, rows);
}
