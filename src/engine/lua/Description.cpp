// The description of what an environment published (LuaEnv::published()), which the API
// reference and the editor annotations are generated from.

#include <string>
#include <vector>

#include "engine/lua/Callable.h"
#include "engine/lua/Descriptors.h"
#include "engine/lua/Published.h"

namespace engine::lua {

namespace detail {

std::vector<PublishedType> describe(lua_State* L) {
  Bridge& b = bridge(L);
  std::vector<PublishedType> out;
  for (const Bridge::Entry& entry : b.order) {
    PublishedType t;
    t.kind = entry.kind;
    if (entry.kind == PublishedType::Kind::Class) {
      auto* cls = static_cast<const ClassInfo*>(entry.info);
      t.path = cls->path;
      t.doc = cls->doc;
      if (cls->parent) t.base = cls->parent->path;
      for (const auto& slot : cls->slots) {
        PublishedMember m;
        m.name = slot->name;
        m.kind = slot->listed;
        m.doc = slot->doc;
        if (auto* call = dynamic_cast<const CallSlot*>(slot.get())) {
          m.signature = signatureOf(L, call);
          m.params = call->params;
          if (std::string result = resultOf(L, call); !result.empty()) m.signature += ": " + result;
        } else if (auto* field = dynamic_cast<const FieldSlot*>(slot.get())) {
          m.signature = field->type(L);
          m.writable = field->set != nullptr;
        } else if (auto* constant = dynamic_cast<const ConstantSlot*>(slot.get())) {
          m.signature = constant->type;
        } else {
          continue;  // an overload set: its candidates are listed one by one
        }
        t.members.push_back(std::move(m));
      }
    } else if (entry.kind == PublishedType::Kind::Enum) {
      auto* e = static_cast<const EnumInfo*>(entry.info);
      t.path = e->path;
      t.doc = e->doc;
      for (const auto& v : e->values)
        t.members.push_back({v.name, PublishedMember::Kind::Value, std::to_string(v.value), v.doc, false, {}});
      t.members.push_back({"FromNumber", PublishedMember::Kind::StaticMethod, "FromNumber(integer): " + e->name,
                           "the value of a number; an error when no name has it", false, {"number"}});
      t.members.push_back({"GetName", PublishedMember::Kind::StaticMethod, "GetName(integer): string or nil",
                           "the name of a value, nil when it has none", false, {"value"}});
    } else {
      auto* in = static_cast<const Bridge::InterfaceInfo*>(entry.info);
      t.path = in->name;
      t.doc = in->doc;
      t.members = in->operations;
    }
    out.push_back(std::move(t));
  }
  return out;
}

}  // namespace detail

const char* kindName(PublishedMember::Kind kind) {
  switch (kind) {
    case PublishedMember::Kind::Constructor: return "constructor";
    case PublishedMember::Kind::Method: return "method";
    case PublishedMember::Kind::StaticMethod: return "static method";
    case PublishedMember::Kind::Property: return "property";
    case PublishedMember::Kind::StaticProperty: return "static property";
    case PublishedMember::Kind::Constant: return "constant";
    case PublishedMember::Kind::Value: return "value";
    case PublishedMember::Kind::Operator: return "operator";
  }
  return "?";
}

const char* kindName(PublishedType::Kind kind) {
  switch (kind) {
    case PublishedType::Kind::Class: return "class";
    case PublishedType::Kind::Enum: return "enum";
    case PublishedType::Kind::Interface: return "interface";
  }
  return "?";
}

}  // namespace engine::lua
