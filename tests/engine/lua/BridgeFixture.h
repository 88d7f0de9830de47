#pragma once
// A small test world published through the bridge: a record with fields and overloads,
// an engine object that can be destroyed, an enumeration and an interface for tables.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/lua/LuaEnv.h"
#include "engine/lua/TableInterface.h"
#include "support/LogCapture.h"

namespace bridgetest {

// The values have gaps, so numbers such as 3 and 12 belong to no channel.
enum class Channel { Custom = 0, Quick = 4, Google = 5 };

struct Point {
  int x = 0;
  int y = 0;
};

class Widget {
 public:
  Widget() = default;
  Widget(std::string name, int size) : name(std::move(name)), size(size) {}

  std::string name;
  int size = 0;
  Point origin;
  std::vector<std::string> tags;
  std::vector<Point> points;
  std::vector<std::uint8_t> payload;
  Channel channel = Channel::Custom;
  std::uint64_t big = 0;
  std::function<void(const std::string&)> onDone;

  const std::string& getTitle() const { return title_; }
  void setTitle(const std::string& t) { title_ = t; }

  // Overloads picked by count and Lua types.
  std::string Load(const std::string& path, std::function<void(int)> handler, bool isCust) {
    // The handler is empty when a script passes nil or leaves the argument out. This overload
    // reports 1 and the other reports its priority, so a test can tell them apart.
    if (handler) handler(1);
    return "load3:" + path + (isCust ? ":cust" : "");
  }
  std::string Load(const std::string& path, int priority, std::function<void(int)> handler, bool isCust) {
    if (handler) handler(priority);
    return "load4:" + path + ":" + std::to_string(priority);
  }

  // A text overload registered before a number one: a number still goes to the number one.
  std::string Describe(const std::string& text) { return "text:" + text; }
  std::string Describe(int number) { return "number:" + std::to_string(number); }

  int Add(int a, int b, int c) { return a + b + c; }
  void Fail(const std::string& why) { throw engine::ArgumentError(why); }
  std::vector<std::uint8_t> Reverse(const std::vector<std::uint8_t>& bytes) {
    return std::vector<std::uint8_t>(bytes.rbegin(), bytes.rend());
  }
  void Store(std::function<void(const std::string&)> cb) { onDone = std::move(cb); }
  void Fire(const std::string& s) {
    if (onDone) onDone(s);
  }

  // Built on the first call and then kept for the process, so changes made through it would be
  // seen by later tests.
  static Widget& Instance() {
    static Widget w("the-one", 1);
    return w;
  }
  static int counter;

 private:
  std::string title_;
};

// An engine object the tests destroy.
class Gadget : public engine::Object {
 public:
  explicit Gadget(std::string n) : engine::Object(std::move(n)) {}
  const char* typeName() const override { return "Gadget"; }
  int Ping() { return ++pings; }
  // Only marks the object. Whoever shares it still holds valid memory, while handles start to read
  // as null.
  void destroy() { markDestroyed(); }
  int pings = 0;
};

// Interface implemented by Lua tables.
class INode {
 public:
  virtual ~INode() = default;
  virtual void awake() = 0;
  virtual int score(int base) = 0;
};

// Each call looks the function up in the table by name, so a missing one is reported when it is
// called and not when the table is wrapped. The name INode appears in that error.
class NodeTable : public INode, public engine::lua::TableInterface {
 public:
  explicit NodeTable(const engine::lua::LuaTable& t) : TableInterface(t, "INode") {}
  void awake() override { call("awake"); }
  int score(int base) override { return call<int>("score", base); }
};

void publishTestWorld(engine::lua::LuaEnv& env);

using testsupport::LogCapture;

}  // namespace bridgetest
