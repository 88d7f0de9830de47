#pragma once
// One Lua 5.4 environment: running chunks, tables and references, a custom script loader
// for require, garbage collection, and the list of what its object bridge publishes.
// Main thread only.
//
// This header needs no Lua header: owning an environment, running chunks and holding
// references compile without it. Publishing classes to an environment is done through
// engine::lua::Publisher (engine/lua/Publish.h), in the binding files only.
//
// Lua errors reaching C++ are LuaError (message and traceback); C++ exceptions thrown by
// bound code reach Lua as errors carrying their message.
//
// Scripts come from a server, so an environment is a sandbox (docs/lua-host.md): the
// standard library without commands, native modules or files outside the engine's file
// roots, source text only, a ceiling on the memory scripts take, and, on request, a time
// limit on a run and a watchdog over every run.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/lua/LuaError.h"
#include "engine/lua/LuaRef.h"
#include "engine/lua/Published.h"

namespace engine::lua {

struct Bridge;
class ScriptWatch;

class LuaEnv {
 public:
  // Module name -> its source (chunk text, never bytecode), or nothing to let the other
  // searchers answer (require then reports the module as not found).
  using Loader = std::function<std::optional<std::string>(const std::string& moduleName)>;

  // The memory ceiling of a new environment: 1 GiB.
  static constexpr std::size_t kDefaultMemoryLimit = std::size_t(1) << 30;

  LuaEnv();
  ~LuaEnv();
  LuaEnv(const LuaEnv&) = delete;
  LuaEnv& operator=(const LuaEnv&) = delete;

  // Closes the state; every reference reads as nil afterwards. Idempotent.
  void dispose();
  bool isDisposed() const { return L_ == nullptr; }
  // The raw state, for bindings written by hand. Throws ObjectDisposedError after dispose.
  lua_State* state() const;

  // Loaders are asked in the order added, after package.preload (the sandbox has no file
  // searchers).
  void addLoader(Loader loader);

  // Compiles and runs `chunk` (text only) under `chunkName`, in `env` when given (the
  // chunk's _ENV), else in the global table. Returns every result. Errors: LuaError.
  std::vector<LuaRef> doString(std::string_view chunk, std::string_view chunkName = "chunk",
                               const LuaTable& env = LuaTable());
  // As doString, but a run that takes longer than `seconds` of wall time fails with a
  // LuaError naming where it was ("<chunk>:<line>: the run took longer than its time limit
  // of <seconds> s and was stopped"), also when the chunk catches that error and goes on.
  // Lua code only: a single library call (a long string.rep) is not cut short.
  std::vector<LuaRef> doStringWithin(double seconds, std::string_view chunk, std::string_view chunkName = "chunk",
                                     const LuaTable& env = LuaTable());

  // Starts the watchdog over every run of this environment: a run that has not returned
  // after `warnAfterSeconds` is named in one warning ("[Lua] a script has run for ...") and
  // goes on; after ScriptWatch::requestStop() (a signal), a run still going a moment later
  // fails with a Lua error. Idempotent; dispose() stops it.
  void watchRuns(double warnAfterSeconds);

  LuaTable globals() const;
  LuaTable newTable() const;
  template <class T = LuaRef>
  T getGlobal(std::string_view name) const {
    return globals().get<T>(std::string(name));
  }
  template <class V>
  void setGlobal(std::string_view name, const V& value) const {
    globals().set(std::string(name), value);
  }

  // One incremental collection step, and a full collection.
  void gcStep();
  void fullGc();
  // Memory in use by Lua, in bytes.
  std::size_t memoryInUse() const;
  // The ceiling on memoryInUse while scripts run: an allocation past it fails with Lua's
  // "not enough memory" error, which the run can catch; the process never aborts for it.
  void setMemoryLimit(std::size_t bytes);
  std::size_t memoryLimit() const;

  // Every class, enumeration and interface published so far, in the order published.
  std::vector<PublishedType> published() const;

  // A table (or a published object) seen through a published interface I; null when it is
  // neither. Needs engine/lua/Publish.h.
  template <class I>
  std::shared_ptr<I> as(const LuaRef& value) const {
    using C = detail::ConversionOf<std::shared_ptr<I>>;
    lua_State* L = state();
    detail::StackGuard guard(L);
    value.push(L);
    if (!C::is(L, -1)) return nullptr;
    return C::get(L, -1);
  }

 private:
  struct Allocation {
    std::size_t used = 0;
    std::size_t limit = kDefaultMemoryLimit;
    const ScriptWatch* watch = nullptr;  // the ceiling holds while it says a run is going
  };
  struct Warnings {
    bool on = false;
    std::string pending;
  };
  static void* allocate(void* ud, void* block, std::size_t oldSize, std::size_t newSize);
  static void onWarning(void* ud, const char* message, int toBeContinued);
  static int searcher(lua_State* L);
  void installBuiltins();

  std::unique_ptr<Allocation> allocation_;
  Warnings warnings_;
  std::unique_ptr<ScriptWatch> watch_;
  lua_State* L_ = nullptr;
  std::shared_ptr<EnvCore> core_;
  std::unique_ptr<Bridge> bridge_;
  std::vector<Loader> loaders_;
};

}  // namespace engine::lua
