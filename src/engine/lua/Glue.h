#pragma once
// The one glue header between Lua and C++: the object box, class descriptors, the
// conversions of every supported type (Stack<T>), the boundary that turns C++
// exceptions into Lua errors, and the stack guard every binding passes through.
// Binding files reach it through engine/lua/Publish.h; nothing else includes it.
//
// Lua errors are longjmps in the C build of Lua. So bound code runs inside boundary():
// all C++ objects of a binding live in an inner scope, a failure is recorded there, and
// lua_error is raised only after that scope has been left. Calls from C++ into Lua always
// go through lua_pcall and come back as LuaError.

#include <lua.hpp>

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/lua/LuaError.h"
#include "engine/lua/LuaRef.h"
#include "engine/lua/Published.h"

namespace engine::lua {

struct ClassInfo;
class ScriptWatch;

// ---------------------------------------------------------------------------------------
// Type slots: a dense index per C++ type, so lookups on the call path are array reads.

std::size_t nextTypeSlot();
template <class T>
std::size_t typeSlot() {
  static const std::size_t slot = nextTypeSlot();
  return slot;
}

// ---------------------------------------------------------------------------------------
// The userdata of every object handed to Lua.

inline constexpr std::uint64_t kBoxMagic = 0x786f42617561754cULL;

struct Box {
  std::uint64_t magic = kBoxMagic;
  const ClassInfo* cls = nullptr;
  void* ptr = nullptr;                   // the object, as a pointer to cls's C++ type
  std::shared_ptr<void> strong;          // owning hold (records, services, copies)
  std::weak_ptr<void> weak;              // engine objects: a reference that never owns
  const engine::Object* object = nullptr;  // engine object for the destroyed test, or null
  bool weakOnly = false;                 // held by `weak` alone

