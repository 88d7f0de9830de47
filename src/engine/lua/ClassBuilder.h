#pragma once
// Publishes one C++ class to Lua: constructors, methods (with overloads), properties,
// fields and static members, each with a one-line doc text. Made by Publisher::publish<C>
// (engine/lua/Publish.h); every call returns the builder so a binding reads as one chain.
//
// Members are resolved once, here: Lua finds them in the class's members table (methods
// as closures whose upvalue is their slot, fields and properties as slots read by the
// metatable's __index), so a call does no string work of its own.

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/core/RecordFields.h"
#include "engine/lua/Classes.h"
#include "engine/lua/Glue.h"

namespace engine::lua {

namespace detail {
template <class T>
concept DocText = std::is_convertible_v<T, std::string_view>;

template <class C, class G, class S>
struct PropertySlot : FieldSlot {
  G getter;
  S setter;
  PropertySlot(G g, S s) : getter(std::move(g)), setter(std::move(s)) {}

  static std::string memberType(lua_State* L) {
    return StackOf<decltype(std::invoke(std::declval<G&>(), std::declval<C&>()))>::name(L);
  }
  static std::string staticType(lua_State* L) { return StackOf<decltype(std::invoke(std::declval<G&>()))>::name(L); }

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
// A data member: the member pointer is data, so every field of one type in one class
// shares this code.
template <class C, class M>
struct MemberSlot : FieldSlot {
  M C::*member;
  explicit MemberSlot(M C::*m) : member(m) {}

  static int getMember(lua_State* L, const FieldSlot* f) {
    return boundary(L, f, [L, f]() {
      const Box* box = nullptr;
      C& self = selfOf<C>(L, f, &box);
      return pushResult<M&>(L, self.*(static_cast<const MemberSlot*>(f)->member), box);
    });
  }
  static int setMember(lua_State* L, const FieldSlot* f) {
    return boundary(L, f, [L, f]() {
      const Box* box = nullptr;
      C& self = selfOf<C>(L, f, &box);
      self.*(static_cast<const MemberSlot*>(f)->member) = StackOf<M>::get(L, 3);
      return 0;
    });
  }
  static std::string memberType(lua_State* L) { return StackOf<M>::name(L); }
};
}  // namespace detail

// Picks one overload of a member function, select<void(int, std::string)>(&C::Load), or of
// a static one, select<std::string(std::string_view)>(&C::Decode).
template <class Sig, class C>
constexpr auto select(Sig C::*member) {
  return member;
}
template <class Sig>
constexpr Sig* select(Sig* function) {
  return function;
}

// The names of a call's parameters, as scripts pass them (a method's object is not among
// them), given beside the doc text: .method("Load", &C::Load, "Loads a file.", {"path", "async?"}).
// "name?" marks a parameter scripts may leave out; it must take nil and only parameters after
// it may follow. The reference and the editor annotations show these names.
struct Params {
  std::vector<std::string> names;
  Params() = default;
  Params(std::initializer_list<std::string_view> list) : names(list.begin(), list.end()) {}
};

template <class C>
class ClassBuilder {
 public:
  ClassBuilder(lua_State* L, ClassInfo* cls) : L_(L), cls_(cls) {}

  const ClassInfo* info() const { return cls_; }

  // C's objects get B's instance members (those C does not define itself, as in C++). The
  // base is found when the publishing session finishes, so B may be published later, and
  // members added to B afterwards still reach C.
  template <class B>
  ClassBuilder& base() {
    static_assert(std::is_base_of_v<B, C>, "base<B>() needs B to be a base of C");
    cls_->baseSlot = typeSlot<B>();
    cls_->baseType = typeid(B).name();
    cls_->toParent = [](void* p) -> void* { return static_cast<B*>(static_cast<C*>(p)); };
    return *this;
  }

  // Class.New(args...) and Class(args...): a new C owned by Lua. Repeat for overloads.
  template <class... A>
  ClassBuilder& constructor(std::string_view doc = {}, Params params = {}) {
    return addCall(
        "New", [](A... args) { return Owned<C>{std::make_shared<C>(std::forward<A>(args)...)}; }, Slot::Kind::Static,
        true, PublishedMember::Kind::Constructor, doc, std::move(params));
  }
  // Class.New through a function (returning C, std::shared_ptr<C>, C* or Owned<C>).
  template <class F>
  ClassBuilder& factory(F fn, std::string_view doc = {}, Params params = {}) {
    return addCall("New", std::move(fn), Slot::Kind::Static, true, PublishedMember::Kind::Constructor, doc,
                   std::move(params));
  }

  // obj:Name(...). A member function, or any callable whose first parameter is the object
  // (C&, const C&, C*, std::shared_ptr<C> or engine::Handle<C>; a Handle never raises
  // "has been destroyed", which suits null tests). The same name again adds an overload.
  template <class F>
  ClassBuilder& method(std::string_view name, F fn, std::string_view doc = {}, Params params = {}) {
    return addCall(name, std::move(fn), Slot::Kind::Method, false, PublishedMember::Kind::Method, doc,
                   std::move(params));
  }

  // Class.Name(...).
  template <class F>
  ClassBuilder& staticMethod(std::string_view name, F fn, std::string_view doc = {}, Params params = {}) {
    return addCall(name, std::move(fn), Slot::Kind::Static, true, PublishedMember::Kind::StaticMethod, doc,
                   std::move(params));
  }

