// UI trees from scripts: a package added from its text, the tree's elements as their own
// kinds, controllers, the root's windows, and elements that outlive their tree.

#include "support/EngineLuaTest.h"

namespace {

// kind() reads the type name from the brackets that end tostring(v), as in "(UIButton)". SHOP is
// JSON inside a Lua long string inside a C++ raw string, so it must not contain two closing square
// brackets in a row, which would end the Lua string early. The tests depend on its values and on
// the order of its seven children.
constexpr const char* kKinds = R"(
  function kind(v) return (tostring(v):match('%((%w+)%)$')) end
  SHOP = [[{
    "name": "Shop",
    "components": {
      "Main": {
        "width": 400, "height": 300,
        "controllers": [{"name": "tabs", "pages": 3}],
        "children": [
          {"kind": "element", "name": "plain"},
          {"kind": "text", "name": "label", "text": "Coins", "size": 30, "align": "center"},
          {"kind": "button", "name": "buy", "x": 10, "y": 20, "title": "Buy", "background": "#FF0000"},
          {"kind": "progress", "name": "bar", "value": 25, "max": 50},
          {"kind": "loader", "name": "icon"},
          {"kind": "window", "name": "popup"},
          {"component": "Panel", "name": "panel", "showOn": {"controller": "tabs", "pages": [1]}}
        ]
      },
      "Panel": {"children": [{"kind": "text", "name": "title", "text": "Hi"}]}
    }
  }]]
)";

class UiLuaTree : public testsupport::EngineLuaTest {
 protected:
  // gtest builds a new fixture for each test, so kind and SHOP are defined again as globals before
  // each test's script runs. Adding the package is left to the tests, since one of them checks
  // what adding returns.
  UiLuaTree() { env.doString(kKinds, "kinds"); }
};

// The expected values follow from SHOP. With seven children and indices from 1, GetChildAt(3) is
// buy, while 0 and 8 give nil. The bar holds 25 of 50, so its fraction is 0.5. Controller pages
// count from 0, so three pages allow 0 to 2, and panel appears only on page 1. The placement check
// adds 5 + 6 + 80 to get 91. Near the end the package is removed by its path, a second removal by
// name finds nothing, and the tree made earlier can still be read.
TEST_F(UiLuaTree, APackageTreeShowsEachElementAsItsKind) {
  run(R"(
    same(UIPackages.AddPackageFromText(SHOP, 'UI/Shop'), 'Shop', 'the package name')
    local main = UIPackages.CreateObject('Shop', 'Main')
    same(kind(main), 'UIContainer', 'the root')
    for name, want in pairs({plain = 'UIElement', label = 'UITextField', buy = 'UIButton', bar = 'UIProgressBar',
                             icon = 'UILoader', popup = 'UIContainer', panel = 'UIContainer'}) do
      same(kind(main:GetChild(name)), want, name)
    end
    same(main:GetChild('nope'), nil, 'a missing child')
    same(main.numChildren, 7, 'numChildren')
    same(kind(main:GetChildAt(3)), 'UIButton', 'GetChildAt is 1-based')
    same(main:GetChildAt(0), nil, 'index 0')
    same(main:GetChildAt(8), nil, 'past the end')
    local names = {}
    for i, c in ipairs(main.children) do names[i] = c.name end
    same(table.concat(names, ','), 'plain,label,buy,bar,icon,popup,panel', 'children in order')

    local title = main:FindPath('panel/title')
    same(title.text, 'Hi', 'FindPath')
    same(title.path, 'Main/panel/title', 'path')
    same(title.parent.name, 'panel', 'parent')
    same(main.parent, nil, 'the root has no parent')
    same(main:FindPath('panel/nope'), nil, 'a missing path')

    local buy = main:GetChild('buy')
    same(buy.x, 10, 'x from the package')
    same(buy.background.r, 1, 'background from the package')
    buy:SetPosition(5, 6)
    buy.width = 80
    same(buy.x + buy.y + buy.width, 91, 'placement set')
    buy.background = nil
    same(buy.background, nil, 'no background')
    buy.background = Color.New(0, 1, 0, 1)
    same(buy.background.g, 1, 'a background set')
    local label = main:GetChild('label')
    same(label.align, UITextAlign.Center, 'align')
    same(label.fontSize, 30, 'fontSize')
    local bar = main:GetChild('bar')
    near(bar.fraction, 0.5, 'fraction')
    fails(function() bar.fraction = 1 end, 'read-only', 'fraction cannot be set')

    local tabs = main:GetController('tabs')
    same(tabs.pageCount, 3, 'pageCount')
    same(main:GetChild('panel').visible, false, 'shown on page 1 only')
    tabs.selectedIndex = 1
    same(main:GetChild('panel').visible, true, 'the page shows it')
    fails(function() tabs.selectedIndex = 3 end, 'outside 0..2', 'a page that does not exist')
    same(main:GetController('nope'), nil, 'a missing controller')

    same(UIPackages.CreateObject('Shop', 'Nope'), nil, 'an unknown component')
    same(UIPackages.CreateObject('Nope', 'Main'), nil, 'an unknown package')
    same(UIPackages.AddPackageFromText('{', 'UI/Broken'), nil, 'text that is not JSON')
    same(UIPackages.AddPackage('UI/Missing'), nil, 'a resource that is not there')
    UIPackages.branch = 'en'
    same(UIPackages.branch, 'en', 'branch')
    same(UIPackages.RemovePackage('UI/Shop'), true, 'removed by path')
    same(UIPackages.RemovePackage('Shop'), false, 'gone already')
    same(main:FindPath('panel/title').text, 'Hi', 'a tree outlives its package')
  )");
  // A package that cannot be added gives the script nil and no Lua error, so the reason is found
  // only in the log.
  EXPECT_TRUE(t.logged("UI package UI/Broken: not valid JSON"));
  // The message shows the full resource name made from 'UI/Missing', with its folder in front and
  // ".ui.json" behind.
  EXPECT_TRUE(t.logged("UI package not found: resources/UI/Missing.ui.json"));
}

