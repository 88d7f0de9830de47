// What the UI shows and where: drawing order, placement under scales, hit tests and the
// pointer's press-and-click, and the look fields of the package format.
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/PackageNode.h"
#include "engine/ui/Packages.h"
#include "engine/ui/Panel.h"
#include "engine/ui/PointerInput.h"
#include "engine/ui/ProgressBar.h"
#include "engine/ui/Root.h"
#include "engine/ui/Screen.h"
#include "engine/ui/TextField.h"
#include "engine/ui/Window.h"
#include "support/TestEngine.h"

namespace ui = engine::ui;

namespace {

// Each child serves a particular check. The hidden element must be skipped when the tree is
// walked, and ok sits inside box so that its place depends on two offsets. The bad text has three
// invalid fields, each of which should give a warning and leave the default. The coordinates are
// repeated as numbers in the tests below, so moving an element here changes the expected values
// there.
const char* kPackage = R"({
  "name": "Look",
  "components": {
    "Main": {
      "width": 200, "height": 100, "background": "#102030",
      "children": [
        {"kind": "element", "name": "hidden", "visible": false, "width": 50, "height": 50},
        {"kind": "component", "name": "box", "x": 100, "y": 50, "width": 100, "height": 50,
         "children": [{"kind": "button", "name": "ok", "x": 10, "y": 10, "width": 40, "height": 20,
                       "title": "OK", "titleColor": "#FF0000", "titleSize": 12, "background": "#00FF0080"}]},
        {"kind": "text", "name": "label", "text": "hi", "size": 30, "color": "#00000080", "align": "center"},
        {"kind": "progress", "name": "bar", "barColor": "#ABCDEF"},
        {"kind": "text", "name": "bad", "size": -4, "color": "red", "align": "middle"}
      ]
    }
  }
})";

// Builds the UI as the engine does, through a Panel component on an object. The screen size and
// design size are set first and give a factor of 400 / 200 = 2, the same in height. main is a raw
// pointer that Scene does not own, valid while the engine t and its panel live.
struct Scene {
  testsupport::TestEngine t;
  ui::Container* main = nullptr;
  Scene() {
    t->app().setScreenSize(400, 200);
    ui::Root::instance().setContentScaleFactor(200, 100);  // factor 2
    // A constructor cannot use ASSERT_TRUE, which returns from the function, so a failure here is
    // recorded and construction goes on.
    EXPECT_TRUE(ui::Packages::addPackageFromText(kPackage, "UI/Look"));
    auto* panel = t->createObject("UI")->addComponent<ui::Panel>();
    panel->setPackageName("Look");
    panel->setComponentName("Main");
    main = panel->createUI();
  }
  ui::Button* ok() const { return main->findPath("box/ok")->as<ui::Button>(); }
};

}  // namespace

TEST(UiScreenTest, LookFieldsAreReadAndBadOnesWarned) {
  Scene s;
  ASSERT_TRUE(s.main);
  // Six digits give red, green and blue, so 0x10, 0x20 and 0x30 become 16, 32 and 48 out of 255,
  // and alpha is 1.
  EXPECT_EQ(s.main->background(), (engine::Color{16 / 255.f, 32 / 255.f, 48 / 255.f, 1}));
  auto* ok = s.ok();
  EXPECT_EQ(ok->titleColor(), (engine::Color{1, 0, 0, 1}));
  EXPECT_EQ(ok->titleSize(), 12);
  // The last pair of "#00FF0080" is the alpha: 0x80 is 128, so about 0.5 of 255.
  EXPECT_NEAR(ok->background()->a, 128 / 255.f, 1e-6);
  auto* label = s.main->childAs<ui::TextField>("label");
  EXPECT_EQ(label->fontSize(), 30);
  EXPECT_EQ(label->align(), ui::TextAlign::Center);
  EXPECT_EQ(s.main->childAs<ui::ProgressBar>("bar")->barColor(), (engine::Color{0xAB / 255.f, 0xCD / 255.f, 0xEF / 255.f, 1}));
  // Bad values keep the defaults, each with a warning naming the element and the field.
  auto* bad = s.main->childAs<ui::TextField>("bad");
  EXPECT_EQ(bad->fontSize(), ui::TextField::DefaultFontSize);
  EXPECT_EQ(bad->color(), (engine::Color{0, 0, 0, 1}));
  EXPECT_EQ(bad->align(), ui::TextAlign::Left);
  // Counting exactly one warning per field also catches a field that is reported twice.
  for (const char* field : {"\"size\"", "\"color\"", "\"align\""})
    EXPECT_EQ(s.t.countLogged(std::string("\"bad\": ") + field, engine::LogType::Warning), 1) << field;
}

TEST(UiScreenTest, ColoursAreHashWithSixOrEightHexDigits) {
  struct Case {
    const char* text;
    bool ok;
  };
  // The refused texts cover a wrong length (five or seven digits), a missing hash, a letter beyond
  // F and the empty string. Upper and lower case may be mixed.
  for (const Case& c : {Case{"#000000", true}, Case{"#FFffFF80", true}, Case{"#12345", false}, Case{"123456", false},
                        Case{"#12345G", false}, Case{"#1234567", false}, Case{"", false}})
    EXPECT_EQ(ui::parseColor(c.text).has_value(), c.ok) << c.text;
  EXPECT_EQ(*ui::parseColor("#FF000080"), (engine::Color{1, 0, 0, 128 / 255.f}));
}

