#pragma once
// The conversions of every supported type between the Lua stack and C++ (Stack<T>), the
// pushing of objects as boxes, and lists. Part of the glue (engine/lua/Glue.h); callbacks
// (std::function) convert in Calls.h.

#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/core/Object.h"
#include "engine/lua/Boundary.h"
#include "engine/lua/Box.h"
#include "engine/lua/Descriptors.h"
#include "engine/lua/LuaRef.h"

namespace engine::lua {

template <class T>
constexpr bool kIsEngineObject = std::is_base_of_v<engine::Object, T>;

// The published class of T; throws when T is not published in this environment.
template <class T>
const ClassInfo* classOf(lua_State* L) {
  const ClassInfo* cls = findClass<T>(L);
  if (!cls) detail::throwUnpublished(typeid(T).name());
  return cls;
}

// The most derived published class of a polymorphic object and its pointer as that class.
template <class T>
std::pair<const ClassInfo*, void*> dynamicClass(lua_State* L, T* p) {
  const ClassInfo* cls = findClass<T>(L);
  if constexpr (std::is_polymorphic_v<T>) {
    auto& byId = bridge(L).classesByTypeId;
    if (!byId.empty()) {
      auto it = byId.find(std::type_index(typeid(*p)));
      if (it != byId.end() && it->second != cls)
        return {it->second, const_cast<void*>(dynamic_cast<const void*>(p))};
    }
  }
  if (!cls) detail::throwUnpublished(typeid(T).name());
  return {cls, const_cast<std::remove_cv_t<T>*>(p)};
}

// An object that Lua must not own: engine objects by weak reference, others by address.
// An engine object that nobody shares is refused: Lua could not notice it going away.
template <class T>
int pushPointer(lua_State* L, T* p) {
  if (!p) {
    lua_pushnil(L);
    return 1;
  }
  auto [cls, ptr] = dynamicClass(L, p);
  if constexpr (kIsEngineObject<T>) {
    const engine::Object* object = p;
    auto sp = object->weak_from_this().lock();
    if (!sp) detail::throwNotShared(object);
    pushBox(L, cls, ptr, nullptr, std::weak_ptr<void>(std::const_pointer_cast<engine::Object>(sp)), object, true);
  } else {
    pushBox(L, cls, ptr, nullptr, {}, nullptr, false);
  }
  return 1;
}

template <class T>
int pushShared(lua_State* L, std::shared_ptr<T> sp) {
  if (!sp) {
    lua_pushnil(L);
    return 1;
  }
  auto [cls, ptr] = dynamicClass(L, sp.get());
  if constexpr (kIsEngineObject<T>) {
    const engine::Object* object = sp.get();
    pushBox(L, cls, ptr, nullptr, std::weak_ptr<void>(std::const_pointer_cast<std::remove_cv_t<T>>(sp)), object, true);
  } else {
    pushBox(L, cls, ptr, std::const_pointer_cast<std::remove_cv_t<T>>(std::move(sp)), {}, nullptr, false);
  }
  return 1;
}

// A view of a part of a boxed object (a field, a returned reference): it shares the
// owner's hold, so it keeps a record alive and goes stale with a destroyed engine object.
template <class T>
int pushAlias(lua_State* L, const Box& owner, T* p, const ClassInfo* cls) {
  std::shared_ptr<void> strong;
  if (owner.strong) strong = std::shared_ptr<void>(owner.strong, const_cast<std::remove_cv_t<T>*>(p));
  pushBox(L, cls, const_cast<std::remove_cv_t<T>*>(p), std::move(strong), owner.weak, owner.object,
          owner.weakOnly);
  return 1;
}

namespace detail {
// A float with an integer value as that integer; anything else is a BadArgument.
lua_Integer integerOfNumber(lua_State* L, int i);
// "integer in the range of lo..hi".
[[noreturn]] void throwOutOfRange(int i, long long lo, long long hi);

// The text of a string argument, or of a number as Lua's tostring writes it ("10", "0.5",
// "1e+100"), as luaL_checkstring reads it: the number at `i` becomes that string in place,
// so a view of it lives as long as the argument. Anything else is a BadArgument.
inline const char* textAt(lua_State* L, int i, std::size_t* len) {
  const int t = lua_type(L, i);
  if (t != LUA_TSTRING && t != LUA_TNUMBER) throw BadArgument(i, "string");
  return lua_tolstring(L, i, len);
}
}  // namespace detail

// ---------------------------------------------------------------------------------------
// Conversions. Stack<T> has: name(L) for messages, is(L, i) for overload matching,
// get(L, i) for arguments (throws BadArgument), push(L, v) returning the count pushed.

enum class StackKind { Value, Object, List };

template <class T>
struct Stack;

template <class T>
using StackOf = Stack<std::decay_t<T>>;

template <class T>
concept ObjectLike = requires { requires StackOf<T>::kind == StackKind::Object; };
template <class T>
concept ListLike = requires { requires StackOf<T>::kind == StackKind::List; };

// A Lua function seen as std::function: defined with the calls into Lua (Calls.h).
template <class R, class... A>
struct Stack<std::function<R(A...)>>;

// Published classes (any class type without a conversion of its own).
template <class T>
struct Stack {
  static_assert(std::is_class_v<T>, "no Lua conversion for this type");
  static constexpr StackKind kind = StackKind::Object;
  static std::string name(lua_State* L) {
    const ClassInfo* cls = findClass<T>(L);
    return cls ? cls->name : typeid(T).name();
  }
  static bool is(lua_State* L, int i) {
    Box* box = toBox(L, i);
    const ClassInfo* cls = findClass<T>(L);
    return box && cls && castTo(*box, cls);
  }
  static T& get(lua_State* L, int i) {
    Box* box = toBox(L, i);
    const ClassInfo* cls = findClass<T>(L);
    void* p = (box && cls) ? castTo(*box, cls) : nullptr;
    if (!p) throw BadArgument(i, name(L));
    if (box->gone()) throw engine::ObjectDisposedError(box->cls->name + " has been destroyed");
    return *static_cast<T*>(p);
  }
  static int push(lua_State* L, const T& v) {
    if constexpr (std::is_copy_constructible_v<T>)
      return pushShared(L, std::make_shared<T>(v));
    else
      return pushPointer(L, &v);
  }
  static int push(lua_State* L, T&& v) {
    if constexpr (std::is_move_constructible_v<T>)
      return pushShared(L, std::make_shared<T>(std::move(v)));
    else
      return pushPointer(L, &v);
  }
};

template <class T>
struct Stack<T*> {
  static constexpr StackKind kind = StackKind::Value;
  using U = std::remove_cv_t<T>;
  static std::string name(lua_State* L) { return Stack<U>::name(L); }
  static bool is(lua_State* L, int i) { return lua_isnil(L, i) || Stack<U>::is(L, i); }
  // Nil and destroyed engine objects give null, as the engine's null test does.
  static T* get(lua_State* L, int i) {
    if (lua_isnoneornil(L, i)) return nullptr;
    Box* box = toBox(L, i);
    const ClassInfo* cls = findClass<U>(L);
    void* p = (box && cls) ? castTo(*box, cls) : nullptr;
    if (!p) throw BadArgument(i, name(L));
    return box->gone() ? nullptr : static_cast<T*>(p);
  }
  static int push(lua_State* L, T* p) { return pushPointer(L, p); }
};

template <class T>
struct Stack<std::shared_ptr<T>> {
  static constexpr StackKind kind = StackKind::Value;
  using U = std::remove_cv_t<T>;
  static const Bridge::InterfaceInfo* iface(lua_State* L) {
    return Bridge::find(bridge(L).interfacesByType, typeSlot<U>());
  }
  static std::string name(lua_State* L) {
    if (auto* i = iface(L)) return i->name;
    return Stack<U>::name(L);
  }
  static bool is(lua_State* L, int i) {
    if (lua_isnil(L, i)) return true;
    if (lua_istable(L, i)) return iface(L) != nullptr;
    return Stack<U>::is(L, i);
  }
  static std::shared_ptr<T> get(lua_State* L, int i) {
    if (lua_isnoneornil(L, i)) return nullptr;
    if (lua_type(L, i) == LUA_TTABLE) {
      if (auto* in = iface(L)) return std::static_pointer_cast<T>(in->fromTable(LuaTable(LuaRef::fromStack(L, i))));
      throw BadArgument(i, name(L));
    }
    Box* box = toBox(L, i);
    const ClassInfo* cls = findClass<U>(L);
    void* p = (box && cls) ? castTo(*box, cls) : nullptr;
    if (!p) throw BadArgument(i, name(L));
    if (box->gone()) return nullptr;
    if (box->strong) return std::shared_ptr<T>(box->strong, static_cast<T*>(p));
    if (auto locked = box->weak.lock()) return std::shared_ptr<T>(locked, static_cast<T*>(p));
    throw engine::InvalidOperationError(box->cls->name + " is not shared-owned");
  }
  static int push(lua_State* L, std::shared_ptr<T> p) { return pushShared(L, std::move(p)); }
};

template <class T>
struct Stack<engine::Handle<T>> {
  static constexpr StackKind kind = StackKind::Value;
  static std::string name(lua_State* L) { return Stack<T>::name(L); }
  static bool is(lua_State* L, int i) { return lua_isnil(L, i) || Stack<T>::is(L, i); }
  // A destroyed object gives a handle that reads as null (never an error).
  static engine::Handle<T> get(lua_State* L, int i) {
    if (lua_isnoneornil(L, i)) return {};
    Box* box = toBox(L, i);
    const ClassInfo* cls = findClass<T>(L);
    void* p = (box && cls) ? castTo(*box, cls) : nullptr;
    if (!p) throw BadArgument(i, name(L));
    if (auto locked = box->strong ? box->strong : box->weak.lock())
      return engine::Handle<T>(std::shared_ptr<T>(locked, static_cast<T*>(p)));
    return {};
  }
  static int push(lua_State* L, const engine::Handle<T>& h) {
    if (auto sp = h.lockEvenIfDestroyed()) return pushShared(L, std::move(sp));
    lua_pushnil(L);
    return 1;
  }
};

template <>
struct Stack<bool> {
  static constexpr StackKind kind = StackKind::Value;
  static std::string name(lua_State*) { return "boolean"; }
  // Nil (an omitted argument) reads as false.
  static bool is(lua_State* L, int i) { return lua_type(L, i) <= LUA_TBOOLEAN; }
  static bool get(lua_State* L, int i) {
    int t = lua_type(L, i);
    if (t != LUA_TBOOLEAN && t > LUA_TNIL) throw BadArgument(i, "boolean");
    return lua_toboolean(L, i) != 0;
  }
  static int push(lua_State* L, bool v) {
    lua_pushboolean(L, v);
    return 1;
  }
};

// Integers. Values outside a narrower type's range are refused; uint64 values above
// 2^63-1 wrap to negative Lua integers and back.
template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
struct Stack<T> {
  static constexpr StackKind kind = StackKind::Value;
  static std::string name(lua_State*) { return "integer"; }
  static bool is(lua_State* L, int i) {
    if (lua_isinteger(L, i)) return true;
    if (lua_type(L, i) != LUA_TNUMBER) return false;
    lua_Number n = lua_tonumber(L, i);
    return n == static_cast<lua_Number>(static_cast<lua_Integer>(n));
  }
  // Small enough to inline on every call path: the rare cases are out of line.
  static T get(lua_State* L, int i) {
    const lua_Integer v = lua_isinteger(L, i) ? lua_tointeger(L, i) : detail::integerOfNumber(L, i);
    if constexpr (sizeof(T) < sizeof(lua_Integer) || std::is_signed_v<T>) {
      constexpr auto lo = static_cast<long long>(std::numeric_limits<T>::min());
      constexpr auto hi = static_cast<long long>(std::numeric_limits<T>::max());
      if (v < lo || (sizeof(T) < sizeof(lua_Integer) && v > hi)) detail::throwOutOfRange(i, lo, hi);
    }
    return static_cast<T>(v);
  }
  static int push(lua_State* L, T v) {
    lua_pushinteger(L, static_cast<lua_Integer>(v));
    return 1;
  }
};

template <class T>
  requires std::is_floating_point_v<T>
struct Stack<T> {
  static constexpr StackKind kind = StackKind::Value;
  static std::string name(lua_State*) { return "number"; }
  static bool is(lua_State* L, int i) { return lua_type(L, i) == LUA_TNUMBER; }
  static T get(lua_State* L, int i) {
    if (lua_type(L, i) != LUA_TNUMBER) throw BadArgument(i, "number");
    return static_cast<T>(lua_tonumber(L, i));
  }
  static int push(lua_State* L, T v) {
    lua_pushnumber(L, static_cast<lua_Number>(v));
    return 1;
  }
};

// Enumerations are integers; a published enumeration refuses numbers it does not name.
template <class E>
  requires std::is_enum_v<E>
struct Stack<E> {
  static constexpr StackKind kind = StackKind::Value;
  using U = std::underlying_type_t<E>;
  static std::string name(lua_State* L) {
    const EnumInfo* e = findEnum<E>(L);
    return e ? e->name : "integer";
  }
  static bool is(lua_State* L, int i) { return Stack<U>::is(L, i); }
  static E get(lua_State* L, int i) {
    if (!Stack<U>::is(L, i)) throw BadArgument(i, name(L));
    U v = Stack<U>::get(L, i);
    if (const EnumInfo* e = findEnum<E>(L); e && !e->contains(static_cast<lua_Integer>(v)))
      throw BadArgument(i, e->name + " value");
    return static_cast<E>(v);
  }
  static int push(lua_State* L, E v) {
    lua_pushinteger(L, static_cast<lua_Integer>(v));
    return 1;
  }
};

template <>
struct Stack<std::string> {
  static constexpr StackKind kind = StackKind::Value;
  static std::string name(lua_State*) { return "string"; }
  static bool is(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING; }
  static std::string get(lua_State* L, int i) {
    size_t len;
    const char* s = detail::textAt(L, i, &len);
    return std::string(s, len);
  }
  static int push(lua_State* L, const std::string& v) {
    lua_pushlstring(L, v.data(), v.size());
    return 1;
  }
};

// A view into the Lua string; valid while the call runs.
template <>
struct Stack<std::string_view> {
  static constexpr StackKind kind = StackKind::Value;
  static std::string name(lua_State*) { return "string"; }
  static bool is(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING; }
  static std::string_view get(lua_State* L, int i) {
    size_t len;
    const char* s = detail::textAt(L, i, &len);
    return std::string_view(s, len);
  }
  static int push(lua_State* L, std::string_view v) {
    lua_pushlstring(L, v.data(), v.size());
    return 1;
  }
};

template <>
struct Stack<const char*> {
  static constexpr StackKind kind = StackKind::Value;
  static std::string name(lua_State*) { return "string"; }
  static bool is(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING; }
  static const char* get(lua_State* L, int i) {
    if (lua_isnoneornil(L, i)) return nullptr;
    return detail::textAt(L, i, nullptr);
  }
  static int push(lua_State* L, const char* v) {
    if (v)
      lua_pushstring(L, v);
    else
      lua_pushnil(L);
    return 1;
  }
};

template <>
struct Stack<char*> : Stack<const char*> {};

// Byte arrays are Lua strings (any bytes, embedded zeros included).
template <class B>
  requires(std::is_same_v<B, std::uint8_t> || std::is_same_v<B, std::byte>)
struct Stack<std::vector<B>> {
  static constexpr StackKind kind = StackKind::Value;
  static std::string name(lua_State*) { return "string"; }
  static bool is(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING; }
  static std::vector<B> get(lua_State* L, int i) {
    size_t len;
    auto* s = reinterpret_cast<const B*>(detail::textAt(L, i, &len));
    return std::vector<B>(s, s + len);
  }
  static int push(lua_State* L, const std::vector<B>& v) {
    lua_pushlstring(L, reinterpret_cast<const char*>(v.data()), v.size());
    return 1;
  }
};

// A view of bytes goes to Lua as a string. From Lua it views the string's own bytes, which
// stay valid while the string sits on the stack: for the length of a call, no longer.
template <class B>
  requires(std::is_same_v<B, std::uint8_t> || std::is_same_v<B, std::byte>)
struct Stack<std::span<const B>> {
  static constexpr StackKind kind = StackKind::Value;
  static std::string name(lua_State*) { return "string"; }
  static bool is(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING; }
  static std::span<const B> get(lua_State* L, int i) {
    size_t len;
    auto* s = reinterpret_cast<const B*>(detail::textAt(L, i, &len));
    return {s, len};
  }
  static int push(lua_State* L, std::span<const B> v) {
    lua_pushlstring(L, reinterpret_cast<const char*>(v.data()), v.size());
    return 1;
  }
};

template <class T>
struct Stack<std::optional<T>> {
  static constexpr StackKind kind = StackKind::Value;
  static std::string name(lua_State* L) { return Stack<T>::name(L) + " or nil"; }
  static bool is(lua_State* L, int i) { return lua_isnil(L, i) || Stack<T>::is(L, i); }
  static std::optional<T> get(lua_State* L, int i) {
    if (lua_isnoneornil(L, i)) return std::nullopt;
    return std::optional<T>(Stack<T>::get(L, i));
  }
  static int push(lua_State* L, const std::optional<T>& v) {
    if (v) return Stack<T>::push(L, *v);
    lua_pushnil(L);
    return 1;
  }
};

// Several results.
template <class... T>
struct Stack<std::tuple<T...>> {
  static constexpr StackKind kind = StackKind::Value;
  // "BundleArchive, string": the results in order.
  static std::string name(lua_State* L) {
    std::string out;
    ((out += (out.empty() ? "" : ", ") + StackOf<T>::name(L)), ...);
    return out;
  }
  static int push(lua_State* L, const std::tuple<T...>& v) {
    if (!lua_checkstack(L, int(sizeof...(T)))) throw std::runtime_error("Lua stack overflow");
    return std::apply([L](const T&... e) { return (0 + ... + StackOf<T>::push(L, e)); }, v);
  }
};

template <>
struct Stack<LuaRef> {
  static constexpr StackKind kind = StackKind::Value;
  static std::string name(lua_State*) { return "value"; }
  static bool is(lua_State*, int) { return true; }
  static LuaRef get(lua_State* L, int i) { return LuaRef::fromStack(L, i); }
  static int push(lua_State* L, const LuaRef& v) {
    v.push(L);
    return 1;
  }
};

template <>
struct Stack<LuaTable> {
  static constexpr StackKind kind = StackKind::Value;
  static std::string name(lua_State*) { return "table"; }
  static bool is(lua_State* L, int i) { return lua_istable(L, i) || lua_isnil(L, i); }
  static LuaTable get(lua_State* L, int i) {
    if (!lua_istable(L, i) && !lua_isnoneornil(L, i)) throw BadArgument(i, "table");
    return LuaTable(LuaRef::fromStack(L, i));
  }
  static int push(lua_State* L, const LuaTable& v) {
    v.push(L);
    return 1;
  }
};

template <>
struct Stack<LuaFunction> {
  static constexpr StackKind kind = StackKind::Value;
  static std::string name(lua_State*) { return "function"; }
  static bool is(lua_State* L, int i) { return lua_isfunction(L, i) || lua_isnil(L, i); }
  static LuaFunction get(lua_State* L, int i) {
    if (!lua_isfunction(L, i) && !lua_isnoneornil(L, i)) throw BadArgument(i, "function");
    return LuaFunction(LuaRef::fromStack(L, i));
  }
  static int push(lua_State* L, const LuaFunction& v) {
    v.push(L);
    return 1;
  }
};

// Lists: std::vector<T> is an indexable object (1-based, #, ipairs). A vector passed in
// may also be a Lua sequence table.
template <class T>
const ClassInfo* listClass(lua_State* L);

template <class T>
  requires(!std::is_same_v<T, std::uint8_t> && !std::is_same_v<T, std::byte> && !std::is_same_v<T, bool>)
struct Stack<std::vector<T>> {
  static constexpr StackKind kind = StackKind::List;
  static std::string name(lua_State* L) { return "list of " + StackOf<T>::name(L); }
  static bool is(lua_State* L, int i) {
    if (lua_istable(L, i)) return true;
    Box* box = toBox(L, i);
    return box && box->cls == listClass<T>(L);
  }
  static std::vector<T> get(lua_State* L, int i) {
    if (Box* box = toBox(L, i); box && box->cls == listClass<T>(L)) {
      if (box->gone()) throw engine::ObjectDisposedError("List has been destroyed");
      return *static_cast<const std::vector<T>*>(box->ptr);
    }
    if (!lua_istable(L, i)) throw BadArgument(i, name(L));
    std::vector<T> out;
    const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, i));
    out.reserve(static_cast<size_t>(n));
    if (!lua_checkstack(L, 2)) throw std::runtime_error("Lua stack overflow");
    for (lua_Integer k = 1; k <= n; ++k) {
      lua_rawgeti(L, i, k);
      try {
        out.push_back(StackOf<T>::get(L, lua_gettop(L)));
      } catch (const BadArgument& e) {
        lua_pop(L, 1);
        throw BadArgument(i, name(L) + " (element " + std::to_string(k) + ": " + e.expected + ")");
      }
      lua_pop(L, 1);
    }
    return out;
  }
  static int push(lua_State* L, std::vector<T> v) {
    auto owned = std::make_shared<std::vector<T>>(std::move(v));
    void* p = owned.get();
    pushBox(L, listClass<T>(L), p, std::move(owned), {}, nullptr, false);
    return 1;
  }
};

