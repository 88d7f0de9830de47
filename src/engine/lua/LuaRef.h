#pragma once
// References from C++ to Lua values (tables, functions, anything) that outlive one call.
//
// A reference keeps its value alive in the Lua registry until the last copy is dropped.
// Once the environment is disposed every reference reads as nil and releasing it is a
// no-op, so C++ may keep references longer than the environment lives. References are
// meant for the main thread; one dropped on another thread is freed at the next call
// into the environment.

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct lua_State;

namespace engine::lua {

// What references share with their environment.
struct EnvCore {
  lua_State* L = nullptr;  // null once the environment is disposed
  std::thread::id mainThread;
  std::mutex pendingMutex;  // guards pendingUnrefs
  std::vector<int> pendingUnrefs;
  std::atomic<bool> hasPending{false};

  void release(int ref);
  void drainPending() {
    if (hasPending.load(std::memory_order_acquire)) drainSlow();
  }
  void drainSlow();
};

class LuaRef {
 public:
  LuaRef() = default;

  // A reference to the value at idx (nil gives an empty reference). The stack is unchanged.
  static LuaRef fromStack(lua_State* L, int idx);

  // Nil, empty, or its environment is gone.
  bool isNil() const;
  // LUA_TNIL .. LUA_TTHREAD; LUA_TNIL when isNil().
  int type() const;
  bool isTable() const;
  bool isFunction() const;
  // The environment's state, or null when it is gone or the reference is empty.
  lua_State* state() const;
  // Pushes the value (nil when isNil()).
  void push(lua_State* L) const;
  void reset() { cell_.reset(); }
  // Same Lua value (raw equality).
  bool operator==(const LuaRef& other) const;

  // The value converted like a bound argument; throws engine::ArgumentError on a mismatch.
  template <class T>
  T as() const;

 protected:
  struct Cell {
    Cell(std::shared_ptr<EnvCore> c, int r) : core(std::move(c)), ref(r) {}
    Cell(const Cell&) = delete;
    Cell& operator=(const Cell&) = delete;
    ~Cell();
    std::shared_ptr<EnvCore> core;
    int ref;
  };
  std::shared_ptr<Cell> cell_;
};

// A reference that is expected to hold a table.
class LuaTable : public LuaRef {
 public:
  LuaTable() = default;
  explicit LuaTable(LuaRef ref) : LuaRef(std::move(ref)) {}

  // t[key] with metamethods; Lua errors become LuaError.
  template <class T = LuaRef, class K>
  T get(const K& key) const;
  template <class K, class V>
  void set(const K& key, const V& value) const;
  // Without metamethods.
  template <class T = LuaRef, class K>
  T rawGet(const K& key) const;
  template <class K, class V>
  void rawSet(const K& key, const V& value) const;

  void setMetatable(const LuaTable& metatable) const;  // an empty table reference clears it
  LuaTable metatable() const;
  std::size_t length() const;  // raw length (#t without __len)
};

// A reference that is expected to hold a function (or a callable value).
class LuaFunction : public LuaRef {
 public:
  LuaFunction() = default;
  explicit LuaFunction(LuaRef ref) : LuaRef(std::move(ref)) {}

  // Calls the function; a Lua error becomes LuaError (message and traceback). Calling a
  // nil function or one whose environment is gone throws engine::InvalidOperationError.
  template <class R = void, class... A>
  R call(A&&... args) const;
  // Every result, as references.
  template <class... A>
  std::vector<LuaRef> callMulti(A&&... args) const;
  // Calls the function; a Lua error is logged with its traceback and R{} returned.
  // After the environment is gone it does nothing and returns R{}.
  template <class R = void, class... A>
  R callLogged(A&&... args) const noexcept;
};

inline lua_State* LuaRef::state() const { return cell_ && cell_->core ? cell_->core->L : nullptr; }

}  // namespace engine::lua

#include "engine/lua/Glue.h"
