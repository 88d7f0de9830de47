#pragma once
// The engine: one scene of objects and components, the clocks, timers, routines, the log,
// application services and the frame step that drives them all. One engine is current at a
// time (the newest one constructed); engine::Engine::current() reaches it from main-thread
// code that has no engine to hand (docs/engine-core.md says when). State that lives as long as
// an engine is one of its services, never a static of its own.
//
// A frame, in order: queued log messages and posted tasks; the key changes reported since the
// last frame are taken in; the clocks advance; onStart of
// new components; as many fixed-rate steps as game time requires; onUpdate; timers;
// routines and repeating calls; destruction of everything destroyed during the frame.

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Component.h"
#include "engine/core/Input.h"
#include "engine/core/JobService.h"
#include "engine/core/Log.h"
#include "engine/core/RepeatedMessages.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Template.h"
#include "engine/core/Time.h"
#include "engine/core/Timer.h"

namespace engine {

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The current engine; throws InvalidOperationError when none exists. Main thread only.
  static Engine& current();
  // The same, or null: for code that also runs without an engine.
  static Engine* tryCurrent();

  // Distinct for every engine made in this process: lock-free class-wide lists (the download
  // events) use it to notice a new engine, since services are for the main thread.
  std::uint64_t serial() const { return serial_; }

  Log& log() { return log_; }
  Time& time() { return time_; }
  Application& app() { return app_; }
  // Keys as this frame sees them; the host reports changes between frames.
  Input& input() { return input_; }
  TimerService& timers() { return timers_; }
  ComponentRegistry& componentTypes() { return componentTypes_; }
  TemplateStore& templates() { return templates_; }
  // Blocking work off the main thread, results handed back at a later frame.
  JobService& jobs() { return *jobs_; }

  // Services of other engine rooms and of the shell (settings store, UI root, each service
  // component's instance, ...), one per type; they go with the engine. Main thread only.
  template <class T>
  T* service() {
    auto it = services_.find(typeid(T));
    return it == services_.end() ? nullptr : std::any_cast<std::shared_ptr<T>&>(it->second).get();
  }
  template <class T>
  void setService(std::shared_ptr<T> service) {
    services_[typeid(T)] = std::move(service);
  }
  // The service of type T, made from `args` the first time it is asked for.
  template <class T, class... Args>
  T& ensureService(Args&&... args) {
    if (T* existing = service<T>()) return *existing;
    auto made = std::make_shared<T>(std::forward<Args>(args)...);
    T& ref = *made;
    setService(std::move(made));
    return ref;
  }

  // Scene.
  SceneObject* createObject(std::string name);
  const std::vector<std::shared_ptr<SceneObject>>& roots() const { return roots_; }
  SceneObject* find(std::string_view name) const;  // an active root object by name
  // Destroys the object (and its components and children) at the end of the frame.
  void destroy(Object* object);
  // Components of type T on objects active in the hierarchy, in scene order.
  template <class T>
  std::vector<T*> findComponents() const {
    std::vector<T*> out;
    for (auto& root : roots_) collectComponents<T>(root.get(), out);
    return out;
  }
  // A new root object built from a template; throws ArgumentError for an unknown component type.
  SceneObject* instantiate(const Template& description, SceneObject* parent = nullptr);
  // Replaces the scene: every root object not kept across loads is destroyed at the end of the
  // frame, then `build` runs to create the new scene's objects.
  void loadScene(std::function<void()> build);

  // Runs `task` on the main thread at the start of the next frame; any thread may call it.
  void post(std::function<void()> task);

  // One frame: `delta` seconds of unscaled game time and `realDelta` seconds of wall time.
  void step(double delta, double realDelta);
  void setApplicationPaused(bool paused);
  bool applicationPaused() const { return paused_; }
  // Destroys every object now, running their callbacks (the application ends).
  void shutdown();

  // Logs a failure at exception level. A failure that comes again with the same message and
  // trace (a callback failing every frame) is written once, then counted: one line
  // "repeated N times: <message>" at most once a second of real time.
  void logFailure(std::string_view message, std::string_view trace);

