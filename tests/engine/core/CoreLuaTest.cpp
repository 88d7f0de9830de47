// The engine core as scripts use it: value types and their arithmetic, scene objects with
// their hierarchy, placement and components, routines that wait, and JSON to and from Lua.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Json.h"
#include "engine/lua/LuaEnv.h"
#include "engine/lua/Publish.h"
#include "engine/lua/Registries.h"
#include "support/EngineLuaTest.h"
#include "support/TestEngine.h"

namespace {

using engine::lua::LuaEnv;


using CoreLuaTest = testsupport::EngineLuaTest;

// Every expected value can be worked out by hand. Cross of right (1,0,0) and up (0,1,0) gives
// (0,0,1), which fixes forward as +z. Lerp with 2 stops at the end point b instead of running past
// it. Color.New(1, 0, 0) takes alpha 1 when none is given, so times 0.5 it has alpha 0.5 as well.
TEST_F(CoreLuaTest, VectorsRotationsColoursRectanglesBoxesAndRays) {
  // The box steps build on each other, so their order matters. Size 2 around zero spans -1..1;
  // taking in (3,0,0) stretches x to -1..3. The ray starts at x = -10 and meets the face at -1
  // after 9 units. That holds because its direction (5,0,0) was normalised; otherwise the distance
  // would come out in steps of five. A miss gives nil, not a number.
  run(R"lua(
    local a, b = Vec3.New(1, 2, 3), Vec3.New(4, 5, 6)
    same(a + b, Vec3.New(5, 7, 9), 'sum')
    same(b - a, Vec3.New(3, 3, 3), 'difference')
    same(a * 2, Vec3.New(2, 4, 6), 'v * n')
    same(2 * a, a * 2, 'n * v')
    same(-a, Vec3.New(-1, -2, -3), 'negation')
    same(b / 2, Vec3.New(2, 2.5, 3), 'division')
    same(a == Vec3.New(1, 2, 3), true, 'copies compare by value')
    same(a == Vec2.New(1, 2), false, 'another kind is not equal')
    same(tostring(a), '(1.00, 2.00, 3.00)', 'tostring')
    same(Vec3.Dot(a, b), 32, 'dot')
    same(Vec3.Cross(Vec3.right, Vec3.up), Vec3.forward, 'cross')
    near(Vec3.New(3, 4, 0).magnitude, 5, 'magnitude')
    near(Vec3.New(0, 0, 9).normalized.z, 1, 'normalized')
    same(Vec3.zero.normalized, Vec3.zero, 'zero stays zero')
    same(Vec3.Lerp(a, b, 2), b, 'lerp clamps')
    near(Vec3.Angle(Vec3.up, Vec3.right), 90, 'angle')
    near(Vec3.Distance(Vec3.zero, Vec3.New(0, 3, 4)), 5, 'distance')
    same(Vec3.MoveTowards(Vec3.zero, Vec3.New(10, 0, 0), 3), Vec3.New(3, 0, 0), 'move towards')
    local zero = Vec3.zero
    zero.x = 7
    same(Vec3.zero.x, 0, 'a named value is new each time')
    fails(function() return a + 1 end, "bad argument #2 to 'Vec3.__add' (Vec3 expected, got number)", 'vector plus number')
    same(Vec2.New(1, 2) + Vec2.New(1, 1), Vec2.New(2, 3), 'vec2')
    near(Vec4.Dot(Vec4.one, Vec4.New(1, 2, 3, 4)), 10, 'vec4')

    local turn = Quaternion.Euler(0, 90, 0)
    local r = turn * Vec3.forward
    near(r.x, 1, 'rotated x') near(r.z, 0, 'rotated z')
    near(Quaternion.Angle(Quaternion.AngleAxis(90, Vec3.up), turn), 0, 'angle-axis matches Euler')
    local back = turn * Quaternion.Inverse(turn)
    near(back.w, 1, 'q * inverse is no rotation')
    near(turn.eulerAngles.y, 90, 'Euler angles back')
    near(Quaternion.Angle(Quaternion.Slerp(Quaternion.identity, turn, 0.5), Quaternion.Euler(0, 45, 0)), 0, 'slerp')

    same(Color.New(1, 0, 0) * 0.5, Color.New(0.5, 0, 0, 0.5), 'colour times number')
    same(Color.Lerp(Color.black, Color.white, 0.5), Color.gray, 'colour lerp')

    local rect = Rect.New(0, 0, 4, 2)
    same(rect:Contains(Vec2.New(4, 2)), true, 'edge inside')
    same(rect:Contains(Vec2.New(5, 1)), false, 'outside')
    same(rect:Overlaps(Rect.New(3, 1, 2, 2)), true, 'overlap')
    same(rect.xMax, 4, 'xMax')

    local box = Bounds.New(Vec3.zero, Vec3.New(2, 2, 2))
    same(box.extents, Vec3.one, 'extents are half the size')
    box:Encapsulate(Vec3.New(3, 0, 0))
    same(box.max.x, 3, 'encapsulate grows')
    same(box:Contains(Vec3.New(2.5, 0, 0)), true, 'grown box holds the point')
    local ray = Ray.New(Vec3.New(-10, 0, 0), Vec3.New(5, 0, 0))
    same(ray.direction, Vec3.right, 'direction normalised')
    near(box:IntersectRay(ray), 9, 'ray enters the box')
    same(box:IntersectRay(Ray.New(Vec3.New(0, 5, 0), Vec3.up)), nil, 'ray misses')
    same(ray:GetPoint(2), Vec3.New(-8, 0, 0), 'point on ray')
  )lua");
}

// Two Lua chunks with one frame between them, because Object.Destroy only marks the child and the
// object goes when the frame ends. root, child and cam are globals on purpose: locals would be
// gone when the second chunk runs.
TEST_F(CoreLuaTest, SceneObjectsHierarchyPlacementComponentsAndDestruction) {
  // Child indexes start at 1, so with one child GetChild(2) is out of range. The placement numbers
  // follow from root at (1,0,0): a child at local y = 2 stands at (1,2,0) in the world, and moving
  // it to world zero stores local (-1,0,0). Writing localPosition.y works only because the getter
  // hands out a live view; on a copy the assignment would be lost. Deactivating root leaves the
  // child's own flag true and changes only its state in the hierarchy.
  run(R"lua(
    root = SceneObject.New('root')
    child = SceneObject.New('child')
    child:SetParent(root)
    same(root.childCount, 1, 'child count')
    same(root:GetChild(1), child, 'first child')
    fails(function() return root:GetChild(2) end, 'out of range (1..1)', 'child index')
    same(child.parent, root, 'parent')
    same(SceneObject.Find('root/child'), child, 'find by path')
    same(root:Find('child'), child, 'find below')
    same(#root.children, 1, 'children list')

    root.transform.localPosition = Vec3.New(1, 0, 0)
    child.transform.localPosition.y = 2          -- a live view of the object's placement
    same(child.position, Vec3.New(1, 2, 0), 'world position adds the parents')
    child.position = Vec3.zero
    same(child.transform.localPosition, Vec3.New(-1, 0, 0), 'world position stored as local')
    child.transform.localRotation = Quaternion.Euler(0, 90, 0)
    near(child.transform.localEulerAngles.y, 90, 'rotation as angles')

    cam = root:AddComponent('Camera')
    cam.orthographicSize = 3
    same(root:GetComponent('Camera'), cam, 'get by type name')
    same(cam.sceneObject, root, 'its object')
    same(root:GetComponentInChildren('Camera'), cam, 'in children')
    same(child:GetComponent('Camera'), nil, 'none on the child')
    same(#root.components, 1, 'components list')
    same(Camera.main, cam, 'the main camera')
    fails(function() root:AddComponent('Nope') end, 'no component kind "Nope"', 'unknown kind')

    root:SetActive(false)
    same(child.activeSelf, true, 'own flag kept')
    same(child.activeInHierarchy, false, 'inactive under an inactive parent')
    same(SceneObject.Find('root'), nil, 'inactive roots are not found')
    root:SetActive(true)
    Object.Destroy(child)
  )lua");
  // Without this frame the child would still be alive and the checks below would fail.
  t.frames(1);
  // The Lua variable child still refers to something after its object is gone. Reading a field
  // through it raises an error that scripts can catch, while tostring keeps working so that a dead
  // object can still be printed.
  run(R"lua(
    fails(function() return child.name end, 'SceneObject has been destroyed', 'destroyed object')
    same(root.childCount, 0, 'destroyed child is gone')
    same(tostring(child), 'SceneObject (destroyed)', 'tostring of a destroyed object')
  )lua");
}

// The first angles share the z axis, so they simply add: parent 30 plus local 45 reads as 75 in
// the world. Setting world 10 under that parent stores 10 - 30 = -20, which is read back as 340.
// In the same way -90 on a root object is read as 270.
TEST_F(CoreLuaTest, WorldRotationsComposeTheParentsAndAreStoredAsLocal) {
  // The 90 degree turn about y does not share the parent's axis, so it is compared as the angle
  // between two quaternions and not by single Euler angles. The parent is checked after both world
  // writes to the child, which shows that they changed only the child's local rotation.
  run(R"lua(
    local parent, child = SceneObject.New('parent'), SceneObject.New('child')
    child:SetParent(parent)
    parent.transform.localEulerAngles = Vec3.New(0, 0, 30)
    child.transform.localRotation = Quaternion.Euler(0, 0, 45)
    near(child.eulerAngles.z, 75, 'the parent turns the child')
    near(Quaternion.Angle(child.rotation, Quaternion.Euler(0, 0, 75)), 0, 'as a quaternion')
    child.eulerAngles = Vec3.New(0, 0, 10)
    near(child.transform.localEulerAngles.z, 340, 'set in the world, stored under the parent')
    child.rotation = Quaternion.Euler(0, 90, 0)
    near(Quaternion.Angle(child.rotation, Quaternion.Euler(0, 90, 0)), 0, 'a quaternion round trip')
    near(Quaternion.Angle(parent.transform.localRotation, Quaternion.Euler(0, 0, 30)), 0, 'the parent unchanged')
    parent.eulerAngles = Vec3.New(0, 0, -90)
    near(parent.transform.localEulerAngles.z, 270, 'a root object: world is local, read in [0, 360)')
  )lua");
}

// The log is a global table that the test reads between frames, so each comparison shows how far
// the first routine has come. The second routine must leave no entry, since it ends at its first
// yield.
TEST_F(CoreLuaTest, RoutinesWaitForFramesSecondsConditionsAndEndOnErrors) {
  // flag is not set here, so it is nil and WaitUntil keeps waiting until the test sets it. The
  // routine raises an error itself when it wakes early, which would replace the 'half a second'
  // entry and fail the later comparison.
  run(R"lua(
    host = SceneObject.New('host'):AddComponent('Camera')
    log = {}
    local start = Time.time
    host:StartRoutine(function()
      log[#log + 1] = 'start'
      local frame = Time.frameCount
      coroutine.yield()
      same(Time.frameCount, frame + 1, 'nil waits one frame')
      coroutine.yield(WaitForSeconds.New(0.5))
      if Time.time < start + 0.5 then error('woke early at ' .. Time.time) end
      log[#log + 1] = 'half a second'
      coroutine.yield(WaitUntil.New(function() return flag end))
      log[#log + 1] = 'flag'
      error('boom')
    end)
    host:StartRoutine(function() coroutine.yield(42) log[#log + 1] = 'never' end)
  )lua");
  // StartRoutine runs the body up to its first yield at once, so 'start' is there before any frame
  // has run.
  EXPECT_EQ(env.doString("return table.concat(log, ',')").at(0).as<std::string>(), "start");
  // A yielded number is not taken as a delay. The routine is ended with this message, and 'never'
  // stays out of the log.
  EXPECT_TRUE(t.logged("a Lua routine yielded a number, which it cannot wait for; the routine ends"));
  // At 60 frames a second the routine needs one frame for the bare yield and about 30 for the half
  // second. 40 frames leave a margin and bring it to the WaitUntil, where it stays.
  t.frames(40);
  EXPECT_EQ(env.doString("return table.concat(log, ',')").at(0).as<std::string>(), "start,half a second");
  // One frame is enough after this: the condition is asked again, 'flag' is logged, and the
  // routine runs straight on into error('boom').
  env.doString("flag = true");
  t.frames(1);
  EXPECT_EQ(env.doString("return table.concat(log, ',')").at(0).as<std::string>(), "start,half a second,flag");
  // Lua puts the chunk name and line before a string passed to error, so the text after the colon
  // checks that this position is kept. The assertion also guards the loop below, which would check
  // nothing if no such line had been logged.
  ASSERT_EQ(t.countLogged("a Lua routine failed: test:", engine::LogType::Exception), 1);
  for (const auto& line : t.logLines()) {
    if (line.message.find("a Lua routine failed") != std::string::npos) {
      // The traceback belongs in the separate stack field of the log line, not in its message.
      EXPECT_NE(line.stackTrace.find("stack traceback"), std::string::npos) << line.stackTrace;
    }
  }
}

TEST_F(CoreLuaTest, JsonRoundTripsThroughLuaValuesAndRefusesWhatItCannotHold) {
  // The sample has one field for each case that is easily lost on the way: a non-ASCII name, a
  // null field, a null inside an array, and 9007199254740993. That number is 2^53 + 1, which a
  // double cannot hold; it would turn into 9007199254740992.
  const std::string text =
      R"({"name":"héro","level":3,"ratio":0.5,"tags":["a","b"],"none":null,"nested":{"ok":true},"list":[1,null,3],"big":9007199254740993})";
  // The script reads this global, so it has to be set before the chunk runs.
  env.setGlobal("text", text);
  std::string encoded;
  try {
    // Json.null fills the place of a null because a Lua nil would drop the field, or leave a hole
    // that makes the length of the list unreliable. A table with keys 1 and 3 only has such a
    // hole, so it is written as an object with text keys. A hundred nested brackets exceed the
    // depth limit of 64. Error texts name the place of the bad value as a path, such as $.f.
    encoded = env.doString(R"lua(
      local v = Json.Decode(text)
      same(v.name, 'héro', 'string')
      same(math.type(v.level), 'integer', 'integers stay integers')
      same(v.ratio, 0.5, 'number')
      same(v.tags[2], 'b', 'array')
      same(v.none, Json.null, 'null field')
      same(#v.list, 3, 'null items keep the array whole')
      same(v.list[2], Json.null, 'null item')
      same(v.nested.ok, true, 'nested object')
      same(v.big, 9007199254740993, 'large integer exactly')
      same(Json.Encode({}), '{}', 'empty table')
      same(Json.Encode({1, 2, 3}), '[1,2,3]', 'sequence')
      same(Json.Encode({[1] = 'a', [3] = 'c'}), '{"1":"a","3":"c"}', 'holes make an object')
      same(Json.Encode('x', true), '"x"', 'a plain value')
      fails(function() Json.Decode('{"a": ') end, 'Json.Decode: the text is not valid JSON (syntax error at byte', 'broken text')
      fails(function() Json.Decode(string.rep('[', 100) .. string.rep(']', 100)) end, 'deeper than 64', 'deep text')
      fails(function() Json.Encode({[true] = 1}) end, 'a key of kind boolean', 'boolean key')
      fails(function() Json.Encode({f = print}) end, '$.f: a function has no JSON form', 'function value')
      fails(function() Json.Encode({n = 0/0}) end, 'JSON has no NaN', 'not a number')
      fails(function() Json.Encode({s = '\xff'}) end, '$.s: the text is not valid UTF-8', 'bytes')
      local loop = {} loop.self = loop
      fails(function() Json.Encode(loop) end, 'contains itself', 'a cycle')
      fails(function() Json.Encode(Vec3.one) end, 'a Vec3 has no JSON form', 'an object')
      return Json.Encode(v)
    )lua", "test").at(0).as<std::string>();
  } catch (const engine::lua::LuaError& e) {
    // FAIL leaves the test here, so the comparison below never runs on an empty encoded text.
    FAIL() << e.what();
  }
  // Both texts are parsed again and compared as values, so differences in spacing do not count.
  auto decoded = engine::parseJson(encoded);
  auto original = engine::parseJson(text);
  // Both results are dereferenced next, so a failed parse has to stop the test first.
  ASSERT_TRUE(decoded && original) << encoded;
  EXPECT_EQ(*decoded, *original) << encoded;
}

}  // namespace
