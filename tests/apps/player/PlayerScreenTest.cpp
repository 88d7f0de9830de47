// The player's display: its options, the scene following a resized window, and screenshots
// drawn off screen (no display needed).
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/assets/Camera.h"
#include "engine/assets/Texture.h"
#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/Packages.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Root.h"
#include "player/DisplayOptions.h"
#include "player/PlayerScreen.h"
#include "player/ScreenFollow.h"
#include "shell/boot/PatchScene.h"
#include "shell/presentation/GameCamera.h"
#include "support/Paths.h"
#include "support/PlayerProcess.h"
#include "support/TempDir.h"
#include "support/TestEngine.h"

namespace fs = std::filesystem;
using player::DisplayMode;
using testsupport::printed;
using testsupport::ProcessResult;
using testsupport::runPlayer;
using testsupport::TempDir;
using Args = std::vector<std::string>;

// A null pointer stands for a variable that is not set, "" for one set to nothing, and the table
// expects the same answer for both: an empty display name names no display, and an empty CI value
// is no CI. CI set to "false" counts as no CI too, while "true" turns Auto to Headless even with
// ":0" there. Headless or Window asked for outright wins over the environment, as the last two
// rows show.
TEST(PlayerDisplayOptions, WindowWhereADisplayIsNamedExceptUnderCi) {
  struct Case {
    DisplayMode asked;
    const char *display, *wayland, *ci;
    DisplayMode expected;
  };
  for (const Case& c : std::vector<Case>{
           {DisplayMode::Auto, ":0", nullptr, nullptr, DisplayMode::Window},
           {DisplayMode::Auto, nullptr, "wayland-0", nullptr, DisplayMode::Window},
           {DisplayMode::Auto, "", "", nullptr, DisplayMode::Headless},
           {DisplayMode::Auto, nullptr, nullptr, nullptr, DisplayMode::Headless},
           {DisplayMode::Auto, ":0", nullptr, "true", DisplayMode::Headless},
           {DisplayMode::Auto, ":0", nullptr, "false", DisplayMode::Window},
           {DisplayMode::Auto, ":0", nullptr, "", DisplayMode::Window},
           {DisplayMode::Headless, ":0", nullptr, nullptr, DisplayMode::Headless},
           {DisplayMode::Window, nullptr, nullptr, "1", DisplayMode::Window},
       })
    EXPECT_EQ(player::resolveDisplayMode(c.asked, c.display, c.wayland, c.ci), c.expected)
        << (c.display ? c.display : "-") << " " << (c.wayland ? c.wayland : "-") << " " << (c.ci ? c.ci : "-");
}

TEST(PlayerDisplayOptions, ScreenshotsAreSecondsColonFile) {
  // One object serves all the calls. The refused texts come last, so the test never reads fields
  // after a refusal.
  player::Screenshot shot;
  ASSERT_TRUE(player::parseScreenshot("2.5:out/boot.png", shot));
  EXPECT_EQ(shot.seconds, 2.5);
  EXPECT_EQ(shot.file, "out/boot.png");
  // Zero is still a valid time, while -1 below is refused.
  ASSERT_TRUE(player::parseScreenshot("0:a:b.png", shot));  // the first colon ends the seconds
  EXPECT_EQ(shot.file, "a:b.png");
  // In turn: no colon, no file, no seconds, a negative time, not a number, a word. "nan" needs a
  // check of its own, since C number parsing accepts it and a test such as seconds < 0 is false
  // for it.
  for (const char* bad : {"boot.png", "2.5:", ":boot.png", "-1:boot.png", "nan:boot.png", "soon:boot.png"})
    EXPECT_FALSE(player::parseScreenshot(bad, shot)) << bad;
  // The title is the last part of the path without ".zip". The trailing slash has its own case
  // because std::filesystem gives an empty filename for such a path.
  EXPECT_EQ(player::packageTitle("/games/demo-package"), "demo-package");
  EXPECT_EQ(player::packageTitle("/games/demo-package/"), "demo-package");
  EXPECT_EQ(player::packageTitle("build/game.zip"), "game");
}

