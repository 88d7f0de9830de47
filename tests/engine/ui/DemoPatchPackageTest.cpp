// The boot screen shipped in demo/resources: every name the boot flow drives is there.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/assets/Font.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Texture.h"
#include "engine/media/VideoClip.h"
#include "engine/storage/ArchiveReader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Loader.h"
#include "engine/ui/Packages.h"
#include "engine/ui/ProgressBar.h"
#include "engine/ui/TextField.h"
#include "support/Paths.h"
#include "support/TestEngine.h"

namespace ui = engine::ui;

namespace {

using testsupport::sourceDir;

// Each test gets an engine of its own with the Patch package already added. The tests then build
// the Main object through main(), under the branch they choose, and look into the result without
// running a frame.
class DemoPatchPackageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = engine::ArchiveReader::open(sourceDir() / "demo");
    // Both checks are ASSERTs: a fatal failure in SetUp makes gtest skip the test body, so no test
    // goes on without the archive or the package.
    ASSERT_TRUE(opened) << opened.error();
    t->setService(*opened);
    ASSERT_TRUE(ui::Packages::addPackage("PreloadAssets/UI/Patch"));
  }
  std::shared_ptr<ui::Container> main(const std::string& branch) {
    // The branch is set by a static call and outlives the object, so it is set anew before each
    // createObject.
    ui::Packages::setBranch(branch);
    return ui::Packages::createObject("Patch", "Main");
  }
  testsupport::TestEngine t;
};

TEST_F(DemoPatchPackageTest, HasEveryNameTheBootFlowDrives) {
  auto m = main("");
  ASSERT_TRUE(m);
  // Page 0 plus the twelve tip pages that the loops below walk from 1 to 12.
  EXPECT_EQ(m->controller("tips_controller")->pageCount(), 13);
  EXPECT_EQ(m->controller("hexie_controller")->pageCount(), 2);
  EXPECT_EQ(m->controller("gallery_controller")->pageCount(), 3);
  auto* window = m->childAs<ui::Container>("tips_window");
  ASSERT_TRUE(window);
  EXPECT_TRUE(window->childAs<ui::TextField>("title"));
  EXPECT_TRUE(window->childAs<ui::Button>("confirm_button"));
  auto* bar = m->childAs<ui::ProgressBar>("download_bar");
  ASSERT_TRUE(bar);
  EXPECT_TRUE(bar->controller("hexie_controller"));
  EXPECT_TRUE(m->childAs<ui::TextField>("down_load_label"));
  EXPECT_TRUE(m->childAs<ui::Loader>("bg_loader"));
  // Building Main and the lookups must log nothing. The streamed front() is evaluated only when
  // the check fails, so it never runs on an empty list.
  EXPECT_TRUE(t.logLines().empty()) << t.logLines().front().message;

  // The confirm button shows on the pages that have a confirm action, the error page included.
  auto* confirm = window->childAs<ui::Button>("confirm_button");
  // Collected first and compared once, so a failure prints the whole list of pages instead of one
  // mismatch.
  std::vector<int> withConfirm;
  for (int page = 1; page <= 12; ++page) {
    m->controller("tips_controller")->setSelectedIndex(page);
    EXPECT_TRUE(window->visible()) << page;
    if (confirm->visible()) withConfirm.push_back(page);
  }
  EXPECT_EQ(withConfirm, (std::vector<int>{3, 5, 6, 7, 8, 11, 12}));
}

TEST_F(DemoPatchPackageTest, EveryTipPageHasItsMessageInEveryBranch) {
  auto english = main("en");
  // A raw pointer into the english object, which therefore has to live through the loop. Its texts
  // must stay English while the branch changes below.
  auto* englishTitle = english->findPath("tips_window/title")->as<ui::TextField>();
  for (std::string branch : {"主干", "en", "tc", "rus", "vn", "kor"}) {
    auto m = main(branch);
    auto* title = m->findPath("tips_window/title")->as<ui::TextField>();
    const bool translated = branch != "en" && branch != "主干";
    for (int page = 1; page <= 12; ++page) {
      // Reads the page's text directly, without selecting that page on the controller.
      auto text = title->textForPage(page);
      EXPECT_FALSE(text.empty()) << branch << " page " << page;
      // A text equal to the English one on the same page would mean that the branch has no
      // translation for it.
      if (translated) {
        EXPECT_NE(text, englishTitle->textForPage(page)) << branch << " page " << page;
      }
    }
    EXPECT_NE(title->textForPage(3).find("#num#"), std::string::npos) << branch;
    if (!translated) {
      EXPECT_NE(title->textForPage(12).find("could not be installed"), std::string::npos) << branch;
    }
    auto* confirm = m->findPath("tips_window/confirm_button")->as<ui::Button>();
    // Compares two truths: the title must be "Confirm" in the untranslated branches and must be
    // something else in the others. For "tc" the right side is false, so a title of "Confirm"
    // fails.
    EXPECT_EQ(confirm->title() == "Confirm", !translated) << branch;
  }
}

TEST_F(DemoPatchPackageTest, LoadingPictureBootVideoAndFontsAreThere) {
  auto picture = engine::Resources::loadTexture("PreloadAssets/loading_img");
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width(), 320);
  EXPECT_EQ(picture->height(), 180);
  auto video = engine::Resources::load<engine::VideoClip>("Video/Patch");
  ASSERT_TRUE(video);
  EXPECT_GT(video->length(), 0);
  for (auto name : {"MicrosoftYaHei", "FZZongYi-M05S", "zihuncuizhukaishu", "RUS_KOR"})
    EXPECT_TRUE(engine::Resources::load<engine::Font>(name)) << name;
}

}  // namespace