  // Destroyed engine object, or an engine object that no longer exists.
  bool gone() const {
    if (!object) return false;
    if (weakOnly && weak.expired()) return true;
    return object->isDestroyed();
  }
};

// The box at idx, or null when the value is not one of ours.
inline Box* toBox(lua_State* L, int idx) {
  if (lua_type(L, idx) != LUA_TUSERDATA || lua_rawlen(L, idx) != sizeof(Box)) return nullptr;
  auto* box = static_cast<Box*>(lua_touserdata(L, idx));
  return box->magic == kBoxMagic ? box : nullptr;
}

// ---------------------------------------------------------------------------------------
// Member slots, owned by their class descriptor. Lua sees them as closures (calls) or as
// light userdata in the members table (fields and properties).

struct Slot {
  enum class Kind { Method, Static, Getter, Setter, Callback, Constant };
  virtual ~Slot() = default;
  const ClassInfo* owner = nullptr;  // null for free callbacks
  std::string name;
  Kind kind = Kind::Method;
  PublishedMember::Kind listed = PublishedMember::Kind::Method;  // as the published list shows it
  std::string doc;
};

struct CallSlot : Slot {
  int (*invoke)(lua_State*, const CallSlot*) = nullptr;
  // Whether the arguments fit; with `numbersAsText` a number also fits a string parameter.
  bool (*matches)(lua_State*, const CallSlot*, bool numbersAsText) = nullptr;
  std::string (*describe)(lua_State*, const CallSlot*) = nullptr;  // "Name(string, integer)"
  std::string (*result)(lua_State*) = nullptr;                     // "" when nothing
  // The parameters scripts pass (a method's object is not among them): how many, and
  // whether the i-th takes nil, so that a script may leave it out.
  int (*paramCount)(const CallSlot*) = nullptr;
  bool (*takesNil)(lua_State*, const CallSlot*, int i) = nullptr;
  std::vector<std::string> params;  // their names as published, "name?" when optional; empty: unnamed
};

struct OverloadSlot : Slot {
  std::vector<const CallSlot*> candidates;
};

struct FieldSlot : Slot {
  int (*get)(lua_State*, const FieldSlot*) = nullptr;   // object (or nothing) at 1
  int (*set)(lua_State*, const FieldSlot*) = nullptr;   // object at 1, value at 3 (static: 2)
  std::string (*type)(lua_State*) = nullptr;
};

// A value fixed at publishing; only its description is kept here.
struct ConstantSlot : Slot {
  std::string type;
};

// Element access of a list class (std::vector<T> seen from Lua).
struct ListOps {
  std::size_t (*size)(const void* vec);
  int (*push)(lua_State* L, const void* vec, std::size_t i);
  void (*assign)(lua_State* L, void* vec, std::size_t i, int idx);  // i == size appends
};

inline constexpr std::size_t kNoBase = static_cast<std::size_t>(-1);

struct ClassInfo {
  std::string name;  // last segment: "AssetBundleManager"
  std::string path;  // dotted path: "Quenrix.ABSystem.AssetBundleManager"
  std::string doc;
  // The base, declared by base<B>() and resolved when the publishing session finishes, so
  // the order in which classes and members are published does not matter.
  std::size_t baseSlot = kNoBase;
  std::string baseType;  // the C++ name, for the error when it is never published
  const ClassInfo* parent = nullptr;
  void* (*toParent)(void*) = nullptr;
  const ListOps* list = nullptr;
  int metatable = LUA_NOREF;   // registry refs
  int members = LUA_NOREF;     // name -> closure | FieldSlot light userdata; own and inherited
  int classTable = LUA_NOREF;
  int statics = LUA_NOREF;     // name -> FieldSlot light userdata (static properties)
  std::vector<std::unique_ptr<Slot>> slots;            // in the order published
  std::unordered_map<std::string, Slot*> memberSlots;  // its own instance members
  std::unordered_map<std::string, Slot*> staticSlots;  // static methods and properties
  std::unordered_map<std::string, Slot*> operatorSlots;  // metamethods of its objects ("__add")
};

struct EnumInfo {
  std::string name;
  std::string path;
  std::string doc;
  struct Value {
    std::string name;
    lua_Integer value;
    std::string doc;
  };
  std::vector<Value> values;
  bool contains(lua_Integer v) const {
    for (auto& e : values)
      if (e.value == v) return true;
    return false;
  }
};

// The per-environment registry of the bridge, reached from any lua_State of the
// environment through its extra space.
struct Bridge {
  std::shared_ptr<EnvCore> core;
  ScriptWatch* watch = nullptr;  // the environment's: every call into Lua enters it
  std::vector<ClassInfo*> classesByType;  // by typeSlot
  std::unordered_map<std::type_index, ClassInfo*> classesByTypeId;
  std::vector<std::unique_ptr<ClassInfo>> classes;
  std::vector<const EnumInfo*> enumsByType;
  std::vector<std::unique_ptr<EnumInfo>> enums;
  struct InterfaceInfo {
    std::string name;
    std::string doc;
    std::function<std::shared_ptr<void>(const LuaTable&)> fromTable;
    std::vector<PublishedMember> operations;  // what the table implements, for the reference
  };
  std::vector<const InterfaceInfo*> interfacesByType;
  std::vector<std::unique_ptr<InterfaceInfo>> interfaces;
  // Every path and global a class or enumeration took, with what took it.
  std::unordered_map<std::string, std::string> names;
  // What was published, in order: a class, an enumeration or an interface.
  struct Entry {
    PublishedType::Kind kind;
    const void* info;
  };
  std::vector<Entry> order;