// A freshly constructed object that Lua owns, engine object or not; an empty one is nil.
template <class T>
struct Owned {
  std::shared_ptr<T> object;
};
template <class T>
struct Stack<Owned<T>> {
  static constexpr StackKind kind = StackKind::Value;
  static std::string name(lua_State* L) { return Stack<T>::name(L); }
  static int push(lua_State* L, Owned<T> v) {
    if (!v.object) {  // nothing was made
      lua_pushnil(L);
      return 1;
    }
    // Seen as its most derived published class, as pointers and shared objects are.
    auto [cls, p] = dynamicClass(L, v.object.get());
    const engine::Object* object = nullptr;
    if constexpr (kIsEngineObject<T>) object = v.object.get();
    pushBox(L, cls, p, std::move(v.object), {}, object, false);
    return 1;
  }
};

// Pushes a call result: references to objects and lists become views sharing `owner`'s
// hold (or plain references without an owner); everything else is converted by value.
template <class R>
int pushResult(lua_State* L, R&& r, const Box* owner) {
  using D = std::remove_cv_t<std::remove_reference_t<R>>;
  if constexpr (std::is_lvalue_reference_v<R> && ListLike<D>) {
    const ClassInfo* cls = listClass<typename D::value_type>(L);
    if (owner) return pushAlias(L, *owner, &r, cls);
    pushBox(L, cls, const_cast<D*>(&r), nullptr, {}, nullptr, false);
    return 1;
  } else if constexpr (std::is_lvalue_reference_v<R> && ObjectLike<D>) {
    // An engine object is its own thing with its own destroyed state, never a view.
    if (owner && !kIsEngineObject<D>) return pushAlias(L, *owner, &r, classOf<D>(L));
    return pushPointer(L, &r);
  } else {
    return StackOf<R>::push(L, std::forward<R>(r));
  }
}

