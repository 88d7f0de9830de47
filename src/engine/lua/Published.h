#pragma once
// What the object bridge of one environment has published, as plain data: every class,
// enumeration and interface with its members, their kinds, signatures and one-line docs,
// in the order published. The script reference is generated from it.

#include <string>
#include <vector>

namespace engine::lua {

struct PublishedMember {
  enum class Kind { Constructor, Method, StaticMethod, Property, StaticProperty, Constant, Value, Operator };
  std::string name;
  Kind kind = Kind::Method;
  // Calls: "Load(string, function, boolean): string"; properties and constants: the type;
  // enumeration values: the number; operators: "__add(Vec3, Vec3): Vec3".
  std::string signature;
  std::string doc;
  bool writable = false;  // properties that scripts may assign
  // Calls: the parameters' names in order, "name?" for one scripts may leave out; empty when
  // the binding gave none (operators never do).
  std::vector<std::string> params;
};

struct PublishedType {
  enum class Kind { Class, Enum, Interface };
  std::string path;  // "Quenrix.ABSystem.AssetBundleManager"
  Kind kind = Kind::Class;
  std::string base;  // the base class's path, or ""
  std::string doc;
  std::vector<PublishedMember> members;  // its own; a derived class also has its base's
};

// "constructor", "method", "static method", "property", "static property", "constant", "value",
// "operator".
const char* kindName(PublishedMember::Kind kind);
// "class", "enum", "interface".
const char* kindName(PublishedType::Kind kind);

}  // namespace engine::lua