  template <class V>
  static V find(const std::vector<V>& v, std::size_t slot) {
    return slot < v.size() ? v[slot] : nullptr;
  }
};

inline Bridge& bridge(lua_State* L) { return **static_cast<Bridge**>(lua_getextraspace(L)); }

template <class T>
const ClassInfo* findClass(lua_State* L) {
  return Bridge::find(bridge(L).classesByType, typeSlot<std::remove_cv_t<T>>());
}
template <class T>
const EnumInfo* findEnum(lua_State* L) {
  return Bridge::find(bridge(L).enumsByType, typeSlot<std::remove_cv_t<T>>());
}

// ---------------------------------------------------------------------------------------
// Errors inside bindings.

// Thrown by conversions; the boundary turns it into "bad argument #n to 'Class:Name' (...)".
struct BadArgument : std::exception {
  int index;
  std::string expected;
  BadArgument(int i, std::string e) : index(i), expected(std::move(e)) {}
  const char* what() const noexcept override { return "bad argument"; }
};

namespace detail {
// The text of a string argument, or of a number as Lua's tostring writes it ("10", "0.5",
// "1e+100"), as luaL_checkstring reads it: the number at `i` becomes that string in place,
// so a view of it lives as long as the argument. Anything else is a BadArgument.
inline const char* textAt(lua_State* L, int i, std::size_t* len) {
  const int t = lua_type(L, i);
  if (t != LUA_TSTRING && t != LUA_TNUMBER) throw BadArgument(i, "string");
  return lua_tolstring(L, i, len);
}
void storeError(std::string_view message) noexcept;
void storeBadArgument(lua_State* L, const Slot* slot, const BadArgument& e) noexcept;
[[noreturn]] void raiseStored(lua_State* L);
std::string typeNameAt(lua_State* L, int idx);
std::string slotLabel(const Slot* slot);  // "Class:Name", "Class.Name"
[[noreturn]] void throwUnpublished(const char* typeName);
}  // namespace detail

// Runs bound code. `body` returns the number of results it pushed. Any exception it throws
// becomes a Lua error carrying its message, raised after every C++ scope has closed.
// (Inline on purpose: it is the hot path of every bound call.)
template <class F>
int boundary(lua_State* L, const Slot* slot, F&& body) {
  int results = -1;
  {
#ifndef NDEBUG
    const int top = lua_gettop(L);
#endif
    try {
      results = body();
    } catch (const BadArgument& e) {
      detail::storeBadArgument(L, slot, e);
    } catch (const LuaError& e) {
      detail::storeError(e.message());
    } catch (const std::exception& e) {
      detail::storeError(e.what());
    } catch (...) {
      detail::storeError("unknown C++ exception");
    }
#ifndef NDEBUG
    // Stack guard: a binding leaves its arguments and exactly its results.
    assert(results < 0 || lua_gettop(L) == top + results);
#endif
  }
  if (results < 0) detail::raiseStored(L);
  return results;
}

// Restores the stack top when C++ code that pushed onto it leaves (also by exception).
class StackRestore {
 public:
  explicit StackRestore(lua_State* L) : L_(L), top_(lua_gettop(L)) {}
  ~StackRestore() { lua_settop(L_, top_); }
  StackRestore(const StackRestore&) = delete;
  StackRestore& operator=(const StackRestore&) = delete;
  int top() const { return top_; }