namespace detail {
template <class T>
T fromStack(lua_State* L, int idx) {
  try {
    return T(StackOf<T>::get(L, idx));
  } catch (const BadArgument& e) {
    throw engine::ArgumentError(e.expected + " expected, got " + typeNameAt(L, idx));
  }
}

// Every type the glue converts; the plain ones are compiled once in Stack.cpp.
template <class T>
struct Conversion {
  static void push(lua_State* L, const T& v) { StackOf<T>::push(L, v); }
  static T get(lua_State* L, int idx) { return fromStack<T>(L, idx); }
  static bool is(lua_State* L, int idx) { return StackOf<T>::is(L, idx); }
};
}  // namespace detail

// ---------------------------------------------------------------------------------------
// Lists: the class descriptor of std::vector<T>, made on first use per environment.

const ClassInfo* makeListClass(lua_State* L, std::size_t slot, std::string name, const ListOps* ops);

template <class T>
struct ListOpsOf {
  static std::size_t size(const void* v) { return static_cast<const std::vector<T>*>(v)->size(); }
  static int push(lua_State* L, const void* v, std::size_t i) {
    return StackOf<T>::push(L, (*static_cast<const std::vector<T>*>(v))[i]);
  }
  static void assign(lua_State* L, void* v, std::size_t i, int idx) {
    auto& vec = *static_cast<std::vector<T>*>(v);
    if (i == vec.size())
      vec.push_back(StackOf<T>::get(L, idx));
    else
      vec[i] = StackOf<T>::get(L, idx);
  }
  static constexpr ListOps ops{&size, &push, &assign};
};

template <class T>
const ClassInfo* listClass(lua_State* L) {
  const std::size_t slot = typeSlot<std::vector<T>>();
  if (const ClassInfo* cls = Bridge::find(bridge(L).classesByType, slot)) return cls;
  return makeListClass(L, slot, "List", &ListOpsOf<T>::ops);
}

}  // namespace engine::lua