TEST(PlayerDisplayOptions, BadDisplayArgumentsGiveOneLineAndStatusTwo) {
  // The player inherits this environment. With a display named, the row that asks for --window
  // alone would depend on the machine the test runs on.
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  // In turn: seconds that are a word, no colon at all, a window without a display, and two modes
  // that exclude each other.
  for (const Args& args : {Args{"--screenshot", "soon:a.png"}, Args{"--screenshot", "1"}, Args{"--window"},
                           Args{"--window", "--headless"}}) {
    ProcessResult run = runPlayer(args);
    EXPECT_EQ(run.status, 2) << args[0] << ": " << run.output;
    // The line has to name the option at fault. For the pair of modes that is the second one,
    // --headless; in the other rows it is the first argument.
    EXPECT_TRUE(printed(run, args.back() == "--headless" ? "--headless" : args[0])) << run.output;
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
  }
}

TEST(PlayerScreenFollow, AResizedScreenRefitsTheDesignTheCameraTheLoadingPictureAndThePanels) {
  testsupport::TestEngine t;
  // This is the design size itself, set before the first frame so that the camera and the panel
  // start from an exact fit.
  t->app().setScreenSize(1136, 640);
  t.writeResource("PreloadAssets/loading_img.png",
                  testsupport::readFile(testsupport::sourceDir() / "demo/resources/PreloadAssets/loading_img.png"));
  // One empty component of the design's size is enough, as only the panel's scale and position are
  // checked.
  ASSERT_TRUE(engine::ui::Packages::addPackageFromText(
      R"({"name": "P", "components": {"Main": {"width": 1136, "height": 640}}})", "UI/P"));
  auto* eye = t->createObject("Main Camera");
  eye->transform().localPosition = {0, 0, -10};
  auto* camera = eye->addComponent<engine::Camera>();
  // The second resize below must bring the camera back to this size, so the widening for 4:3 may
  // not replace it for good.
  camera->setOrthographicSize(player::kBootOrthographicSize);
  auto* fit = eye->addComponent<shell::GameCamera>();
  auto* panel = t->createObject("UI")->addComponent<engine::ui::Panel>();
  panel->setPackageName("P");
  panel->setComponentName("Main");
  panel->setFitScreen(engine::ui::FitMode::FitHeightAndSetMiddle);
  t.frames(1);  // the camera fits the first screen, the panel is built
  // The boot scene as its first frame leaves it (that frame itself is not run here).
  auto* scene = t->createObject("PatchScene")->addComponent<shell::PatchScene>();
  engine::ui::Root::instance().setContentScaleFactor(1136, 640);
  // This makes LoadingSprite. The two resizes then only refit it, which the count of one
  // SpriteRenderer at the end confirms.
  scene->AdJustLoadingImg();
  ASSERT_TRUE(panel->ui());

  // 4:3: the design width no longer fits, so the camera widens.
  player::followScreenSize(t.engine(), 800, 600);
  EXPECT_EQ(t->app().screenWidth(), 800);
  // The view has to stay 11.36 units wide: 11.36 / (800 / 600) is 8.52 units of height, and the
  // orthographic size is half of that, 4.26.
  EXPECT_NEAR(camera->orthographicSize(), 4.26f, 0.01f);
  EXPECT_NEAR(fit->screenSize.x, 11.36f, 0.01f);
  // Width is the tighter side here, 800 / 1136 = 0.70 against 600 / 640 = 0.94, so the design
  // keeps its width.
  EXPECT_EQ(engine::ui::Root::instance().designWidth(), 1136);
  // The 16:9 picture covers the 4:3 view: its height matches, its sides are cut.
  auto bounds = scene->LoadingSprite->bounds();
  // The view is 8.52 units high, so a 16:9 picture of that height is about 15.1 wide, more than
  // the 11.36 that show.
  EXPECT_NEAR(bounds.size().y, fit->screenSize.y, 0.01f);
  EXPECT_GT(bounds.size().x, fit->screenSize.x);

  // 2.22:1: the camera goes back to its own size, the design widens, the picture matches
  // the width now.
  player::followScreenSize(t.engine(), 2400, 1080);
  EXPECT_NEAR(camera->orthographicSize(), player::kBootOrthographicSize, 1e-5f);
  // Height decides now: 1080 / 640 is a scale of 1.6875, and 2400 / 1.6875 is 1422.2, kept as a
  // whole number.
  EXPECT_EQ(engine::ui::Root::instance().designWidth(), 1422);
  // The scene holds a design width of its own, which has to follow the root's or the picture would
  // be fitted to the old one.
  EXPECT_EQ(scene->designWidth, 1422);
  bounds = scene->LoadingSprite->bounds();
  EXPECT_NEAR(bounds.size().x, fit->screenSize.x, 0.01f);
  // The panel is fitted to the height of the new root, centred across it.
  auto& root = engine::ui::Root::instance();
  EXPECT_NEAR(panel->ui()->scaleY() * 640, root.height(), 0.01f);
  // Centred means the same margin x on both sides, so twice x plus the scaled width fills the
  // root. At a scale of 1 in a root 1422 wide, x would be 143.
  EXPECT_NEAR(panel->ui()->x() * 2 + 1136 * panel->ui()->scaleX(), root.width(), 0.01f);
  EXPECT_EQ(t->findComponents<engine::SpriteRenderer>().size(), 1u);  // the picture is made once
}

