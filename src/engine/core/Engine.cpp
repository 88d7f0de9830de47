/*
 * Drives one scene: step() advances the clocks and runs callbacks, timers, routines and repeating
 * calls, then frees what was destroyed. Shared pointers in roots_ and in each parent's children
 * own the objects, while behaviours_ and newBehaviours_ hold bare pointers, so flushDestroyed()
 * must purge those lists before it releases memory. Stopping, cancelling and destroying from a
 * callback only mark or queue, which keeps the lists steady while they are walked. Apart from the
 * posted tasks, which a mutex guards, the scene state is unlocked and belongs to the main thread.
 */
#include "engine/core/Engine.h"

#include <atomic>

#include "engine/core/Errors.h"
#include "engine/core/LogRouting.h"

namespace engine {

namespace {
Engine* g_current = nullptr;
std::atomic<std::uint64_t> g_serial{1};
}  // namespace

// previous_ must take g_current before the body overwrites it, because the destructor restores it.
// Engines therefore nest like a stack: the newest has to be destroyed first.
Engine::Engine() : serial_(g_serial.fetch_add(1)), previous_(g_current) {
  jobs_ = std::make_unique<JobService>(*this);
  g_current = this;
  setCurrentLog(&log_);
}

// This engine stays current until the last two steps, so callbacks in shutdown() and destructors
// of services can still reach it through current(). Jobs end before the services go, so running
// work does not outlive a service it uses.
Engine::~Engine() {
  shutdown();
  jobs_.reset();  // waits for running work; queued work is dropped
  services_.clear();
  g_current = previous_;
  setCurrentLog(previous_ ? &previous_->log_ : nullptr);
}

Engine& Engine::current() {
  if (!g_current) throw InvalidOperationError("no engine is running");
  return *g_current;
}

Engine* Engine::tryCurrent() { return g_current; }

void Engine::reportCallbackError(const char* what, Component* component, const char* message) {
  std::string where = std::string("in ") + (component ? component->typeName() : "?") + "." + what;
  engine::logFailure(message, where);
}

void Engine::logFailure(std::string_view message, std::string_view trace) {
  std::string key(message);
  // The zero byte keeps the two parts apart, so message "ab" with trace "c" and message "a" with
  // trace "bc" count as different failures.
  key += '\0';
  key += trace;
  const auto verdict = repeatedFailures_.note(key, message, time_.realtimeSinceStartup);
  if (verdict.writeInFull)
    log_.exception(message, trace);
  else if (verdict.repeat)
    log_.exception(*verdict.repeat);
}

void logFailure(std::string_view message, std::string_view trace) {
  if (auto* e = Engine::tryCurrent())
    e->logFailure(message, trace);
  else
    engine::log().exception(message, trace);
}

// ---- scene ------------------------------------------------------------------------------

SceneObject* Engine::createObject(std::string name) {
  auto object = std::make_shared<SceneObject>(std::move(name), this);
  roots_.push_back(object);
  return object.get();
}

void Engine::addRoot(std::shared_ptr<SceneObject> object) { roots_.push_back(std::move(object)); }

void Engine::removeRoot(SceneObject* object) {
  std::erase_if(roots_, [object](const auto& r) { return r.get() == object; });
}

SceneObject* Engine::find(std::string_view name) const {
  for (auto& root : roots_)
    if (root->name() == name && root->activeInHierarchy()) return root.get();
  return nullptr;
}

// Callbacks run later, in flushDestroyed(); until then the queued shared pointer keeps the object
// alive. A shared pointer must already own the object, since shared_from_this() throws otherwise.
void Engine::destroy(Object* object) {
  if (!object || object->isDestroyed()) return;
  if (auto* so = dynamic_cast<SceneObject*>(object)) {
    if (so->destroyQueued_) return;
    so->destroyQueued_ = true;
  } else if (auto* c = dynamic_cast<Component*>(object)) {
    if (c->destroyQueued_) return;
    c->destroyQueued_ = true;
  }
  destroyQueue_.push_back(object->shared_from_this());
}

SceneObject* Engine::instantiate(const Template& description, SceneObject* parent) {
  if (!description.is_object()) throw ArgumentError("template: not a JSON object");
  // Builds depth first: an object joins its parent, gets its components, then its children. Only
  // the top is forced inactive; children keep their own flag. A child with "active": false
  // therefore stays off when the final setActive(true) wakes the top.
  std::function<SceneObject*(const Template&, SceneObject*, bool)> build =
      [&](const Template& t, SceneObject* under, bool top) -> SceneObject* {
    auto object = std::make_shared<SceneObject>(t.value("name", std::string("Object")), this);
    SceneObject* raw = object.get();
    const bool active = t.value("active", true);
    raw->activeSelf_ = top ? false : active;  // callbacks wait until the whole tree exists
    raw->layer_ = t.value("layer", 0);
    if (under) {
      raw->parent_ = under;
      under->children_.push_back(object);
    } else {
      roots_.push_back(object);
    }
    if (auto it = t.find("components"); it != t.end() && it->is_array()) {
      for (auto& fields : *it) {
        std::string type = fields.value("type", std::string());
        auto component = componentTypes_.create(type);
        if (!component) throw ArgumentError("template '" + raw->name() + "': unknown component type '" + type + "'");
        // Fields are applied before attachment, so they are in place before onCreate can run;
        // configure() must not rely on sceneObject(), which is still null here.
        component->configure(fields);
        raw->attach(std::move(component));
      }
    }
    if (auto it = t.find("children"); it != t.end() && it->is_array())
      for (auto& child : *it) build(child, raw, false);
    return raw;
  };
  SceneObject* top = nullptr;
  try {
    top = build(description, parent, true);
  } catch (...) {
    // Leave nothing half-built behind.
    if (parent && !parent->children_.empty()) {
      auto orphan = parent->children_.back();
      parent->children_.pop_back();
      destroyNow(orphan.get());
    } else if (!parent && !roots_.empty()) {
      auto orphan = roots_.back();
      destroyNow(orphan.get());
    }
    std::erase_if(newBehaviours_, [](Component* c) { return c->isDestroyed(); });
    throw;
  }
  top->setActive(description.value("active", true));
  return top;
}

// Only roots present at this call are queued, so an object created later in the frame survives it.
// Several calls in one frame keep all their builders, which run in call order.
void Engine::loadScene(std::function<void()> build) {
  for (auto& root : roots_)
    if (!root->keptAcrossLoads()) destroy(root.get());
  sceneBuilds_.push_back(std::move(build));
}

// ---- components -------------------------------------------------------------------------

void Engine::registerComponent(Component* component) { newBehaviours_.push_back(component); }

// Each flag is set before its callback, so a nested activation cannot run it twice. The second
// test follows onCreate because that may disable the component or deactivate its object. owner_
// must be set.
void Engine::activateComponent(Component* c) {
  if (!c->created_) {
    c->created_ = true;
    guardedCall("onCreate", c, [c] { c->onCreate(); });
  }
  if (c->enabled_ && !c->enableCalled_ && !c->isDestroyed() && c->owner_->activeInHierarchy()) {
    c->enableCalled_ = true;
    guardedCall("onEnable", c, [c] { c->onEnable(); });
  }
}

void Engine::deactivateComponent(Component* c) {
  if (c->enableCalled_) {
    c->enableCalled_ = false;
    guardedCall("onDisable", c, [c] { c->onDisable(); });
  }
  stopRoutines(c);
}

void Engine::setApplicationPaused(bool paused) {
  if (paused_ == paused) return;
  paused_ = paused;
  for (std::size_t i = 0; i < behaviours_.size(); ++i) {
    Component* c = behaviours_[i];
    if (c->isDestroyed() || !c->created_) continue;
    guardedCall("onApplicationPause", c, [c, paused] { c->onApplicationPause(paused); });
  }
}

// ---- routines and repeating calls -------------------------------------------------------

RoutineId Engine::startRoutine(Component* owner, Routine routine) {
  if (!routine.valid()) return 0;
  if (!owner || !owner->isActiveAndEnabled()) {
    log_.error(std::string("a routine cannot start on ") + (owner ? owner->typeName() : "null") +
               " because its object is inactive or destroyed");
    return 0;
  }
  auto entry =
      std::make_unique<RoutineEntry>(RoutineEntry{Handle<Component>(owner), nextRoutineId_++, std::move(routine)});
  RoutineId id = entry->id;
  // The first step runs inside this call. A routine that ends or throws in it is never stored,
  // though its id is still returned.
  if (advanceRoutine(*entry, owner)) routines_.push_back(std::move(entry));
  return id;
}

bool Engine::advanceRoutine(RoutineEntry& entry, Component* owner) {
  entry.routine.resume();
  auto& promise = entry.routine.promise();
  if (promise.error) {
    try {
      std::rethrow_exception(promise.error);
    } catch (const std::exception& e) {
      reportCallbackError("routine", owner, e.what());
    } catch (...) {
      reportCallbackError("routine", owner, "unknown error");
    }
    return false;
  }
  if (entry.routine.done()) return false;
  if (promise.waitArmed) {
    promise.waitArmed = false;
    auto& w = promise.wait;
    // Deadlines are absolute and count from this step: a wait of 2 game seconds begun at 10.1 ends
    // in the first frame at or after 12.1.
    if (w.kind == RoutineWait::Kind::GameSeconds) w.deadline = time_.time + w.seconds;
    if (w.kind == RoutineWait::Kind::RealSeconds) w.deadline = time_.realtimeSinceStartup + w.seconds;
    entry.waitFrame = time_.frameCount;
  }
  return true;
}

// Only marks the entry; resumeRoutines() or flushDestroyed() erases it later, so a routine may
// stop itself or another while the list is being walked. An id belonging to another component is
// ignored.
void Engine::stopRoutine(Component* owner, RoutineId id) {
  for (auto& e : routines_)
    if (e->id == id && ownedBy(e->owner, owner)) e->stopped = true;
}

void Engine::stopRoutines(Component* owner) {
  for (auto& e : routines_)
    if (ownedBy(e->owner, owner)) e->stopped = true;
}

void Engine::resumeRoutines() {
  // Fixed before the loop: routines started by a resumed routine are appended past this count and
  // wait for the next frame.
  const std::size_t count = routines_.size();
  for (std::size_t i = 0; i < count; ++i) {
    RoutineEntry* e = routines_[i].get();
    if (e->stopped) continue;
    // Held for the step: the routine's own code may drop the last other owner.
    auto owner = e->owner.lockEvenIfDestroyed();
    if (!owner || owner->isDestroyed()) {
      e->stopped = true;
      continue;
    }
    auto& w = e->routine.promise().wait;
    bool ready = false;
    switch (w.kind) {
      // A routine started in onUpdate of frame 7 has waitFrame 7 and is checked here in that same
      // frame; the strict comparison holds it back until frame 8.
      case RoutineWait::Kind::NextFrame: ready = time_.frameCount > e->waitFrame; break;
      case RoutineWait::Kind::GameSeconds: ready = time_.time >= w.deadline; break;
      case RoutineWait::Kind::RealSeconds: ready = time_.realtimeSinceStartup >= w.deadline; break;
      case RoutineWait::Kind::Until:
        try {
          ready = !w.condition || w.condition();
        } catch (const std::exception& ex) {
          reportCallbackError("routine condition", owner.get(), ex.what());
          e->stopped = true;
        }
        break;
    }
    if (ready && !e->stopped && !advanceRoutine(*e, owner.get())) e->stopped = true;
  }
  std::erase_if(routines_, [](const auto& e) { return e->stopped; });
}

void Engine::addInvoke(Component* owner, std::function<void()> call, double delay, double interval) {
  Handle<Component> handle(owner);
  if (!handle) {
    // A destroyed owner's calls would end unrun anyway; one that no shared pointer owns could
    // go away unseen, so its calls are refused.
    if (!owner || !owner->isDestroyed())
      log_.error(std::string("a repeating call cannot be set on ") + (owner ? owner->typeName() : "null") +
                 " because no shared pointer owns it");
    return;
  }
  invokes_.push_back(std::make_unique<InvokeEntry>(
      InvokeEntry{std::move(handle), std::move(call), time_.time + delay, interval}));
}

void Engine::cancelInvokes(Component* owner) {
  for (auto& e : invokes_)
    if (ownedBy(e->owner, owner)) e->cancelled = true;
}

void Engine::runInvokes() {
  const std::size_t count = invokes_.size();
  for (std::size_t i = 0; i < count; ++i) {
    InvokeEntry* e = invokes_[i].get();
    if (e->cancelled) continue;
    auto owner = e->owner.lockEvenIfDestroyed();  // held for the call, as for routines
    if (!owner || owner->isDestroyed()) {
      e->cancelled = true;
      continue;
    }
    if (time_.time < e->due) continue;
    // Interval 1, due 5, time 5.2 gives due 6, which keeps the rhythm. At time 7.5, 6 has passed
    // too, so the next call is due at 8.5 and missed ones are dropped. A one-off stays in the list
    // until the loop ends, so its function object survives the call.
    if (e->interval > 0) {
      e->due += e->interval;
      if (e->due <= time_.time) e->due = time_.time + e->interval;
    } else {
      e->cancelled = true;
    }
    guardedCall("invoke", owner.get(), [e] { e->call(); });
  }
  std::erase_if(invokes_, [](const auto& e) { return e->cancelled; });
}

// ---- the frame --------------------------------------------------------------------------

void Engine::post(std::function<void()> task) {
  std::lock_guard lock(postedMutex_);
  posted_.push_back(std::move(task));
}

void Engine::runPosted() {
  std::vector<std::function<void()>> batch;
  {
    // Only the swap happens under the lock. Tasks run without it, so they may call post()
    // themselves without deadlock; what they post runs in the next frame.
    std::lock_guard lock(postedMutex_);
    batch.swap(posted_);
  }
  for (auto& task : batch) {
    try {
      task();
    } catch (const std::exception& e) {
      log_.exception(e.what(), "in a posted task");
    }
  }
}

// The whole list is scanned, not just the new entries, because a component may have been inactive
// when it was registered. Setting started_ first means an onStart that throws is not retried.
void Engine::startPending() {
  if (!newBehaviours_.empty()) {
    behaviours_.insert(behaviours_.end(), newBehaviours_.begin(), newBehaviours_.end());
    newBehaviours_.clear();
  }
  const std::size_t count = behaviours_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Component* c = behaviours_[i];
    if (c->started_ || !c->isActiveAndEnabled()) continue;
    c->started_ = true;
    guardedCall("onStart", c, [c] { c->onStart(); });
  }
}

