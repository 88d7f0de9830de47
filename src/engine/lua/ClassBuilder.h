#pragma once
// Publishes one C++ class to Lua: constructors, methods (with overloads), properties,
// fields and static members. Made by LuaEnv::publish<C>(path); every call returns the
// builder so a binding reads as one chain.
//
// Members are resolved once, here: Lua finds them in the class's members table (methods
// as closures whose upvalue is their slot, fields and properties as slots read by the
// metatable's __index), so a call does no string work of its own.

#include <string>
#include <string_view>

#include "engine/lua/Glue.h"

namespace engine::lua {

namespace detail {
// Registry plumbing, in Glue.cpp.
void setMember(lua_State* L, ClassInfo* cls, const std::string& name, Slot* slot, bool isStatic);
void pushOverloadClosure(lua_State* L, const OverloadSlot* slot);
void setClassConstant(lua_State* L, ClassInfo* cls, const std::string& name);  // value on top
void inheritMembers(lua_State* L, ClassInfo* cls, const ClassInfo* base);

template <class C, class G, class S>
struct PropertySlot : FieldSlot {
  G getter;
  S setter;
  PropertySlot(G g, S s) : getter(std::move(g)), setter(std::move(s)) {}

  static int getMember(lua_State* L, const FieldSlot* f) {
    return boundary(L, f, [L, f]() {
      auto* s = static_cast<const PropertySlot*>(f);
      const Box* box = nullptr;
      C& self = selfOf<C>(L, f, &box);
      using R = decltype(std::invoke(s->getter, self));
      return pushResult<R>(L, std::invoke(s->getter, self), box);
    });
  }
  static int setMember(lua_State* L, const FieldSlot* f) {
    return boundary(L, f, [L, f]() {
      auto* s = static_cast<const PropertySlot*>(f);
      const Box* box = nullptr;
      C& self = selfOf<C>(L, f, &box);
      using Tr = CallableTraits<S>;
      using V = std::tuple_element_t<Tr::member ? 0 : 1, typename Tr::Args>;
      std::invoke(s->setter, self, StackOf<V>::get(L, 3));
      return 0;
    });
  }
  static int getStatic(lua_State* L, const FieldSlot* f) {
    return boundary(L, f, [L, f]() {
      auto* s = static_cast<const PropertySlot*>(f);
      using R = decltype(std::invoke(s->getter));
      return pushResult<R>(L, std::invoke(s->getter), nullptr);
    });
  }
  static int setStatic(lua_State* L, const FieldSlot* f) {
    return boundary(L, f, [L, f]() {
      auto* s = static_cast<const PropertySlot*>(f);
      using V = std::tuple_element_t<0, typename CallableTraits<S>::Args>;
      std::invoke(s->setter, StackOf<V>::get(L, 3));
      return 0;
    });
  }
};
}  // namespace detail

// Picks one overload of a member function: select<void(int, std::string)>(&C::Load).
template <class Sig, class C>
constexpr auto select(Sig C::*member) {
  return member;
}

template <class C>
class ClassBuilder {
 public:
  ClassBuilder(lua_State* L, ClassInfo* cls) : L_(L), cls_(cls) {}

  const ClassInfo* info() const { return cls_; }

  // Inherit the members of B, which must be published (completely) before.
  template <class B>
  ClassBuilder& base() {
    static_assert(std::is_base_of_v<B, C>, "base<B>() needs B to be a base of C");
    const ClassInfo* b = classOf<B>(L_);
    cls_->parent = b;
    cls_->toParent = [](void* p) -> void* { return static_cast<B*>(static_cast<C*>(p)); };
    detail::inheritMembers(L_, cls_, b);
    return *this;
  }

  // Class.New(args...) and Class(args...): a new C owned by Lua. Repeat for overloads.
  template <class... A>
  ClassBuilder& constructor() {
    return staticMethod("New", [](A... args) { return Owned<C>{std::make_shared<C>(std::forward<A>(args)...)}; });
  }
  // Class.New through a function (returning C, std::shared_ptr<C>, C* or Owned<C>).
  template <class F>
  ClassBuilder& factory(F fn) {
    return staticMethod("New", std::move(fn));
  }

  // obj:Name(...). A member function, or any callable whose first parameter is the object
  // (C&, const C&, C*, std::shared_ptr<C> or engine::Handle<C>; a Handle never raises
  // "has been destroyed", which suits null tests). The same name again adds an overload.
  template <class F>
  ClassBuilder& method(std::string_view name, F fn) {
    return addCall(name, std::move(fn), Slot::Kind::Method, false);
  }

  // Class.Name(...).
  template <class F>
  ClassBuilder& staticMethod(std::string_view name, F fn) {
    return addCall(name, std::move(fn), Slot::Kind::Static, true);
  }

