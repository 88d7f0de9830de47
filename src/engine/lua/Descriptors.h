#pragma once
// What the bridge knows of what it published: member slots, class and enumeration
// descriptors, and the per-environment registry that holds them. Part of the glue
// (engine/lua/Glue.h).

#include <lua.hpp>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/lua/Box.h"
#include "engine/lua/LuaRef.h"
#include "engine/lua/Published.h"

namespace engine::lua {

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

namespace detail {
using TestFn = bool (*)(lua_State*, int);  // whether the value at an index fits a parameter
using NameFn = std::string (*)(lua_State*);  // a type's name as messages and signatures show it
}  // namespace detail

// A call's parameters are data (a test and a name per parameter, shared by every call of one
// signature), so matching, signatures and parameter checks are compiled once (Callable.cpp).
struct CallSlot : Slot {
  int (*invoke)(lua_State*, const CallSlot*) = nullptr;
  const detail::TestFn* tests = nullptr;  // one per C++ parameter
  const detail::NameFn* names = nullptr;
  int arity = 0;                          // C++ parameters, a member function's object not counted
  int first = 1;                          // the Lua index of the first of them
  bool member = false;                    // a member function: its object is not a parameter
  detail::NameFn resultName = nullptr;    // null when it returns nothing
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

namespace detail {
template <class V>
void putSlot(std::vector<V>& v, std::size_t slot, V value) {
  if (v.size() <= slot) v.resize(slot + 1, nullptr);
  v[slot] = value;
}
}  // namespace detail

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

}  // namespace engine::lua