 private:
  lua_State* L_;
  int top_;
};

// ---------------------------------------------------------------------------------------
// Boxes: creation and casts.

// The pointer of the boxed object as `target` (a class or one of its bases), or null.
inline void* castTo(const Box& box, const ClassInfo* target) {
  if (box.cls == target) return box.ptr;
  void* p = box.ptr;
  for (const ClassInfo* c = box.cls; c; c = c->parent) {
    if (c == target) return p;
    if (!c->toParent) return nullptr;
    p = c->toParent(p);
  }
  return nullptr;
}

void pushBox(lua_State* L, const ClassInfo* cls, void* ptr, std::shared_ptr<void> strong,
             std::weak_ptr<void> weak, const engine::Object* object, bool weakOnly);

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

namespace detail {
[[noreturn]] void throwNotShared(const engine::Object* object);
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
  static T get(lua_State* L, int i) {
    lua_Integer v;
    if (lua_isinteger(L, i)) {
      v = lua_tointeger(L, i);
    } else {
      int ok = 0;
      v = lua_type(L, i) == LUA_TNUMBER ? lua_tointegerx(L, i, &ok) : 0;
      if (!ok) throw BadArgument(i, "integer");
    }
    if constexpr (sizeof(T) < sizeof(lua_Integer) || std::is_signed_v<T>) {
      if (v < static_cast<lua_Integer>(std::numeric_limits<T>::min()) ||
          (sizeof(T) < sizeof(lua_Integer) && v > static_cast<lua_Integer>(std::numeric_limits<T>::max())))
        throw BadArgument(i, "integer in the range of " + std::to_string(+std::numeric_limits<T>::min()) +
                                 ".." + std::to_string(+std::numeric_limits<T>::max()));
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

// ---------------------------------------------------------------------------------------
// Callables: signature traits and the invoker that binds any callable to a Lua closure.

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
using TestFn = bool (*)(lua_State*, int);
using NameFn = std::string (*)(lua_State*);
// Arguments left out at the end count as nil, as they do in a call without overloads; more
// arguments than parameters never match. With `numbersAsText` a number is also tried as the
// text it converts to, as the string parameters read it.
bool matchArguments(lua_State* L, int first, const TestFn* tests, int arity, bool numbersAsText);
std::string describeCall(lua_State* L, const std::string& name, const NameFn* names, int count);
bool takesNil(lua_State* L, TestFn test);  // whether a parameter accepts nil (may be left out)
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

  // One test and one name per parameter, for the shared matching and describing below.
  static constexpr auto tests = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<detail::TestFn, arity + 1>{&StackOf<Arg<I>>::is..., nullptr};
  }(std::make_index_sequence<arity>{});
  static constexpr auto names = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<detail::NameFn, arity + 1>{&StackOf<Arg<I>>::name..., nullptr};
  }(std::make_index_sequence<arity>{});

