#pragma once
// Publishing: classes, enumerations and interfaces made in an environment, their members
// added slot by slot, and the second phase that links every class to its base. The
// type-independent halves of Publisher and ClassBuilder (Classes.cpp). Part of the glue.

#include <lua.hpp>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/lua/Descriptors.h"
#include "engine/lua/LuaRef.h"
#include "engine/lua/Published.h"

namespace engine::lua::detail {

ClassInfo* createClass(lua_State* L, std::string_view path, std::size_t slot, std::type_index type,
                       std::string_view doc);
void createEnum(lua_State* L, std::string_view path, std::size_t slot, std::vector<EnumInfo::Value> values,
                std::string_view doc);
void createInterface(lua_State* L, std::string_view name, std::size_t slot,
                     std::function<std::shared_ptr<void>(const LuaTable&)> fromTable, std::string_view doc,
                     std::vector<PublishedMember> operations);
// The second phase: every declared base found by its C++ type, its members given to the class.
void linkClasses(lua_State* L);

// The builder's calls; they own `slot` from the call on.
void addCallSlot(lua_State* L, ClassInfo* cls, CallSlot* slot, std::string_view name, Slot::Kind kind, bool isStatic,
                 PublishedMember::Kind listed, std::string_view doc, std::vector<std::string> params,
                 lua_CFunction entry);
void addFieldSlot(lua_State* L, ClassInfo* cls, FieldSlot* slot, std::string_view name, bool isStatic,
                  std::string_view doc);
void addConstant(lua_State* L, ClassInfo* cls, std::string_view name, std::string type, std::string_view doc);  // value on top
// An operator of the class's objects; `name` must be one of the metamethods metamethod() takes.
void addOperatorSlot(lua_State* L, ClassInfo* cls, CallSlot* slot, std::string_view name, std::string_view doc,
                     lua_CFunction entry);
// Refuses a doc text of more than one line, naming `what`.
void checkDoc(std::string_view doc, std::string_view what);

}  // namespace engine::lua::detail
