// A disposed element used from a script is a Lua error naming it; its state stays readable.

#include "support/EngineLuaTest.h"

namespace {

using UiLuaDispose = testsupport::EngineLuaTest;

// Everything below panel is disposed with it, yet the errors still print full paths such as
// "root/panel/b", so a disposed element keeps its name and its place in the tree for messages.
// Each row pairs a use with text its error must contain, and the label 'use ' .. i tells which row
// failed. In fresh:AddChild(b) the container is live and the argument is disposed, so the error
// has to name b and not fresh. RemoveChild returns true at the end because disposing panel did not
// take it out of root, which is still live and can drop it.
TEST_F(UiLuaDispose, EveryUseOfADisposedElementIsAnErrorNamingIt) {
  run(R"(
    local root = UIContainer.New('root')
    local panel = root:AddChild(UIContainer.New('panel'))
    local b = panel:AddChild(UIButton.New('b'))
    local text = panel:AddChild(UITextField.New('t'))
    local bar = panel:AddChild(UIProgressBar.New('p'))
    local loader = panel:AddChild(UILoader.New('l'))
    local fresh = UIContainer.New('fresh')
    panel:Dispose()
    same(b.isDisposed, true, 'disposing a container disposes its children')
    same(root.isDisposed, false, 'not its parent')
    panel:Dispose()  -- again: nothing

    local uses = {
      {function() return b.title end, 'UIButton "root/panel/b" is disposed'},
      {function() b:Click() end, 'UIButton "root/panel/b"'},
      {function() b:AddClickHandler(print) end, 'UIButton "root/panel/b"'},
      {function() b.x = 3 end, 'UIButton "root/panel/b"'},
      {function() b:SetScale(2, 2) end, 'UIButton "root/panel/b"'},
      {function() return b.parent end, 'UIButton "root/panel/b"'},
      {function() text.text = 'x' end, 'UITextField "root/panel/t"'},
      {function() bar.value = 1 end, 'UIProgressBar "root/panel/p"'},
      {function() loader.url = 'x' end, 'UILoader "root/panel/l"'},
      {function() return panel:GetChild('b') end, 'UIContainer "root/panel"'},
      {function() return panel.children end, 'UIContainer "root/panel"'},
      {function() panel:AddChild(fresh) end, 'UIContainer "root/panel"'},
      {function() fresh:AddChild(b) end, 'UIButton "root/panel/b"'},
      {function() b:TweenMove(1, 1, 1) end, 'UIButton "root/panel/b"'},
      {function() UIRoot.ShowWindow(panel) end, 'UIContainer "root/panel"'},
    }
    for i, u in ipairs(uses) do fails(u[1], u[2], 'use ' .. i) end
    same(root:RemoveChild(panel), true, 'its live parent still lets go of it')
  )");
}

}  // namespace