TEST(UiScreenTest, PlacementFollowsParentsAndScalesAndSkipsHiddenElements) {
  Scene s;
  // A scale and an offset on the root show that both reach the elements two levels down.
  s.main->setScale(2, 2);
  s.main->setPosition(5, 0);
  std::vector<std::pair<std::string, ui::Placement>> seen;
  ui::Screen::visit(*s.main, [&](ui::Element& e, const ui::Placement& p) { seen.emplace_back(e.name(), p); });
  // Main comes first because a parent is visited before its children, which is also the order of
  // drawing.
  ASSERT_EQ(seen.front().first, "Main");
  for (auto& [name, p] : seen) EXPECT_NE(name, "hidden");
  auto ok = std::find_if(seen.begin(), seen.end(), [](auto& e) { return e.first == "ok"; })->second;
  // Worked through: 5 + (100 + 10) * 2 = 225 across and (50 + 10) * 2 = 120 down. The root's own
  // offset of 5 is not scaled. The size 40 by 20 doubles to 80 by 40, so placements are in UI
  // units and leave out the screen factor.
  EXPECT_FLOAT_EQ(ok.x, 5 + (100 + 10) * 2);
  EXPECT_FLOAT_EQ(ok.y, (50 + 10) * 2);
  EXPECT_FLOAT_EQ(ok.width, 80);
  EXPECT_FLOAT_EQ(ok.height, 40);
}

TEST(UiScreenTest, PointerPressesAndClicksTheButtonUnderItOnly) {
  Scene s;
  int clicks = 0;
  s.ok()->addClickHandler([&] { ++clicks; });
  ui::PointerInput pointer;
  // The button spans (110, 60) to (150, 80) in UI units: (220, 120) to (300, 160) in pixels.
  EXPECT_EQ(pointer.press(0, 230, 130), s.ok());
  EXPECT_TRUE(s.ok()->pressed());
  EXPECT_EQ(pointer.press(7, 230, 130), nullptr);  // another pointer while one is down
  EXPECT_FALSE(pointer.release(7, 230, 130));
  // Pixel (290, 150) is (145, 75) in UI units, still inside the button, so a pointer that moved
  // within the button counts as a click.
  EXPECT_TRUE(pointer.release(0, 290, 150));
  EXPECT_FALSE(s.ok()->pressed());
  EXPECT_EQ(clicks, 1);

  // A press that leaves the button before it ends only lets it go.
  pointer.press(0, 230, 130);
  EXPECT_FALSE(pointer.release(0, 10, 10));
  // A cancel (the window lost the focus) lets it go too.
  pointer.press(0, 230, 130);
  // The release after a cancel returns false even though it is over the button, since no press is
  // held any more.
  pointer.cancel();
  EXPECT_FALSE(s.ok()->pressed());
  EXPECT_FALSE(pointer.release(0, 230, 130));
  EXPECT_EQ(clicks, 1);

  // Hidden or disposed buttons are not hit.
  s.ok()->setVisible(false);
  EXPECT_EQ(pointer.press(0, 230, 130), nullptr);
  pointer.release(0, 230, 130);
  s.ok()->setVisible(true);
  pointer.press(0, 230, 130);
  // Disposing the button while it is pressed checks that the release neither clicks it nor counts
  // it as a hit.
  s.ok()->dispose();
  EXPECT_FALSE(pointer.release(0, 230, 130));
  EXPECT_EQ(clicks, 1);
}

// The window covers 100 to 200 across and 0 to 100 down, so it lies over the ok button. buttonAt
// takes UI units, unlike the pointer calls above, and (120, 70) is inside ok, which spans (110,
// 60) to (150, 80).
TEST(UiScreenTest, AShowingWindowIsDrawnLastAndCoversWhatLiesBeneath) {
  Scene s;
  auto window = std::make_shared<ui::Window>("popup");
  window->setPosition(100, 0);
  window->setSize(100, 100);
  auto pane = std::make_shared<ui::Container>("pane");
  pane->setSize(100, 100);
  window->setContentPane(pane);
  EXPECT_EQ(ui::Screen::buttonAt(120, 70), s.ok());
  window->show();
  auto trees = ui::Screen::trees();
  // One tree is the panel's and the other is the window, which joins the list when shown. The last
  // tree is drawn on top, so it is also the first to take a hit.
  ASSERT_EQ(trees.size(), 2u);
  EXPECT_EQ(trees.back(), window.get());
  EXPECT_EQ(ui::Screen::buttonAt(120, 70), nullptr);  // under the window
  auto button = std::make_shared<ui::Button>("inWindow");
  // Inside the window at (100, 0) this button spans (110, 60) to (140, 90), so the same point now
  // hits it instead of ok.
  button->setPosition(10, 60);
  button->setSize(30, 30);
  pane->addChild(button);
  EXPECT_EQ(ui::Screen::buttonAt(120, 70), button.get());
  // Takes the window away at once, so ok can be hit again on the next line without waiting for a
  // frame.
  window->hideImmediately();
  EXPECT_EQ(ui::Screen::buttonAt(120, 70), s.ok());
}
