// What bound calls share: matching arguments against a candidate's parameters, the
// signature text, and the entry of overload sets.

#include "engine/lua/Callable.h"

#include <stdexcept>
#include <string>

namespace engine::lua {

namespace detail {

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

static int skipped(const CallSlot* s) { return (!s->member && s->kind == Slot::Kind::Method) ? 1 : 0; }

bool matches(lua_State* L, const CallSlot* s, bool numbersAsText) {
  return matchArguments(L, s->first, s->tests, s->arity, numbersAsText);
}

std::string signatureOf(lua_State* L, const CallSlot* s) {
  return describeCall(L, s->name, s->names + skipped(s), s->arity - skipped(s));
}

std::string resultOf(lua_State* L, const CallSlot* s) { return s->resultName ? s->resultName(L) : ""; }

int paramCount(const CallSlot* s) { return s->arity - skipped(s); }

bool paramTakesNil(lua_State* L, const CallSlot* s, int i) { return takesNil(L, s->tests[skipped(s) + i]); }

}  // namespace detail

namespace {

int overloadEntry(lua_State* L) {
  auto* set = static_cast<const OverloadSlot*>(lua_touserdata(L, lua_upvalueindex(1)));
  const CallSlot* match = nullptr;
  // Exact types first, so a number goes to an overload that takes one; then numbers as text,
  // as a call without overloads would read them.
  for (const bool numbersAsText : {false, true}) {
    for (const CallSlot* c : set->candidates) {
      if (detail::matches(L, c, numbersAsText)) {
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
      msg += (i ? "; " : "") + detail::signatureOf(L, set->candidates[i]);
    throw std::runtime_error(msg);
  });
}

}  // namespace

namespace detail {

void pushOverloadClosure(lua_State* L, const OverloadSlot* slot) {
  lua_pushlightuserdata(L, const_cast<OverloadSlot*>(slot));
  lua_pushcclosure(L, &overloadEntry, 1);
}

}  // namespace detail

}  // namespace engine::lua
