#pragma once
// What the UI toolkit's bindings share (binding files only). Elements cross into Lua as
// shared holds, so an element a script keeps stays valid after its tree lets go of it, and
// they are seen as their most derived published kind. Every member refuses a disposed
// element with an error that names it.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/lua/Publish.h"
#include "engine/ui/Element.h"

namespace engine::ui::binding {

// The element's kind as scripts know it and its path: UIButton "Main/ok".
std::string describe(const Element& e);

// The element itself; throws ObjectDisposedError naming it once it is disposed.
template <class E>
E& live(E& e) {
  if (e.isDisposed()) throw ObjectDisposedError(describe(e) + " is disposed");
  return e;
}

// An element handed to Lua: a shared hold, pushed as its most derived published kind; an
// empty one is nil. T is the kind the signature names.
template <class T>
struct Ref {
  std::shared_ptr<T> element;
};

// A shared hold of an element that lives in a tree (or alone); empty for null.
template <class T>
Ref<T> refOf(T* e) {
  if (!e) return {};
  auto owner = e->weak_from_this().lock();
  if (!owner) throw InvalidOperationError(describe(*e) + " is not shared-owned; scripts cannot hold it");
  return {std::shared_ptr<T>(owner, e)};
}

// Elements handed to Lua as a sequence table (children, showing windows).
struct ElementList {
  std::vector<std::shared_ptr<Element>> items;
};

// Pushes the element as its most derived published kind, Lua sharing its ownership.
int pushElement(lua_State* L, std::shared_ptr<Element> e);

}  // namespace engine::ui::binding

namespace engine::lua {

template <class T>
struct Stack<ui::binding::Ref<T>> {
  static constexpr StackKind kind = StackKind::Value;
  static std::string name(lua_State* L) { return Stack<T>::name(L) + " or nil"; }
  static int push(lua_State* L, const ui::binding::Ref<T>& r) { return ui::binding::pushElement(L, r.element); }
};

template <>
struct Stack<ui::binding::ElementList> {
  static constexpr StackKind kind = StackKind::Value;
  static std::string name(lua_State* L) { return Stack<ui::Element>::name(L) + "[]"; }
  static int push(lua_State* L, const ui::binding::ElementList& list) {
    lua_createtable(L, static_cast<int>(list.items.size()), 0);
    lua_Integer i = 0;
    for (const auto& e : list.items) {
      ui::binding::pushElement(L, e);
      lua_rawseti(L, -2, ++i);
    }
    return 1;
  }
};

}  // namespace engine::lua
