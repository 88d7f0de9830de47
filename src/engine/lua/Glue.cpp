// The non-template half of the glue: boxes and their metatables, lists, classes, enums,
// error plumbing and references. Functions here that may raise Lua errors keep no C++
// object with a destructor alive at that point.

#include "engine/lua/Glue.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <unordered_set>

#include "engine/core/Engine.h"
#include "engine/lua/ClassBuilder.h"
#include "engine/lua/ScriptWatch.h"

namespace engine::lua {

namespace {
// Process-wide source of type indexes, atomic because the counter is shared by all threads. The
// same index is used in every bridge, so a bridge's by-type vectors can have holes for types it
// never published.
std::atomic<std::size_t> g_nextSlot{0};
// Holds an error message between the C++ code that composes it and raiseStored, which hands it to
// Lua. Keeping it here rather than in a local string means no destructor is pending when lua_error
// jumps out. It is per thread, so two threads failing at once do not overwrite each other.
thread_local std::string g_pendingError;
// Only the address of this variable matters: it is a registry key that cannot collide with a
// string key or a luaL_ref number. g_callableKey works the same way.
char g_tracebackKey;
char g_callableKey;

// Gaps are filled with null, which lookups read as "not published". For example, slot 5 in an
// empty vector resizes it to 6 entries, 0 to 4 null.
template <class V>
void putSlot(std::vector<V>& v, std::size_t slot, V value) {
  if (v.size() <= slot) v.resize(slot + 1, nullptr);
  v[slot] = value;
}

// The key's type is tested before lua_tostring, because that call would turn a number key into a
// string in place. A number key is therefore reported by type, as [number]. luaL_error does not
// return; the int result only lets callers write it as a return statement.
int raiseMemberError(lua_State* L, const char* className, int keyIdx) {
  if (lua_type(L, keyIdx) == LUA_TSTRING) return luaL_error(L, "%s has no member '%s'", className, lua_tostring(L, keyIdx));
  return luaL_error(L, "%s has no member [%s]", className, luaL_typename(L, keyIdx));
}

// --- objects ---------------------------------------------------------------------------

int objIndex(lua_State* L) {
  // Upvalue 1 is the class's members table and upvalue 2 its ClassInfo. One raw lookup is enough
  // even for inherited members, because linkClasses copies those into the derived class's own
  // table. A function is a method and is returned as it is; a light userdata is a FieldSlot whose
  // getter runs at once.
  lua_pushvalue(L, 2);
  switch (lua_rawget(L, lua_upvalueindex(1))) {
    case LUA_TFUNCTION:
      return 1;
    case LUA_TLIGHTUSERDATA: {
      auto* f = static_cast<const FieldSlot*>(lua_touserdata(L, -1));
      // The slot pointer is popped first so the getter sees just the object at 1 and the key at 2.
      lua_pop(L, 1);
      return f->get(L, f);
    }
    default:
      break;
  }
  auto* cls = static_cast<const ClassInfo*>(lua_touserdata(L, lua_upvalueindex(2)));
  return raiseMemberError(L, cls->name.c_str(), 2);
}

int objNewIndex(lua_State* L) {
  auto* cls = static_cast<const ClassInfo*>(lua_touserdata(L, lua_upvalueindex(2)));
  lua_pushvalue(L, 2);
  switch (lua_rawget(L, lua_upvalueindex(1))) {
    case LUA_TLIGHTUSERDATA: {
      auto* f = static_cast<const FieldSlot*>(lua_touserdata(L, -1));
      // Popping the slot pointer leaves the object at 1, the key at 2 and the new value at 3 for
      // the setter.
      lua_pop(L, 1);
      if (f->set) return f->set(L, f);
      return luaL_error(L, "%s.%s is read-only", cls->name.c_str(), f->name.c_str());
    }
    case LUA_TFUNCTION:
      return luaL_error(L, "cannot assign to method %s:%s", cls->name.c_str(), lua_tostring(L, 2));
    default:
      break;
  }
  return raiseMemberError(L, cls->name.c_str(), 2);
}

// pushBox builds the Box with placement new inside Lua's memory, so its destructor has to be run
// by hand here to drop the pointers it holds. The memory itself belongs to Lua and must not be
// freed.
int objGc(lua_State* L) {
  if (Box* box = toBox(L, 1)) box->~Box();
  return 0;
}

int objToString(lua_State* L) {
  Box* box = toBox(L, 1);
  if (!box) return luaL_error(L, "not an object");
  // This test comes first because the other branches use the object or its address, and
  // box->object must not be followed once the object is gone.
  if (box->gone()) {
    lua_pushfstring(L, "%s (destroyed)", box->cls->name.c_str());
  } else if (box->object) {
    lua_pushfstring(L, "%s (%s)", box->object->name().c_str(), box->cls->name.c_str());
  } else {
    lua_pushfstring(L, "%s: %p", box->cls->name.c_str(), box->ptr);
  }
  return 1;
}

int objEq(lua_State* L) {
  Box* a = toBox(L, 1);
  Box* b = toBox(L, 2);
  // If either side is an engine object, the object pointers decide, since the typed addresses of
  // one C++ object may differ between base classes. A box with an object never equals one without.
  // Otherwise the raw addresses are compared.
  bool same = a && b && (a->object || b->object ? a->object == b->object : a->ptr == b->ptr);
  lua_pushboolean(L, same);
  return 1;
}

// --- lists -----------------------------------------------------------------------------

int listAdd(lua_State* L);

// Shared entry check of the list functions. It raises a Lua error for a value that is not a list
// or whose list is gone, and luaL_error does not return, so callers can use the box and the
// returned operations without testing them.
const ListOps* listOps(lua_State* L, Box** out) {
  Box* box = toBox(L, 1);
  if (!box || !box->cls->list) luaL_error(L, "not a list");
  if (box->gone()) luaL_error(L, "List has been destroyed");
  *out = box;
  return box->cls->list;
}

int listIndex(lua_State* L) {
  Box* box;
  const ListOps* ops = listOps(L, &box);
  if (lua_type(L, 2) == LUA_TNUMBER) {
    int isInt = 0;
    lua_Integer i = lua_tointegerx(L, 2, &isInt);
    const auto n = static_cast<lua_Integer>(ops->size(box->ptr));
    // Reading outside 1..n gives nil, as a plain table does, which is what lets ipairs stop after
    // the last element. A fractional index such as 1.5 gives nil too, while 2.0 converts to 2.
    if (!isInt || i < 1 || i > n) {
      lua_pushnil(L);
      return 1;
    }
    // Lua counts from 1 and ListOps from 0, hence i - 1. The call runs inside boundary because
    // converting an element may throw, and a C++ exception must not travel through Lua's frames.
    return boundary(L, nullptr, [&]() { return ops->push(L, box->ptr, static_cast<std::size_t>(i - 1)); });
  }
  const char* key = lua_tostring(L, 2);
  if (key && std::strcmp(key, "Count") == 0) {
    lua_pushinteger(L, static_cast<lua_Integer>(ops->size(box->ptr)));
    return 1;
  }
  if (key && std::strcmp(key, "Add") == 0) {
    lua_pushcfunction(L, &listAdd);
    return 1;
  }
  return raiseMemberError(L, "List", 2);
}

// Expects the new value at stack index 3, where both __newindex and listAdd put it. With i equal
// to size + 1 the zero-based index passed on is the size itself, so an implementation of assign
// has to treat that index as an append.
int listAssign(lua_State* L, Box* box, const ListOps* ops, lua_Integer i) {
  return boundary(L, nullptr, [&]() {
    try {
      ops->assign(L, box->ptr, static_cast<std::size_t>(i - 1), 3);
    } catch (const BadArgument& e) {
      // The failure is reworded because the stack index in BadArgument means nothing to a script
      // that wrote list[i] = value or list:Add(value).
      throw std::runtime_error("bad list element (" + e.expected + " expected, got " + detail::typeNameAt(L, 3) + ")");
    }
    return 0;
  });
}

int listNewIndex(lua_State* L) {
  Box* box;
  const ListOps* ops = listOps(L, &box);
  int isInt = 0;
  lua_Integer i = lua_tointegerx(L, 2, &isInt);
  const auto n = static_cast<lua_Integer>(ops->size(box->ptr));
  // The type is checked as well as isInt because lua_tointegerx also converts strings, so
  // list["2"] = x would otherwise pass as index 2.
  if (lua_type(L, 2) != LUA_TNUMBER || !isInt) return luaL_error(L, "List index must be an integer");
  // One past the end is allowed and appends: a list of three accepts 1 to 4. Anything further
  // would leave a gap and is refused.
  if (i < 1 || i > n + 1) return luaL_error(L, "List index %d out of range (1..%d)", int(i), int(n + 1));
  return listAssign(L, box, ops, i);
}

int listAdd(lua_State* L) {
  Box* box;
  const ListOps* ops = listOps(L, &box);
  // Drops surplus arguments and turns a missing value into nil, so the stack is exactly [list,
  // value]. The nil inserted below then makes it [list, nil, value], the layout of an index
  // assignment.
  lua_settop(L, 2);
  lua_pushnil(L);
  lua_insert(L, 2);  // the value goes to 3, where assign reads it
  int r = listAssign(L, box, ops, static_cast<lua_Integer>(ops->size(box->ptr)) + 1);
  return r;
}

int listLen(lua_State* L) {
  Box* box;
  const ListOps* ops = listOps(L, &box);
  lua_pushinteger(L, static_cast<lua_Integer>(ops->size(box->ptr)));
  return 1;
}

// --- classes ---------------------------------------------------------------------------

int classIndex(lua_State* L) {
  auto* cls = static_cast<const ClassInfo*>(lua_touserdata(L, lua_upvalueindex(2)));
  // Lua calls __index only for keys absent from the class table. Static methods and constants are
  // stored in that table and are found without coming here, so what remains is a static property
  // or an unknown name.
  lua_pushvalue(L, 2);
  if (lua_rawget(L, lua_upvalueindex(1)) == LUA_TLIGHTUSERDATA) {
    auto* f = static_cast<const FieldSlot*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return f->get(L, f);
  }
  if (lua_type(L, 2) == LUA_TSTRING)
    return luaL_error(L, "%s has no static member '%s'", cls->name.c_str(), lua_tostring(L, 2));
  return luaL_error(L, "%s has no static member [%s]", cls->name.c_str(), luaL_typename(L, 2));
}

int classNewIndex(lua_State* L) {
  auto* cls = static_cast<const ClassInfo*>(lua_touserdata(L, lua_upvalueindex(2)));
  // An unknown name raises an error instead of quietly creating a key in the class table, so a
  // misspelt static property is noticed. For a known one the setter finds the new value at index
  // 3.
  lua_pushvalue(L, 2);
  if (lua_rawget(L, lua_upvalueindex(1)) == LUA_TLIGHTUSERDATA) {
    auto* f = static_cast<const FieldSlot*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    if (f->set) return f->set(L, f);
    return luaL_error(L, "%s.%s is read-only", cls->name.c_str(), f->name.c_str());
  }
  if (lua_type(L, 2) == LUA_TSTRING)
    return luaL_error(L, "%s has no static member '%s'", cls->name.c_str(), lua_tostring(L, 2));
  return luaL_error(L, "%s has no static member [%s]", cls->name.c_str(), luaL_typename(L, 2));
}

// Class(...) is Class.New(...).
int classCall(lua_State* L) {
  auto* cls = static_cast<const ClassInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
  if (lua_getfield(L, 1, "New") != LUA_TFUNCTION) return luaL_error(L, "%s has no constructor", cls->name.c_str());
  // Puts the constructor where the class table was. For Class(a, b) the stack goes from [Class, a,
  // b, New] to [New, a, b], so gettop - 1 gives the two arguments. After the call everything left
  // on the stack is a result.
  lua_replace(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

int overloadEntry(lua_State* L) {
  auto* set = static_cast<const OverloadSlot*>(lua_touserdata(L, lua_upvalueindex(1)));
  const CallSlot* match = nullptr;
  // Exact types first, so a number goes to an overload that takes one; then numbers as text,
  // as a call without overloads would read them.
  for (const bool numbersAsText : {false, true}) {
    for (const CallSlot* c : set->candidates) {
      if (c->matches(L, c, numbersAsText)) {
        match = c;
        break;
      }
    }
    if (match) break;
  }
  if (match) return match->invoke(L, match);
  return boundary(L, set, [&]() -> int {
    std::string got;
    const int first = set->kind == Slot::Kind::Method ? 2 : 1;
    for (int i = first; i <= lua_gettop(L); ++i) got += (i > first ? ", " : "") + detail::typeNameAt(L, i);
    std::string msg = "no overload of '" + detail::slotLabel(set) + "' matches (" + got + "); candidates: ";
    for (std::size_t i = 0; i < set->candidates.size(); ++i)
      msg += (i ? "; " : "") + set->candidates[i]->describe(L, set->candidates[i]);
    throw std::runtime_error(msg);
  });
}

// --- enums -----------------------------------------------------------------------------

int enumFromNumber(lua_State* L) {
  auto* e = static_cast<const EnumInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
  int isInt = 0;
  lua_Integer v = lua_tointegerx(L, 1, &isInt);
  // The type test refuses numeric strings: lua_tointegerx would accept "3", but an enumeration
  // value has to be a real number. A float with an integral value, such as 3.0, passes and comes
  // back as the integer 3.
  if (!isInt || lua_type(L, 1) != LUA_TNUMBER)
    return luaL_error(L, "%s.FromNumber: integer expected, got %s", e->name.c_str(), luaL_typename(L, 1));
  if (e->contains(v)) {
    lua_pushinteger(L, v);
    return 1;
  }
  return luaL_error(L, "%s has no value %d", e->name.c_str(), int(v));
}

int enumGetName(lua_State* L) {
  auto* e = static_cast<const EnumInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
  int isInt = 0;
  lua_Integer v = lua_tointegerx(L, 1, &isInt);
  // The first entry with the number wins, so when two names share a value the one listed earlier
  // is returned. With isInt at 0 the loop never starts and the answer is nil.
  for (std::size_t i = 0; isInt && i < e->values.size(); ++i) {
    if (e->values[i].value == v) {
      lua_pushstring(L, e->values[i].name.c_str());
      return 1;
    }
  }
  lua_pushnil(L);
  return 1;
}

int enumIndex(lua_State* L) {
  auto* e = static_cast<const EnumInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
  // The values are ordinary keys of the enumeration's table, so this runs only for a missing one,
  // and a misspelt name fails at once instead of yielding nil. luaL_tolstring makes printable text
  // of a key of any type.
  return luaL_error(L, "%s has no value '%s'", e->name.c_str(), luaL_tolstring(L, 2, nullptr));
}

int enumNewIndex(lua_State* L) {
  auto* e = static_cast<const EnumInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
  return luaL_error(L, "%s is read-only", e->name.c_str());
}

// --- errors from Lua -------------------------------------------------------------------

int rawGetFn(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_rawget(L, 1);
  return 1;
}
int getFn(lua_State* L) {
  lua_gettable(L, 1);
  return 1;
}
int rawSetFn(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_rawset(L, 1);
  return 0;
}
int setFn(lua_State* L) {
  lua_settable(L, 1);
  return 0;
}

int callableGc(lua_State* L) {
  // The destructor is called through Slot, so whatever is placed in such a userdata must have its
  // Slot base at the very start of the block. Lua frees the memory afterwards.
  static_cast<Slot*>(lua_touserdata(L, 1))->~Slot();
  return 0;
}

// The table at a dotted path under the globals, made where missing; value on top is set.
void setPath(lua_State* L, std::string_view path) {
  // The index is made absolute because the pushes below would shift -1. For the path "A.B.C" the
  // loop finds or makes A, then B inside it, stores the value as C in B, and then also as the
  // global C. The value is popped at the end.
  const int value = lua_absindex(L, -1);
  std::string_view rest = path;
  std::string last;
  lua_pushglobaltable(L);
  for (;;) {
    const auto dot = rest.find('.');
    if (dot == std::string_view::npos) {
      last = std::string(rest);
      break;
    }
    std::string segment(rest.substr(0, dot));
    rest.remove_prefix(dot + 1);
    // Whatever is at this name but is not a table, including nil, is replaced by a new table. The
    // extra copy is consumed by lua_setfield, so the new table stays on the stack as the next
    // parent.
    if (lua_getfield(L, -1, segment.c_str()) != LUA_TTABLE) {
      lua_pop(L, 1);
      lua_newtable(L);
      lua_pushvalue(L, -1);
      lua_setfield(L, -3, segment.c_str());
    }
    // Drops the parent, so exactly one table, the current one, is on the stack at each turn of the
    // loop.
    lua_remove(L, -2);
  }
  lua_pushvalue(L, value);
  lua_setfield(L, -2, last.c_str());
  lua_pop(L, 1);
  // A path without a dot was already stored in the globals table by the step above, so only a
  // dotted one needs the separate global.
  if (path.find('.') != std::string_view::npos) {
    lua_pushvalue(L, value);
    lua_setglobal(L, last.c_str());
  }
  lua_pop(L, 1);  // the value
}

std::string lastSegment(std::string_view path) {
  const auto dot = path.rfind('.');
  return std::string(dot == std::string_view::npos ? path : path.substr(dot + 1));
}

}  // namespace

std::size_t nextTypeSlot() { return g_nextSlot.fetch_add(1); }

// --- references ------------------------------------------------------------------------

void EnvCore::release(int ref) {
  // LUA_NOREF and LUA_REFNIL occupy no registry entry, and without a state there is nothing left
  // to release.
  if (ref == LUA_NOREF || ref == LUA_REFNIL || !L) return;
  if (std::this_thread::get_id() == mainThread) {
    luaL_unref(L, LUA_REGISTRYINDEX, ref);
    return;
  }
  // A Lua state may not be used from two threads at once, so a reference dropped on another thread
  // is only queued here. drainSlow releases it later. The flag tells the draining side that there
  // is work without it having to take the lock.
  std::lock_guard lock(pendingMutex);
  pendingUnrefs.push_back(ref);
  hasPending.store(true, std::memory_order_release);
}

void EnvCore::drainSlow() {
  std::vector<int> batch;
  {
    std::lock_guard lock(pendingMutex);
    // The flag is cleared under the same lock that takes the list. A reference queued afterwards
    // sets it again, so none is forgotten. The unrefs run after the lock is let go, so threads
    // that queue references wait only for the swap.
    hasPending.store(false, std::memory_order_relaxed);
    batch.swap(pendingUnrefs);
  }
  if (!L) return;
  for (int ref : batch) luaL_unref(L, LUA_REGISTRYINDEX, ref);
}

// Copies of a LuaRef share one Cell, so the registry entry is released once, when the last copy
// goes, on whichever thread that happens.
LuaRef::Cell::~Cell() {
  if (core) core->release(ref);
}

// Pushes exactly one value in every case, nil for an empty reference or one whose environment is
// gone. Callers count on this when they pop or address the stack.
void LuaRef::push(lua_State* L) const {
  if (!state())
    lua_pushnil(L);
  else
    lua_rawgeti(L, LUA_REGISTRYINDEX, cell_->ref);
}

LuaRef LuaRef::fromStack(lua_State* L, int idx) {
  LuaRef r;
  // luaL_ref pops what it stores, so a copy is pushed first and the caller's stack stays as it
  // was. A nil value yields LUA_REFNIL, which type() answers without touching the registry.
  lua_pushvalue(L, idx);
  const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
  r.cell_ = std::make_shared<Cell>(bridge(L).core, ref);
  return r;
}


int LuaRef::type() const {
  lua_State* L = state();
  if (!L || cell_->ref == LUA_REFNIL) return LUA_TNIL;
  lua_rawgeti(L, LUA_REGISTRYINDEX, cell_->ref);
  const int t = lua_type(L, -1);
  lua_pop(L, 1);
  return t;
}

bool LuaRef::isNil() const { return type() == LUA_TNIL; }
bool LuaRef::isTable() const { return type() == LUA_TTABLE; }
bool LuaRef::isFunction() const { return type() == LUA_TFUNCTION; }

bool LuaRef::operator==(const LuaRef& other) const {
  // Either side may be empty, so the state is taken from whichever still has one, and an empty
  // reference equals one holding nil. The comparison is raw: no __eq metamethod runs, and two
  // different tables with equal content are not equal.
  lua_State* L = state() ? state() : other.state();
  if (!L) return true;  // both nil
  push(L);
  other.push(L);
  const bool same = lua_rawequal(L, -1, -2);
  lua_pop(L, 2);
  return same;
}

void LuaTable::setMetatable(const LuaTable& metatable) const {
  lua_State* L = detail::liveState(*this);
  StackRestore restore(L);
  push(L);
  // The check matters beyond the error text: on a number or string, lua_setmetatable would change
  // the metatable shared by all values of that type. A nil metatable is accepted and removes the
  // present one.
  if (!lua_istable(L, -1)) throw engine::InvalidOperationError("setMetatable: the value is not a table");
  metatable.push(L);
  if (!lua_istable(L, -1) && !lua_isnil(L, -1)) throw engine::ArgumentError("setMetatable: metatable must be a table");
  lua_setmetatable(L, -2);
}

LuaTable LuaTable::metatable() const {
  lua_State* L = state();
  if (!L) return {};
  StackRestore restore(L);
  push(L);
  if (!lua_getmetatable(L, -1)) return {};
  return LuaTable(LuaRef::fromStack(L, -1));
}

std::size_t LuaTable::length() const {
  lua_State* L = state();
  if (!L) return 0;
  StackRestore restore(L);
  push(L);
  // Raw length, so a __len metamethod is not consulted. For a table with holes Lua may report any
  // border, not necessarily the number of elements.
  return lua_rawlen(L, -1);
}

// --- errors inside bindings ------------------------------------------------------------

namespace detail {

// Runs while another failure is being handled, so it must not throw. If copying the text fails for
// lack of memory, the error is still raised, with an empty message.
void storeError(std::string_view message) noexcept {
  try {
    g_pendingError.assign(message);
  } catch (...) {
    g_pendingError.clear();
  }
}

std::string typeNameAt(lua_State* L, int idx) {
  if (Box* box = toBox(L, idx)) return box->cls->name;
  return luaL_typename(L, idx);
}

std::string slotLabel(const Slot* slot) {
  if (!slot) return "?";
  // Labels look like "Door:Open" for a method and "Door.Count" for other members. A callback, or a
  // slot without an owner, has just its name.
  if (slot->kind == Slot::Kind::Callback || !slot->owner) return slot->name;
  return slot->owner->name + (slot->kind == Slot::Kind::Method ? ":" : ".") + slot->name;
}

bool takesNil(lua_State* L, TestFn test) {
  lua_pushnil(L);
  const bool takes = test(L, lua_gettop(L));
  lua_pop(L, 1);
  return takes;
}

bool matchArguments(lua_State* L, int first, const TestFn* tests, int arity, bool numbersAsText) {
  const int given = lua_gettop(L) - (first - 1);
  if (given > arity) return false;
  for (int i = 0; i < arity; ++i) {
    if (i < given) {
      if (tests[i](L, first + i)) continue;
      if (!numbersAsText || lua_type(L, first + i) != LUA_TNUMBER) return false;
      lua_pushvalue(L, first + i);  // converted as a copy: the argument stays a number
      lua_tolstring(L, -1, nullptr);
      const bool takesText = tests[i](L, lua_gettop(L));
      lua_pop(L, 1);
      if (!takesText) return false;
      continue;
    }
    if (!takesNil(L, tests[i])) return false;
  }
  return true;
}

std::string describeCall(lua_State* L, const std::string& name, const NameFn* names, int count) {
  std::string out = name + "(";
  for (int i = 0; i < count; ++i) out += (i ? ", " : "") + names[i](L);
  return out + ")";
}

void storeBadArgument(lua_State* L, const Slot* slot, const BadArgument& e) noexcept {
  try {
    const std::string got = typeNameAt(L, e.index);
    const std::string label = slotLabel(slot);
    // A field access has no argument numbers: index 1 is the object, and any other index is the
    // value being assigned.
    if (dynamic_cast<const FieldSlot*>(slot)) {
      if (e.index == 1)
        storeError("bad self for '" + label + "' (" + e.expected + " expected, got " + got + ")");
      else
        storeError("bad value for '" + label + "' (" + e.expected + " expected, got " + got + ")");
      return;
    }
    const bool method = slot && slot->kind == Slot::Kind::Method;
    // Scripts do not count the object as an argument, so for a method stack index 3 is shown as
    // #2. Index 1 becomes 0, which means the object itself is wrong, typically because the method
    // was called with a dot instead of a colon.
    const int shown = method ? e.index - 1 : e.index;
    if (method && shown == 0)
      storeError("calling '" + label + "' on bad self (" + e.expected + " expected, got " + got + ")");
    else
      storeError("bad argument #" + std::to_string(shown) + " to '" + label + "' (" + e.expected + " expected, got " +
                 got + ")");
  } catch (...) {
    storeError("bad argument");
  }
}

void raiseStored(lua_State* L) {
  // Level 1 is the function that called the binding, so the message starts with the script's own
  // position. g_pendingError is copied into a Lua string before lua_error leaves, and nothing on
  // this frame needs destroying.
  luaL_where(L, 1);
  lua_pushlstring(L, g_pendingError.data(), g_pendingError.size());
  lua_concat(L, 2);
  lua_error(L);
  std::abort();  // lua_error does not return
}

void throwUnpublished(const char* typeName) {
  throw engine::InvalidOperationError(std::string("type is not published to Lua: ") + typeName);
}

void throwGone() { throw engine::InvalidOperationError("the Lua value is empty or its environment is gone"); }

void throwNotShared(const engine::Object* object) {
  throw engine::InvalidOperationError(std::string(object->typeName()) + " \"" + object->name() +
                                      "\" is not shared-owned, so Lua could not tell when it is gone; "
                                      "make it with std::make_shared (scene objects and components are)");
}

lua_State* liveState(const LuaRef& ref) {
  lua_State* L = ref.state();
  if (!L) throwGone();
  // Using a reference is also the occasion to release those that other threads queued, so the
  // registry does not keep growing with dead entries.
  bridge(L).core->drainPending();
  return L;
}

// The height is recorded on construction, so a guard has to be made before the pushes it is meant
// to undo.
StackGuard::StackGuard(lua_State* L) : L_(L), top_(lua_gettop(L)) {}
StackGuard::~StackGuard() { lua_settop(L_, top_); }

int beginCall(lua_State* L, const LuaRef& fn, int nargs, bool checkNil) {
  // Room is needed for the handler, the function and nargs arguments, with one slot to spare. The
  // order of use is beginCall, then pushing the arguments, then finishCall with the returned
  // handler index.
  if (!lua_checkstack(L, nargs + 3)) throw std::runtime_error("Lua stack overflow");
  const int handler = pushMessageHandler(L);
  fn.push(L);
  if (checkNil) checkCallable(L);
  return handler;
}

void finishCall(lua_State* L, int nargs, int nresults, int handler) { pcallOrThrow(L, nargs, nresults, handler); }

std::vector<LuaRef> resultsAbove(lua_State* L, int handler) {
  std::vector<LuaRef> out;
  // lua_pcall replaces the function and its arguments with the results, and the handler was pushed
  // just below them. With the handler at 4 and two results, they are at 5 and 6.
  for (int i = handler + 1; i <= lua_gettop(L); ++i) out.push_back(LuaRef::fromStack(L, i));
  return out;
}

void logCallbackFailure(const std::exception* e) noexcept {
  try {
    if (auto* luaError = dynamic_cast<const LuaError*>(e))
      engine::logFailure(luaError->message(), luaError->traceback());
    else if (e)
      engine::logError(std::string("Lua callback failed: ") + e->what());
    else
      engine::logError("Lua callback failed");
  } catch (...) {
  }
}

// The plain conversions of the Lua-free references.
#define ENGINE_LUA_PLAIN_CONVERSION(T)                                                        \
  void Conversion<T>::push(lua_State* L, const T& v) { Stack<T>::push(L, v); }               \
  T Conversion<T>::get(lua_State* L, int idx) { return fromStack<T>(L, idx); }                \
  bool Conversion<T>::is(lua_State* L, int idx) { return Stack<T>::is(L, idx); }
ENGINE_LUA_PLAIN_TYPES(ENGINE_LUA_PLAIN_CONVERSION)
#undef ENGINE_LUA_PLAIN_CONVERSION
void Conversion<std::string_view>::push(lua_State* L, std::string_view v) { Stack<std::string_view>::push(L, v); }
void Conversion<const char*>::push(lua_State* L, const char* v) { Stack<const char*>::push(L, v); }
void Conversion<char*>::push(lua_State* L, char* v) { Stack<const char*>::push(L, v); }

void checkCallable(lua_State* L) {
  // Only nil is refused up front, to give a clear C++ error. Tables with a __call metamethod are
  // callable, and other unsuitable values fail inside the protected call.
  if (lua_type(L, -1) == LUA_TNIL) throw engine::InvalidOperationError("attempt to call a nil Lua value");
}

int messageHandler(lua_State* L) {
  // Lua runs this at the point of the error, before the stack unwinds, which is the one moment a
  // useful traceback can be taken. A handler returns a single value, so the message is returned
  // and the traceback is left in the registry for throwLuaError. An error object that is not a
  // string is described through __tostring or by its type.
  const char* msg = lua_tostring(L, 1);
  if (!msg) {
    if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING)
      msg = lua_tostring(L, -1);
    else
      msg = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
  }
  // Level 1 leaves this handler out of the trace. msg stays valid because the string it points
  // into is still on the stack.
  luaL_traceback(L, L, nullptr, 1);
  lua_rawsetp(L, LUA_REGISTRYINDEX, &g_tracebackKey);
  lua_pushstring(L, msg);
  return 1;
}

int pushMessageHandler(lua_State* L) {
  lua_pushcfunction(L, &messageHandler);
  return lua_gettop(L);
}

void throwLuaError(lua_State* L, int status) {
  std::string message;
  // Lua does not run the message handler for memory errors, so the text is supplied here.
  if (status == LUA_ERRMEM) {
    message = "not enough memory";
  } else if (const char* s = lua_tostring(L, -1)) {
    message = s;
  } else {
    message = std::string("(error object is a ") + luaL_typename(L, -1) + " value)";
  }
  std::string traceback;
  if (lua_rawgetp(L, LUA_REGISTRYINDEX, &g_tracebackKey) == LUA_TSTRING) traceback = lua_tostring(L, -1);
  // Removes the traceback and the error value; both were copied into C++ strings by now. The
  // registry entry is then set to nil, so a later error that leaves no traceback does not report
  // this one.
  lua_pop(L, 2);
  lua_pushnil(L);
  lua_rawsetp(L, LUA_REGISTRYINDEX, &g_tracebackKey);
  throw LuaError(std::move(message), std::move(traceback));
}

void pcallOrThrow(lua_State* L, int nargs, int nresults, int handler) {
  ScriptWatch& watch = *bridge(L).watch;
  watch.enter(L);
  const int status = lua_pcall(L, nargs, nresults, handler);
  watch.leave(L);
  if (status != LUA_OK) throwLuaError(L, status);
}

void protectedGet(lua_State* L, bool raw) {
  // Expects [table, key] on top. The handler is moved below them and the function between, giving
  // [handler, function, table, key]. If the handler was pushed at 3 it ends at 1, hence handler -
  // 2. Afterwards the result is on top with the handler still beneath it.
  const int handler = pushMessageHandler(L);
  lua_insert(L, -3);
  lua_pushcfunction(L, raw ? &rawGetFn : &getFn);
  lua_insert(L, -3);
  pcallOrThrow(L, 2, 1, handler - 2);
}

void protectedSet(lua_State* L, bool raw) {
  // Same rearrangement as protectedGet with one more operand: [table, key, value] becomes
  // [handler, function, table, key, value], so the handler moves down by three. Only the handler
  // remains afterwards.
  const int handler = pushMessageHandler(L);
  lua_insert(L, -4);
  lua_pushcfunction(L, raw ? &rawSetFn : &setFn);
  lua_insert(L, -4);
  pcallOrThrow(L, 3, 0, handler - 3);
}

// --- publishing ------------------------------------------------------------------------

void setMember(lua_State* L, ClassInfo* cls, const std::string& name, Slot* slot, bool isStatic) {
  // The Lua value to store is on top of the stack and is consumed. It is a closure for something
  // callable and a light userdata for a field, and the slot's dynamic type tells which.
  const bool isField = dynamic_cast<FieldSlot*>(slot) != nullptr;
  const int value = lua_absindex(L, -1);
  if (!isStatic) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, cls->members);
    lua_pushvalue(L, value);
    lua_setfield(L, -2, name.c_str());
    lua_pop(L, 1);
    // memberSlots lists what the class itself defines, as opposed to what linkClasses copied in.
    // linkClasses relies on that to let own members hide inherited ones.
    cls->memberSlots[name] = slot;
  } else {
    // Static methods sit in the class table itself; static properties behind its __index.
    lua_rawgeti(L, LUA_REGISTRYINDEX, cls->classTable);
    lua_rawgeti(L, LUA_REGISTRYINDEX, cls->statics);
    lua_pushstring(L, name.c_str());
    lua_pushvalue(L, value);
    // The stack is [class table, statics, name, value], so -3 is the statics table and -4 the
    // class table.
    lua_rawset(L, isField ? -3 : -4);
    // The name is cleared from the other table, so it lives in just one. A method left in the
    // class table would otherwise hide a property published later under the same name, as __index
    // runs only for absent keys.
    lua_pushstring(L, name.c_str());
    lua_pushnil(L);
    lua_rawset(L, isField ? -4 : -3);
    lua_pop(L, 2);
    cls->staticSlots[name] = slot;
  }
  lua_pop(L, 1);
}

void pushOverloadClosure(lua_State* L, const OverloadSlot* slot) {
  lua_pushlightuserdata(L, const_cast<OverloadSlot*>(slot));
  lua_pushcclosure(L, &overloadEntry, 1);
}

std::string memberDoc(const ClassInfo* cls, std::string_view name, std::string_view doc) {
  checkDoc(doc, cls->path + "." + std::string(name));
  return std::string(doc);
}

// Names scripts and editors see for a call's parameters: one per parameter, each a Lua
// name, "name?" for one a script may leave out: a trailing one whose type takes nil, since an
// omitted argument arrives as nil.
void checkParams(lua_State* L, const CallSlot* slot, const std::vector<std::string>& params) {
  if (params.empty()) return;  // unnamed: the surface's own test refuses that
  static const std::unordered_set<std::string_view> reserved = {
      "and",  "break", "do",  "else", "elseif", "end",    "false", "for",  "function", "goto", "if",
      "in",   "local", "nil", "not",  "or",     "repeat", "return", "then", "true",     "until", "while"};
  const std::string what = "cannot publish " + slotLabel(slot);
  const int count = slot->paramCount(slot);
  if (int(params.size()) != count)
    throw engine::InvalidOperationError(what + ": " + std::to_string(params.size()) + " parameter names for " +
                                        std::to_string(count) + " parameters");
  bool optionalSeen = false;
  for (int i = 0; i < count; ++i) {
    std::string_view n = params[std::size_t(i)];
    const bool optional = n.ends_with('?');
    if (optional) n.remove_suffix(1);
    const bool identifier =
        !n.empty() && !std::isdigit(static_cast<unsigned char>(n.front())) &&
        std::all_of(n.begin(), n.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
    if (!identifier || reserved.count(n))
      throw engine::InvalidOperationError(what + ": \"" + params[std::size_t(i)] + "\" is not a parameter name");
    if (optionalSeen && !optional)
      throw engine::InvalidOperationError(what + ": parameter '" + std::string(n) +
                                          "' follows an optional one, so it must be optional too");
    if (optional && !slot->takesNil(L, slot, i))
      throw engine::InvalidOperationError(what + ": parameter '" + std::string(n) +
                                          "' cannot be left out, since its type does not take nil");
    optionalSeen = optionalSeen || optional;
  }
}

void addCallSlot(lua_State* L, ClassInfo* cls, CallSlot* slot, std::string_view name, Slot::Kind kind, bool isStatic,
                 PublishedMember::Kind listed, std::string_view doc, std::vector<std::string> params,
                 lua_CFunction entry) {
  std::unique_ptr<CallSlot> owned(slot);
  owned->doc = memberDoc(cls, name, doc);
  slot->owner = cls;
  slot->name = std::string(name);
  slot->kind = kind;
  slot->listed = listed;
  checkParams(L, slot, params);
  slot->params = std::move(params);
  cls->slots.push_back(std::move(owned));

  // The same name again makes (or grows) an overload set.
  auto& table = isStatic ? cls->staticSlots : cls->memberSlots;
  auto it = table.find(slot->name);
  if (it != table.end()) {
    std::vector<const CallSlot*> candidates;
    if (auto* previous = dynamic_cast<const CallSlot*>(it->second))
      candidates = {previous};
    else if (auto* previousSet = dynamic_cast<const OverloadSlot*>(it->second))
      candidates = previousSet->candidates;
    if (!candidates.empty()) {
      auto set = std::make_unique<OverloadSlot>();
      set->owner = cls;
      set->name = slot->name;
      set->kind = kind;
      candidates.push_back(slot);
      set->candidates = std::move(candidates);
      OverloadSlot* raw = set.get();
      cls->slots.push_back(std::move(set));
      pushOverloadClosure(L, raw);
      setMember(L, cls, slot->name, raw, isStatic);
      return;
    }
  }
  lua_pushlightuserdata(L, slot);
  lua_pushcclosure(L, entry, 1);
  setMember(L, cls, slot->name, slot, isStatic);
}

void addOperatorSlot(lua_State* L, ClassInfo* cls, CallSlot* slot, std::string_view name, std::string_view doc,
                     lua_CFunction entry) {
  std::unique_ptr<CallSlot> owned(slot);
  // The list leaves out __index, __newindex, __gc and __name, which createClass fills in and boxes
  // depend on. __eq and __tostring are allowed and replace the defaults.
  static const std::unordered_set<std::string_view> allowed = {"__add", "__sub", "__mul", "__div", "__mod", "__unm",
                                                               "__eq",  "__lt",  "__le",  "__concat", "__len",
                                                               "__tostring"};
  if (!allowed.count(name))
    throw engine::InvalidOperationError("cannot publish " + cls->path + "." + std::string(name) +
                                        ": not an operator the bridge lets classes define");
  owned->doc = memberDoc(cls, name, doc);
  slot->owner = cls;
  slot->name = std::string(name);
  slot->kind = Slot::Kind::Static;  // both operands are parameters
  slot->listed = PublishedMember::Kind::Operator;
  cls->slots.push_back(std::move(owned));

  Slot* placed = slot;
  auto it = cls->operatorSlots.find(slot->name);
  if (it != cls->operatorSlots.end()) {
    std::vector<const CallSlot*> candidates;
    if (auto* previous = dynamic_cast<const CallSlot*>(it->second))
      candidates = {previous};
    else if (auto* previousSet = dynamic_cast<const OverloadSlot*>(it->second))
      candidates = previousSet->candidates;
    auto set = std::make_unique<OverloadSlot>();
    set->owner = cls;
    set->name = slot->name;
    set->kind = Slot::Kind::Static;
    candidates.push_back(slot);
    set->candidates = std::move(candidates);
    placed = set.get();
    cls->slots.push_back(std::move(set));
    pushOverloadClosure(L, static_cast<OverloadSlot*>(placed));
  } else {
    lua_pushlightuserdata(L, slot);
    lua_pushcclosure(L, entry, 1);
  }
  cls->operatorSlots[slot->name] = placed;
  // Operators go into the metatable, where Lua looks for them, and not into the members table.
  // Since linkClasses copies members only, an operator stays with the class it was published on.
  lua_rawgeti(L, LUA_REGISTRYINDEX, cls->metatable);
  lua_insert(L, -2);
  lua_setfield(L, -2, slot->name.c_str());
  lua_pop(L, 1);
}

void addFieldSlot(lua_State* L, ClassInfo* cls, FieldSlot* slot, std::string_view name, bool isStatic,
                  std::string_view doc) {
  std::unique_ptr<FieldSlot> owned(slot);
  owned->doc = memberDoc(cls, name, doc);
  slot->owner = cls;
  slot->name = std::string(name);
  slot->kind = Slot::Kind::Getter;
  slot->listed = isStatic ? PublishedMember::Kind::StaticProperty : PublishedMember::Kind::Property;
  cls->slots.push_back(std::move(owned));
  // A field is stored as a bare pointer to its slot, not as a function. That difference is how
  // objIndex and classIndex know to run a getter instead of returning the value.
  lua_pushlightuserdata(L, slot);
  setMember(L, cls, slot->name, slot, isStatic);
}

void addConstant(lua_State* L, ClassInfo* cls, std::string_view name, std::string type, std::string_view doc) {
  // The value on top is consumed on every path.
  struct Consume {
    lua_State* L;
    int top;
    // Restores the height below the value, which also removes the class table pushed later. With
    // the value at 5, everything from 5 upwards goes, on a throw as well.
    ~Consume() { lua_settop(L, top); }
  } consume{L, lua_gettop(L) - 1};
  const int value = lua_gettop(L);
  auto slot = std::make_unique<ConstantSlot>();
  slot->doc = memberDoc(cls, name, doc);
  slot->owner = cls;
  slot->name = std::string(name);
  slot->kind = Slot::Kind::Constant;
  slot->listed = PublishedMember::Kind::Constant;
  slot->type = std::move(type);
  lua_rawgeti(L, LUA_REGISTRYINDEX, cls->classTable);
  lua_pushstring(L, slot->name.c_str());
  lua_pushvalue(L, value);
  // A raw write, because an ordinary one would reach classNewIndex and be refused as an unknown
  // static member.
  lua_rawset(L, -3);
  cls->slots.push_back(std::move(slot));
}

// Takes a published path and the global of its last segment for `what`; a name taken
// already is refused, since the second publishing would hide the first.
void claimNames(Bridge& b, std::string_view path, const std::string& what) {
  const std::string full(path);
  const std::string global = lastSegment(path);
  // Both names are checked before either is entered, so a refusal leaves the records unchanged.
  // "A.B.C" claims "A.B.C" and "C", and a later "X.C" is refused because of the shared global.
  for (const std::string& name : {full, global}) {
    auto it = b.names.find(name);
    if (it != b.names.end())
      throw engine::InvalidOperationError("cannot publish " + what + ": the name " + name + " is already taken by " +
                                          it->second);
  }
  b.names.emplace(full, what);
  if (global != full) b.names.emplace(global, what);
}

void checkDoc(std::string_view doc, std::string_view what) {
  if (doc.find('\n') != std::string_view::npos)
    throw engine::InvalidOperationError("the doc text of " + std::string(what) + " must be one line");
}

// The second phase of publishing: every class's base is found by its C++ type, and a class
// gets the instance members of its bases that it does not define itself. It runs over every
// class each time, so members added to a base later (in any session) reach its derived classes.
void linkClasses(lua_State* L) {
  Bridge& b = bridge(L);
  // All parents are resolved before any member is copied, so classes may be published in any order
  // as long as each base is there by now.
  for (auto& owned : b.classes) {
    ClassInfo* cls = owned.get();
    if (cls->baseSlot == kNoBase) continue;
    const ClassInfo* base = Bridge::find(b.classesByType, cls->baseSlot);
    if (!base)
      throw engine::InvalidOperationError("the base of " + cls->path + " (C++ type " + cls->baseType +
                                          ") is not published");
    cls->parent = base;
  }
  std::unordered_set<const ClassInfo*> linked;
  std::function<void(const ClassInfo*)> link = [&](const ClassInfo* cls) {
    // Each class is handled once per run, and its parent first. With C derived from B and B from
    // A, B already holds A's members when C copies from it, so one level of copying is enough.
    if (!linked.insert(cls).second || !cls->parent) return;
    link(cls->parent);
    lua_rawgeti(L, LUA_REGISTRYINDEX, cls->members);
    lua_rawgeti(L, LUA_REGISTRYINDEX, cls->parent->members);
    lua_pushnil(L);
    while (lua_next(L, -2)) {
      // [own, base, key, value]; a member of the class's own hides the base's.
      if (lua_type(L, -2) == LUA_TSTRING && !cls->memberSlots.count(lua_tostring(L, -2))) {
        // Duplicates the key, giving [own, base, key, key, value]. The raw write takes the upper
        // key and the value, and the remaining key lets lua_next continue.
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_rawset(L, -5);
      } else {
        lua_pop(L, 1);
      }
    }
    lua_pop(L, 2);
  };
  for (auto& owned : b.classes) link(owned.get());
}

ClassInfo* createClass(lua_State* L, std::string_view path, std::size_t slot, std::type_index type,
                       std::string_view doc) {
  Bridge& b = bridge(L);
  if (const ClassInfo* existing = Bridge::find(b.classesByType, slot))
    throw engine::InvalidOperationError("cannot publish " + std::string(path) + ": its C++ type is published as " +
                                        existing->path + " already (extend<C>() adds members to it)");
  checkDoc(doc, path);
  claimNames(b, path, "the class " + std::string(path));
  auto owned = std::make_unique<ClassInfo>();
  ClassInfo* cls = owned.get();
  cls->name = lastSegment(path);
  cls->path = std::string(path);
  cls->doc = std::string(doc);
  // The closures below keep cls as a light userdata. Its address does not change when the list of
  // classes grows, since the list owns it through a unique_ptr, but the ClassInfo has to outlive
  // every use of those closures.
  b.classes.push_back(std::move(owned));
  b.order.push_back({PublishedType::Kind::Class, cls});

  lua_newtable(L);
  // luaL_ref pops its value, so a copy is referenced and the table itself stays on the stack for
  // the closures that take it as an upvalue.
  lua_pushvalue(L, -1);
  cls->members = luaL_ref(L, LUA_REGISTRYINDEX);
  const int members = lua_gettop(L);

  lua_newtable(L);  // metatable of objects
  lua_pushvalue(L, members);
  lua_pushlightuserdata(L, cls);
  lua_pushcclosure(L, &objIndex, 2);
  lua_setfield(L, -2, "__index");
  lua_pushvalue(L, members);
  lua_pushlightuserdata(L, cls);
  lua_pushcclosure(L, &objNewIndex, 2);
  lua_setfield(L, -2, "__newindex");
  lua_pushcfunction(L, &objGc);
  lua_setfield(L, -2, "__gc");
  lua_pushcfunction(L, &objToString);
  lua_setfield(L, -2, "__tostring");
  lua_pushcfunction(L, &objEq);
  lua_setfield(L, -2, "__eq");
  lua_pushstring(L, cls->name.c_str());
  lua_setfield(L, -2, "__name");
  cls->metatable = luaL_ref(L, LUA_REGISTRYINDEX);

  lua_newtable(L);  // statics
  const int statics = lua_gettop(L);
  lua_pushvalue(L, -1);
  cls->statics = luaL_ref(L, LUA_REGISTRYINDEX);

  lua_newtable(L);  // class table
  lua_newtable(L);  // its metatable
  lua_pushvalue(L, statics);
  lua_pushlightuserdata(L, cls);
  lua_pushcclosure(L, &classIndex, 2);
  lua_setfield(L, -2, "__index");
  lua_pushvalue(L, statics);
  lua_pushlightuserdata(L, cls);
  lua_pushcclosure(L, &classNewIndex, 2);
  lua_setfield(L, -2, "__newindex");
  lua_pushlightuserdata(L, cls);
  lua_pushcclosure(L, &classCall, 1);
  lua_setfield(L, -2, "__call");
  lua_setmetatable(L, -2);
  lua_pushvalue(L, -1);
  cls->classTable = luaL_ref(L, LUA_REGISTRYINDEX);
  // Consumes the class table, leaving only the statics and members tables to pop.
  setPath(L, path);
  lua_pop(L, 2);  // statics, members

  putSlot(b.classesByType, slot, cls);
  b.classesByTypeId[type] = cls;
  return cls;
}

void createEnum(lua_State* L, std::string_view path, std::size_t slot, std::vector<EnumInfo::Value> values,
                std::string_view doc) {
  Bridge& b = bridge(L);
  if (const EnumInfo* existing = Bridge::find(b.enumsByType, slot))
    throw engine::InvalidOperationError("cannot publish " + std::string(path) + ": its C++ type is published as " +
                                        existing->path + " already");
  checkDoc(doc, path);
  for (auto& v : values) checkDoc(v.doc, std::string(path) + "." + v.name);
  claimNames(b, path, "the enumeration " + std::string(path));
  auto owned = std::make_unique<EnumInfo>();
  EnumInfo* e = owned.get();
  e->name = lastSegment(path);
  e->path = std::string(path);
  e->doc = std::string(doc);
  e->values = std::move(values);
  b.enums.push_back(std::move(owned));
  b.order.push_back({PublishedType::Kind::Enum, e});

  lua_newtable(L);
  for (auto& v : e->values) {
    lua_pushinteger(L, v.value);
    lua_setfield(L, -2, v.name.c_str());
  }
  lua_pushlightuserdata(L, e);
  lua_pushcclosure(L, &enumFromNumber, 1);
  lua_setfield(L, -2, "FromNumber");
  lua_pushlightuserdata(L, e);
  lua_pushcclosure(L, &enumGetName, 1);
  lua_setfield(L, -2, "GetName");
  lua_newtable(L);
  lua_pushlightuserdata(L, e);
  lua_pushcclosure(L, &enumIndex, 1);
  lua_setfield(L, -2, "__index");
  lua_pushlightuserdata(L, e);
  lua_pushcclosure(L, &enumNewIndex, 1);
  lua_setfield(L, -2, "__newindex");
  // Attached last: with the metatable in place, the writes above would reach enumNewIndex and
  // raise an error for each new key.
  lua_setmetatable(L, -2);
  setPath(L, path);
  putSlot(b.enumsByType, slot, static_cast<const EnumInfo*>(e));
}

void createInterface(lua_State* L, std::string_view name, std::size_t slot,
                     std::function<std::shared_ptr<void>(const LuaTable&)> fromTable, std::string_view doc,
                     std::vector<PublishedMember> operations) {
  Bridge& b = bridge(L);
  if (const auto* existing = Bridge::find(b.interfacesByType, slot))
    throw engine::InvalidOperationError("cannot publish the interface " + std::string(name) +
                                        ": its C++ type is published as " + existing->name + " already");
  checkDoc(doc, name);
  for (const auto& op : operations) checkDoc(op.doc, std::string(name) + "." + op.name);
  auto owned = std::make_unique<Bridge::InterfaceInfo>();
  owned->name = std::string(name);
  owned->doc = std::string(doc);
  owned->fromTable = std::move(fromTable);
  owned->operations = std::move(operations);
  // The pointer is recorded here and in the order list before the unique_ptr is moved into
  // b.interfaces; the object's address is the same afterwards. An interface gets no Lua table and
  // claims no name, as it serves to convert tables given by scripts.
  putSlot(b.interfacesByType, slot, static_cast<const Bridge::InterfaceInfo*>(owned.get()));
  b.order.push_back({PublishedType::Kind::Interface, owned.get()});
  b.interfaces.push_back(std::move(owned));
}

std::vector<PublishedType> describe(lua_State* L) {
  Bridge& b = bridge(L);
  std::vector<PublishedType> out;
  for (const Bridge::Entry& entry : b.order) {
    PublishedType t;
    t.kind = entry.kind;
    if (entry.kind == PublishedType::Kind::Class) {
      auto* cls = static_cast<const ClassInfo*>(entry.info);
      t.path = cls->path;
      t.doc = cls->doc;
      if (cls->parent) t.base = cls->parent->path;
      for (const auto& slot : cls->slots) {
        PublishedMember m;
        m.name = slot->name;
        m.kind = slot->listed;
        m.doc = slot->doc;
        if (auto* call = dynamic_cast<const CallSlot*>(slot.get())) {
          m.signature = call->describe(L, call);
          m.params = call->params;
          if (std::string result = call->result(L); !result.empty()) m.signature += ": " + result;
        } else if (auto* field = dynamic_cast<const FieldSlot*>(slot.get())) {
          m.signature = field->type(L);
          m.writable = field->set != nullptr;
        } else if (auto* constant = dynamic_cast<const ConstantSlot*>(slot.get())) {
          m.signature = constant->type;
        } else {
          continue;  // an overload set: its candidates are listed one by one
        }
        t.members.push_back(std::move(m));
      }
    } else if (entry.kind == PublishedType::Kind::Enum) {
      auto* e = static_cast<const EnumInfo*>(entry.info);
      t.path = e->path;
      t.doc = e->doc;
      for (const auto& v : e->values)
        t.members.push_back({v.name, PublishedMember::Kind::Value, std::to_string(v.value), v.doc, false, {}});
      t.members.push_back({"FromNumber", PublishedMember::Kind::StaticMethod, "FromNumber(integer): " + e->name,
                           "the value of a number; an error when no name has it", false, {"number"}});
      t.members.push_back({"GetName", PublishedMember::Kind::StaticMethod, "GetName(integer): string or nil",
                           "the name of a value, nil when it has none", false, {"value"}});
    } else {
      auto* in = static_cast<const Bridge::InterfaceInfo*>(entry.info);
      t.path = in->name;
      t.doc = in->doc;
      t.members = in->operations;
    }
    out.push_back(std::move(t));
  }
  return out;
}

}  // namespace detail

// --- boxes, lists, callables -----------------------------------------------------------

void pushBox(lua_State* L, const ClassInfo* cls, void* ptr, std::shared_ptr<void> strong, std::weak_ptr<void> weak,
             const engine::Object* object, bool weakOnly) {
  void* mem = lua_newuserdatauv(L, sizeof(Box), 0);
  auto* box = new (mem) Box();
  box->cls = cls;
  box->ptr = ptr;
  box->strong = std::move(strong);
  box->weak = std::move(weak);
  box->object = object;
  box->weakOnly = weakOnly;
  // The metatable carries __gc, so it is attached only once the Box is fully built. Otherwise a
  // collection could run the destructor on raw memory.
  lua_rawgeti(L, LUA_REGISTRYINDEX, cls->metatable);
  lua_setmetatable(L, -2);
}

const ClassInfo* makeListClass(lua_State* L, std::size_t slot, std::string name, const ListOps* ops) {
  Bridge& b = bridge(L);
  auto owned = std::make_unique<ClassInfo>();
  ClassInfo* cls = owned.get();
  // The copy has to come before the move in the next statement.
  cls->name = name;
  cls->path = std::move(name);
  cls->list = ops;
  b.classes.push_back(std::move(owned));
  lua_newtable(L);
  // One set of functions without upvalues serves all list types, because listOps finds the element
  // operations through the box's class. The class is not stored in any global and claims no name.
  lua_pushcfunction(L, &listIndex);
  lua_setfield(L, -2, "__index");
  lua_pushcfunction(L, &listNewIndex);
  lua_setfield(L, -2, "__newindex");
  lua_pushcfunction(L, &listLen);
  lua_setfield(L, -2, "__len");
  lua_pushcfunction(L, &objGc);
  lua_setfield(L, -2, "__gc");
  lua_pushcfunction(L, &objToString);
  lua_setfield(L, -2, "__tostring");
  lua_pushcfunction(L, &objEq);
  lua_setfield(L, -2, "__eq");
  lua_pushstring(L, "List");
  lua_setfield(L, -2, "__name");
  cls->metatable = luaL_ref(L, LUA_REGISTRYINDEX);
  putSlot(b.classesByType, slot, cls);
  return cls;
}

void pushCallableMetatable(lua_State* L) {
  // The metatable is made once per Lua state and then reused from the registry. Either way it is
  // left on top of the stack for the caller.
  if (lua_rawgetp(L, LUA_REGISTRYINDEX, &g_callableKey) == LUA_TTABLE) return;
  lua_pop(L, 1);
  lua_newtable(L);
  lua_pushcfunction(L, &callableGc);
  lua_setfield(L, -2, "__gc");
  lua_pushstring(L, "callback");
  lua_setfield(L, -2, "__name");
  lua_pushvalue(L, -1);
  lua_rawsetp(L, LUA_REGISTRYINDEX, &g_callableKey);
}

const char* kindName(PublishedMember::Kind kind) {
  switch (kind) {
    case PublishedMember::Kind::Constructor: return "constructor";
    case PublishedMember::Kind::Method: return "method";
    case PublishedMember::Kind::StaticMethod: return "static method";
    case PublishedMember::Kind::Property: return "property";
    case PublishedMember::Kind::StaticProperty: return "static property";
    case PublishedMember::Kind::Constant: return "constant";
    case PublishedMember::Kind::Value: return "value";
    case PublishedMember::Kind::Operator: return "operator";
  }
  return "?";
}

const char* kindName(PublishedType::Kind kind) {
  switch (kind) {
    case PublishedType::Kind::Class: return "class";
    case PublishedType::Kind::Enum: return "enum";
    case PublishedType::Kind::Interface: return "interface";
  }
  return "?";
}

bool isNull(lua_State* L, int idx) {
  if (lua_isnoneornil(L, idx)) return true;
  Box* box = toBox(L, idx);
  // A box counts as null when it has no address or its object has been destroyed. Other values,
  // including false and 0, are not null.
  return box && (box->ptr == nullptr || box->gone());
}

}  // namespace engine::lua
