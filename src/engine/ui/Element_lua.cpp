// UIElement, UIContainer and UIController for scripts.

#include <optional>
#include <string>

#include "engine/ui/Button.h"
#include "engine/ui/Container.h"
#include "engine/ui/Controller.h"
#include "engine/ui/Elements_lua.h"
#include "engine/ui/Loader.h"
#include "engine/ui/ProgressBar.h"
#include "engine/ui/TextField.h"

namespace engine::ui::binding {

// Builds the name used in error messages, including the one live() throws for a disposed element.
// It must therefore not call live() itself, and it relies on the tree staying readable after
// dispose().
std::string describe(const Element& e) {
  // "ui.Button" is UIButton to scripts; the shell's kinds keep their own names.
  std::string kind = e.typeName();
  // substr(3) drops the three characters of "ui.", so "ui.ProgressBar" becomes "UIProgressBar".
  if (kind.starts_with("ui.")) kind = "UI" + kind.substr(3);
  return kind + " \"" + e.path() + "\"";
}

namespace {
// The two-argument shared_ptr constructor shares e's reference count while pointing at k, the same
// object seen as K. Building a shared_ptr from k alone would start a second count and delete the
// element twice.
template <class K>
int pushAs(lua_State* L, const std::shared_ptr<Element>& e, K* k) {
  // Owned: Lua shares the hold; an exact type published by someone else (GameLoader) wins.
  return lua::Stack<lua::Owned<K>>::push(L, lua::Owned<K>{std::shared_ptr<K>(e, k)});
}
}  // namespace

// Tries the kinds from the more derived to the base and pushes through the first that matches.
// Exactly one value is left on the stack on each path that returns, nil included, which the list
// push relies on when it stores each item with lua_rawseti.
int pushElement(lua_State* L, std::shared_ptr<Element> e) {
  // An empty hold is what refOf gives for a null pointer, such as the parent of a root. It has to
  // leave here, since the casts below dereference e.
  if (!e) {
    lua_pushnil(L);
    return 1;
  }
  // The nearest published kind, so a kind no script knows (a plain window) still shows as
  // what it is built on.
  if (auto* b = e->as<Button>()) return pushAs(L, e, b);
  // Must stay ahead of the Container test, as must Button: both are containers too, and would
  // otherwise reach scripts without their own members.
  if (auto* p = e->as<ProgressBar>()) return pushAs(L, e, p);
  if (auto* c = e->as<Container>()) return pushAs(L, e, c);
  if (auto* t = e->as<TextField>()) return pushAs(L, e, t);
  if (auto* l = e->as<Loader>()) return pushAs(L, e, l);
  // No listed kind matched, so the element goes out as the base, with only the members of
  // UIElement.
  return pushAs(L, e, e.get());
}

namespace {

// Checks an element passed as an argument, where live() alone would not do because it needs an
// object to refer to. `what` names the script call and opens the nil message.
std::shared_ptr<Element> required(const std::shared_ptr<Element>& e, const char* what) {
  if (!e) throw ArgumentError(std::string(what) + ": the element is nil");
  // Called only for its throw on a disposed element; the reference it returns is not needed.
  live(*e);
  return e;
}

}  // namespace

// Accessors go through live(), so using a disposed element raises an error naming it. Dispose and
// isDisposed skip it on purpose: the first may be repeated, and the second has to answer after
// disposal.
void publishElements(engine::lua::Publisher& lua) {
  using engine::lua::Owned;
  using Opt = std::optional<std::string>;

  // Position, size and scale are set in pairs in C++, so a setter for one half passes the other
  // half's current value: with the element at (10, 20), writing x = 5 calls setPosition(5, 20) and
  // y is kept.
  lua.publish<Element>("UIElement", "The base of everything in a UI tree: a name, a box in its parent, a scale.")
      .base<engine::Object>()
      .property("name", [](Element& e) { return live(e).name(); },
                [](Element& e, const std::string& n) { live(e).setName(n); }, "Its name in its parent.")
      .property("x", [](Element& e) { return live(e).x(); },
                [](Element& e, float x) { live(e).setPosition(x, e.y()); }, "Left, in UI units from its parent's left.")
      .property("y", [](Element& e) { return live(e).y(); },
                [](Element& e, float y) { live(e).setPosition(e.x(), y); }, "Top, in UI units from its parent's top.")
      .property("width", [](Element& e) { return live(e).width(); },
                [](Element& e, float w) { live(e).setSize(w, e.height()); }, "Width in UI units (negative is 0).")
      .property("height", [](Element& e) { return live(e).height(); },
                [](Element& e, float h) { live(e).setSize(e.width(), h); }, "Height in UI units (negative is 0).")
      .method("SetPosition", [](Element& e, float x, float y) { live(e).setPosition(x, y); },
              "Places it in its parent, in UI units.", {"x", "y"})
      .method("SetSize", [](Element& e, float w, float h) { live(e).setSize(w, h); },
              "Sets width and height in UI units.", {"width", "height"})
      .property("scaleX", [](Element& e) { return live(e).scaleX(); },
                [](Element& e, float sx) { live(e).setScale(sx, e.scaleY()); },
                "Horizontal scale of it and its children, around its top left corner.")
      .property("scaleY", [](Element& e) { return live(e).scaleY(); },
                [](Element& e, float sy) { live(e).setScale(e.scaleX(), sy); },
                "Vertical scale of it and its children, around its top left corner.")
      .method("SetScale", [](Element& e, float sx, float sy) { live(e).setScale(sx, sy); }, "Sets both scales.",
              {"sx", "sy"})
      .property("visible", [](Element& e) { return live(e).visible(); },
                [](Element& e, bool v) { live(e).setVisible(v); }, "Whether it (and its children) are drawn.")
      .property("background", [](Element& e) { return live(e).background(); },
                [](Element& e, std::optional<Color> c) { live(e).setBackground(c); },
                "A Color filled behind its content, or nil for none.")
      .property("parent", [](Element& e) { return Ref<Container>{refOf(live(e).parent())}; },
                "The container it is in, or nil.")
      .property("path", [](Element& e) { return live(e).path(); }, "Names from the tree's root down to it, '/'-separated.")
      .method("Dispose", [](Element& e) { e.dispose(); },
              "Lets go of its handlers and its subtree's; any later use is an error. Twice does nothing.")
      .property("isDisposed", [](const Element& e) { return e.isDisposed(); }, "Whether Dispose was called on it or a parent.");

  // Lookups return raw pointers, which refOf turns into shared holds, so a result stays valid
  // after the tree drops it. GetChildAt shifts the index: with three children, 1 to 3 become 0 to
  // 2, while 0 becomes -1 and 4 becomes 3, both out of range and so nil. The children property
  // copies the vector, so a table already handed out does not follow later changes.
  lua.publish<Container>("UIContainer", "A UI component: an element with children and controllers.")
      .base<Element>()
      .factory([](Opt name) { return Owned<Container>{std::make_shared<Container>(name.value_or(""))}; },
               "UIContainer.New(name): an empty container.", {"name?"})
      .method("AddChild",
              [](Container& c, std::shared_ptr<Element> child) {
                // Runs before the container is touched, so a nil or disposed child leaves both
                // trees as they were.
                required(child, "UIContainer:AddChild");
                // A null result means the move would make a cycle. If "panel" sits inside "Main",
                // adding "Main" to "panel" ends here, with both named in the error.
                if (!live(c).addChild(child))
                  throw ArgumentError("UIContainer:AddChild: " + describe(*child) + " cannot go into " + describe(c) +
                                      ", which it contains");
                // The argument is already a shared hold, so refOf is not needed. Pushing it as a
                // Ref gives the script the child as its own kind, a UIButton for a button.
                return Ref<Element>{child};
              },
              "Adds an element last (moving it from any other parent) and returns it.", {"child"})
      .method("RemoveChild", [](Container& c, Element* child) { return live(c).removeChild(child); },
              "Takes a child out; false when it is not a child. A script's reference stays valid.", {"child"})
      .method("GetChild", [](Container& c, const std::string& name) { return Ref<Element>{refOf(live(c).child(name))}; },
              "The child of that name as its own kind (UIButton, UITextField, ...), or nil.", {"name"})
      .method("GetChildAt",
              [](Container& c, int index) { return Ref<Element>{refOf(live(c).childAt(index - 1))}; },
              "The child at a 1-based index, or nil outside 1..numChildren.", {"index"})
      .property("numChildren", [](Container& c) { return live(c).childCount(); }, "How many children it has.")
      .property("children", [](Container& c) { return ElementList{live(c).children()}; },
                "Its children in drawing order, as a table.")
      .method("FindPath", [](Container& c, const std::string& path) { return Ref<Element>{refOf(live(c).findPath(path))}; },
              "A descendant by '/'-separated names (\"tips_window/title\"), or nil.", {"path"})
      .method("GetController", [](Container& c, const std::string& name) { return live(c).sharedController(name); },
              "Its controller of that name, or nil.", {"name"});

  // Controllers have no disposed state, so nothing here calls live(). The index passes through
  // unshifted, unlike GetChildAt: with three pages 0 to 2 are valid and 3 throws. Selecting a
  // different page also runs the changed handlers, so elements following the page are updated by
  // the assignment.
  lua.publish<Controller>("UIController", "A controller of a UI component: pages, one of them selected.")
      .property("name", [](const Controller& c) { return c.name(); }, "Its name in its component.")
      .property("selectedIndex", [](const Controller& c) { return c.selectedIndex(); },
                [](Controller& c, int index) { c.setSelectedIndex(index); },
                "The selected page, from 0; a page outside 0..pageCount-1 is an error.")
      .property("pageCount", [](const Controller& c) { return c.pageCount(); }, "How many pages it has.");
}

}  // namespace engine::ui::binding
