#pragma once
// The base of every long-lived service component. Singleton<T>::Instance() finds the one
// component of type T among the active objects, or creates it (from the template named by
// PrefabOf<T>, or on a new object named after the type), and hands it out.
//
// Once the instance has been destroyed, Instance() goes on returning the destroyed
// instance and never makes a new one: each service has one life per run. The destroyed
// instance's memory is kept, so calls on it are safe; its sceneObject() is null.

#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace shell {

// Names a template in the built-in resources from which a service is instantiated.
struct PrefabAttribute {
  PrefabAttribute() = default;
  explicit PrefabAttribute(const char* name) : Name(name) {}
  const char* Name = nullptr;
};

// Specialise to give a service type a template: template <> struct PrefabOf<X> { static PrefabAttribute get() { return PrefabAttribute("X"); } };
template <class T>
struct PrefabOf {
  static PrefabAttribute get() { return {}; }
};

// The full type name of T: T::FullTypeName when it has one (namespaced types), else T::TypeName.
template <class T>
std::string fullTypeName() {
  if constexpr (requires { T::FullTypeName; })
    return T::FullTypeName;
  else
    return T::TypeName;
}

template <class T>
class Singleton : public engine::Component {
 public:
  bool Persistent = false;

  static T* Instance() {
    if (!Instantiated()) CreateInstance();
    return state().instance.get();
  }
  static bool Instantiated() {
    const State* s = existingState();
    return s && s->instantiated;
  }
  static bool Destroyed() {
    const State* s = existingState();
    return s && s->destroyed;
  }

  // Does nothing; Singleton<T>::Instance()->Touch() brings the instance into existence.
  void Touch() {}

 protected:
  // The base creation callback; a service that overrides it calls this one.
  void onCreate() override {
    auto& s = state();
    if (engine::Object::isNull(s.instance.get())) {
      if (Persistent) {
        CreateInstance();
        if (sceneObject()) sceneObject()->keepAcrossLoads();
      }
      return;
    }
    if (Persistent && sceneObject()) sceneObject()->keepAcrossLoads();
    if (s.instance->instanceId() != instanceId() && sceneObject()) engine::destroy(sceneObject());
  }

  void onDestroy() override {
    auto& s = state();
    s.destroyed = true;
    s.instantiated = false;
  }

 private:
  // The service's one instance and its life, kept by the engine as one of its services, so
  // each engine (each test has its own) has its own and a nested engine leaves the outer
  // engine's instance alone.
  struct State {
    std::shared_ptr<T> instance;
    bool instantiated = false;
    bool destroyed = false;
  };

  // The current engine's state, made on first use; throws when no engine runs.
  static State& state() { return engine::Engine::current().ensureService<State>(); }
  // The same without making it: null when no engine runs or the service was never asked for.
  static const State* existingState() {
    auto* engine = engine::Engine::tryCurrent();
    return engine ? engine->service<State>() : nullptr;
  }

  static std::shared_ptr<T> shareOf(T* component) {
    return std::static_pointer_cast<T>(component->shared_from_this());
  }

  static void CreateInstance() {
    auto& s = state();
    if (s.destroyed) return;
    auto& engine = engine::Engine::current();
    const std::string typeName = fullTypeName<T>();
    auto found = engine.findComponents<T>();
    if (!found.empty()) {
      if (found.size() > 1) {
        engine::logWarning("There is more than one instance of Singleton of type \"" + typeName +
                           "\". Keeping the first one. Destroying the others.");
        for (std::size_t i = 1; i < found.size(); ++i) engine.destroy(found[i]->sceneObject());
      }
      s.instance = shareOf(found[0]);
      found[0]->sceneObject()->setActive(true);
    } else {
      PrefabAttribute prefab = PrefabOf<T>::get();
      engine::SceneObject* object = nullptr;
      std::string name;
      if (prefab.Name && *prefab.Name) {
        name = prefab.Name;
        auto description = engine.templates().load(name);
        if (description) object = engine.instantiate(*description);
        if (!object)
          throw engine::InvalidOperationError("the template \"" + name + "\" for the singleton of type \"" + typeName +
                                              "\" was not found in the built-in resources");
      } else {
        name = typeName;
        object = engine.createObject(name);
      }
      object->setName(name);
      if (engine::Object::isNull(s.instance.get())) {
        T* component = object->getComponent<T>();
        if (!component) component = object->addComponent<T>();
        s.instance = shareOf(component);
      }
    }
    s.instantiated = true;
    s.destroyed = false;
  }
};

}  // namespace shell
