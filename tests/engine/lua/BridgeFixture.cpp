/*
 * Registers the fixture's types with a Lua environment so that scripts can use them. One Publisher
 * collects the enumeration, the classes and the interface, and finish() closes the registration.
 * Repeating a constructor or method name adds an overload, and select names the signature wanted
 * where the C++ function is itself overloaded. Widget's counter and its singleton are C++ statics,
 * so environments published in the same process share them.
 */
#include "BridgeFixture.h"

#include "engine/lua/Publish.h"

namespace bridgetest {

int Widget::counter = 0;

using engine::lua::select;

void publishTestWorld(engine::lua::LuaEnv& env) {
  engine::lua::Publisher lua(env);
  lua.publishEnum<Channel>("Game.Channel", {{"CUSTOM", Channel::Custom}, {"QUICK", Channel::Quick}, {"GOOGLE", Channel::Google}});
  lua.publish<Point>("Point").constructor<>().field("x", &Point::x).field("y", &Point::y);
  lua.publish<Widget>("Game.UI.Widget")
      .constructor<>()
      .constructor<std::string, int>()
      .field("name", &Widget::name)
      .field("size", &Widget::size)
      .field("origin", &Widget::origin)
      .field("tags", &Widget::tags)
      .field("points", &Widget::points)
      .field("payload", &Widget::payload)
      .field("channel", &Widget::channel)
      .field("big", &Widget::big)
      .field("onDone", &Widget::onDone)
      .property("title", &Widget::getTitle, &Widget::setTitle)
      .property("length", [](const Widget& w) { return int(w.name.size()); })
      .method("Load", select<std::string(const std::string&, std::function<void(int)>, bool)>(&Widget::Load))
      .method("Load", select<std::string(const std::string&, int, std::function<void(int)>, bool)>(&Widget::Load))
      .method("Describe", select<std::string(const std::string&)>(&Widget::Describe))
      .method("Describe", select<std::string(int)>(&Widget::Describe))
      .method("Add", &Widget::Add)
      .method("Fail", &Widget::Fail)
      .method("Reverse", &Widget::Reverse)
      .method("Store", &Widget::Store)
      .method("Fire", &Widget::Fire)
      .singleton(&Widget::Instance)
      .staticField("counter", &Widget::counter)
      .staticMethod("Twice", [](int v) { return v * 2; })
      .constant("NAME", std::string("Widget"));
  // Gadget gets no constructor here, so the tests create it in C++. IsNull takes a Handle instead
  // of a reference, which lets it run on a destroyed object.
  lua.publish<Gadget>("Gadget")
      .method("Ping", &Gadget::Ping)
      .method("IsNull", [](engine::Handle<Gadget> self) { return !self; })
      .property("pings", [](const Gadget& g) { return g.pings; });
  // The factory turns a Lua table into a NodeTable, whose overrides call the table's functions.
  lua.publishInterface<INode>("INode", [](const engine::lua::LuaTable& t) { return std::make_shared<NodeTable>(t); });
  lua.finish();
}

}  // namespace bridgetest
