// Engine objects, scene objects with their hierarchy and placement, and components for
// scripts. Scripts hold engine objects by weak handle: once destroyed, reading a member is an
// error ("SceneObject has been destroyed") and the null test is true.
//
// Components are found and added by type name (the names of the published component kinds:
// "AudioSource", "Camera", "CoroutineRunner", ...); adding goes through the engine's component
// types, with which every published component kind registers itself.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Errors.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/VectorMath.h"
#include "engine/lua/LuaRoutine.h"
#include "engine/lua/Publish.h"

namespace engine {

namespace {

// Compares the exact type name, so asking for a base type's name does not find a derived
// component. The first match in the object's component list wins. Destroyed components can still
// be in that list and are passed over.
Component* componentNamed(const SceneObject& o, const std::string& type) {
  for (const auto& c : o.components())
    if (!c->isDestroyed() && type == c->typeName()) return c.get();
  return nullptr;
}

// Searches depth first, with the object itself before its children and each child's whole subtree
// before the next sibling. For A with children B and C, where B has a child D, the order is A, B,
// D, C. A destroyed child is skipped together with all that is below it; inactive objects are
// searched like the others.
Component* componentInChildren(const SceneObject& o, const std::string& type) {
  if (auto* c = componentNamed(o, type)) return c;
  for (const auto& child : o.children())
    if (!child->isDestroyed())
      if (auto* c = componentInChildren(*child, type)) return c;
  return nullptr;
}

Component* addNamed(SceneObject& o, const std::string& type) {
  auto& kinds = Engine::current().componentTypes();
  // The registry's create returns null for an unknown name, so the check comes first: attach is
  // not handed that null, and the script gets an error that names the kind it asked for.
  if (!kinds.has(type)) throw ArgumentError("AddComponent: no component kind \"" + type + "\"");
  return o.attach(kinds.create(type));
}

// 1-based, as Lua counts.
SceneObject* childAt(const SceneObject& o, int index) {
  const auto& children = o.children();
  // With three children, 1 to 3 pass and 3 reads element 2 of the vector. With no children every
  // index fails, and the message shows the range as 1..0. Rejecting values below 1 here also keeps
  // the subtraction below from going negative before its cast to an unsigned type.
  if (index < 1 || index > static_cast<int>(children.size()))
    throw IndexError("GetChild: index " + std::to_string(index) + " out of range (1.." +
                     std::to_string(children.size()) + ")");
  return children[static_cast<std::size_t>(index - 1)].get();
}

// A world position stored as the local position under the parents (positions add up).
void setWorldPosition(SceneObject& o, Vec3 world) {
  // The parent's position() already includes all of its own ancestors, so one subtraction is
  // enough. With parents adding up to (3, 0, 0), a world position of (5, 0, 0) is stored as (2, 0,
  // 0). Only the local value is kept, so the object follows when a parent moves later. Parent
  // rotation and scale are left out here because position() leaves them out too; the two must stay
  // in step, or a position set would not read back the same.
  const Vec3 parents = o.parent() ? o.parent()->position() : Vec3{};
  o.transform().localPosition = world - parents;
}

// A world rotation stored as the local rotation under the parents' composed rotation.
void setWorldRotation(SceneObject& o, const Quaternion& world) {
  const Quaternion parents = o.parent() ? o.parent()->rotation() : Quaternion::identity();
  // World rotation is parents * local, so local is inverse(parents) * world. The order matters,
  // since quaternion products do not commute. Under parents turned 90 degrees about one axis, a
  // world turn of 120 about that axis is stored as 30. Normalising first makes a zero or
  // non-finite quaternion from a script the identity instead of letting it spoil the stored
  // angles.
  o.transform().localEulerAngles = (inverse(parents) * normalized(world)).eulerAngles();
}

}  // namespace

// Object is published first, and SceneObject and Component name it as their base, so name,
// instanceId, typeName and Destroy are defined once for them. A property given two functions has a
// getter and a setter; one function means a getter alone.
void publishSceneObjects(lua::Publisher& lua) {
  lua.publish<Object>("Object", "The base of every engine object: a name, an id and a destroyed state.")
      .property("name", [](const Object& o) { return o.name(); }, [](Object& o, const std::string& n) { o.setName(n); },
                "Its name.")
      .property("instanceId", [](const Object& o) { return o.instanceId(); }, "Unique for the run, never reused.")
      .property("typeName", [](const Object& o) { return std::string(o.typeName()); }, "Its type's name (\"SceneObject\", \"Texture\", ...).")
      .staticMethod("Destroy", [](Object* o) {
                      // A null object is skipped, which is what makes destroying nil do nothing.
                      if (o) engine::destroy(o);
                    },
                    "Destroys an object (a scene object with its components and children) at the end of the frame; nil or destroyed: nothing.",
                    {"object"});

  // The world placement properties share the two helpers above. Setting eulerAngles builds a
  // quaternion and goes through setWorldRotation, so the degrees are taken as a world rotation
  // under a turned parent as well, not as localEulerAngles.
  lua.publish<SceneObject>("SceneObject", "An object in the scene: a hierarchy, a placement and components.")
      .base<Object>()
      .factory([](const std::string& name) { return SceneObject::create(name); },
               "SceneObject.New(name): a new active root object.", {"name"})
      .staticMethod("Find", [](const std::string& path) -> SceneObject* {
                      // Only the part before the first slash is looked up among the roots; the
                      // rest goes to findPath. For "a/b/c" that is the root "a", then "b/c" below
                      // it. Without a slash the position is npos, and substr(0, npos) yields the
                      // whole path as the root's name.
                      const auto slash = path.find('/');
                      SceneObject* root = Engine::current().find(path.substr(0, slash));
                      if (!root || slash == std::string::npos) return root;
                      return root->findPath(path.substr(slash + 1));
                    },
                    "An active root object by name, or by \"root/child/...\" path; nil when there is none.", {"path"})
      .property("activeSelf", [](const SceneObject& o) { return o.activeSelf(); }, "Its own active flag.")
      .property("activeInHierarchy", [](const SceneObject& o) { return o.activeInHierarchy(); },
                "Active itself and every parent active.")
      .method("SetActive", [](SceneObject& o, bool active) { o.setActive(active); },
              "Activates or deactivates it (components get their enable and disable calls).", {"active"})
      .property("layer", [](const SceneObject& o) { return o.layer(); }, [](SceneObject& o, int l) { o.setLayer(l); },
                "Its layer number.")
      .property("transform", [](SceneObject& o) -> Transform& { return o.transform(); },
                "Its placement relative to its parent (a live view).")
      .property("position", [](const SceneObject& o) { return o.position(); }, &setWorldPosition,
                "World position: the local positions of it and its parents added up.")
      .property("rotation", [](const SceneObject& o) { return o.rotation(); }, &setWorldRotation,
                "World rotation: its parents' local rotations composed with its own (set: stored as local).")
      .property("eulerAngles", [](const SceneObject& o) { return o.rotation().eulerAngles(); },
                [](SceneObject& o, Vec3 degrees) { setWorldRotation(o, Quaternion::euler(degrees)); },
                "World rotation as Euler angles in degrees, each read back in [0, 360).")
      .property("parent", [](const SceneObject& o) { return o.parent(); },
                [](SceneObject& o, SceneObject* p) { o.setParent(p); }, "Its parent, or nil for a root object.")
      .method("SetParent", [](SceneObject& o, SceneObject* p) { o.setParent(p); },
              "Moves it under another object (nil: to the root); never under its own descendant.", {"parent"})
      .property("childCount", [](const SceneObject& o) { return static_cast<int>(o.children().size()); },
                "How many children it has.")
      .method("GetChild", &childAt, "The child at an index from 1 to childCount; an error outside.", {"index"})
      .property("children", [](const SceneObject& o) {
                  // The list is a copy of weak handles, so a script can reparent or destroy
                  // children while it walks the list, and holding the list keeps no child alive.
                  // No child is filtered out, so its length equals childCount at that moment.
                  std::vector<Handle<SceneObject>> out;
                  for (const auto& c : o.children()) out.emplace_back(c);
                  return out;
                },
                "Its children, as a list made now.")
      .method("FindChild", [](const SceneObject& o, const std::string& name) { return o.findChild(name); },
              "A direct child by name, or nil.", {"name"})
      .method("Find", [](const SceneObject& o, const std::string& path) { return o.findPath(path); },
              "The object at a \"child/grandchild/...\" path below it, or nil.", {"path"})
      .method("AddComponent", &addNamed, "Adds a component of a published kind by type name and returns it.",
              {"type"})
      .method("GetComponent", [](const SceneObject& o, const std::string& type) { return componentNamed(o, type); },
              "Its first live component of that type name, or nil.", {"type"})
      .method("GetComponentInChildren",
              [](const SceneObject& o, const std::string& type) { return componentInChildren(o, type); },
              "The first live component of that type name on it or below it, or nil.", {"type"})
      .property("components", [](const SceneObject& o) {
                  // Also a copy of weak handles, but destroyed components are left out here, in
                  // line with what GetComponent finds.
                  std::vector<Handle<Component>> out;
                  for (const auto& c : o.components())
                    if (!c->isDestroyed()) out.emplace_back(c);
                  return out;
                },
                "Its live components, as a list made now.")
      .method("KeepAcrossLoads", [](SceneObject& o) { o.keepAcrossLoads(); },
              "Keeps its root object when the scene is replaced.")
      .property("keptAcrossLoads", [](const SceneObject& o) { return o.keptAcrossLoads(); },
                "Whether it is kept when the scene is replaced.");

  // The rotation is stored only as Euler angles; localRotation converts on each read and write.
  // Angles read after setting a quaternion can therefore differ from the numbers a script started
  // with and still mean the same rotation. The object hands out its transform by reference, so
  // writes through obj.transform change the object itself.
  lua.publish<Transform>("Transform", "The placement of a scene object relative to its parent (obj.transform).")
      .field("localPosition", &Transform::localPosition, "Position relative to the parent.")
      .field("localScale", &Transform::localScale, "Scale relative to the parent.")
      .field("localEulerAngles", &Transform::localEulerAngles, "Rotation as Euler angles in degrees.")
      .property("localRotation", [](const Transform& t) { return Quaternion::euler(t.localEulerAngles); },
                [](Transform& t, const Quaternion& q) { t.localEulerAngles = q.eulerAngles(); },
                "The same rotation as a quaternion.");

  lua.publish<Component>("Component", "A behaviour attached to a scene object; it can run routines and timed calls.")
      .base<Object>()
      .property("sceneObject", [](const Component& c) { return c.sceneObject(); }, "The object it is attached to.")
      .property("enabled", [](const Component& c) { return c.enabled(); }, [](Component& c, bool e) { c.setEnabled(e); },
                "Whether it gets its per-frame calls.")
      .property("isActiveAndEnabled", [](const Component& c) { return c.isActiveAndEnabled(); },
                "Enabled and its object active in the hierarchy.")
      .method("GetComponent", [](const Component& c, const std::string& type) {
                // A component with no scene object gives nil here, since componentNamed takes a
                // reference and needs a real object.
                return c.sceneObject() ? componentNamed(*c.sceneObject(), type) : nullptr;
              },
              "The first live component of that type name on its object, or nil.", {"type"})
      .method("StartRoutine", [](Component& c, lua::LuaFunction body) { return c.startRoutine(lua::luaRoutine(std::move(body))); },
              "Runs a function as a routine on this component (see WaitForSeconds); returns its id.", {"body"})
      .method("StopRoutine", [](Component& c, RoutineId id) { c.stopRoutine(id); }, "Ends a routine by id.", {"id"})
      .method("StopAllRoutines", [](Component& c) { c.stopAllRoutines(); }, "Ends every routine of this component.")
      .method("Invoke", [](Component& c, std::function<void()> call, double delay) { c.invoke(std::move(call), delay); },
              "Calls a function once after some seconds of game time (while the component lives).", {"call", "delay"})
      .method("InvokeRepeating",
              [](Component& c, std::function<void()> call, double delay, double interval) {
                // The delay comes before the first call only: a delay of 2 and an interval of 5
                // give calls at about 2, 7 and 12 seconds.
                c.invokeRepeating(std::move(call), delay, interval);
              },
              "Calls a function after a delay, then every interval seconds.", {"call", "delay", "interval"})
      .method("CancelInvokes", [](Component& c) { c.cancelInvokes(); }, "Cancels its timed calls.");
}

}  // namespace engine