  // Runs a callback of a component, logging what escapes it.
  template <class F>
  static void guardedCall(const char* what, Component* component, F&& call) {
    try {
      call();
    } catch (const std::exception& e) {
      reportCallbackError(what, component, e.what());
    } catch (...) {
      reportCallbackError(what, component, "unknown error");
    }
  }

 private:
  // The life cycle steps that components and scene objects drive through their own calls
  // (attach, setActive, setParent, startRoutine, invoke, ...); not for anyone else.
  friend class Component;
  friend class SceneObject;
  void registerComponent(Component* component);
  void activateComponent(Component* component);    // onCreate if due, then onEnable if enabled
  void deactivateComponent(Component* component);  // onDisable if enabled; routines end
  RoutineId startRoutine(Component* owner, Routine routine);
  void stopRoutine(Component* owner, RoutineId id);
  void stopRoutines(Component* owner);
  void addInvoke(Component* owner, std::function<void()> call, double delay, double interval);
  void cancelInvokes(Component* owner);
  void removeRoot(SceneObject* object);
  void addRoot(std::shared_ptr<SceneObject> object);

  template <class T>
  static void collectComponents(SceneObject* object, std::vector<T*>& out) {
    if (!object->activeSelf() || object->isDestroyed()) return;
    for (auto& c : object->components())
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->isDestroyed()) out.push_back(t);
    for (auto& child : object->children()) collectComponents<T>(child.get(), out);
  }
  static void reportCallbackError(const char* what, Component* component, const char* message);

  // Owners are weak: an entry whose component is destroyed, or whose memory is gone (a
  // component that was never attached and has been released), ends without touching it.
  struct RoutineEntry {
    Handle<Component> owner;
    RoutineId id;
    Routine routine;
    std::int64_t waitFrame = 0;  // the frame in which the current wait began
    bool stopped = false;
  };
  struct InvokeEntry {
    Handle<Component> owner;
    std::function<void()> call;
    double due;
    double interval;  // 0: once
    bool cancelled = false;
  };

  void runPosted();
  void startPending();
  void resumeRoutines();
  void runInvokes();
  bool advanceRoutine(RoutineEntry& entry, Component* owner);  // false when the routine has ended
  // The entry's owner is `owner`, destroyed or not, while its memory lasts.
  static bool ownedBy(const Handle<Component>& entryOwner, const Component* owner) {
    return entryOwner.lockEvenIfDestroyed().get() == owner;
  }
  void flushDestroyed();
  void destroyNow(Object* object);
  void destroyComponentCallbacks(Component* c);

  std::uint64_t serial_;
  Engine* previous_;
  Log log_;
  Time time_;
  Application app_;
  Input input_;
  TimerService timers_;
  ComponentRegistry componentTypes_;
  TemplateStore templates_;
  std::unique_ptr<JobService> jobs_;
  std::unordered_map<std::type_index, std::any> services_;

  std::vector<std::shared_ptr<SceneObject>> roots_;
  std::vector<Component*> behaviours_;        // every live component, in creation order
  std::vector<Component*> newBehaviours_;     // created since the last frame began
  std::vector<std::shared_ptr<Object>> destroyQueue_;
  std::vector<std::function<void()>> sceneBuilds_;
  // Entries stay at one address while their code runs, even when that code starts more.
  std::vector<std::unique_ptr<RoutineEntry>> routines_;
  std::vector<std::unique_ptr<InvokeEntry>> invokes_;
  RoutineId nextRoutineId_ = 1;
  double fixedAccumulator_ = 0;
  bool paused_ = false;

  RepeatedMessages repeatedFailures_;

  std::mutex postedMutex_;  // guards posted_
  std::vector<std::function<void()>> posted_;
};

// Shortcuts for the current engine.
inline Time& time() { return Engine::current().time(); }
inline Application& app() { return Engine::current().app(); }
inline Input& input() { return Engine::current().input(); }
inline void destroy(Object* object) { Engine::current().destroy(object); }
// Engine::logFailure on the current engine; a plain exception line when none runs.
void logFailure(std::string_view message, std::string_view trace);

}  // namespace engine
