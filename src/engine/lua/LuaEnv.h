#pragma once
// One Lua 5.4 environment with the object bridge: running chunks, tables and references,
// a custom script loader for require, garbage collection, and publishing C++ classes,
// enumerations and interfaces to the scripts. Main thread only.
//
// Lua errors reaching C++ are LuaError (message and traceback); C++ exceptions thrown by
// bound code reach Lua as errors carrying their message.

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/lua/ClassBuilder.h"
#include "engine/lua/Glue.h"
#include "engine/lua/LuaError.h"
#include "engine/lua/LuaRef.h"

namespace engine::lua {

class LuaEnv {
 public:
  // Module name -> its source (or bytecode-free chunk text), or nothing to let the other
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

  // Publishes C at the global of the path's last segment and, for a dotted path
  // ("Quenrix.ABSystem.AssetBundleManager"), at that path as well.
  template <class C>
  ClassBuilder<C> publish(std::string_view path) {
    ClassInfo* cls = newClass(path, typeSlot<C>(), std::type_index(typeid(C)));
    return ClassBuilder<C>(state(), cls);
  }

  // An enumeration as a table of its named integer values, with E.FromNumber(n) (the
  // value n, an error when no name has it) and E.GetName(v).
  template <class E>
  void publishEnum(std::string_view path, std::initializer_list<std::pair<const char*, E>> values) {
    std::vector<std::pair<std::string, lua_Integer>> list;
    for (auto& [n, v] : values) list.emplace_back(n, static_cast<lua_Integer>(v));
    newEnum(path, typeSlot<E>(), std::move(list));
  }

  // An interface that Lua tables implement: where C++ expects std::shared_ptr<I>, a table
  // is passed through `fromTable` (usually making a TableInterface subclass).
  template <class I>
  void publishInterface(std::string_view name, std::function<std::shared_ptr<I>(const LuaTable&)> fromTable) {
    newInterface(name, typeSlot<I>(),
                 [fromTable = std::move(fromTable)](const LuaTable& t) -> std::shared_ptr<void> {
                   return std::static_pointer_cast<void>(fromTable(t));
                 });
  }
  // A table (or a published object) seen through interface I; null when it is neither.
  template <class I>
  std::shared_ptr<I> as(const LuaRef& value) const {
    lua_State* L = state();
    StackRestore restore(L);
    value.push(L);
    if (!Stack<std::shared_ptr<I>>::is(L, -1)) return nullptr;
    return detail::fromStack<std::shared_ptr<I>>(L, -1);
  }

 private:
  ClassInfo* newClass(std::string_view path, std::size_t slot, std::type_index type);
  void newEnum(std::string_view path, std::size_t slot, std::vector<std::pair<std::string, lua_Integer>> values);
  void newInterface(std::string_view name, std::size_t slot,
                    std::function<std::shared_ptr<void>(const LuaTable&)> fromTable);
  void installBuiltins();

  lua_State* L_ = nullptr;
  std::shared_ptr<EnvCore> core_;
  std::unique_ptr<Bridge> bridge_;
  std::vector<Loader> loaders_;
  static int searcher(lua_State* L);
};

}  // namespace engine::lua