  static bool matches(lua_State* L, const CallSlot*, bool numbersAsText) {
    return detail::matchArguments(L, first, tests.data(), arity, numbersAsText);
  }
  // The parameters as scripts pass them (a method's object is not among them).
  static int skipped(const CallSlot* s) { return (!Tr::member && s->kind == Slot::Kind::Method) ? 1 : 0; }
  static std::string describe(lua_State* L, const CallSlot* s) {
    return detail::describeCall(L, s->name, names.data() + skipped(s), arity - skipped(s));
  }
  static int paramCount(const CallSlot* s) { return arity - skipped(s); }
  static bool takesNil(lua_State* L, const CallSlot* s, int i) {
    return detail::takesNil(L, tests[std::size_t(skipped(s) + i)]);
  }
  static std::string result(lua_State* L) {
    if constexpr (std::is_void_v<R>)
      return "";
    else
      return StackOf<R>::name(L);
  }
};

// Shared entry of every bound call: its slot is the closure's first upvalue.
template <class F>
int closureEntry(lua_State* L) {
  auto* slot = static_cast<const CallSlot*>(lua_touserdata(L, lua_upvalueindex(1)));
  return Invoker<F>::invoke(L, slot);
}

template <class F>
void initCallSlot(CallSlot& s) {
  s.invoke = &Invoker<F>::invoke;
  s.matches = &Invoker<F>::matches;
  s.describe = &Invoker<F>::describe;
  s.result = &Invoker<F>::result;
  s.paramCount = &Invoker<F>::paramCount;
  s.takesNil = &Invoker<F>::takesNil;
}

// ---------------------------------------------------------------------------------------
// Calls from C++ into Lua, and the conversions the Lua-free references use.

namespace detail {
void checkCallable(lua_State* L);         // the value on top is not nil
int pushMessageHandler(lua_State* L);     // returns its stack index
int messageHandler(lua_State* L);         // adds the traceback of a failed call
[[noreturn]] void throwLuaError(lua_State* L, int status);
void pcallOrThrow(lua_State* L, int nargs, int nresults, int handler);

template <class T>
T fromStack(lua_State* L, int idx) {
  try {
    return T(StackOf<T>::get(L, idx));
  } catch (const BadArgument& e) {
    throw engine::ArgumentError(e.expected + " expected, got " + typeNameAt(L, idx));
  }
}

// Every type the glue converts; the plain ones are compiled once in Glue.cpp.
template <class T>
struct Conversion {
  static void push(lua_State* L, const T& v) { StackOf<T>::push(L, v); }
  static T get(lua_State* L, int idx) { return fromStack<T>(L, idx); }
  static bool is(lua_State* L, int idx) { return StackOf<T>::is(L, idx); }
};
}  // namespace detail

// ---------------------------------------------------------------------------------------
// Callbacks: a Lua function seen as std::function. It holds a reference that is released
// with the last copy; after the environment is gone it does nothing; a Lua error inside it
// is logged with its traceback (use LuaFunction::call where the error must propagate).

namespace detail {
// The call path of callbacks, inline: C++ calls into Lua through callbacks far more often
// than through LuaFunction. A failure is logged and R{} returned.
template <class R, class... A>
R callLoggedInline(const LuaRef& fn, A&&... args) noexcept {
  try {
    lua_State* L = fn.state();
    if (!L) {
      if constexpr (std::is_void_v<R>)
        return;
      else
        return R{};
    }
    bridge(L).core->drainPending();
    StackRestore restore(L);
    if (!lua_checkstack(L, int(sizeof...(A)) + 3)) throw std::runtime_error("Lua stack overflow");
    lua_pushcfunction(L, &messageHandler);
    const int handler = restore.top() + 1;
    fn.push(L);
    (StackOf<A>::push(L, std::forward<A>(args)), ...);
    if constexpr (std::is_void_v<R>) {
      pcallOrThrow(L, int(sizeof...(A)), 0, handler);
    } else {
      pcallOrThrow(L, int(sizeof...(A)), 1, handler);
      return fromStack<R>(L, -1);
    }
  } catch (const std::exception& e) {
    logCallbackFailure(&e);
  } catch (...) {
    logCallbackFailure(nullptr);
  }
  if constexpr (!std::is_void_v<R>) return R{};
}
}  // namespace detail

template <class Sig>
struct LuaCallback;
template <class R, class... A>
struct LuaCallback<R(A...)> {
  LuaFunction function;
  R operator()(A... args) const { return detail::callLoggedInline<R>(function, std::forward<A>(args)...); }
};

void pushCallableMetatable(lua_State* L);

template <class R, class... A>
struct Stack<std::function<R(A...)>> {
  static constexpr StackKind kind = StackKind::Value;
  using Fn = std::function<R(A...)>;
  static std::string name(lua_State*) { return "function"; }
  static bool is(lua_State* L, int i) { return lua_isfunction(L, i) || lua_isnil(L, i); }
  static Fn get(lua_State* L, int i) {
    if (lua_isnoneornil(L, i)) return {};
    if (!lua_isfunction(L, i)) throw BadArgument(i, "function");
    return LuaCallback<R(A...)>{LuaFunction(LuaRef::fromStack(L, i))};
  }
  // A callback that came from Lua goes back as the same function; others become closures.
  static int push(lua_State* L, const Fn& f) {
    if (!f) {
      lua_pushnil(L);
      return 1;
    }
    if (auto* cb = f.template target<LuaCallback<R(A...)>>()) {
      cb->function.push(L);
      return 1;
    }
    void* mem = lua_newuserdatauv(L, sizeof(TypedCallSlot<Fn>), 0);
    auto* slot = new (mem) TypedCallSlot<Fn>(f);
    slot->name = "callback";
    slot->kind = Slot::Kind::Callback;
    initCallSlot<Fn>(*slot);
    pushCallableMetatable(L);
    lua_setmetatable(L, -2);
    lua_pushcclosure(L, &closureEntry<Fn>, 1);
    return 1;
  }
};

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

// True for nil and for handles of destroyed engine objects: the bridge's null test.
bool isNull(lua_State* L, int idx);

}  // namespace engine::lua