void Engine::step(double delta, double realDelta) {
  log_.dispatchPending();
  runPosted();
  input_.beginFrame();

  time_.unscaledDeltaTime = delta;
  time_.deltaTime = delta * time_.timeScale;
  time_.time += time_.deltaTime;
  time_.unscaledTime += delta;
  time_.realtimeSinceStartup += realDelta;
  ++time_.frameCount;

  startPending();

  fixedAccumulator_ += time_.deltaTime;
  const double frameDelta = time_.deltaTime;
  // Left-over time carries over: with steps of 0.02, a frame of 0.05 runs two and leaves 0.01, and
  // the next 0.05 runs three. The small tolerance keeps rounding from delaying a step that is due.
  // A fixedDeltaTime of zero would never end the loop, hence the first test.
  while (time_.fixedDeltaTime > 0 && fixedAccumulator_ + 1e-9 >= time_.fixedDeltaTime) {
    fixedAccumulator_ -= time_.fixedDeltaTime;
    time_.fixedTime += time_.fixedDeltaTime;
    time_.inFixedStep = true;
    time_.deltaTime = time_.fixedDeltaTime;
    const std::size_t count = behaviours_.size();
    for (std::size_t i = 0; i < count; ++i) {
      Component* c = behaviours_[i];
      if (!c->started_ || !c->isActiveAndEnabled()) continue;
      guardedCall("onFixedUpdate", c, [c] { c->onFixedUpdate(); });
    }
    time_.inFixedStep = false;
    time_.deltaTime = frameDelta;
  }

  const std::size_t count = behaviours_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Component* c = behaviours_[i];
    if (!c->isActiveAndEnabled()) continue;
    // Reached by a component that became active after startPending(), for example one enabled in
    // another's onUpdate. It may switch itself off in onStart, hence the second check.
    if (!c->started_) {
      c->started_ = true;
      guardedCall("onStart", c, [c] { c->onStart(); });
      if (!c->isActiveAndEnabled()) continue;
    }
    guardedCall("onUpdate", c, [c] { c->onUpdate(); });
  }

  timers_.update(time_.deltaTime, realDelta);
  resumeRoutines();
  runInvokes();
  flushDestroyed();

  if (!sceneBuilds_.empty()) {
    // Objects queued by loadScene() are gone by now, as flushDestroyed() has run. Taking the list
    // out first means a loadScene() called by a builder waits for the end of the next frame.
    auto builds = std::move(sceneBuilds_);
    sceneBuilds_.clear();
    for (auto& build : builds) {
      try {
        build();
      } catch (const std::exception& e) {
        log_.exception(e.what(), "while building a scene");
      }
    }
  }
}

