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

class LuaEnv {
 public:
  // Module name -> its source (chunk text, never bytecode), or nothing to let the other
  // searchers answer (require then reports the module as not found).
  using Loader = std::function<std::optional<std::string>(const std::string& moduleName)>;

  LuaEnv();
  ~LuaEnv();
  LuaEnv(const LuaEnv&) = delete;
  LuaEnv& operator=(const LuaEnv&) = delete;

  // Closes the state; every reference reads as nil afterwards. Idempotent.
  void dispose();
  bool isDisposed() const { return L_ == nullptr; }
  // The raw state, for bindings written by hand. Throws ObjectDisposedError after dispose.
  lua_State* state() const;

  // Loaders are asked in the order added, after package.preload and before the file
  // searchers.
  void addLoader(Loader loader);

  // Compiles and runs `chunk` (text only) under `chunkName`, in `env` when given (the
  // chunk's _ENV), else in the global table. Returns every result. Errors: LuaError.
  std::vector<LuaRef> doString(std::string_view chunk, std::string_view chunkName = "chunk",
                               const LuaTable& env = LuaTable());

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
  static int searcher(lua_State* L);
  void installBuiltins();

  lua_State* L_ = nullptr;
  std::shared_ptr<EnvCore> core_;
  std::unique_ptr<Bridge> bridge_;
  std::vector<Loader> loaders_;
};

}  // namespace engine::lua
