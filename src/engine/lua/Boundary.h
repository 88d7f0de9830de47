#pragma once
// The exception boundary of bound code. Lua errors are longjmps in the C build of Lua, so
// bound code runs inside boundary(): all C++ objects of a binding live in an inner scope,
// a failure is recorded there, and lua_error is raised only after that scope has been left.
// Part of the glue (engine/lua/Glue.h).

#include <lua.hpp>

#include <cassert>
#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/Object.h"
#include "engine/lua/LuaError.h"

namespace engine::lua {

struct Slot;

// Thrown by conversions; the boundary turns it into "bad argument #n to 'Class:Name' (...)".
struct BadArgument : std::exception {
  int index;
  std::string expected;
  BadArgument(int i, std::string e) : index(i), expected(std::move(e)) {}
  const char* what() const noexcept override { return "bad argument"; }
};

namespace detail {
void storeError(std::string_view message) noexcept;
void storeBadArgument(lua_State* L, const Slot* slot, const BadArgument& e) noexcept;
[[noreturn]] void raiseStored(lua_State* L);
std::string typeNameAt(lua_State* L, int idx);
std::string slotLabel(const Slot* slot);  // "Class:Name", "Class.Name"
[[noreturn]] void throwUnpublished(const char* typeName);
[[noreturn]] void throwNotShared(const engine::Object* object);
// Stores the message of the exception being handled, by its kind; called from a catch
// block, so the handlers are compiled once here and not in every bound call.
void storeCurrentException(lua_State* L, const Slot* slot) noexcept;
// "Widget has no member 'nope'" as a Lua error; keyIdx is the key's index.
int raiseMemberError(lua_State* L, const char* className, int keyIdx);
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
    } catch (...) {
      detail::storeCurrentException(L, slot);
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

}  // namespace engine::lua
