// UI tweens from scripts reach their ends on the virtual clock and tell their completion.

#include "support/EngineLuaTest.h"

namespace {

using UiTweenLua = testsupport::EngineLuaTest;

TEST_F(UiTweenLua, MoveScaleAndSizeReachTheirEnds) {
  run(R"(
    box = UIContainer.New('box')
    box:SetPosition(10, 10)
    done = 0
    local move = box:TweenMove(110, 60, 0.5):SetEase(Ease.Linear):OnComplete(function() done = done + 1 end)
    box:TweenScale(2, 3, 0.25):OnComplete(function() done = done + 1 end)
    box:TweenSize(40, 20, 1):OnComplete(function() done = done + 1 end)
    same(move:Duration(), 0.5, 'the tween is returned')
  )");
  t.frames(18);  // a little past a quarter of a second
  run(R"(
    same(done, 1, 'the scale is done')
    near(box.scaleX + box.scaleY, 5, 'the scale end')
    assert(box.x > 10 and box.x < 110, 'the move is half way: ' .. box.x)
  )");
  EXPECT_TRUE(t.runUntil([&] { return env.getGlobal<int>("done") == 3; }, 120));
  run(R"(
    same(box.x, 110, 'x'); same(box.y, 60, 'y')
    same(box.width, 40, 'width'); same(box.height, 20, 'height')
  )");
}

}  // namespace
