#pragma once
// References from C++ to Lua values (tables, functions, anything) that outlive one call.
//
// A reference keeps its value alive in the Lua registry until the last copy is dropped.
// Once the environment is disposed every reference reads as nil and releasing it is a
// no-op, so C++ may keep references longer than the environment lives. References are
// meant for the main thread; one dropped on another thread is freed at the next call
// into the environment.
//
// No Lua header is needed here. Values cross into Lua and back through
// detail::Conversion<T>: booleans, numbers, strings, byte strings and references convert
// with this header alone; every other type (published classes, lists, callbacks,
// enumerations, optionals) needs engine/lua/Publish.h in the source file that passes it.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

struct lua_State;

namespace engine::lua {

class ScriptWatch;
namespace detail {
struct RefAccess;  // the callback path (Calls.h)
}  // namespace detail

// What references share with their environment.
struct EnvCore {
  lua_State* L = nullptr;  // null once the environment is disposed
  ScriptWatch* watch = nullptr;  // the environment's; every call into Lua enters it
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
  lua_State* state() const { return cell_ && cell_->core ? cell_->core->L : nullptr; }
  // Pushes the value (nil when isNil()).
  void push(lua_State* L) const;
  void reset() { cell_.reset(); }
  // Same Lua value (raw equality).
  bool operator==(const LuaRef& other) const;

  // The value converted like a bound argument; throws engine::ArgumentError on a mismatch.
  template <class T>
  T as() const;

 protected:
  friend struct detail::RefAccess;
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

namespace detail {

// How a C++ type crosses into Lua and back: push(L, v) pushes one value; get(L, idx)
// converts the value at idx or throws engine::ArgumentError; is(L, idx) tests it. The
// general definition is in Glue.h (through engine/lua/Publish.h); the plain types below are
// compiled once in the bridge's library.
template <class T>
struct Conversion;

#define ENGINE_LUA_PLAIN_CONVERSION(T)          \
  template <>                                   \
  struct Conversion<T> {                        \
    static void push(lua_State* L, const T& v); \
    static T get(lua_State* L, int idx);        \
    static bool is(lua_State* L, int idx);      \
  };
// Views into Lua strings would dangle once the value is popped: these only go into Lua.
#define ENGINE_LUA_PUSH_ONLY_CONVERSION(T) \
  template <>                              \
  struct Conversion<T> {                   \
    static void push(lua_State* L, T v);   \
  };

// The plain types, declared here and defined once in Stack.cpp from the same list.
#define ENGINE_LUA_PLAIN_TYPES(X) \
  X(bool) \
  X(short) \
  X(unsigned short) \
  X(int) \
  X(unsigned int) \
  X(long) \
  X(unsigned long) \
  X(long long) \
  X(unsigned long long) \
  X(float) \
  X(double) \
  X(std::string) \
  X(std::vector<std::uint8_t>) \
  X(LuaRef) \
  X(LuaTable) \
  X(LuaFunction)

ENGINE_LUA_PLAIN_TYPES(ENGINE_LUA_PLAIN_CONVERSION)
ENGINE_LUA_PUSH_ONLY_CONVERSION(std::string_view)
ENGINE_LUA_PUSH_ONLY_CONVERSION(const char*)
ENGINE_LUA_PUSH_ONLY_CONVERSION(char*)
#undef ENGINE_LUA_PLAIN_CONVERSION
#undef ENGINE_LUA_PUSH_ONLY_CONVERSION

template <class T>
concept Converts = requires { sizeof(Conversion<T>); };

// The conversion of a value of type T as written at a call (references and arrays decay).
template <class T>
struct ConversionFor {
  using Type = std::decay_t<T>;
  static_assert(Converts<Type>, "this type reaches Lua through the glue: include engine/lua/Publish.h");
  using C = Conversion<Type>;
};
template <class T>
using ConversionOf = typename ConversionFor<T>::C;

// The Lua-free entry points of the templates above (Calls.cpp).
[[noreturn]] void throwGone();
// The reference's state; throws InvalidOperationError when it is empty or disposed.
lua_State* liveState(const LuaRef& ref);
// Restores the stack top when it leaves (also by exception).
class StackGuard {
 public:
  explicit StackGuard(lua_State* L);
  ~StackGuard();
  StackGuard(const StackGuard&) = delete;
  StackGuard& operator=(const StackGuard&) = delete;

