// A GameWindow whose content pane a script builds is drawn by the renderer once shown.

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/render/Canvas.h"
#include "engine/render/Renderer.h"
#include "shell/assetbundles/lua_assetbundles.h"
#include "support/EngineLuaTest.h"

namespace {

// Renders a window offscreen and checks its pixels. The fixture publishes the window classes to
// the Lua environment, a script then builds and shows the window, and the test reads the captured
// image. The node's init step sets the content pane, so the pane exists only once
// UIRoot.ShowWindow has run.
class GameWindowDraw : public testsupport::EngineLuaTest {
 protected:
  GameWindowDraw() {
    engine::lua::Publisher lua(env);
    shell::publishAssetBundles(lua);
  }
};

TEST_F(GameWindowDraw, AContentPaneBuiltInLuaShowsUp) {
  t->app().setScreenSize(200, 100);
  // The canvas has the size of the screen, so a position in the script is also a pixel position in
  // the capture.
  auto canvas = engine::render::Canvas::createOffscreen(200, 100);
  ASSERT_TRUE(canvas) << canvas.error();
  engine::render::Renderer renderer(**canvas);
  run(R"(
    local node = {}
    local window
    function node:onInitOfWindow()
      local pane = UIContainer.New('pane')
      pane:SetSize(100, 50)
      pane.background = Color.New(1, 0, 0, 1)
      local label = UITextField.New('label')
      label:SetPosition(0, 60)
      label:SetSize(200, 40)
      label.text = 'Gold'
      label.color = Color.New(1, 1, 1, 1)
      pane:AddChild(label)
      window.contentPane = pane
    end
    function node:doShowAnimationOfWindow() end
    function node:hide() window:HideImmediately() end
    window = GameWindow.New(node)
    window:SetPosition(50, 0)
    UIRoot.ShowWindow(window)
    same(tostring(window.contentPane), 'pane (UIContainer)', 'the pane')
    same(UIRoot.windows[1], window, 'showing')
    fails(function() window.contentPane = window end, 'contains the window', 'the window as its own pane')
  )");
  auto image = renderer.capture();
  // The shift drops the lowest byte of the pixel and leaves the three colour bytes.
  auto at = [&](int x, int y) { return image.at(x, y) >> 8; };  // RGB
  // The window stands at x = 50 and the pane is 100 x 50, so red covers x 50 to 149 and y 0 to 49.
  EXPECT_EQ(at(100, 25), 0xFF0000u) << "the pane's background";
  EXPECT_EQ(at(10, 25), 0x000000u) << "left of the window";
  // The label begins at y = 60, below the pane's background, so a bright low byte there can only
  // come from its text. The label reaches x = 249 but the image ends at 199.
  int ink = 0;
  for (int y = 60; y < 100; ++y)
    for (int x = 50; x < 200; ++x)
      if ((at(x, y) & 0xFF) > 128) ++ink;
  EXPECT_GT(ink, 20) << "the label's white text";
}

}  // namespace