namespace {

// The boot screen of the demo's resources over a package of our own, as the boot tests run it.
struct ScreenPackage {
  // Declared before the two paths, because members are initialised in this order and both paths
  // are built from it.
  TempDir dir{"player-screen"};
  fs::path package = dir / "package";
  // Only a path: the constructor does not create the folder. Runs started from the same object
  // share it, so a second run finds what the first one left.
  fs::path data = dir / "data";
  ScreenPackage() {
    fs::create_directories(package / "assets");
    fs::copy(testsupport::sourceDir() / "demo" / "resources", package / "resources", fs::copy_options::recursive);
  }
  Args args(const Args& extra) const {
    Args all{"--headless", "--package", package.string(), "--data", data.string(), "--clock", "virtual"};
    all.insert(all.end(), extra.begin(), extra.end());
    return all;
  }
};

// Gives null when the bytes do not decode, so callers assert the pointer before they use it.
std::shared_ptr<engine::Texture> readPng(const fs::path& file) {
  const std::string bytes = testsupport::readFile(file);
  return engine::Texture::decode(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), file.string()).valueOr(nullptr);
}

}  // namespace

TEST(PlayerScreenshots, HeadlessRunsDrawOffScreenAtTheGameTimesAsked) {
  ScreenPackage p;
  // Nothing here creates the "shots" folder, so the player has to make the parent folders of a
  // screenshot itself.
  const fs::path early = p.dir / "shots" / "early.png", late = p.dir / "late.png", never = p.dir / "never.png";
  // The run ends at 0.5 s: the shots at 0.1 and 0.4 fall inside it, the one at 30 does not. That
  // missed shot gives a warning and leaves the status at 0.
  ProcessResult run = runPlayer(p.args({"--screen", "320x180", "--exit-after", "0.5", "--screenshot",
                                        "0.1:" + early.string(), "--screenshot", "0.4:" + late.string(),
                                        "--screenshot", "30:" + never.string()}));
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(printed(run, "[player] off-screen surface 320x180, drawn by software")) << run.output;
  for (const auto& file : {early, late}) {
    auto picture = readPng(file);
    ASSERT_TRUE(picture) << file;
    EXPECT_EQ(picture->width(), 320);
    EXPECT_EQ(picture->height(), 180);
    // The expected text stops before the time, so the exact moment of the shot is left open.
    EXPECT_TRUE(printed(run, "[player] screenshot " + file.string() + " at ")) << run.output;
  }
  EXPECT_FALSE(fs::exists(never));
  EXPECT_TRUE(printed(run, "warning [player] screenshot " + never.string() + " not taken: the player stopped at"))
      << run.output;

  // A file that cannot be written is an error in the log; the run goes on.
  fs::create_directories(p.dir / "taken.png");  // a folder where the file should go
  // A folder of that name makes opening the file fail for every user, root included, which a
  // read-only file would not.
  ProcessResult blocked =
      runPlayer(p.args({"--screen", "64x36", "--exit-after", "0.2", "--screenshot", "0:" + (p.dir / "taken.png").string()}));
  EXPECT_EQ(blocked.status, 0) << blocked.output;
  EXPECT_TRUE(printed(blocked, "error [player] screenshot " + (p.dir / "taken.png").string() + " not written"))
      << blocked.output;
}

namespace {
// Keeps the calls in order, so a repeated pause would show and not only the final state.
struct PauseProbe : engine::Component {
  std::vector<bool> calls;
  void onApplicationPause(bool paused) override { calls.push_back(paused); }
};
}  // namespace