// ---- destruction ------------------------------------------------------------------------

void Engine::destroyComponentCallbacks(Component* c) {
  if (c->isDestroyed()) return;
  if (c->enableCalled_) {
    c->enableCalled_ = false;
    guardedCall("onDisable", c, [c] { c->onDisable(); });
  }
  stopRoutines(c);
  cancelInvokes(c);
  if (c->created_) guardedCall("onDestroy", c, [c] { c->onDestroy(); });
  c->markDestroyed();
}

void Engine::destroyNow(Object* object) {
  if (auto* so = dynamic_cast<SceneObject*>(object)) {
    if (so->isDestroyed()) return;
    std::vector<SceneObject*> subtree;
    so->collectSubtree(subtree);
    // All components of the subtree get their callbacks before any object is marked, so an
    // onDestroy can still use the objects around it.
    for (SceneObject* o : subtree)
      for (std::size_t i = 0; i < o->components_.size(); ++i) destroyComponentCallbacks(o->components_[i].get());
    for (SceneObject* o : subtree) {
      o->markDestroyed();
      for (auto& c : o->components_) c->owner_ = nullptr;  // a kept component never reaches freed objects
    }
    // This drops the owning pointer held by the parent or by roots_, so the caller must hold one
    // of its own, as flushDestroyed() does through its batch.
    if (so->parent_)
      std::erase_if(so->parent_->children_, [so](const auto& c) { return c.get() == so; });
    else
      removeRoot(so);
  } else if (auto* c = dynamic_cast<Component*>(object)) {
    SceneObject* owner = c->owner_;
    destroyComponentCallbacks(c);
    c->owner_ = nullptr;
    if (owner) std::erase_if(owner->components_, [c](const auto& x) { return x.get() == c; });
  } else if (object) {
    object->markDestroyed();
  }
}

