#pragma once
// Callables bound to Lua: signature traits, the invoker that turns any callable into a Lua
// closure, and what overload sets need of each candidate. Part of the glue
// (engine/lua/Glue.h).

#include <lua.hpp>

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/lua/Boundary.h"
#include "engine/lua/Descriptors.h"
#include "engine/lua/Stack.h"

namespace engine::lua {

template <class F>
struct CallableTraits : CallableTraits<decltype(&F::operator())> {
  static constexpr bool member = false;
};
template <class R, class... A>
struct CallableTraits<R (*)(A...)> {
  using Ret = R;
  using Args = std::tuple<A...>;
  static constexpr bool member = false;
};
template <class R, class... A>
struct CallableTraits<R (*)(A...) noexcept> : CallableTraits<R (*)(A...)> {};
#define ENGINE_LUA_MEMBER_TRAITS(QUALS)                     \
  template <class R, class C, class... A>                  \
  struct CallableTraits<R (C::*)(A...) QUALS> {            \
    using Ret = R;                                         \
    using Args = std::tuple<A...>;                         \
    using Class = C;                                       \
    static constexpr bool member = true;                   \
  };
ENGINE_LUA_MEMBER_TRAITS()
ENGINE_LUA_MEMBER_TRAITS(const)
ENGINE_LUA_MEMBER_TRAITS(noexcept)
ENGINE_LUA_MEMBER_TRAITS(const noexcept)
ENGINE_LUA_MEMBER_TRAITS(&)
ENGINE_LUA_MEMBER_TRAITS(const&)
#undef ENGINE_LUA_MEMBER_TRAITS

namespace detail {
// Arguments left out at the end count as nil, as they do in a call without overloads; more
// arguments than parameters never match. With `numbersAsText` a number is also tried as the
// text it converts to, as the string parameters read it.
bool matchArguments(lua_State* L, int first, const TestFn* tests, int arity, bool numbersAsText);
std::string describeCall(lua_State* L, const std::string& name, const NameFn* names, int count);
bool takesNil(lua_State* L, TestFn test);  // whether a parameter accepts nil (may be left out)

// What overload sets, parameter names and the published list ask of a call.
// Whether the arguments fit; with `numbersAsText` a number also fits a string parameter.
bool matches(lua_State* L, const CallSlot* s, bool numbersAsText);
std::string signatureOf(lua_State* L, const CallSlot* s);  // "Name(string, integer)"
std::string resultOf(lua_State* L, const CallSlot* s);     // "" when nothing
// The parameters scripts pass (a method's object is not among them): how many, and whether
// the i-th takes nil, so that a script may leave it out.
int paramCount(const CallSlot* s);
bool paramTakesNil(lua_State* L, const CallSlot* s, int i);
}  // namespace detail

template <class F>
struct TypedCallSlot : CallSlot {
  F fn;
  explicit TypedCallSlot(F f) : fn(std::move(f)) {}
};

// The object a method is called on (argument 1); the box is returned through `box`.
template <class C>
C& selfOf(lua_State* L, const Slot* slot, const Box** boxOut) {
  Box* box = toBox(L, 1);
  void* p = box ? castTo(*box, slot->owner) : nullptr;
  if (!p) throw BadArgument(1, slot->owner ? slot->owner->name : "object");
  if (box->gone()) throw engine::ObjectDisposedError(box->cls->name + " has been destroyed");
  *boxOut = box;
  return *static_cast<C*>(p);
}

template <class F>
struct Invoker {
  using Tr = CallableTraits<F>;
  using R = typename Tr::Ret;
  static constexpr int arity = int(std::tuple_size_v<typename Tr::Args>);
  static constexpr int first = Tr::member ? 2 : 1;
  template <std::size_t I>
  using Arg = std::tuple_element_t<I, typename Tr::Args>;
  template <std::size_t I>
  using Holder = decltype(StackOf<Arg<I>>::get(nullptr, 0));

  static int invoke(lua_State* L, const CallSlot* s) {
    return boundary(L, s, [L, s]() { return run(L, s, std::make_index_sequence<arity>{}); });
  }

  template <std::size_t... I>
  static int run(lua_State* L, const CallSlot* s, std::index_sequence<I...>) {
    const F& fn = static_cast<const TypedCallSlot<F>*>(s)->fn;
    if constexpr (Tr::member) {
      using C = typename Tr::Class;
      const Box* box = nullptr;
      C& self = selfOf<C>(L, s, &box);
      std::tuple<Holder<I>...> args{StackOf<Arg<I>>::get(L, first + int(I))...};
      if constexpr (std::is_void_v<R>) {
        (self.*fn)(std::get<I>(std::move(args))...);
        return 0;
      } else {
        return lua::pushResult<R>(L, (self.*fn)(std::get<I>(std::move(args))...), box);
      }
    } else {
      std::tuple<Holder<I>...> args{StackOf<Arg<I>>::get(L, first + int(I))...};
      if constexpr (std::is_void_v<R>) {
        std::invoke(fn, std::get<I>(std::move(args))...);
        return 0;
      } else {
        return lua::pushResult<R>(L, std::invoke(fn, std::get<I>(std::move(args))...), nullptr);
      }
    }
  }

  // One test and one name per parameter, for the shared matching and describing (Callable.cpp).
  static constexpr auto tests = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<detail::TestFn, arity + 1>{&StackOf<Arg<I>>::is..., nullptr};
  }(std::make_index_sequence<arity>{});
  static constexpr auto names = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<detail::NameFn, arity + 1>{&StackOf<Arg<I>>::name..., nullptr};
  }(std::make_index_sequence<arity>{});
};

// Shared entry of every bound call: its slot is the closure's first upvalue.
template <class F>
int closureEntry(lua_State* L) {
  auto* slot = static_cast<const CallSlot*>(lua_touserdata(L, lua_upvalueindex(1)));
  return Invoker<F>::invoke(L, slot);
}

template <class F>
void initCallSlot(CallSlot& s) {
  using I = Invoker<F>;
  s.invoke = &I::invoke;
  s.tests = I::tests.data();
  s.names = I::names.data();
  s.arity = I::arity;
  s.first = I::first;
  s.member = I::Tr::member;
  if constexpr (!std::is_void_v<typename I::R>) s.resultName = &StackOf<typename I::R>::name;
}

namespace detail {
// The closure of an overload set: it calls the first candidate whose parameters take the
// arguments (Callable.cpp).
void pushOverloadClosure(lua_State* L, const OverloadSlot* slot);
}  // namespace detail

}  // namespace engine::lua