 private:
  lua_State* L_;
  int top_;
};
void protectedGet(lua_State* L, bool raw);  // [t, k] -> [v]
void protectedSet(lua_State* L, bool raw);  // [t, k, v] -> []
// Pushes the message handler and the function (checking it is not nil when asked), after
// making room for the arguments. Returns the handler's index.
int beginCall(lua_State* L, const LuaRef& fn, int nargs, bool checkNil);
// Calls the function with its arguments; a failure throws LuaError.
void finishCall(lua_State* L, int nargs, int nresults, int handler);
// Every value above `handler`, as references.
std::vector<LuaRef> resultsAbove(lua_State* L, int handler);
inline constexpr int kAllResults = -1;  // LUA_MULTRET
void logCallbackFailure(const std::exception* e) noexcept;

}  // namespace detail

template <class T>
T LuaRef::as() const {
  lua_State* L = state();
  if (!L) {
    if constexpr (std::is_base_of_v<LuaRef, T>) return T();
    detail::throwGone();
  }
  detail::StackGuard guard(L);
  push(L);
  return detail::ConversionOf<T>::get(L, -1);
}

template <class T, class K>
T LuaTable::get(const K& key) const {
  lua_State* L = detail::liveState(*this);
  detail::StackGuard guard(L);
  push(L);
  detail::ConversionOf<const K&>::push(L, key);
  detail::protectedGet(L, false);
  return detail::ConversionOf<T>::get(L, -1);
}

template <class T, class K>
T LuaTable::rawGet(const K& key) const {
  lua_State* L = detail::liveState(*this);
  detail::StackGuard guard(L);
  push(L);
  detail::ConversionOf<const K&>::push(L, key);
  detail::protectedGet(L, true);
  return detail::ConversionOf<T>::get(L, -1);
}

template <class K, class V>
void LuaTable::set(const K& key, const V& value) const {
  lua_State* L = detail::liveState(*this);
  detail::StackGuard guard(L);
  push(L);
  detail::ConversionOf<const K&>::push(L, key);
  detail::ConversionOf<const V&>::push(L, value);
  detail::protectedSet(L, false);
}

template <class K, class V>
void LuaTable::rawSet(const K& key, const V& value) const {
  lua_State* L = detail::liveState(*this);
  detail::StackGuard guard(L);
  push(L);
  detail::ConversionOf<const K&>::push(L, key);
  detail::ConversionOf<const V&>::push(L, value);
  detail::protectedSet(L, true);
}

namespace detail {
// The call path of LuaFunction and of callbacks (which know their value is a function).
template <class R, bool kCheckNil, class... A>
R callRef(const LuaRef& fn, A&&... args) {
  lua_State* L = liveState(fn);
  StackGuard guard(L);
  const int handler = beginCall(L, fn, int(sizeof...(A)), kCheckNil);
  (ConversionOf<A>::push(L, args), ...);
  if constexpr (std::is_void_v<R>) {
    finishCall(L, int(sizeof...(A)), 0, handler);
  } else {
    finishCall(L, int(sizeof...(A)), 1, handler);
    return ConversionOf<R>::get(L, -1);
  }
}
}  // namespace detail

template <class R, class... A>
R LuaFunction::call(A&&... args) const {
  return detail::callRef<R, true>(*this, std::forward<A>(args)...);
}

template <class... A>
std::vector<LuaRef> LuaFunction::callMulti(A&&... args) const {
  lua_State* L = detail::liveState(*this);
  detail::StackGuard guard(L);
  const int handler = detail::beginCall(L, *this, int(sizeof...(A)), true);
  (detail::ConversionOf<A>::push(L, args), ...);
  detail::finishCall(L, int(sizeof...(A)), detail::kAllResults, handler);
  return detail::resultsAbove(L, handler);
}

template <class R, class... A>
R LuaFunction::callLogged(A&&... args) const noexcept {
  try {
    if (state()) return detail::callRef<R, false>(*this, std::forward<A>(args)...);
  } catch (const std::exception& e) {
    detail::logCallbackFailure(&e);
  } catch (...) {
    detail::logCallbackFailure(nullptr);
  }
  if constexpr (!std::is_void_v<R>) return R{};
}

}  // namespace engine::lua