  // obj.Name, read-only. Getter: a const member function or a callable taking the object.
  template <class G>
  ClassBuilder& property(std::string_view name, G getter, std::string_view doc = {}) {
    return addProperty<false>(name, std::move(getter), nullptr, doc);
  }
  // obj.Name and obj.Name = v. Setter: a member function taking the value or a callable
  // taking (object, value).
  template <class G, class S>
    requires(!detail::DocText<S>)
  ClassBuilder& property(std::string_view name, G getter, S setter, std::string_view doc = {}) {
    return addProperty<false>(name, std::move(getter), std::move(setter), doc);
  }

  // A data member, readable and writable. A member of a published class or list type
  // reads as a live view of the member (obj.config.name = "x" changes obj).
  template <class M>
  ClassBuilder& field(std::string_view name, M C::*member, std::string_view doc = {}) {
    return addMember(name, member, !std::is_const_v<M>, doc);
  }
  template <class M>
  ClassBuilder& readOnlyField(std::string_view name, M C::*member, std::string_view doc = {}) {
    return addMember(name, member, false, doc);
  }
  // Every field of a record's field table (engine/core/RecordFields.h), with its doc.
  template <class... F>
  ClassBuilder& fields(const std::tuple<F...>& table) {
    engine::forEachField(table, [this](const auto& f) {
      using Field = std::decay_t<decltype(f)>;
      static_assert(std::is_base_of_v<typename Field::Record, C>, "the field table belongs to another class");
      field<typename Field::Member>(f.name, static_cast<typename Field::Member C::*>(f.member), f.doc);
    });
    return *this;
  }

  // Class.Name, read-only or read-write, through functions.
  template <class G>
  ClassBuilder& staticProperty(std::string_view name, G getter, std::string_view doc = {}) {
    return addProperty<true>(name, std::move(getter), nullptr, doc);
  }
  template <class G, class S>
    requires(!detail::DocText<S>)
  ClassBuilder& staticProperty(std::string_view name, G getter, S setter, std::string_view doc = {}) {
    return addProperty<true>(name, std::move(getter), std::move(setter), doc);
  }
  // Class.Name bound to a variable.
  template <class T>
  ClassBuilder& staticField(std::string_view name, T* variable, std::string_view doc = {}) {
    if constexpr (std::is_const_v<T>)
      return staticProperty(name, [variable]() -> T& { return *variable; }, doc);
    else
      return staticProperty(
          name, [variable]() -> T& { return *variable; }, [variable](const T& v) { *variable = v; }, doc);
  }
  // Class.Instance: the service singleton.
  template <class G>
  ClassBuilder& singleton(G getter, std::string_view doc = {}) {
    return staticProperty("Instance", std::move(getter), doc);
  }
  // An operator of C's objects: "__add", "__sub", "__mul", "__div", "__mod", "__unm",
  // "__eq", "__lt", "__le", "__concat", "__len" or "__tostring". `fn` takes the operands in
  // Lua's order (a static function), so `2 * v` reaches a (number, C) overload and `v * 2` a
  // (C, number) one; the same name again adds an overload. Unary operators get the operand
  // twice (Lua's rule); a single function ignores the second. Operators are not inherited.
  template <class F>
  ClassBuilder& metamethod(std::string_view name, F fn, std::string_view doc = {}) {
    using Fn = std::decay_t<F>;
    auto* slot = new TypedCallSlot<Fn>(std::move(fn));
    initCallSlot<Fn>(*slot);
    detail::addOperatorSlot(L_, cls_, slot, name, doc, &closureEntry<Fn>);
    return *this;
  }

  // Class.Name = value, fixed at publishing.
  template <class V>
  ClassBuilder& constant(std::string_view name, const V& value, std::string_view doc = {}) {
    StackOf<V>::push(L_, value);
    detail::addConstant(L_, cls_, name, StackOf<V>::name(L_), doc);
    return *this;
  }

 private:
  template <class F>
  ClassBuilder& addCall(std::string_view name, F fn, Slot::Kind kind, bool isStatic, PublishedMember::Kind listed,
                        std::string_view doc, Params params) {
    using Fn = std::decay_t<F>;
    auto* slot = new TypedCallSlot<Fn>(std::move(fn));
    initCallSlot<Fn>(*slot);
    detail::addCallSlot(L_, cls_, slot, name, kind, isStatic, listed, doc, std::move(params.names),
                        &closureEntry<Fn>);
    return *this;
  }

  // A property of C's objects or of the class; a null setter makes it read-only.
  // (Static is a template argument: only the accessors of the kind asked for may be made.)
  template <bool Static, class G, class S>
  ClassBuilder& addProperty(std::string_view name, G getter, S setter, std::string_view doc) {
    using P = detail::PropertySlot<C, G, S>;
    auto* slot = new P(std::move(getter), std::move(setter));
    if constexpr (Static) {
      slot->get = &P::getStatic;
      if constexpr (!std::is_null_pointer_v<S>) slot->set = &P::setStatic;
      slot->type = &P::staticType;
    } else {
      slot->get = &P::getMember;
      if constexpr (!std::is_null_pointer_v<S>) slot->set = &P::setMember;
      slot->type = &P::memberType;
    }
    return addField(name, slot, Static, doc);
  }

  template <class M>
  ClassBuilder& addMember(std::string_view name, M C::*member, bool writable, std::string_view doc) {
    using P = detail::MemberSlot<C, M>;
    auto* slot = new P(member);
    slot->get = &P::getMember;
    if constexpr (!std::is_const_v<M>) {
      if (writable) slot->set = &P::setMember;
    }
    slot->type = &P::memberType;
    return addField(name, slot, false, doc);
  }

  ClassBuilder& addField(std::string_view name, FieldSlot* slot, bool isStatic, std::string_view doc) {
    detail::addFieldSlot(L_, cls_, slot, name, isStatic, doc);
    return *this;
  }

  lua_State* L_;
  ClassInfo* cls_;
};

}  // namespace engine::lua
