// Publishing sessions: bases linked after every class is declared, one name per C++ type,
// and the list of what is published with kinds, signatures and docs.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BridgeFixture.h"
#include "engine/lua/Publish.h"

using namespace bridgetest;
using engine::lua::LuaEnv;
using engine::lua::PublishedMember;
using engine::lua::PublishedType;
using engine::lua::Publisher;

namespace {

// A small class whose methods return fixed, distinct values, so a script's result tells which
// member ran. Name is not virtual, so the published binding decides which version is called. The
// virtual destructor makes the class polymorphic, so an object's real class can be found through a
// base pointer.
class Shape {
 public:
  virtual ~Shape() = default;
  int Area() const { return 1; }
  int Perimeter() const { return 4; }
  std::string Name() const { return "shape"; }
};
// This Name hides Shape's and does not override it. Lua gets "square" only if the lookup reaches
// Square's published member before Shape's.
class Square : public Shape {
 public:
  std::string Name() const { return "square"; }
};
// Adds nothing of its own, so whatever a Tile offers in Lua beyond its constructor must come
// through two levels of bases.
class Tile : public Square {};

TEST(PublishTest, BaseMembersReachDerivedClassesWhateverTheOrderOfPublishing) {
  LuaEnv env;
  {
    // The session lives in its own block. The later session below has no call to finish() and ends
    // with its block, which is enough for its member to appear.
    Publisher lua(env);
    // The derived classes come first, and the base gets a member after base<Shape>().
    lua.publish<Tile>("Tile").base<Square>().constructor<>();
    lua.publish<Square>("Square").base<Shape>().method("Name", &Square::Name);
    auto shape = lua.publish<Shape>("Shape").method("Area", &Shape::Area).method("Name", &Shape::Name);
    // The member is added through the kept builder after both derived classes were declared. It
    // still reaches them, because bases are linked only when the session finishes.
    shape.method("Perimeter", &Shape::Perimeter);
    lua.finish();
  }
  // Tile has none of these methods itself. Area and Perimeter are found two levels up in Shape,
  // while Name stops at Square.
  auto r = env.doString("local t = Tile() return t:Area(), t:Perimeter(), t:Name()", "t");
  EXPECT_EQ(r.at(0).as<int>(), 1);
  EXPECT_EQ(r.at(1).as<int>(), 4);
  EXPECT_EQ(r.at(2).as<std::string>(), "square");  // the derived class's own member hides the base's

  // A later session adds to the base; the derived classes see it once that session finishes.
  {
    Publisher lua(env);
    // extend reopens a class that is already published. Tile is two levels below Shape and is not
    // mentioned here, yet it must gain Sides too.
    lua.extend<Shape>().method("Sides", [](const Shape&) { return 4; });
  }
  EXPECT_EQ(env.doString("return Tile():Sides()", "t").at(0).as<int>(), 4);
}

TEST(PublishTest, ABaseThatIsNeverPublishedIsAClearError) {
  LuaEnv env;
  Publisher lua(env);
  // Naming an unpublished base is accepted at this point, because the base may still follow in the
  // same session. Only finish() can tell that it never came.
  lua.publish<Square>("Square").base<Shape>();
  try {
    lua.finish();
    FAIL() << "no error";
  } catch (const engine::InvalidOperationError& e) {
    EXPECT_NE(std::string(e.what()).find("the base of Square"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("is not published"), std::string::npos) << e.what();
  }
  // The failed finish() leaves the session usable: once the missing base is published, a second
  // finish() succeeds.
  lua.publish<Shape>("Shape");
  EXPECT_NO_THROW(lua.finish());
}

TEST(PublishTest, ATypeIsPublishedOnceUnderOneName) {
  LuaEnv env;
  publishTestWorld(env);
  Publisher lua(env);
  // Each publishing call is wrapped in a function so that it runs, and throws, inside the loop's
  // try block. message is only a part of the expected text.
  struct Case {
    std::function<void()> publish;
    const char* message;
  };
  // Each row breaks one rule: a C++ type published a second time, a class name that is taken (by
  // its own type's first name or by another class), an enum type published a second time, and a
  // doc text with a line break. The errors must come from the publishing call itself, not from
  // finish().
  const Case cases[] = {
      {[&] { lua.publish<Widget>("Other.Widget"); }, "its C++ type is published as Game.UI.Widget already"},
      {[&] { lua.publish<Shape>("Game.UI.Widget"); }, "the name Game.UI.Widget is already taken by the class Game.UI.Widget"},
      {[&] { lua.publish<Shape>("Point"); }, "the name Point is already taken by the class Point"},
      {[&] { lua.publishEnum<Channel>("Other", {{"A", Channel::Custom}}); }, "published as Game.Channel already"},
      {[&] { lua.publish<Shape>("Shape", "two\nlines"); }, "must be one line"},
  };
  for (const auto& c : cases) {
    try {
      c.publish();
      ADD_FAILURE() << "no error: " << c.message;
    } catch (const engine::InvalidOperationError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  // The first publishing is untouched; extend<C>() is how members are added.
  lua.extend<Widget>().method("Size2", [](const Widget& w) { return w.size * 2; });
  lua.finish();
  // The widget is made with size 4, so Size2 gives 4 * 2 = 8. It is at index 1 because the result
  // of Add comes first.
  EXPECT_EQ(env.doString("local w = Widget('a', 4) return w:Add(1, 1, 1), w:Size2()", "t").at(1).as<int>(), 8);
}

TEST(PublishTest, ThePublishedListHasKindsSignaturesAndDocs) {
  LuaEnv env;
  {
    // The list is read after this block, when the session is over. Its order follows the order of
    // publishing: the enum, Shape, Widget, Square, INode.
    Publisher lua(env);
    lua.publishEnum<Channel>("Game.Channel", {{"CUSTOM", Channel::Custom}, {"QUICK", Channel::Quick}}, "SDK family.");
    lua.publish<Shape>("Shape", "Something with an area.")
        .method("Area", &Shape::Area, "Its area.")
        .staticMethod("Twice", [](int v) { return v * 2; }, "Doubles a number.")
        .constant("SIDES", 4, "Corners of a square.");
    // The members cover the different sources of an entry: a constructor, a field that can be
    // written, a property with only a getter, a method chosen by its signature through select, and
    // a lambda without a doc text.
    lua.publish<Widget>("Game.UI.Widget", "A box.")
        .constructor<std::string, int>("A named box of a size.")
        .field("name", &Widget::name, "Its name.")
        .property("length", [](const Widget& w) { return int(w.name.size()); }, "Letters in its name.")
        .method("Load", engine::lua::select<std::string(const std::string&, std::function<void(int)>, bool)>(&Widget::Load),
                "Loads a path.")
        .method("IsEmpty", [](const Widget& w) { return w.name.empty(); });
    lua.publish<Square>("Square").base<Shape>();
    lua.publishInterface<INode>("INode", [](const engine::lua::LuaTable& t) { return std::make_shared<NodeTable>(t); },
                                "What a node table implements.");
  }
  const auto types = env.published();
  ASSERT_EQ(types.size(), 5u);
  EXPECT_EQ(types[0].path, "Game.Channel");
  EXPECT_EQ(types[0].kind, PublishedType::Kind::Enum);
  EXPECT_EQ(types[0].members.at(1).name, "QUICK");
  // For an enum member the signature holds its numeric value, here 4 for QUICK. The constant of a
  // class further down shows its type instead.
  EXPECT_EQ(types[0].members.at(1).signature, "4");
  EXPECT_EQ(types[3].base, "Shape");
  EXPECT_EQ(types[4].kind, PublishedType::Kind::Interface);
  EXPECT_EQ(types[4].doc, "What a node table implements.");

  const PublishedType& widget = types[2];
  EXPECT_EQ(widget.path, "Game.UI.Widget");
  // A class without a base has an empty string here, while Square above gives its base by the
  // published name.
  EXPECT_EQ(widget.base, "");
  EXPECT_EQ(widget.doc, "A box.");
  struct Row {
    const char* name;
    PublishedMember::Kind kind;
    const char* signature;
    const char* doc;
    bool writable;
  };
  // One row per member, in the order of publishing. The constructor is listed as New, and its
  // result uses the short name Widget, not the full path Game.UI.Widget.
  const Row rows[] = {
      {"New", PublishedMember::Kind::Constructor, "New(string, integer): Widget", "A named box of a size.", false},
      {"name", PublishedMember::Kind::Property, "string", "Its name.", true},
      {"length", PublishedMember::Kind::Property, "integer", "Letters in its name.", false},
      {"Load", PublishedMember::Kind::Method, "Load(string, function, boolean): string", "Loads a path.", false},
      {"IsEmpty", PublishedMember::Kind::Method, "IsEmpty(): boolean", "", false},  // the object is not a parameter
  };
  // A fatal check, because the loop below indexes both lists with the same counter and would read
  // past the end if they differed in length.
  ASSERT_EQ(widget.members.size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const auto& m = widget.members[i];
    EXPECT_EQ(m.name, rows[i].name);
    EXPECT_EQ(m.kind, rows[i].kind) << m.name << " is a " << engine::lua::kindName(m.kind);
    EXPECT_EQ(m.signature, rows[i].signature);
    EXPECT_EQ(m.doc, rows[i].doc);
    EXPECT_EQ(m.writable, rows[i].writable) << m.name;
  }
  const PublishedType& shape = types[1];
  // Also fatal, since the checks that follow index straight into the list.
  ASSERT_EQ(shape.members.size(), 3u);
  EXPECT_EQ(shape.members[1].kind, PublishedMember::Kind::StaticMethod);
  EXPECT_EQ(shape.members[1].signature, "Twice(integer): integer");
  EXPECT_EQ(shape.members[2].kind, PublishedMember::Kind::Constant);
  // A constant is described by its Lua type, so the value 4 of SIDES does not appear.
  EXPECT_EQ(shape.members[2].signature, "integer");
}

TEST(PublishTest, ParametersArePublishedWithTheirNamesAndOnlyNilTakingTrailingOnesAreOptional) {
  LuaEnv env;
  {
    Publisher lua(env);
    // A question mark after a name marks a parameter that may be left out. That is allowed for
    // times and done because std::optional and std::function both take nil.
    lua.publish<Shape>("Shape", "Something with an area.")
        .staticMethod("Scale", [](int by, std::optional<int>, std::function<void()>) { return by; },
                      "Scales.", {"by", "times?", "done?"})
        .method("Fit", [](const Shape&, int width) { return width; }, "Fits.", {"width"});  // the object not named
  }
  const auto types = env.published();
  ASSERT_EQ(types.size(), 1u);
  // The mark stays part of the published name, so a reader of the list can tell optional
  // parameters from required ones.
  EXPECT_EQ(types[0].members.at(0).params, (std::vector<std::string>{"by", "times?", "done?"}));
  EXPECT_EQ(types[0].members.at(1).params, (std::vector<std::string>{"width"}));
  EXPECT_EQ(env.doString("return Shape.Scale(3)", "t").at(0).as<int>(), 3);  // the optional ones left out

  // The first session has ended with its block, so a new one is opened, and every rejected member
  // below goes through the same reopened class.
  Publisher lua(env);
  auto shape = lua.extend<Shape>();
  struct Case {
    std::function<void()> publish;
    const char* message;
  };
  // One broken rule per row: A gives one name for two parameters, B uses a Lua keyword, C starts
  // with a digit, D marks an int as optional although int does not take nil, and E puts a required
  // parameter after an optional one. In E, bool does take nil, so "on?" passes and the complaint
  // is about count.
  const Case cases[] = {
      {[&] { shape.staticMethod("A", [](int, int) {}, "", {"x"}); }, "Shape.A: 1 parameter names for 2 parameters"},
      {[&] { shape.staticMethod("B", [](int) {}, "", {"end"}); }, "\"end\" is not a parameter name"},
      {[&] { shape.staticMethod("C", [](int) {}, "", {"2x"}); }, "\"2x\" is not a parameter name"},
      {[&] { shape.staticMethod("D", [](int) {}, "", {"count?"}); },
       "parameter 'count' cannot be left out, since its type does not take nil"},
      {[&] { shape.staticMethod("E", [](bool, int) {}, "", {"on?", "count"}); },
       "parameter 'count' follows an optional one"},
  };
  for (const auto& c : cases) {
    try {
      c.publish();
      ADD_FAILURE() << "no error: " << c.message;
    } catch (const engine::InvalidOperationError& e) {
      // The search is for a part of the text, so the message may carry more context around it.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

// A plain value type: every operator returns a new Money, so equal amounts in Lua are usually
// separate objects, and comparing them needs __eq.
struct Money {
  int cents = 0;
};

TEST(PublishTest, OperatorsAreMetamethodsWithOverloadsAndAreListed) {
  LuaEnv env;
  {
    Publisher lua(env);
    // Lua passes operands to a metamethod in the order they are written, so multiplication needs
    // two overloads: a * 3 arrives as (Money, int) and 2 * b as (int, Money). Publishing the same
    // name again adds an overload and does not replace the first one.
    lua.publish<Money>("Money", "An amount.")
        .factory([](int c) { return Money{c}; }, "Money.New(cents).")
        .field("cents", &Money::cents, "Cents.")
        .metamethod("__add", [](const Money& a, const Money& b) { return Money{a.cents + b.cents}; }, "a + b.")
        .metamethod("__mul", [](const Money& a, int k) { return Money{a.cents * k}; }, "m * n.")
        .metamethod("__mul", [](int k, const Money& a) { return Money{a.cents * k}; }, "n * m.")
        .metamethod("__unm", [](const Money& a) { return Money{-a.cents}; }, "-m.")
        .metamethod("__eq", [](const Money& a, const Money& b) { return a.cents == b.cents; }, "Same amount.")
        .metamethod("__lt", [](const Money& a, const Money& b) { return a.cents < b.cents; }, "Less.")
        .metamethod("__tostring", [](const Money& a) { return std::to_string(a.cents) + "c"; }, "\"12c\".");
    // Not every metamethod name is accepted: __index is refused at the call. The operators
    // published just before must still work after that exception.
    EXPECT_THROW(lua.extend<Money>().metamethod("__index", [](const Money&) { return 0; }), engine::InvalidOperationError);
  }
  // With amounts of 5 and 7 the first four results are 5 + 7 = 12, 5 * 3 = 15, 2 * 7 = 14 and -5.
  // The failing a + 1 runs under pcall, so its error comes back as a value next to the others.
  auto r = env.doString(R"(
    local a, b = Money.New(5), Money.New(7)
    local ok, err = pcall(function() return a + 1 end)
    return (a + b).cents, (a * 3).cents, (2 * b).cents, (-a).cents, a == Money.New(5), a ~= b, a < b,
           tostring(a + b), ok, err
  )", "t");
  EXPECT_EQ(r.at(0).as<int>(), 12);
  EXPECT_EQ(r.at(1).as<int>(), 15);
  EXPECT_EQ(r.at(2).as<int>(), 14);
  EXPECT_EQ(r.at(3).as<int>(), -5);
  EXPECT_TRUE(r.at(4).as<bool>()) << "two copies of one amount are equal by value";
  // Lua has no metamethod for ~=. It negates the result of __eq, so this checks the same function
  // from the other side.
  EXPECT_TRUE(r.at(5).as<bool>());
  EXPECT_TRUE(r.at(6).as<bool>());
  EXPECT_EQ(r.at(7).as<std::string>(), "12c");
  EXPECT_FALSE(r.at(8).as<bool>());
  // The 1 in a + 1 is the second operand, and __add has no overload that takes a number. The
  // message must therefore name argument 2 and the operator with its class.
  EXPECT_NE(r.at(9).as<std::string>().find("bad argument #2 to 'Money.__add' (Money expected, got number)"),
            std::string::npos)
      << r.at(9).as<std::string>();

  const auto types = env.published();
  std::vector<std::string> operators;
  for (const auto& m : types.at(0).members)
    if (m.kind == PublishedMember::Kind::Operator) operators.push_back(m.signature);
  // Only entries of the kind Operator were picked, which leaves out the factory and the field. The
  // two __mul overloads stay separate entries, in the order they were published.
  EXPECT_EQ(operators, (std::vector<std::string>{"__add(Money, Money): Money", "__mul(Money, integer): Money",
                                                 "__mul(integer, Money): Money", "__unm(Money): Money",
                                                 "__eq(Money, Money): boolean", "__lt(Money, Money): boolean",
                                                 "__tostring(Money): string"}));
}

TEST(PublishTest, ObjectsMadeForLuaArriveAsTheirOwnClassAndNothingMadeIsNil) {
  LuaEnv env;
  {
    Publisher lua(env);
    lua.publish<Shape>("Shape").method("Name", &Shape::Name);
    lua.publish<Square>("Square").base<Shape>();
    // Make is declared to return a Shape but hands over a Square, or a null pointer when its
    // argument is false. This separates the declared type from the type of the object itself.
    lua.publish<Tile>("Tile").base<Square>()
        .staticMethod("Make", [](bool square) {
          return engine::lua::Owned<Shape>{square ? std::make_shared<Square>() : nullptr};
        });
  }
  // The text must start with "Square", which shows that the object arrived as its own class and
  // not as the declared Shape. The null pointer must arrive as a plain nil, so scripts can compare
  // it.
  auto r = env.doString("return tostring(Tile.Make(true)):match('^Square') ~= nil, Tile.Make(false) == nil", "t");
  EXPECT_TRUE(r.at(0).as<bool>());
  EXPECT_TRUE(r.at(1).as<bool>());
}

}  // namespace