  // obj.Name, read-only. Getter: a const member function or a callable taking the object.
  template <class G>
  ClassBuilder& property(std::string_view name, G getter) {
    using P = detail::PropertySlot<C, G, std::nullptr_t>;
    auto* slot = new P(std::move(getter), nullptr);
    slot->get = &P::getMember;
    return addField(name, slot, false);
  }
  // obj.Name and obj.Name = v. Setter: a member function taking the value or a callable
  // taking (object, value).
  template <class G, class S>
  ClassBuilder& property(std::string_view name, G getter, S setter) {
    using P = detail::PropertySlot<C, G, S>;
    auto* slot = new P(std::move(getter), std::move(setter));
    slot->get = &P::getMember;
    slot->set = &P::setMember;
    return addField(name, slot, false);
  }

  // A data member, readable and writable. A member of a published class or list type
  // reads as a live view of the member (obj.config.name = "x" changes obj).
  template <class M>
  ClassBuilder& field(std::string_view name, M C::*member) {
    if constexpr (std::is_const_v<M>) {
      return readOnlyField(name, member);
    } else {
      return property(
          name, [member](C& self) -> M& { return self.*member; },
          [member](C& self, const M& value) { self.*member = value; });
    }
  }
  template <class M>
  ClassBuilder& readOnlyField(std::string_view name, M C::*member) {
    return property(name, [member](C& self) -> M& { return self.*member; });
  }

  // Class.Name, read-only or read-write, through functions.
  template <class G>
  ClassBuilder& staticProperty(std::string_view name, G getter) {
    using P = detail::PropertySlot<C, G, std::nullptr_t>;
    auto* slot = new P(std::move(getter), nullptr);
    slot->get = &P::getStatic;
    return addField(name, slot, true);
  }
  template <class G, class S>
  ClassBuilder& staticProperty(std::string_view name, G getter, S setter) {
    using P = detail::PropertySlot<C, G, S>;
    auto* slot = new P(std::move(getter), std::move(setter));
    slot->get = &P::getStatic;
    slot->set = &P::setStatic;
    return addField(name, slot, true);
  }
  // Class.Name bound to a variable.
  template <class T>
  ClassBuilder& staticField(std::string_view name, T* variable) {
    if constexpr (std::is_const_v<T>)
      return staticProperty(name, [variable]() -> T& { return *variable; });
    else
      return staticProperty(
          name, [variable]() -> T& { return *variable; }, [variable](const T& v) { *variable = v; });
  }
  // Class.Instance: the service singleton.
  template <class G>
  ClassBuilder& singleton(G getter) {
    return staticProperty("Instance", std::move(getter));
  }
  // Class.Name = value, fixed at publishing.
  template <class V>
  ClassBuilder& constant(std::string_view name, const V& value) {
    StackOf<V>::push(L_, value);
    detail::setClassConstant(L_, cls_, std::string(name));
    return *this;
  }

 private:
  template <class F>
  ClassBuilder& addCall(std::string_view name, F fn, Slot::Kind kind, bool isStatic) {
    using Fn = std::decay_t<F>;
    auto* slot = new TypedCallSlot<Fn>(std::move(fn));
    slot->owner = cls_;
    slot->name = std::string(name);
    slot->kind = kind;
    initCallSlot<Fn>(*slot);
    cls_->slots.emplace_back(slot);

    auto& table = isStatic ? cls_->staticSlots : cls_->memberSlots;
    auto it = table.find(slot->name);
    if (it != table.end()) {
      if (auto* previous = dynamic_cast<const CallSlot*>(it->second)) {
        auto* set = new OverloadSlot();
        set->owner = cls_;
        set->name = slot->name;
        set->kind = kind;
        set->candidates = {previous, slot};
        cls_->slots.emplace_back(set);
        detail::pushOverloadClosure(L_, set);
        detail::setMember(L_, cls_, slot->name, set, isStatic);
        return *this;
      }
      if (auto* previous = dynamic_cast<const OverloadSlot*>(it->second)) {
        auto* set = new OverloadSlot();
        set->owner = cls_;
        set->name = slot->name;
        set->kind = kind;
        set->candidates = previous->candidates;
        set->candidates.push_back(slot);
        cls_->slots.emplace_back(set);
        detail::pushOverloadClosure(L_, set);
        detail::setMember(L_, cls_, slot->name, set, isStatic);
        return *this;
      }
    }
    lua_pushlightuserdata(L_, static_cast<CallSlot*>(slot));
    lua_pushcclosure(L_, &closureEntry<Fn>, 1);
    detail::setMember(L_, cls_, slot->name, slot, isStatic);
    return *this;
  }

  ClassBuilder& addField(std::string_view name, FieldSlot* slot, bool isStatic) {
    slot->owner = cls_;
    slot->name = std::string(name);
    slot->kind = Slot::Kind::Getter;
    cls_->slots.emplace_back(slot);
    lua_pushlightuserdata(L_, slot);
    detail::setMember(L_, cls_, slot->name, slot, isStatic);
    return *this;
  }

  lua_State* L_;
  ClassInfo* cls_;
};

}  // namespace engine::lua
