#include "LuacheckConfig.h"

#include <cctype>
#include <map>
#include <memory>
#include <set>
#include <sstream>

namespace pack {

namespace {

using engine::lua::PublishedMember;
using engine::lua::PublishedType;
using Kind = PublishedMember::Kind;

// How luacheck sees a value: a function or a plain value has no fields (reading one is a
// warning); an object or a table may have any, and scripts change their members.
enum class Shape { Leaf, Writable, Object };

struct Node {
  Shape shape = Shape::Leaf;
  std::map<std::string, std::unique_ptr<Node>> fields;
  Node& field(const std::string& name) {
    auto& n = fields[name];
    if (!n) n = std::make_unique<Node>();
    return *n;
  }
};

bool plainType(const std::string& type) {
  static const std::set<std::string> plain = {"integer", "number", "string", "boolean", "integer or nil",
                                              "number or nil", "string or nil", "boolean or nil"};
  return plain.count(type) > 0;
}

Shape valueShape(const PublishedMember& m) {
  if (!plainType(m.signature)) return Shape::Object;
  return m.writable ? Shape::Writable : Shape::Leaf;
}

bool identifier(const std::string& name) {
  static const std::set<std::string> reserved = {"and",  "break", "do",  "else", "elseif", "end",    "false", "for",
                                                 "function", "goto", "if", "in", "local", "nil", "not", "or",
                                                 "repeat", "return", "then", "true", "until", "while"};
  if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0])) || reserved.count(name)) return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}
std::string key(const std::string& name) { return identifier(name) ? name : "[\"" + name + "\"]"; }

void write(std::ostringstream& out, const Node& node, int depth) {
  const std::string indent(std::size_t(depth) * 2, ' ');
  for (const auto& [name, child] : node.fields) {
    out << indent << key(name) << " = {";
    if (child->shape == Shape::Object) out << " other_fields = true, read_only = false";
    if (child->shape == Shape::Writable) out << " read_only = false";
    if (!child->fields.empty()) {
      out << (child->shape == Shape::Leaf ? "" : ",") << " fields = {\n";
      write(out, *child, depth + 1);
      out << indent << "} ";
    } else if (child->shape != Shape::Leaf) {
      out << " ";
    }
    out << "},\n";
  }
}

// A class or enumeration: its static members; scripts reach instance members through objects,
// which luacheck does not follow.
void addType(Node& node, const PublishedType& t) {
  for (const auto& m : t.members) {
    switch (m.kind) {
      case Kind::Constructor:
      case Kind::StaticMethod:
      case Kind::Value:
        node.field(m.name);
        break;
      case Kind::StaticProperty:
      case Kind::Constant:
        node.field(m.name).shape = valueShape(m);
        break;
      default:
        break;
    }
  }
}

}  // namespace

std::string makeLuacheckConfig(const std::vector<PublishedType>& published, const PublishedType& entryScript,
                               const StandardLibrary& standard) {
  Node globals;
  for (const auto& t : published) {
    if (t.kind == PublishedType::Kind::Interface) continue;  // tables implement these; no global
    const auto dot = t.path.rfind('.');
    const std::string name = dot == std::string::npos ? t.path : t.path.substr(dot + 1);
    addType(globals.field(name), t);
    if (dot == std::string::npos) continue;
    Node* node = &globals;
    std::size_t start = 0;
    for (auto next = t.path.find('.'); next != std::string::npos; next = t.path.find('.', start)) {
      node = &node->field(t.path.substr(start, next - start));
      start = next + 1;
    }
    addType(node->field(name), t);
  }

  Node entryValues;
  std::vector<std::string> entryFunctions, sharedGlobals;
  for (const auto& m : entryScript.members) {
    if (m.kind == Kind::Method)
      entryFunctions.push_back(m.name);
    else if (m.name == "LuaScripts")
      sharedGlobals.push_back(m.name);  // set by the host in the global table: every script sees it
    else
      entryValues.field(m.name).shape = valueShape(m);
  }
  auto list = [](const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + std::string("\"") + n + "\"";
    return out;
  };

  std::ostringstream out;
  out << "-- luacheck configuration of the game's script API: what the scripts' sandbox leaves of Lua's standard\n"
         "-- library, every published global with its static members, and the entry script's environment.\n"
         "-- Generated from the bridge by shell-pack api-docs; do not edit.\n"
         "--   luacheck --config docs/lua-api/luacheckrc.lua SCRIPTS_DIR\n"
         "-- shell-pack package runs luacheck with it on a content folder's scripts when luacheck is installed.\n\n";
  // The sandbox's standard library in place of luacheck's own lua54 set.
  Node library;
  for (const auto& [name, fields] : standard) {
    Node& global = library.field(name);
    if (name == "_G") global.shape = Shape::Object;  // scripts may read and set globals through it
    for (const auto& field : fields) {
      Node& member = global.field(field);
      if (name == "package") member.shape = Shape::Object;  // package.loaded.x, package.preload.x
    }
  }
  out << "stds.sandbox = {\n  read_globals = {\n";
  write(out, library, 2);
  out << "  },\n}\n\n";
  out << "stds.shell = {\n  globals = { " << list(sharedGlobals) << " },\n  read_globals = {\n";
  write(out, globals, 2);
  out << "  },\n}\n\n";
  out << "-- " << entryScript.doc << "\n";
  out << "stds.shell_entry = {\n  globals = { " << list(entryFunctions) << " },\n  read_globals = {\n";
  write(out, entryValues, 2);
  out << "  },\n}\n\n";
  out << "std = \"sandbox+shell\"\n"
         "max_line_length = false\n"
         "-- The entry script runs in its own environment; modules it requires run in the global table.\n"
         "files[\"**/Main.lua\"] = { std = \"+shell_entry\" }\n";
  return out.str();
}

}  // namespace pack
