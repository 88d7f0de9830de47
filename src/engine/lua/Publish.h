#pragma once
// Publishing C++ classes, enumerations and interfaces to a Lua environment. Only binding
// files (Foo_lua.cpp, lua_<room>.cpp) include this header; it brings the Lua headers and the
// whole glue along.
//
//   engine::lua::Publisher lua(env);
//   lua.publish<Widget>("Game.UI.Widget", "A box on the screen.")
//       .constructor<>("A widget of size 0.")
//       .method("Add", &Widget::Add, "The sum of three integers.");
//   lua.publish<Button>("Button", "A widget that can be clicked.").base<Widget>();
//   lua.finish();  // links bases: Button gets Widget's members, whatever the order above
//
// A C++ type is published once, under one name; extend<C>() adds members to it later.

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/RecordFields.h"
#include "engine/lua/ClassBuilder.h"
#include "engine/lua/Classes.h"
#include "engine/lua/Glue.h"
#include "engine/lua/LuaEnv.h"

namespace engine::lua {

// One publishing session over an environment. Classes may be published in any order and a
// base's members may be added after its derived classes were declared: finish() links them.
// The destructor finishes the session again (and logs what fails there).
class Publisher {
 public:
  explicit Publisher(LuaEnv& env) : env_(env), L_(env.state()) {}
  ~Publisher();
  Publisher(const Publisher&) = delete;
  Publisher& operator=(const Publisher&) = delete;

  LuaEnv& env() const { return env_; }

  // C at the global of the path's last segment and, for a dotted path
  // ("Quenrix.ABSystem.AssetBundleManager"), at that path as well. A C++ type published
  // already, or a name taken already, is refused with InvalidOperationError.
  template <class C>
  ClassBuilder<C> publish(std::string_view path, std::string_view doc = {}) {
    StackRestore restore(L_);
    ClassInfo* cls = detail::createClass(L_, path, typeSlot<C>(), std::type_index(typeid(C)), doc);
    return ClassBuilder<C>(L_, cls);
  }

  // More members for a class published before (in this session or an earlier one).
  template <class C>
  ClassBuilder<C> extend() {
    auto* cls = const_cast<ClassInfo*>(findClass<C>(L_));
    if (!cls) detail::throwUnpublished(typeid(C).name());
    return ClassBuilder<C>(L_, cls);
  }

  // An enumeration as a read-only table of its named integer values, with E.FromNumber(n)
  // (the value n, an error when no name has it) and E.GetName(v).
  template <class E>
  void publishEnum(std::string_view path, std::initializer_list<std::pair<const char*, E>> values,
                   std::string_view doc = {}) {
    std::vector<EnumInfo::Value> list;
    for (auto& [n, v] : values) list.push_back({n, static_cast<lua_Integer>(v), ""});
    StackRestore restore(L_);
    detail::createEnum(L_, path, typeSlot<E>(), std::move(list), doc);
  }
  // The same from a value table with a doc per value (engine/core/RecordFields.h).
  template <class E, std::size_t N>
  void publishEnum(std::string_view path, const engine::EnumValue<E> (&values)[N], std::string_view doc = {}) {
    std::vector<EnumInfo::Value> list;
    for (const auto& v : values) list.push_back({v.name, static_cast<lua_Integer>(v.value), v.doc});
    StackRestore restore(L_);
    detail::createEnum(L_, path, typeSlot<E>(), std::move(list), doc);
  }

  // One function an interface's tables implement, as the published list shows it.
  struct Operation {
    std::string name;       // "onInitOfWindow"
    std::string signature;  // "onInitOfWindow()", the table itself not counted
    std::string doc;
  };

  // An interface that Lua tables implement: where C++ expects std::shared_ptr<I>, a table
  // is passed through `fromTable` (usually making a TableInterface subclass). `operations`
  // lists the functions the tables implement, in the order the shell calls them.
  template <class I>
  void publishInterface(std::string_view name, std::function<std::shared_ptr<I>(const LuaTable&)> fromTable,
                        std::string_view doc = {}, std::vector<Operation> operations = {}) {
    std::vector<PublishedMember> listed;
    for (auto& op : operations)
      listed.push_back(
          {std::move(op.name), PublishedMember::Kind::Method, std::move(op.signature), std::move(op.doc), false, {}});
    detail::createInterface(
        L_, name, typeSlot<I>(),
        [fromTable = std::move(fromTable)](const LuaTable& t) -> std::shared_ptr<void> {
          return std::static_pointer_cast<void>(fromTable(t));
        },
        doc, std::move(listed));
  }

  // Links every class to its base (the second phase). Throws InvalidOperationError when a
  // declared base is not published. May be called again after more publishing.
  void finish();

 private:
  LuaEnv& env_;
  lua_State* L_;
};

}  // namespace engine::lua
