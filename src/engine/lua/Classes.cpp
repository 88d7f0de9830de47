// Publishing: class, enumeration and interface tables, their members, the names they take,
// and linking classes to their bases. Functions here that may raise Lua errors keep no C++
// object with a destructor alive at that point.

#include "engine/lua/Classes.h"

#include <algorithm>
#include <cctype>
#include <unordered_set>

#include "engine/core/Errors.h"
#include "engine/lua/Boundary.h"
#include "engine/lua/Callable.h"

namespace engine::lua {

namespace {

using detail::raiseMemberError;

// __index of C++ objects. Upvalue 1 is the class's members table and upvalue 2 its ClassInfo. The
// kind of the stored value picks the path: a function is a method and is returned as it is, a
// light userdata is a FieldSlot whose getter runs now. Inherited members need no walk up the
// bases, because linkClasses has copied them into this same table.
int objIndex(lua_State* L) {
  lua_pushvalue(L, 2);
  switch (lua_rawget(L, lua_upvalueindex(1))) {
    case LUA_TFUNCTION:
      return 1;
    case LUA_TLIGHTUSERDATA: {
      auto* f = static_cast<const FieldSlot*>(lua_touserdata(L, -1));
      // The looked-up pointer is popped so that the getter sees the plain metamethod arguments,
      // the object at 1 and the key at 2.
      lua_pop(L, 1);
      return f->get(L, f);
    }
    default:
      break;
  }
  auto* cls = static_cast<const ClassInfo*>(lua_touserdata(L, lua_upvalueindex(2)));
  return raiseMemberError(L, cls->name.c_str(), 2);
}

// __newindex of C++ objects, with the object at 1, the key at 2 and the new value at 3. It looks
// in the same members table as objIndex, but here a function is an error, since methods cannot be
// replaced through an object.
int objNewIndex(lua_State* L) {
  auto* cls = static_cast<const ClassInfo*>(lua_touserdata(L, lua_upvalueindex(2)));
  lua_pushvalue(L, 2);
  switch (lua_rawget(L, lua_upvalueindex(1))) {
    case LUA_TLIGHTUSERDATA: {
      auto* f = static_cast<const FieldSlot*>(lua_touserdata(L, -1));
      // After this pop the value is again the top of the stack at index 3, which is where the
      // setters in PropertySlot and MemberSlot read it.
      lua_pop(L, 1);
      // A null `set` is what makes a field read-only; ClassBuilder leaves it null when there is no
      // setter or the member is const.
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

// --- classes ---------------------------------------------------------------------------

int classIndex(lua_State* L) {
  // Static methods and constants are raw entries of the class table, so Lua finds them without
  // calling this function. What arrives here is a static property, kept in the separate statics
  // table of upvalue 1, or a name the class table does not hold.
  auto* cls = static_cast<const ClassInfo*>(lua_touserdata(L, lua_upvalueindex(2)));
  lua_pushvalue(L, 2);
  if (lua_rawget(L, lua_upvalueindex(1)) == LUA_TLIGHTUSERDATA) {
    auto* f = static_cast<const FieldSlot*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return f->get(L, f);
  }
  // lua_tostring would give null for a key such as a table or a boolean, so other key types are
  // reported by their type name.
  if (lua_type(L, 2) == LUA_TSTRING)
    return luaL_error(L, "%s has no static member '%s'", cls->name.c_str(), lua_tostring(L, 2));
  return luaL_error(L, "%s has no static member [%s]", cls->name.c_str(), luaL_typename(L, 2));
}

// __newindex of the class table. A static property is never stored in the class table itself, so
// assigning to one finds no raw entry there and reaches this function, which runs the setter with
// the value at index 3.
int classNewIndex(lua_State* L) {
  auto* cls = static_cast<const ClassInfo*>(lua_touserdata(L, lua_upvalueindex(2)));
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
  // New takes the place of the class table, so the arguments stay where they are. Class(1, 2)
  // arrives as [Class, 1, 2], becomes [Class, 1, 2, New] and then [New, 1, 2]; the top is 3, so 2
  // arguments are passed.
  lua_replace(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  // lua_call has removed the function and its arguments, so what remains on the stack is exactly
  // the results of New.
  return lua_gettop(L);
}

// --- enums -----------------------------------------------------------------------------

int enumFromNumber(lua_State* L) {
  auto* e = static_cast<const EnumInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
  int isInt = 0;
  lua_Integer v = lua_tointegerx(L, 1, &isInt);
  // lua_tointegerx also converts numeric strings, so the type is tested too: "3" is refused, while
  // the float 3.0 has an exact integer value and passes as 3.
  if (!isInt || lua_type(L, 1) != LUA_TNUMBER)
    return luaL_error(L, "%s.FromNumber: integer expected, got %s", e->name.c_str(), luaL_typename(L, 1));
  if (e->contains(v)) {
    lua_pushinteger(L, v);
    return 1;
  }
  return luaL_error(L, "%s has no value %d", e->name.c_str(), int(v));
}

// Searches the values in the order they were published, so when two names share a number the first
// one is returned. An unknown number or an argument that is not an integer gives nil instead of an
// error, unlike FromNumber.
int enumGetName(lua_State* L) {
  auto* e = static_cast<const EnumInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
  int isInt = 0;
  lua_Integer v = lua_tointegerx(L, 1, &isInt);
  for (std::size_t i = 0; isInt && i < e->values.size(); ++i) {
    if (e->values[i].value == v) {
      lua_pushstring(L, e->values[i].name.c_str());
      return 1;
    }
  }
  lua_pushnil(L);
  return 1;
}

// Lua calls this for keys the enumeration's table does not hold, so a misspelt value name raises
// an error at once instead of reading as nil. luaL_tolstring turns a key of any type into text for
// the message.
int enumIndex(lua_State* L) {
  auto* e = static_cast<const EnumInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
  return luaL_error(L, "%s has no value '%s'", e->name.c_str(), luaL_tolstring(L, 2, nullptr));
}

int enumNewIndex(lua_State* L) {
  auto* e = static_cast<const EnumInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
  return luaL_error(L, "%s is read-only", e->name.c_str());
}

// The table at a dotted path under the globals, made where missing; value on top is set.
void setPath(lua_State* L, std::string_view path) {
  // Made absolute because the pushes below shift relative indexes, and the value is needed again
  // at the end.
  const int value = lua_absindex(L, -1);
  std::string_view rest = path;
  std::string last;
  lua_pushglobaltable(L);
  // One table is on the stack above the value at the start of each round, and the segment's table
  // takes its place. For "a.b.C" the rounds go from the globals to a, then to a.b, and end with
  // `last` = "C".
  for (;;) {
    const auto dot = rest.find('.');
    if (dot == std::string_view::npos) {
      last = std::string(rest);
      break;
    }
    std::string segment(rest.substr(0, dot));
    rest.remove_prefix(dot + 1);
    if (lua_getfield(L, -1, segment.c_str()) != LUA_TTABLE) {
      lua_pop(L, 1);
      lua_newtable(L);
      // The new table is duplicated because lua_setfield consumes one copy, while the other stays
      // as the table for the next round.
      lua_pushvalue(L, -1);
      lua_setfield(L, -3, segment.c_str());
    }
    lua_remove(L, -2);
  }
  lua_pushvalue(L, value);
  lua_setfield(L, -2, last.c_str());
  lua_pop(L, 1);
  // A dotted path is also reachable by its last segment alone, so "a.b.C" sets the global C as
  // well. Without a dot the walk has already set that global.
  if (path.find('.') != std::string_view::npos) {
    lua_pushvalue(L, value);
    lua_setglobal(L, last.c_str());
  }
  lua_pop(L, 1);  // the value
}

// "a.b.C" gives "C", and a path without a dot is returned whole. claimNames reserves this same
// short name, which setPath writes as a global.
std::string lastSegment(std::string_view path) {
  const auto dot = path.rfind('.');
  return std::string(dot == std::string_view::npos ? path : path.substr(dot + 1));
}

}  // namespace

namespace detail {

// Stores the Lua value on top of the stack under `name`, records its slot and pops the value. The
// C++ maps memberSlots and staticSlots list what the class itself published; addCallSlot uses them
// to find earlier overloads and linkClasses to see which names hide a base's.
void setMember(lua_State* L, ClassInfo* cls, const std::string& name, Slot* slot, bool isStatic) {
  const bool isField = dynamic_cast<FieldSlot*>(slot) != nullptr;
  const int value = lua_absindex(L, -1);
  if (!isStatic) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, cls->members);
    lua_pushvalue(L, value);
    lua_setfield(L, -2, name.c_str());
    lua_pop(L, 1);
    cls->memberSlots[name] = slot;
  } else {
    // Static methods sit in the class table itself; static properties behind its __index.
    lua_rawgeti(L, LUA_REGISTRYINDEX, cls->classTable);
    lua_rawgeti(L, LUA_REGISTRYINDEX, cls->statics);
    lua_pushstring(L, name.c_str());
    lua_pushvalue(L, value);
    // The stack is [value, class table, statics, name, value], so -3 is the statics table and -4
    // the class table. Raw access is needed, because an ordinary set on the class table would run
    // classNewIndex for a new name.
    lua_rawset(L, isField ? -3 : -4);
    lua_pushstring(L, name.c_str());
    lua_pushnil(L);
    // The same name is cleared in the other table. Otherwise a static method published earlier
    // would stay a raw entry of the class table and hide a property of that name, since Lua calls
    // __index for absent keys only.
    lua_rawset(L, isField ? -4 : -3);
    lua_pop(L, 2);
    cls->staticSlots[name] = slot;
  }
  lua_pop(L, 1);
}

// Checks the text before it is stored; a line break throws, and the error names the member as
// "path.Name".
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
  // Everything below throws before the slot joins the class, so a refused member leaves no trace
  // in its tables.
  const std::string what = "cannot publish " + slotLabel(slot);
  const int count = paramCount(slot);
  if (int(params.size()) != count)
    throw engine::InvalidOperationError(what + ": " + std::to_string(params.size()) + " parameter names for " +
                                        std::to_string(count) + " parameters");
  bool optionalSeen = false;
  for (int i = 0; i < count; ++i) {
    std::string_view n = params[std::size_t(i)];
    const bool optional = n.ends_with('?');
    // The mark is removed before the name is tested, so "async?" is checked as "async", and a lone
    // "?" becomes empty and is refused.
    if (optional) n.remove_suffix(1);
    const bool identifier =
        !n.empty() && !std::isdigit(static_cast<unsigned char>(n.front())) &&
        std::all_of(n.begin(), n.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
    if (!identifier || reserved.count(n))
      throw engine::InvalidOperationError(what + ": \"" + params[std::size_t(i)] + "\" is not a parameter name");
    // {"path", "async?"} passes. {"path?", "async"} fails at the second name, because a positional
    // call cannot skip an earlier argument and still pass a later one.
    if (optionalSeen && !optional)
      throw engine::InvalidOperationError(what + ": parameter '" + std::string(n) +
                                          "' follows an optional one, so it must be optional too");
    if (optional && !paramTakesNil(L, slot, i))
      throw engine::InvalidOperationError(what + ": parameter '" + std::string(n) +
                                          "' cannot be left out, since its type does not take nil");
    optionalSeen = optionalSeen || optional;
  }
}

void addCallSlot(lua_State* L, ClassInfo* cls, CallSlot* slot, std::string_view name, Slot::Kind kind, bool isStatic,
                 PublishedMember::Kind listed, std::string_view doc, std::vector<std::string> params,
                 lua_CFunction entry) {
  // Takes ownership of the slot first, so that it is freed if the doc or parameter checks throw.
  std::unique_ptr<CallSlot> owned(slot);
  owned->doc = memberDoc(cls, name, doc);
  slot->owner = cls;
  slot->name = std::string(name);
  slot->kind = kind;
  slot->listed = listed;
  checkParams(L, slot, params);
  slot->params = std::move(params);
  // The move hands over the pointer, not the object, so `slot` stays valid. The class keeps the
  // slot for as long as closures may point at it through their upvalue.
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
    // The candidates stay empty when the name belonged to a field, and the call then simply
    // replaces it below.
    if (!candidates.empty()) {
      // A set is never changed in place: the third overload copies {first, second} into a new set
      // and appends itself. The older set stays in cls->slots, so a closure a script already
      // fetched still points at a living slot.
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
  // The first call of a name needs no overload choice, so its closure goes straight to the entry
  // of its own callable type, with the slot as upvalue.
  lua_pushlightuserdata(L, slot);
  lua_pushcclosure(L, entry, 1);
  setMember(L, cls, slot->name, slot, isStatic);
}

// Works like addCallSlot, but places the closure in the metatable of the objects, where Lua looks
// for operators. linkClasses copies members tables and leaves metatables alone, so a derived class
// does not receive these.
void addOperatorSlot(lua_State* L, ClassInfo* cls, CallSlot* slot, std::string_view name, std::string_view doc,
                     lua_CFunction entry) {
  std::unique_ptr<CallSlot> owned(slot);
  static const std::unordered_set<std::string_view> allowed = {"__add", "__sub", "__mul", "__div", "__mod", "__unm",
                                                               "__eq",  "__lt",  "__le",  "__concat", "__len",
                                                               "__tostring"};
  // Names such as __index, __newindex and __gc are refused because createClass has put the
  // handlers there that member access and the release of objects rely on.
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
    // The map holds single calls and sets, both handled above, so there is at least one earlier
    // candidate here and the new set has two or more.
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
  lua_rawgeti(L, LUA_REGISTRYINDEX, cls->metatable);
  // The closure was pushed before the metatable, while lua_setfield wants the value on top, so the
  // two are swapped. Setting "__eq" or "__tostring" replaces the default that createClass
  // installed.
  lua_insert(L, -2);
  lua_setfield(L, -2, slot->name.c_str());
  lua_pop(L, 1);
}

// Stores the slot as a bare light userdata instead of a closure. That difference in Lua type is
// how objIndex and classIndex know to run a getter instead of returning the value. The accessors
// and the type function are already set by ClassBuilder.
void addFieldSlot(lua_State* L, ClassInfo* cls, FieldSlot* slot, std::string_view name, bool isStatic,
                  std::string_view doc) {
  std::unique_ptr<FieldSlot> owned(slot);
  owned->doc = memberDoc(cls, name, doc);
  slot->owner = cls;
  slot->name = std::string(name);
  slot->kind = Slot::Kind::Getter;
  slot->listed = isStatic ? PublishedMember::Kind::StaticProperty : PublishedMember::Kind::Property;
  cls->slots.push_back(std::move(owned));
  lua_pushlightuserdata(L, slot);
  setMember(L, cls, slot->name, slot, isStatic);
}

// Puts the value itself in the class table, so reading a constant is a plain table lookup that
// runs no C++ code. The ConstantSlot carries just the description: name, type and doc.
void addConstant(lua_State* L, ClassInfo* cls, std::string_view name, std::string type, std::string_view doc) {
  // The value on top is consumed on every path.
  struct Consume {
    lua_State* L;
    int top;
    // Cutting the stack to one below the value removes it together with whatever was pushed above,
    // including when memberDoc throws.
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
  // A raw set, because classNewIndex would refuse a name that is not a static property.
  lua_rawset(L, -3);
  cls->slots.push_back(std::move(slot));
}

// Takes a published path and the global of its last segment for `what`; a name taken
// already is refused, since the second publishing would hide the first.
void claimNames(Bridge& b, std::string_view path, const std::string& what) {
  const std::string full(path);
  const std::string global = lastSegment(path);
  // Both names are tested before either is taken, so a refusal claims nothing. "a.Button" takes
  // "a.Button" and "Button"; a later "b.Button" is refused for its short name, although the paths
  // differ.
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
  for (auto& owned : b.classes) {
    ClassInfo* cls = owned.get();
    // Classes that never called base<B>() have nothing to look up and keep their parent as it is.
    if (cls->baseSlot == kNoBase) continue;
    const ClassInfo* base = Bridge::find(b.classesByType, cls->baseSlot);
    if (!base)
      throw engine::InvalidOperationError("the base of " + cls->path + " (C++ type " + cls->baseType +
                                          ") is not published");
    cls->parent = base;
  }
  std::unordered_set<const ClassInfo*> linked;
  std::function<void(const ClassInfo*)> link = [&](const ClassInfo* cls) {
    // The insert marks a class as visited, so its members are copied once per run even when
    // several derived classes lead to it.
    if (!linked.insert(cls).second || !cls->parent) return;
    // The parent is completed first. With C from B from A, B must already hold A's members when C
    // copies B's table, whatever order the classes were published in.
    link(cls->parent);
    lua_rawgeti(L, LUA_REGISTRYINDEX, cls->members);
    lua_rawgeti(L, LUA_REGISTRYINDEX, cls->parent->members);
    lua_pushnil(L);
    while (lua_next(L, -2)) {
      // [own, base, key, value]; a member of the class's own hides the base's.
      if (lua_type(L, -2) == LUA_TSTRING && !cls->memberSlots.count(lua_tostring(L, -2))) {
        // The key is copied because lua_rawset consumes a key and a value, while lua_next needs
        // the key to continue. The stack goes from [own, base, key, value] to [own, base, key,
        // key, value], which puts the class's own table at -5.
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_rawset(L, -5);
      } else {
        lua_pop(L, 1);
      }
    }
    lua_pop(L, 2);
  };
  // The test above asks memberSlots, where inherited members are not entered, so each run writes
  // them again and picks up a base member that was replaced since the last one.
  for (auto& owned : b.classes) link(owned.get());
}

// Builds the four tables of a class: the members, the metatable of its objects, the static
// properties and the class table that scripts see. The first three stay reachable through registry
// references, and closures share them, so members added later are seen without touching the
// metatables.
ClassInfo* createClass(lua_State* L, std::string_view path, std::size_t slot, std::type_index type,
                       std::string_view doc) {
  Bridge& b = bridge(L);
  if (const ClassInfo* existing = Bridge::find(b.classesByType, slot))
    throw engine::InvalidOperationError("cannot publish " + std::string(path) + ": its C++ type is published as " +
                                        existing->path + " already (extend<C>() adds members to it)");
  checkDoc(doc, path);
  // The doc is checked before the names are claimed, so a refused doc does not leave the path
  // taken.
  claimNames(b, path, "the class " + std::string(path));
  auto owned = std::make_unique<ClassInfo>();
  ClassInfo* cls = owned.get();
  cls->name = lastSegment(path);
  cls->path = std::string(path);
  cls->doc = std::string(doc);
  // The list owns the ClassInfo through a pointer, so its address stays the same when the list
  // grows. The closures made below keep that address as a light userdata.
  b.classes.push_back(std::move(owned));
  b.order.push_back({PublishedType::Kind::Class, cls});

  lua_newtable(L);
  // luaL_ref pops what it stores, so a copy is referenced and the table itself stays on the stack
  // for the two closures that take it as upvalue.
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
  // __gc has to be in the metatable before the first object gets it, because Lua marks an object
  // for finalization when its metatable is set.
  lua_pushcfunction(L, &objGc);
  lua_setfield(L, -2, "__gc");
  lua_pushcfunction(L, &objToString);
  lua_setfield(L, -2, "__tostring");
  lua_pushcfunction(L, &objEq);
  lua_setfield(L, -2, "__eq");
  // The Lua library's own argument errors use __name, so they show the class name instead of
  // "userdata".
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
  // setPath consumes the class table, which leaves the members and statics tables for the pop that
  // follows.
  setPath(L, path);
  lua_pop(L, 2);  // statics, members

  // The type is registered last, when the tables and registry references are complete, so a lookup
  // by C++ type finds a finished class.
  putSlot(b.classesByType, slot, cls);
  b.classesByTypeId[type] = cls;
  return cls;
}

// Makes a table of name to integer, so reading a published value is a plain lookup, plus the two
// conversion functions and a metatable for unknown names. Type, docs and names are checked before
// anything is stored.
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
  // The functions get the EnumInfo as upvalue and search its own copy of the values, so they do
  // not depend on the Lua table.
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
  lua_setmetatable(L, -2);
  setPath(L, path);
  putSlot(b.enumsByType, slot, static_cast<const EnumInfo*>(e));
}

// Records how a Lua table becomes a C++ object of this interface. No Lua table is made and no
// global name is claimed; the state serves just to reach the bridge, and the entry is found by its
// C++ type.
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
  // The raw pointer is stored before `owned` moves into the list. It stays valid because the move
  // passes on the ownership and leaves the object where it is.
  putSlot(b.interfacesByType, slot, static_cast<const Bridge::InterfaceInfo*>(owned.get()));
  b.order.push_back({PublishedType::Kind::Interface, owned.get()});
  b.interfaces.push_back(std::move(owned));
}

}  // namespace detail

}  // namespace engine::lua
