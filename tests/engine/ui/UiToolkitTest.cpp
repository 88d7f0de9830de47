/*
 * Exercises the UI toolkit end to end: a JSON package is registered, component trees are built
 * from it, and controllers, branch texts, trace lines, loaders, windows and panels are checked on
 * the result. Most tests build the "Main" component of kPackage and reach its elements by child
 * name or by a slash path such as box/title. Each test starts by making its own TestEngine, whose
 * log is then searched for the messages that refused input should leave. Packages, the branch, the
 * loader factory, the root and the default font are set through static calls, so a setting has to
 * be made before the step that depends on it.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Errors.h"
#include "engine/ui/Button.h"
#include "engine/ui/Config.h"
#include "engine/ui/ElementFactory.h"
#include "engine/ui/FontRegistry.h"
#include "engine/ui/Loader.h"
#include "engine/ui/Packages.h"
#include "engine/ui/Panel.h"
#include "engine/ui/ProgressBar.h"
#include "engine/ui/Root.h"
#include "engine/ui/TextField.h"
#include "engine/ui/Trace.h"
#include "engine/ui/Window.h"
#include "support/TestEngine.h"

namespace ui = engine::ui;

namespace {

// Two tips pages with texts in the base and the "en" branch, a confirm button on page 2, a
// bar with a controller of its own, and a nested component holding the title.
const char* kPackage = R"({
  "name": "Boot",
  "branches": ["en", "rus"],
  "components": {
    "Main": {
      "width": 1136, "height": 640,
      "controllers": [{"name": "tips", "pages": 3}, {"name": "look", "pages": ["plain", "fancy"], "selected": 1}],
      "children": [
        {"component": "Box", "name": "box", "x": 10,
         "showOn": {"controller": "tips", "pages": [1, 2]}},
        {"kind": "progress", "name": "bar", "max": 10,
         "controllers": [{"name": "look", "pages": 2}]},
        {"kind": "text", "name": "label", "text": "base", "font": "Serif",
         "branches": {"rus": {"text": "метка"}}},
        {"kind": "loader", "name": "bg", "url": "Pics/none"}
      ]
    },
    "Box": {
      "children": [
        {"kind": "text", "name": "title", "text": "default",
         "pageTexts": {"controller": "tips", "pages": {"1": "one", "2": "two #num#"}},
         "branches": {"en": {"pages": {"1": "ONE"}}}},
        {"kind": "button", "name": "ok", "title": "OK",
         "showOn": {"controller": "tips", "pages": [2]}}
      ]
    }
  }
})";

// Collects trace lines for as long as it lives. The listener captures this, so the object has to
// stay where it was built. The destructor body runs before lines is destroyed, so no callback can
// reach a dead vector.
struct Traced {
  std::vector<std::string> lines;
  Traced() {
    // Joins the three parts into one line: path Main/tips, property page and value 2 become
    // "Main/tips page=2".
    ui::setTraceListener([this](const std::string& path, const std::string& property, const std::string& value) {
      lines.push_back(path + " " + property + "=" + value);
    });
  }
  ~Traced() { ui::setTraceListener(nullptr); }
};

// Puts a file under the engine's resources folder. An ofstream does not create folders, so the
// parents are made first. The stream is a temporary that closes at the end of its statement, so
// the text is on disk before the caller loads it.
void writeResource(testsupport::TestEngine& t, const std::string& name, const std::string& text) {
  auto path = t.package() / "resources" / name;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Walks one tree through its pages, 0 to 2 to 1 to 0, and checks after each step what the page
// shows and what the title says.
TEST(UiPackageTest, TreeFromResourcesWithTextsThatFollowTheControllerPage) {
  testsupport::TestEngine t;
  writeResource(t, "UI/Boot.ui.json", kPackage);
  // The path is given without the resources folder and the .ui.json ending, while the package's
  // name comes from the JSON.
  auto* package = ui::Packages::addPackage("UI/Boot");
  ASSERT_TRUE(package);
  // Adding the same path again gives back the package already loaded.
  EXPECT_EQ(ui::Packages::addPackage("UI/Boot"), package);
  EXPECT_EQ(package->name(), "Boot");

  auto main = ui::Packages::createObject("Boot", "Main");
  ASSERT_TRUE(main);
  EXPECT_EQ(main->name(), "Main");
  auto* tips = main->controller("tips");
  ASSERT_TRUE(tips);
  // "pages" may be a count, as here, or a list of page names, as for "look", whose "selected": 1
  // picks "fancy".
  EXPECT_EQ(tips->pageCount(), 3);
  EXPECT_EQ(main->controller("look")->selectedIndex(), 1);
  EXPECT_EQ(main->controller("look")->selectedPage(), "fancy");
  auto* title = main->findPath("box/title")->as<ui::TextField>();
  auto* ok = main->findPath("box/ok")->as<ui::Button>();
  auto* box = main->child("box");
  ASSERT_TRUE(title && ok && box);
  EXPECT_EQ(box->x(), 10);
  EXPECT_EQ(main->childAs<ui::ProgressBar>("bar")->controller("look")->pageCount(), 2);
  EXPECT_EQ(main->childAs<ui::ProgressBar>("bar")->max(), 10);

  // Page 0 has no entry in pageTexts, so the element's own text shows, and box is hidden because
  // its showOn lists only pages 1 and 2.
  EXPECT_EQ(title->text(), "default");
  EXPECT_FALSE(box->visible());
  // The title and the ok button sit inside Box, which has no controller, so the "tips" they name
  // is the one on the enclosing Main.
  tips->setSelectedIndex(2);
  EXPECT_EQ(title->text(), "two #num#");
  EXPECT_TRUE(box->visible() && ok->visible());
  title->setText("two 5 MB");  // the driver fills in the size; the next page brings its own text
  tips->setSelectedIndex(1);
  EXPECT_EQ(title->text(), "one");
  EXPECT_FALSE(ok->visible());
  // Returning to page 0 brings back the original text, neither the one set by hand nor the one
  // from the last page.
  tips->setSelectedIndex(0);
  EXPECT_EQ(title->text(), "default");
  // With three pages the valid indexes are 0 to 2, and an index just outside either end throws
  // instead of being clamped.
  EXPECT_THROW(tips->setSelectedIndex(3), engine::IndexError);
  EXPECT_THROW(tips->setSelectedIndex(-1), engine::IndexError);

  // Removal goes by the path the package was added under, while byName goes by the name in its
  // JSON.
  EXPECT_TRUE(ui::Packages::removePackage("UI/Boot"));
  EXPECT_EQ(ui::Packages::byName("Boot"), nullptr);
  EXPECT_EQ(title->text(), "default");  // trees outlive their package
}

// Builds a new tree for each branch, because a branch is applied while the tree is created.
TEST(UiPackageTest, BranchOverridesApplyToTreesCreatedAfterSelectingIt) {
  testsupport::TestEngine t;
  ASSERT_TRUE(ui::Packages::addPackageFromText(kPackage, "UI/Boot"));
  struct Case {
    std::string branch, page1, label;
  };
  // "en" replaces only the title's text for page 1, so "one" becomes "ONE" and the label stays
  // "base". "rus" replaces only the label. "主干" and "vn" are not in the package's branch list and
  // give the base texts.
  for (const Case& c : {Case{"", "one", "base"}, Case{"主干", "one", "base"}, Case{"en", "ONE", "base"},
                        Case{"rus", "one", "метка"}, Case{"vn", "one", "base"}}) {
    ui::Packages::setBranch(c.branch);
    auto main = ui::Packages::createObject("Boot", "Main");
    main->controller("tips")->setSelectedIndex(1);
    EXPECT_EQ(main->findPath("box/title")->as<ui::TextField>()->text(), c.page1) << c.branch;
    EXPECT_EQ(main->childAs<ui::TextField>("label")->text(), c.label) << c.branch;
    // Pages the branch does not override keep the base text.
    main->controller("tips")->setSelectedIndex(2);
    EXPECT_EQ(main->findPath("box/title")->as<ui::TextField>()->text(), "two #num#") << c.branch;
  }
}

// Bad input is reported in the log and by a null result, not by an exception, so each refusal is
// checked in both places.
TEST(UiPackageTest, BadPackagesAndUnknownNamesAreLoggedAndGiveNull) {
  testsupport::TestEngine t;
  writeResource(t, "UI/Broken.ui.json", "{ not json");
  writeResource(t, "UI/NoName.ui.json", R"({"components": {}})");
  EXPECT_EQ(ui::Packages::addPackage("UI/Missing"), nullptr);
  EXPECT_TRUE(t.logged("UI package not found: resources/UI/Missing.ui.json"));
  EXPECT_EQ(ui::Packages::addPackage("UI/Broken"), nullptr);
  EXPECT_TRUE(t.logged("UI package UI/Broken: not valid JSON"));
  // Well-formed JSON that is only too deep: three objects around 100 arrays make 103 levels, past
  // the limit of 64.
  writeResource(t, "UI/Deep.ui.json", R"({"name": "Deep", "components": {"A": {"x": )" + std::string(100, '[') +
                                          std::string(100, ']') + "}}}");
  EXPECT_EQ(ui::Packages::addPackage("UI/Deep"), nullptr);
  EXPECT_TRUE(t.logged("UI package UI/Deep: nested deeper than 64 levels"));
  EXPECT_EQ(ui::Packages::addPackage("UI/NoName"), nullptr);
  EXPECT_TRUE(t.logged("\"name\" must be a non-empty string"));
  EXPECT_EQ(ui::Packages::createObject("Nope", "Main"), nullptr);

  // A component that contains itself and a child of an unknown kind are cut off, not followed.
  ASSERT_TRUE(ui::Packages::addPackageFromText(R"({"name": "Loop", "components": {
      "A": {"children": [{"component": "A", "name": "again"}, {"kind": "slider", "name": "s"},
                         {"kind": "text", "name": "t", "text": 5}]}}})",
                                               "UI/Loop"));
  // Faulty children do not fail their parent: A itself is still returned, and each of the three
  // problems leaves its own message.
  auto a = ui::Packages::createObject("Loop", "A");
  ASSERT_TRUE(a);
  EXPECT_TRUE(t.logged("nested more than"));
  EXPECT_TRUE(t.logged("unknown kind \"slider\""));
  EXPECT_TRUE(t.logged("\"text\" should be a string"));
  // The package is known here and the component is not, unlike the "Nope" lookup above.
  EXPECT_EQ(ui::Packages::createObject("Loop", "B"), nullptr);
  EXPECT_TRUE(t.logged("no component \"B\""));

  // Components that each hold two copies of the next: 2^30 elements from a few lines, cut short.
  nlohmann::json doubling = {{"name", "Doubling"}, {"components", nlohmann::json::object()}};
  // C0 to C29 each list the next component twice, so depth k holds 2^k elements. Depths 0 to 16
  // already add up to 131071, which is beyond the limit of 100000.
  for (int i = 0; i < 30; ++i) {
    const std::string next = "C" + std::to_string(i + 1);
    // The JSON library turns a braced list of string-keyed pairs into an object, so this is an
    // array of two objects, named "a" and "b".
    doubling["components"]["C" + std::to_string(i)]["children"] = {{{"component", next}, {"name", "a"}},
                                                                   {{"component", next}, {"name", "b"}}};
  }
  // Ends the chain, so that C29's children name a component that exists.
  doubling["components"]["C30"] = nlohmann::json::object();
  ASSERT_TRUE(ui::Packages::addPackageFromText(doubling.dump(), "UI/Doubling"));
  auto tree = ui::Packages::createObject("Doubling", "C0");
  ASSERT_TRUE(tree);
  EXPECT_TRUE(t.logged("a tree of more than 100000 elements"));
  EXPECT_TRUE(tree->findPath("a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a"));  // built depth first until the cut
  tree->dispose();
}

// Traced is set up before the tree is built, so the empty list after createObject shows that
// building reports nothing.
TEST(UiTraceTest, ShownChangesAreReportedWithTreePathsAndBuildingIsQuiet) {
  testsupport::TestEngine t;
  Traced traced;
  ASSERT_TRUE(ui::Packages::addPackageFromText(kPackage, "UI/Boot"));
  auto main = ui::Packages::createObject("Boot", "Main");
  EXPECT_TRUE(traced.lines.empty());

  main->controller("tips")->setSelectedIndex(2);
  main->controller("tips")->setSelectedIndex(2);  // no change, no line
  auto* bar = main->childAs<ui::ProgressBar>("bar");
  // A change of either number reports both, so raising max gives "value=0 max=2048" before any
  // value is set.
  bar->setMax(2048);
  bar->setValue(512);
  bar->setValue(512);
  main->childAs<ui::TextField>("label")->setText("45%");
  main->findPath("box/title")->as<ui::TextField>()->setText("two 1.5 MB");
  main->controller("tips")->setSelectedIndex(0);

  // A page change reports the controller first and then the affected elements in tree order: box,
  // title, ok. On the way back to page 0 the title and the button still report, though box was
  // hidden just before them.
  EXPECT_EQ(traced.lines, (std::vector<std::string>{
                              "Main/tips page=2",
                              "Main/box visible=true",
                              "Main/box/title text=two #num#",
                              "Main/box/ok visible=true",
                              "Main/bar value=0 max=2048",
                              "Main/bar value=512 max=2048",
                              "Main/label text=45%",
                              "Main/box/title text=two 1.5 MB",
                              "Main/tips page=0",
                              "Main/box visible=false",
                              "Main/box/title text=default",
                              "Main/box/ok visible=false",
                          }));
  // A fraction keeps its decimals, while the whole numbers in the bar lines above have none.
  EXPECT_EQ(ui::Trace::formatNumber(45.5), "45.5");
}

// The scale is the smaller of the width and height ratios, and the root's size is the screen
// divided by it. For 2400x1080 and a design of 1422x640 the ratios are 1.6878 and 1.6875, so the
// root is 1422.22 by 640. For 1024x768 and 1136x640 the width ratio 0.9014 wins, and the height
// grows to 852.
TEST(UiRootTest, ContentScaleFitsTheDesignResolutionInsideTheScreen) {
  testsupport::TestEngine t;
  struct Case {
    int sw, sh, dw, dh;
    float width, height;
  };
  for (const Case& c : {Case{1136, 640, 1136, 640, 1136, 640}, Case{2400, 1080, 1422, 640, 1422.2222f, 640},
                        Case{1024, 768, 1136, 640, 1136, 852}}) {
    t->app().setScreenSize(c.sw, c.sh);
    auto& root = ui::Root::instance();
    // Assigning a fresh Root drops the design resolution of the previous case, which the next two
    // checks depend on.
    root = ui::Root();
    EXPECT_EQ(root.width(), c.sw);  // before a design resolution: the screen's pixels
    EXPECT_EQ(root.height(), c.sh);
    root.setContentScaleFactor(c.dw, c.dh);
    EXPECT_NEAR(root.width(), c.width, 0.01) << c.sw << "x" << c.sh;
    EXPECT_NEAR(root.height(), c.height, 0.01) << c.sw << "x" << c.sh;
  }
  // A zero side is refused as a whole, so the width of 1136 from the last case stays in force.
  ui::Root::instance().setContentScaleFactor(0, 640);
  EXPECT_TRUE(t.logged("design resolution 0x640 refused"));
  EXPECT_EQ(ui::Root::instance().designWidth(), 1136);
}

// A loader that takes images from somewhere else and records what it was asked.
class RecordingLoader : public ui::Loader {
 public:
  std::vector<std::string> asked;
  // Counts textures handed back to the extension, which shows which ones the loader treats as
  // external.
  int freed = 0;

 protected:
  // Reports success before returning, so the 4x4 texture is already in place when createObject or
  // setUrl comes back.
  void loadExternal() override {
    asked.push_back(url());
    onExternalLoadSuccess(std::make_shared<ui::ImageTexture>(std::make_shared<engine::Texture>(4, 4)));
  }
  void freeExternal(const std::shared_ptr<ui::ImageTexture>&) override { ++freed; }
};

TEST(UiLoaderTest, ReplacedLoaderTypeIsUsedByPackagesAndGetsTheExternalSteps) {
  testsupport::TestEngine t;
  ASSERT_TRUE(ui::Packages::addPackageFromText(kPackage, "UI/Boot"));
  auto plain = ui::Packages::createObject("Boot", "Main");
  auto* builtIn = plain->childAs<ui::Loader>("bg");
  ASSERT_TRUE(builtIn);
  EXPECT_TRUE(builtIn->loadFailed());  // no such resource
  EXPECT_TRUE(t.logged("no image Pics/none"));

  // Only loaders created from now on use the new type, so a second tree is built to see it.
  ui::ElementFactory::setLoaderFactory([] { return std::make_shared<RecordingLoader>(); });
  auto main = ui::Packages::createObject("Boot", "Main");
  auto* loader = dynamic_cast<RecordingLoader*>(main->child("bg"));
  ASSERT_TRUE(loader);
  EXPECT_EQ(loader->asked, (std::vector<std::string>{"Pics/none"}));
  EXPECT_EQ(loader->texture()->width(), 4);
  // Moving to another url first gives back the external texture of the old one, which makes the
  // count 1.
  loader->setUrl("Pics/other");
  EXPECT_EQ(loader->freed, 1);
  // A texture set directly (a video's target) is not the extension's to free.
  loader->setTexture(std::make_shared<engine::Texture>(8, 8));
  // Setting a texture directly also releases the external one it replaces, so the count goes to 2.
  // Disposing then leaves it at 2, because the 8x8 texture never came from loadExternal.
  EXPECT_EQ(loader->freed, 2);
  loader->dispose();
  EXPECT_EQ(loader->freed, 2);
  // Puts the built-in loader back, so that later trees do not get the recording one.
  ui::ElementFactory::resetLoaderFactory();
  EXPECT_EQ(dynamic_cast<RecordingLoader*>(ui::ElementFactory::createLoader().get()), nullptr);
}

// Writes down each overridden step, so that a test can compare their order.
class StepWindow : public ui::Window {
 public:
  std::vector<std::string> steps;

 protected:
  void onInit() override { steps.push_back("init"); }
  void doShowAnimation() override { steps.push_back("show"); }
  // An override that replaces the hide animation has to end the hide itself. The call to
  // hideImmediately does so and leads to onHide, which is why "hidden" follows "hide".
  void doHideAnimation() override {
    steps.push_back("hide");
    hideImmediately();
  }
  void onHide() override { steps.push_back("hidden"); }
};

// The first show gives init and show, the first hide gives hide and hidden, and the last show
// gives show alone. The repeated show and the repeated hide add nothing.
TEST(UiWindowTest, OverriddenStepsRunInOrderAndInitOnlyOnce) {
  testsupport::TestEngine t;
  auto window = std::make_shared<StepWindow>();
  window->setContentPane(std::make_shared<ui::Container>("pane"));
  window->show();
  window->show();  // already showing
  EXPECT_TRUE(window->isShowing());
  EXPECT_EQ(ui::Root::instance().windows().size(), 1u);
  window->hide();
  window->hide();
  window->show();
  EXPECT_EQ(window->steps, (std::vector<std::string>{"init", "show", "hide", "hidden", "show"}));
  EXPECT_EQ(window->contentPane()->name(), "pane");
  // The content pane is also an ordinary child of the window, found under its own name.
  EXPECT_EQ(window->child("pane"), window->contentPane());
}

// Follows a panel's tree from creation to the end of its scene object, then tries a panel with no
// names set.
TEST(UiPanelTest, CreatesTheTreeFittedToTheRootAndDisposesItWithTheComponent) {
  testsupport::TestEngine t;
  t->app().setScreenSize(2400, 1080);
  ui::Root::instance().setContentScaleFactor(1422, 640);
  ASSERT_TRUE(ui::Packages::addPackageFromText(kPackage, "UI/Boot"));
  auto* object = t->createObject("UIPanel");
  auto* panel = object->addComponent<ui::Panel>();
  panel->setPackageName("Boot");
  panel->setComponentName("Main");
  panel->setFitScreen(ui::FitMode::FitHeightAndSetMiddle);
  auto* main = panel->createUI();
  ASSERT_TRUE(main);
  // A second call returns the existing tree and does not build another.
  EXPECT_EQ(panel->createUI(), main);
  // The root is 1422.22 by 640 and Main is 640 high, so fitting the height needs no scaling. The
  // spare width is split evenly: (1422.22 - 1136) / 2 = 143.11.
  EXPECT_FLOAT_EQ(main->scaleX(), 1);
  EXPECT_NEAR(main->x(), (1422.222f - 1136) / 2, 0.01);

  int clicks = 0;
  auto* ok = main->findPath("box/ok")->as<ui::Button>();
  ok->addClickHandler([&] { ++clicks; });
  // click() runs the handlers even though page 0 leaves both box and the button hidden.
  ok->click();
  EXPECT_EQ(clicks, 1);
  // Shared ownership keeps the tree's memory alive after the object is destroyed, so keep and ok
  // can still be used. The tree is disposed all the same, and a click on it no longer counts.
  auto keep = panel->sharedUI();
  t->destroy(object);
  t.frames(1);
  EXPECT_TRUE(keep->isDisposed());
  ok->click();
  EXPECT_EQ(clicks, 1);

  auto* unnamed = t->createObject("p")->addComponent<ui::Panel>();
  EXPECT_EQ(unnamed->createUI(), nullptr);
  EXPECT_TRUE(t.logged("package name and component name must be set"));
}

TEST(UiConfigTest, DefaultFontAndFontRegistry) {
  testsupport::TestEngine t;
  ASSERT_TRUE(ui::Packages::addPackageFromText(kPackage, "UI/Boot"));
  auto main = ui::Packages::createObject("Boot", "Main");
  // Set after the tree was built and still seen by the title, so the default is looked up when the
  // font is asked for. The label names "Serif" itself and keeps it.
  ui::Config::setDefaultFont("MicrosoftYaHei");
  EXPECT_EQ(main->childAs<ui::TextField>("label")->effectiveFont(), "Serif");
  EXPECT_EQ(main->findPath("box/title")->as<ui::TextField>()->effectiveFont(), "MicrosoftYaHei");

  ui::FontRegistry::registerFont("FZZongYi-M05S", std::make_shared<engine::Font>("FZZongYi-M05S", "FZ"));
  EXPECT_EQ(ui::FontRegistry::lookup("FZZongYi-M05S")->family(), "FZ");
  EXPECT_EQ(ui::FontRegistry::lookup("Other"), nullptr);
  // A null font is refused with a message, and the name stays unregistered.
  ui::FontRegistry::registerFont("Null", nullptr);
  EXPECT_FALSE(ui::FontRegistry::has("Null"));
  EXPECT_TRUE(t.logged("cannot register \"Null\""));
}

}  // namespace