TEST(PlayerScreenInput, WindowEventsReachButtonsHooksAndThePause) {
  using engine::render::WindowEvent;
  testsupport::TestEngine t;
  t->app().setScreenSize(400, 200);
  // The screen is twice the design, so pixels and design units differ and a missing conversion
  // would miss the button: its design box from (50, 50) to (100, 75) becomes (100, 100) to (200,
  // 150).
  engine::ui::Root::instance().setContentScaleFactor(200, 100);
  ASSERT_TRUE(engine::ui::Packages::addPackageFromText(R"({"name": "P", "components": {"Main": {
      "width": 200, "height": 100,
      "children": [{"kind": "button", "name": "ok", "x": 50, "y": 50, "width": 50, "height": 25}]}}})", "UI/P"));
  auto* panel = t->createObject("UI")->addComponent<engine::ui::Panel>();
  panel->setPackageName("P");
  panel->setComponentName("Main");
  // Built here without waiting for a frame, because the click handler needs the button at once.
  auto* ok = panel->createUI()->childAs<engine::ui::Button>("ok");
  // The handlers and hooks hold these by reference, so they are declared before the screen and
  // outlive it.
  int clicks = 0, confirms = 0;
  ok->addClickHandler([&] { ++clicks; });
  auto* probe = t->createObject("Probe")->addComponent<PauseProbe>();
  t.frames(1);
  std::vector<bool> back;
  player::PlayerScreen::Hooks hooks{[&] { ++confirms; }, [&](bool down) { back.push_back(down); }};
  std::string error;
  auto screen = player::PlayerScreen::open(t.engine(), false, {}, {}, hooks, error);
  ASSERT_TRUE(screen) << error;

  // Fields not set by a helper keep their defaults, so each event carries only what its kind
  // needs.
  auto event = [](WindowEvent::Kind kind) {
    WindowEvent e;
    e.kind = kind;
    return e;
  };
  auto pointer = [&](WindowEvent::Kind kind, float x, float y) {
    WindowEvent e = event(kind);
    e.x = x;
    e.y = y;
    screen->handle(e);
  };
  auto key = [&](WindowEvent::Kind kind, WindowEvent::Key k, bool repeat = false) {
    WindowEvent e = event(kind);
    e.key = k;
    e.repeat = repeat;
    screen->handle(e);
  };
  // The button spans pixels (100, 100) to (200, 150).
  pointer(WindowEvent::Kind::PointerDown, 120, 110);
  // Pixel (120, 110) is (60, 55) in the design, inside the button. The release at (190, 140) is
  // (95, 70), another point of the same button, and still makes a click.
  EXPECT_TRUE(ok->pressed());
  pointer(WindowEvent::Kind::PointerUp, 190, 140);
  EXPECT_EQ(clicks, 1);

  key(WindowEvent::Kind::KeyDown, WindowEvent::Key::Back);
  key(WindowEvent::Kind::KeyDown, WindowEvent::Key::Back, true);  // held: no second press
  key(WindowEvent::Kind::KeyUp, WindowEvent::Key::Back);
  // The back hook hears both the press and the release; the confirm hook takes no argument and
  // runs on the press alone.
  EXPECT_EQ(back, (std::vector<bool>{true, false}));
  key(WindowEvent::Kind::KeyDown, WindowEvent::Key::Confirm);
  key(WindowEvent::Kind::KeyDown, WindowEvent::Key::Other);
  EXPECT_EQ(confirms, 1);

  // Focus and minimise pause together: the application resumes once neither holds.
  pointer(WindowEvent::Kind::PointerDown, 120, 110);
  screen->handle(event(WindowEvent::Kind::FocusLost));
  EXPECT_FALSE(ok->pressed());  // the press is let go
  screen->handle(event(WindowEvent::Kind::Minimized));
  // Two reasons to pause hold at this point. Regaining focus removes one and the window is still
  // minimised, so the application stays paused until Restored removes the other.
  screen->handle(event(WindowEvent::Kind::FocusGained));
  EXPECT_TRUE(t->applicationPaused());
  screen->handle(event(WindowEvent::Kind::Restored));
  EXPECT_FALSE(t->applicationPaused());
  // Four events give two calls: a second reason while already paused is not passed on, nor is the
  // removal of the first.
  EXPECT_EQ(probe->calls, (std::vector<bool>{true, false}));

  WindowEvent resized = event(WindowEvent::Kind::Resized);
  resized.width = 800;
  resized.height = 600;
  screen->handle(resized);
  EXPECT_EQ(t->app().screenWidth(), 800);
  EXPECT_FALSE(screen->closeRequested());
  // Closing only raises a flag for the caller to read; handle() itself ends nothing.
  screen->handle(event(WindowEvent::Kind::Close));
  EXPECT_TRUE(screen->closeRequested());
}