void Engine::flushDestroyed() {
  if (destroyQueue_.empty()) return;
  // Callbacks may destroy more; everything queued during the flush goes in the same flush.
  std::vector<std::shared_ptr<Object>> keepAlive;
  while (!destroyQueue_.empty()) {
    auto batch = std::move(destroyQueue_);
    destroyQueue_.clear();
    for (auto& object : batch) {
      destroyNow(object.get());
      keepAlive.push_back(std::move(object));
    }
  }
  // These lists are purged while keepAlive still holds the memory, since the test reads through
  // bare pointers.
  auto gone = [](Component* c) { return c->isDestroyed(); };
  std::erase_if(behaviours_, gone);
  std::erase_if(newBehaviours_, gone);
  std::erase_if(routines_, [](const auto& e) { return e->stopped || !e->owner; });
  std::erase_if(invokes_, [](const auto& e) { return e->cancelled || !e->owner; });
  keepAlive.clear();  // memory goes now, unless someone still owns it
}

// destroy() only queues, so roots_ does not change while it is walked; the flush then removes the
// roots. Timers are cancelled afterwards, which also covers any that a last callback started.
void Engine::shutdown() {
  for (auto& root : roots_) destroy(root.get());
  flushDestroyed();
  timers_.cancelAll();
  routines_.clear();
  invokes_.clear();
  behaviours_.clear();
  newBehaviours_.clear();
}

}  // namespace engine
