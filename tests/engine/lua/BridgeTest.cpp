// The object bridge driven from scripts: members, overloads, enums, lists, bytes,
// integers, statics and the errors a script sees.

#include <string>

#include "BridgeFixture.h"
#include "engine/lua/Publish.h"

using namespace bridgetest;
using engine::lua::LuaEnv;
using engine::lua::LuaError;

namespace {

// GoogleTest builds a new fixture for each test, so script globals do not leak from one test to
// the next. Widget's C++ statics do outlive the fixture.
class BridgeTest : public ::testing::Test {
 protected:
  BridgeTest() { publishTestWorld(env); }

  engine::lua::LuaRef one(const std::string& code) { return env.doString(code, "test").at(0); }

  // The message of the error a chunk raises.
  std::string errorOf(const std::string& code) {
    try {
      env.doString(code, "test");
    } catch (const LuaError& e) {
      return e.message();
    }
    // Returned when the chunk ran through. The text contains none of the messages searched for, so
    // an expected error that never came fails the check and shows up in its output.
    return "<no error>";
  }

  LuaEnv env;
};

TEST_F(BridgeTest, ConstructorsFieldsPropertiesAndMethods) {
  auto r = env.doString(R"(
    local a = Widget.New()
    local b = Widget('box', 7)          -- calling the class is New
    b.size = b.size + 1
    b.title = 'T'
    local same = Game.UI.Widget == Widget
    return a.size, b.name, b.size, b.title, b.length, b:Add(1, 2, 3), same
  )", "test");
  // An assertion rather than an expectation, because the lines below index all seven results.
  ASSERT_EQ(r.size(), 7u);
  EXPECT_EQ(r[0].as<int>(), 0);
  EXPECT_EQ(r[1].as<std::string>(), "box");
  EXPECT_EQ(r[2].as<int>(), 8);
  EXPECT_EQ(r[3].as<std::string>(), "T");
  EXPECT_EQ(r[4].as<int>(), 3);
  EXPECT_EQ(r[5].as<int>(), 6);
  EXPECT_TRUE(r[6].as<bool>());
}

TEST_F(BridgeTest, ObjectsPassedFromCppAreSharedNotCopied) {
  auto w = std::make_shared<Widget>("shared", 1);
  env.setGlobal("w", w);
  env.doString("w.size = 42; w.origin.x = 5", "test");  // origin is a live view of the member
  EXPECT_EQ(w->size, 42);
  EXPECT_EQ(w->origin.x, 5);
  // The view keeps the record alive after C++ drops it.
  auto weak = std::weak_ptr<Widget>(w);
  // Clearing the global w and then resetting the C++ pointer leaves the view in keep as the only
  // thing that can hold the widget.
  env.doString("keep = w.origin; w = nil", "test");
  w.reset();
  // The full collection gives the check its meaning: without it the widget might be alive only
  // because garbage had not been collected yet.
  env.fullGc();
  EXPECT_FALSE(weak.expired());
  EXPECT_EQ(one("return keep.x").as<int>(), 5);
  env.doString("keep = nil", "test");
  env.fullGc();
  EXPECT_TRUE(weak.expired());
}

TEST_F(BridgeTest, OverloadsResolveByCountAndTypes) {
  auto r = env.doString(R"(
    local w = Widget.New()
    local seen = {}
    local a = w:Load('p', function(v) seen[#seen + 1] = v end, true)
    local b = w:Load('q', 9, function(v) seen[#seen + 1] = v end, false)
    return a, b, seen[1], seen[2]
  )", "test");
  // The three-argument Load calls its handler with 1 and the four-argument one passes on the
  // priority, so seen[1] and seen[2] also show which overload ran, here 1 and 9.
  EXPECT_EQ(r[0].as<std::string>(), "load3:p:cust");
  EXPECT_EQ(r[1].as<std::string>(), "load4:q:9");
  EXPECT_EQ(r[2].as<int>(), 1);
  EXPECT_EQ(r[3].as<int>(), 9);

  // Trailing arguments left out are nil, with overloads as without: a bool reads false, a
  // callback is empty.
  auto omitted = env.doString(R"(
    local w = Widget.New()
    local plain = Widget.New()
    plain:Store()                      -- no overloads: the callback is nil
    return w:Load('p', function() end), w:Load('q', 9), plain.onDone == nil
  )", "test");
  // Two arguments are fewer than either overload declares, so the type of the second one decides:
  // a function selects the first Load, the number 9 the second. The missing flag reads false,
  // hence no ":cust" at the end.
  EXPECT_EQ(omitted.at(0).as<std::string>(), "load3:p");
  EXPECT_EQ(omitted.at(1).as<std::string>(), "load4:q:9");
  EXPECT_TRUE(omitted.at(2).as<bool>());

  const std::string msg = errorOf("Widget.New():Load('p', 'not a number', nil, true)");
  EXPECT_NE(msg.find("no overload of 'Widget:Load' matches (string, string, nil, boolean)"), std::string::npos) << msg;
  EXPECT_NE(msg.find("Load(string, function, boolean)"), std::string::npos) << msg;
  EXPECT_NE(msg.find("Load(string, integer, function, boolean)"), std::string::npos) << msg;
}

// As luaL_checkstring reads them: a number where a string is taken is its tostring text.
TEST_F(BridgeTest, NumbersAreTakenWhereAStringIsAsTostringWritesThem) {
  auto w = std::make_shared<Widget>();
  env.setGlobal("w", w);
  // Each literal is pasted into the chunk and evaluated by Lua. Lua's own tostring then gives the
  // expected text, so the awkward spellings of floats, infinity and the smallest integer need not
  // be written out here.
  for (const char* value : {"10", "-7", "math.mininteger", "0.5", "10.0", "-0.0", "1e100", "2^63", "1/0", "0x10"}) {
    SCOPED_TRACE(value);
    auto r = env.doString(std::string("local v = ") + value + R"(
      w.name = v                        -- a field
      w.title = v                       -- a property's setter
      local got = {}
      w:Store(function(s) got[1] = s end)
      w:Fire(v)                         -- a method's parameter
      return tostring(v), w.name, w.title, got[1], w:Reverse(v), math.type(v)
    )", "test");
    const std::string text = r.at(0).as<std::string>();
    EXPECT_EQ(w->name, text);
    EXPECT_EQ(r.at(2).as<std::string>(), text);
    EXPECT_EQ(r.at(3).as<std::string>(), text);
    // Reverse takes a byte vector, so the number must first become its text: 10 arrives as the
    // bytes of "10" and comes back as "01".
    EXPECT_EQ(r.at(4).as<std::string>(), std::string(text.rbegin(), text.rend()));  // a byte string too
    EXPECT_NE(r.at(5).as<std::string>(), "");                                       // still a number in Lua
  }
  // The widget still carries the last value of the loop, 0x10, which Lua writes in decimal.
  EXPECT_EQ(w->name, "16");
  // Two routes are checked: assigning a whole table converts each element, and writing through the
  // list view converts a single one. The second replaces 'b' with "3".
  env.doString("w.tags = {1, 'b', 2.5}; w.tags[2] = 3", "test");
  EXPECT_EQ(w->tags, (std::vector<std::string>{"1", "3", "2.5"}));

  // Overloads: exact types first, so a number goes to an overload that takes one, and a
  // string overload takes it only when none does.
  auto o = env.doString(R"(
    local x = Widget.New()
    return x:Describe(5), x:Describe('5'), x:Describe(10.0), x:Describe(2.5),
           x:Load(12, function() end, true), x:Load('q', 9), x:Load(3, 9)
  )", "test");
  EXPECT_EQ(o.at(0).as<std::string>(), "number:5");
  EXPECT_EQ(o.at(1).as<std::string>(), "text:5");
  // 10.0 has an integer value, so the int overload takes it and prints 10. 2.5 has none, so it
  // falls through to the text overload.
  EXPECT_EQ(o.at(2).as<std::string>(), "number:10");
  EXPECT_EQ(o.at(3).as<std::string>(), "text:2.5");
  EXPECT_EQ(o.at(4).as<std::string>(), "load3:12:cust");
  EXPECT_EQ(o.at(5).as<std::string>(), "load4:q:9");
  // The 3 has to be taken as text, since both overloads of Load start with a string. The 9 is no
  // function, which rules out the three-argument one.
  EXPECT_EQ(o.at(6).as<std::string>(), "load4:3:9");

  // Anything else is still refused.
  EXPECT_NE(errorOf("w:Fire({})").find("bad argument #1 to 'Widget:Fire' (string expected, got table)"),
            std::string::npos);
  EXPECT_NE(errorOf("w:Fire(true)").find("string expected, got boolean"), std::string::npos);
  EXPECT_NE(errorOf("w:Fire()").find("string expected, got no value"), std::string::npos);
  EXPECT_NE(errorOf("Widget.New():Describe(true)").find("no overload of 'Widget:Describe' matches (boolean)"),
            std::string::npos);
}

TEST_F(BridgeTest, EnumsAreNamedIntegersWithFromNumber) {
  auto r = env.doString(R"(
    local w = Widget.New()
    w.channel = Channel.FromNumber(4)
    return w.channel == Channel.QUICK, Game.Channel.GOOGLE, Channel.GetName(5)
  )", "test");
  // Quick is published with the value 4, so the member assigned through FromNumber(4) must compare
  // equal to the named constant.
  EXPECT_TRUE(r[0].as<bool>());
  EXPECT_EQ(r[1].as<int>(), 5);
  EXPECT_EQ(r[2].as<std::string>(), "GOOGLE");
  // The published values are 0, 4 and 5. FromNumber rejects others instead of producing an unnamed
  // value.
  EXPECT_NE(errorOf("Channel.FromNumber(12)").find("Channel has no value 12"), std::string::npos);
  EXPECT_NE(errorOf("return Channel.NOPE").find("Channel has no value 'NOPE'"), std::string::npos);
  // A plain number is refused by its type before its value matters. A script has to go through
  // FromNumber or a named constant.
  EXPECT_NE(errorOf("Widget.New().channel = 3").find("Channel value expected, got number"), std::string::npos);
}

TEST_F(BridgeTest, ListsAreOneBasedLiveViews) {
  auto w = std::make_shared<Widget>();
  w->tags = {"a", "b", "c"};
  env.setGlobal("w", w);
  // t is a view, so the script's writes land in the C++ vector. Writing at #t + 1 is index 4 of a
  // three-element list and appends 'd', then Add appends 'e', which gives a Count of 5.
  auto r = env.doString(R"(
    local t = w.tags
    local joined = ''
    for i, v in ipairs(t) do joined = joined .. i .. v end
    local n = #t
    t[2] = 'B'
    t[#t + 1] = 'd'
    t:Add('e')
    return joined, n, t[0], t[99], t.Count
  )", "test");
  EXPECT_EQ(r[0].as<std::string>(), "1a2b3c");
  // The length was taken before the two appends, so it is still 3.
  EXPECT_EQ(r[1].as<int>(), 3);
  // Reads outside the list give nil, as with a plain Lua table. Writes are stricter, as the range
  // error further down shows.
  EXPECT_TRUE(r[2].isNil());
  EXPECT_TRUE(r[3].isNil());
  EXPECT_EQ(r[4].as<int>(), 5);
  EXPECT_EQ(w->tags, (std::vector<std::string>{"a", "B", "c", "d", "e"}));

  // Lists of records, and a Lua table where C++ takes a vector.
  env.doString("w.points = { Point.New(), Point.New() }; w.points[2] = w.points[1]", "test");
  EXPECT_EQ(w->points.size(), 2u);
  // The list holds five elements by now. Index 6 is the append position and so the last one
  // allowed, and 7 would leave a gap.
  EXPECT_NE(errorOf("w.tags[7] = 'x'").find("List index 7 out of range (1..6)"), std::string::npos);
  EXPECT_NE(errorOf("w.tags[1] = {}").find("bad list element (string expected, got table)"), std::string::npos);
  EXPECT_NE(errorOf("w.tags = {'a', true}").find("element 2: string"), std::string::npos);
}

TEST_F(BridgeTest, ByteStringsAndWideIntegers) {
  auto w = std::make_shared<Widget>();
  env.setGlobal("w", w);
  // The raw literal leaves the escapes to Lua, which reads four bytes: 'a', 0, 'b' and 255. Both
  // the NUL and the byte above 127 must survive the trip in each direction.
  auto r = env.doString(R"(
    w.payload = 'a\0b\255'
    return w:Reverse(w.payload), #w.payload
  )", "test");
  // The literal is split because a hex escape takes in all hex digits that follow, and b is one.
  // The explicit length of 4 is needed since the NUL would otherwise end the string.
  EXPECT_EQ(r[0].as<std::string>(), std::string("\xff" "b\0a", 4));
  EXPECT_EQ(r[1].as<int>(), 4);
  EXPECT_EQ(w->payload, (std::vector<std::uint8_t>{'a', 0, 'b', 255}));

  w->big = 0xFFFFFFFFFFFFFFFFull;  // above 2^63-1: wraps to -1 and back
  EXPECT_EQ(one("return w.big").as<std::int64_t>(), -1);
  env.doString("w.big = math.mininteger", "test");
  // The smallest Lua integer has only its top bit set, and the unsigned field keeps that same bit
  // pattern.
  EXPECT_EQ(w->big, 0x8000000000000000ull);

  // 2^40 is a float with an integer value, so it passes as an integer and fails only on the range
  // of int. 1.5 already fails on its type.
  EXPECT_NE(errorOf("w.size = 2^40").find("integer in the range of"), std::string::npos);
  EXPECT_NE(errorOf("w.size = 1.5").find("bad value for 'Widget.size' (integer expected, got number)"),
            std::string::npos);
  env.doString("w.size = 3.0", "test");  // floats with an integer value are integers
  EXPECT_EQ(w->size, 3);
}

TEST_F(BridgeTest, StaticsSingletonAndConstants) {
  // The counter is a C++ static that other tests could have changed, so it is set here instead of
  // relying on its initial 0.
  Widget::counter = 2;
  auto r = env.doString(R"(
    Widget.counter = Widget.counter + 1
    return Widget.Instance.name, Widget.Twice(21), Widget.NAME, Widget.Instance == Widget.Instance
  )", "test");
  EXPECT_EQ(Widget::counter, 3);
  EXPECT_EQ(r[0].as<std::string>(), "the-one");
  EXPECT_EQ(r[1].as<int>(), 42);
  EXPECT_EQ(r[2].as<std::string>(), "Widget");
  // Reading Instance twice must give values that compare equal in Lua, since both stand for the
  // same C++ object.
  EXPECT_TRUE(r[3].as<bool>());
  EXPECT_NE(errorOf("Widget.Instance = nil").find("Widget.Instance is read-only"), std::string::npos);
}

TEST_F(BridgeTest, ErrorsNameTheClassAndMember) {
  struct Case {
    const char* code;
    const char* message;
  };
  // Messages are matched as substrings, and the cases that begin with test:1: also check the chunk
  // name and line. Argument numbers leave out self: in Add(1, 'x', 3) the text is argument 2.
  // Called with a dot, Add takes the 5 as self.
  const Case cases[] = {
      {"return Widget.New().nope", "test:1: Widget has no member 'nope'"},
      {"Widget.New():Nope()", "Widget has no member 'Nope'"},
      {"Widget.New().nope = 1", "Widget has no member 'nope'"},
      {"Widget.New().length = 1", "Widget.length is read-only"},
      {"Widget.New().Add = 1", "cannot assign to method Widget:Add"},
      {"return Widget.Nope", "Widget has no static member 'Nope'"},
      {"Widget.New():Add(1, 'x', 3)", "bad argument #2 to 'Widget:Add' (integer expected, got string)"},
      {"Widget.New().Add(5, 1, 2, 3)", "calling 'Widget:Add' on bad self (Widget expected, got number)"},
      {"Widget.New():Add(1, 2)", "bad argument #3 to 'Widget:Add' (integer expected, got no value)"},
      {"Widget.New():Fail('broken on purpose')", "test:1: broken on purpose"},
      {"Widget.New('x', 1, 2)", "no overload of 'Widget.New' matches (string, number, number)"},
      {"Widget.New().name = {}", "bad value for 'Widget.name' (string expected, got table)"},
  };
  for (const auto& c : cases) {
    const std::string msg = errorOf(c.code);
    EXPECT_NE(msg.find(c.message), std::string::npos) << c.code << " -> " << msg;
  }
}

TEST_F(BridgeTest, DestroyedEngineObjectsAreNullAndRefuseAccess) {
  auto g = std::make_shared<Gadget>("gizmo");
  env.setGlobal("g", g.get());  // engine objects are held weakly
  EXPECT_EQ(one("return g:Ping()").as<int>(), 1);
  EXPECT_EQ(one("return tostring(g)").as<std::string>(), "gizmo (Gadget)");
  EXPECT_FALSE(one("return g:IsNull()").as<bool>());

  // The shared pointer g still owns the memory, so it is the destroyed mark, not a dangling
  // address, that makes the object null to scripts.
  g->destroy();
  EXPECT_TRUE(one("return g:IsNull()").as<bool>());
  EXPECT_NE(errorOf("g:Ping()").find("Gadget has been destroyed"), std::string::npos);
  EXPECT_NE(errorOf("return g.pings").find("Gadget has been destroyed"), std::string::npos);
  EXPECT_EQ(one("return tostring(g)").as<std::string>(), "Gadget (destroyed)");

  // An engine object nobody shares could vanish unnoticed: it is refused, from C++ and from
  // bound code alike.
  Gadget onStack("local");
  try {
    env.setGlobal("local", &onStack);
    ADD_FAILURE() << "no error";
  } catch (const engine::InvalidOperationError& e) {
    EXPECT_NE(std::string(e.what()).find("Gadget \"local\" is not shared-owned"), std::string::npos) << e.what();
  }
  // Setting the function succeeds. The refusal comes only when the script calls it and the
  // returned pointer has to be handed to Lua.
  env.setGlobal("hand", std::function<Gadget*()>([&] { return &onStack; }));
  EXPECT_NE(errorOf("return hand()").find("is not shared-owned"), std::string::npos);

  // An object that no longer exists at all is just as null.
  auto h = std::make_shared<Gadget>("gone");
  env.setGlobal("h", h);
  // This drops the only shared owner. The script's global h does not keep the object alive, unlike
  // a Widget, which Lua shares.
  h.reset();
  EXPECT_TRUE(one("return h:IsNull()").as<bool>());
  EXPECT_NE(errorOf("h:Ping()").find("Gadget has been destroyed"), std::string::npos);
}

}  // namespace

namespace {

// The virtual functions make the type polymorphic, so the real class of an object can be found
// through a Shape pointer.
class Shape {
 public:
  virtual ~Shape() = default;
  virtual int Area() const { return 0; }
  std::string label = "shape";
};
class Square : public Shape {
 public:
  int side = 3;
  int Area() const override { return side * side; }
};
// Hides the static type, so the bridge is handed a Shape pointer and has to discover the Square by
// itself.
Shape* asShape(Square* s) { return s; }

TEST(BridgeInheritanceTest, DerivedObjectsHaveBaseMembersAndArriveAsTheirOwnClass) {
  LuaEnv env;
  engine::lua::Publisher lua(env);
  lua.publish<Shape>("Shape").method("Area", &Shape::Area).field("label", &Shape::label);
  lua.publish<Square>("Square").base<Shape>().constructor<>().field("side", &Square::side);
  // Point is only a host for this static function. What matters is its Shape* parameter, to which
  // the script passes a Square.
  lua.publish<Point>("Point").staticMethod("Describe", [](Shape* s) { return s ? s->label : std::string("nil"); });
  lua.finish();
  Square sq;
  env.setGlobal("s", asShape(&sq));  // pushed as Shape*, seen as the Square it is
  auto r = env.doString(R"(
    s.side = 4
    s.label = 'sq'
    local made = Square()
    return s:Area(), s.label, tostring(s):match('^Square') ~= nil, made:Area(), Point.Describe(made)
  )", "t");
  // Area is published on Shape alone, yet the call reaches Square's override: the side set to 4
  // gives 16. The square made by the script keeps its side of 3 and gives 9.
  EXPECT_EQ(r.at(0).as<int>(), 16);
  EXPECT_EQ(sq.label, "sq");
  EXPECT_TRUE(r.at(2).as<bool>());
  EXPECT_EQ(r.at(3).as<int>(), 9);
  EXPECT_EQ(r.at(4).as<std::string>(), "shape");
}

TEST(BridgeInheritanceTest, BoundCallsWorkInsideCoroutines) {
  LuaEnv env;
  publishTestWorld(env);
  // The first co() runs up to the yield of the sum 6. The second resumes after it, so a C++
  // exception is turned into a Lua error and caught by pcall inside the coroutine, which then
  // yields the message.
  auto r = env.doString(R"(
    local w = Widget.New('co', 1)
    local co = coroutine.wrap(function()
      local a = w:Add(1, 2, 3)
      coroutine.yield(a)
      local ok, err = pcall(w.Fail, w, 'in coroutine')
      coroutine.yield(err)
    end)
    return co(), co()
  )", "t");
  EXPECT_EQ(r.at(0).as<int>(), 6);
  EXPECT_NE(r.at(1).as<std::string>().find("in coroutine"), std::string::npos);
}

}  // namespace