// Scripts and trees share ownership of elements, and this test drops one side at a time to see
// that the other still works. GetChild must return a value equal to the one the script made, so
// identity survives the trip through C++. Each collection is run twice because Lua frees an object
// with a finalizer only in a cycle after the one that ran the finalizer. A child must not keep its
// parent alive: once holder is collected, t has no parent and its path shrinks to 't'. Adding root
// to inner is refused, as root already contains inner and the tree would become a loop.
TEST_F(UiLuaTree, ElementsMadeInLuaAreSharedWithTheirTree) {
  run(R"(
    local root = UIContainer.New('root')
    local b = root:AddChild(UIButton.New('b'))
    same(kind(root:GetChild('b')), 'UIButton', 'added as itself')
    same(root:GetChild('b'), b, 'the same element')
    same(root:RemoveChild(b), true, 'removed')
    same(root:RemoveChild(b), false, 'not a child any more')
    collectgarbage(); collectgarbage()
    b.title = 'kept'
    same(b.title, 'kept', 'a removed element stays valid')
    same(b.parent, nil, 'and has no parent')

    -- A child the script keeps outlives its collected parent, which it forgets.
    local t = UITextField.New('t')
    local holder = UIContainer.New('holder')
    holder:AddChild(t)
    holder = nil
    collectgarbage(); collectgarbage()
    same(t.parent, nil, 'the parent is gone')
    same(t.path, 't', 'path without the parent')

    -- So does a controller of a collected tree.
    UIPackages.AddPackageFromText(SHOP, 'UI/Shop')
    local tabs = UIPackages.CreateObject('Shop', 'Main'):GetController('tabs')
    collectgarbage(); collectgarbage()
    fails(function() tabs.selectedIndex = 9 end, 'controller tabs: page 9', 'a controller without its tree')

    local inner = UIContainer.New('inner')
    root:AddChild(inner)
    fails(function() inner:AddChild(root) end, 'which it contains', 'a cycle')
    fails(function() root:AddChild(nil) end, 'the element is nil', 'nil')
    fails(function() root:AddChild(42) end, 'UIElement expected', 'not an element')
    same(UIButton.New().name, '', 'a name is optional')
  )");
}

TEST_F(UiLuaTree, TheRootShowsAndHidesWindows) {
  // The screen is exactly twice the 400 by 300 design in both directions, so the factor is 2 and
  // the width in UI units is 800 / 2 = 400. The size has to be set before the script reads either.
  t->app().setScreenSize(800, 600);
  // The script keeps the popup but not the tree it came from, and it still shows and hides.
  // Showing a plain container is an error that names it, because only window elements can go on
  // the root's list.
  run(R"(
    UIRoot.SetContentScaleFactor(400, 300)
    near(UIRoot.contentScaleFactor, 2, 'the scale fits the design')
    near(UIRoot.width, 400, 'width in UI units')
    UIPackages.AddPackageFromText(SHOP, 'UI/Shop')
    local popup = UIPackages.CreateObject('Shop', 'Main'):GetChild('popup')
    UIRoot.ShowWindow(popup)
    same(#UIRoot.windows, 1, 'showing')
    same(UIRoot.windows[1], popup, 'the window')
    UIRoot.HideWindow(popup)
    same(#UIRoot.windows, 0, 'hidden')
    fails(function() UIRoot.ShowWindow(UIContainer.New('c')) end, 'UIContainer "c" is not a window', 'not a window')
    fails(function() UIRoot.ShowWindow(nil) end, 'the window is nil', 'nil')
  )");
}

}  // namespace
