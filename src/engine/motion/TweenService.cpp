/*
 * Steps an engine's tweens in the order they are held, keeping the list steady while their
 * callbacks run. Tweens added during update() gather in added_ and join tweens_ after the loop;
 * killed ones stay in place, inactive, until update() erases them.
 */
#include "engine/motion/TweenService.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/motion/MotionDriver.h"

namespace engine::motion {

TweenService::TweenService(Engine& engine) : engine_(engine) {}

TweenService& TweenService::of(Engine& engine) {
  return engine.ensureService<TweenService>(engine);
}

TweenService& TweenService::current() { return of(Engine::current()); }

TweenPtr TweenService::add(TweenPtr tween) {
  if (!tween) return tween;
  MotionDriver::ensure(engine_);
  // A tween that is already killed is handed back but not kept.
  if (tween->isActive()) (updating_ ? added_ : tweens_).push_back({tween, engine_.time().frameCount});
  return tween;
}

void TweenService::update(double scaledDelta, double unscaledDelta) {
  updating_ = true;
  const std::int64_t frame = engine_.time().frameCount;
  const std::size_t count = tweens_.size();
  for (std::size_t i = 0; i < count; ++i) {
    // Added earlier in this same frame, so its first step waits for the next one.
    if (tweens_[i].frame == frame) continue;
    TweenPtr tween = tweens_[i].tween;  // a callback may kill every tween; hold this one
    tween->step(scaledDelta, unscaledDelta);
  }
  updating_ = false;
  std::erase_if(tweens_, [](const Entry& e) { return !e.tween->isActive(); });
  for (auto& e : added_)
    if (e.tween->isActive()) tweens_.push_back(std::move(e));
  added_.clear();
}

template <class Match>
int TweenService::killWhere(Match match, bool complete) {
  // Copies: a kill callback may add or kill tweens.
  std::vector<TweenPtr> all;
  for (const auto* list : {&tweens_, &added_})
    for (const auto& e : *list) all.push_back(e.tween);
  int killed = 0;
  for (auto& t : all) {
    // Activity is tested just before each kill, since the callbacks of an earlier one may have
    // killed this tween already; it is then not counted twice.
    if (!t->isActive() || !match(*t)) continue;
    t->kill(complete);
    ++killed;
  }
  return killed;
}

int TweenService::kill(const Object* target, bool complete) {
  // Tweens of plain values have no target, so null is turned away here and kills nothing.
  if (!target) return 0;
  return killWhere([target](const Tween& t) { return t.targets(target); }, complete);
}

int TweenService::kill(std::string_view id, bool complete) {
  return killWhere([id](const Tween& t) { return t.id() == id; }, complete);
}

int TweenService::killAll(bool complete) {
  return killWhere([](const Tween&) { return true; }, complete);
}

std::size_t TweenService::activeCount() const {
  // Both lists can hold killed tweens until update() next clears them, so their sizes alone would
  // count too many.
  auto active = [](const Entry& e) { return e.tween->isActive(); };
  return static_cast<std::size_t>(std::count_if(tweens_.begin(), tweens_.end(), active) +
                                  std::count_if(added_.begin(), added_.end(), active));
}

std::vector<TweenPtr> TweenService::tweensOf(const Object* target) const {
  std::vector<TweenPtr> out;
  for (const auto* list : {&tweens_, &added_})
    for (auto& e : *list)
      if (e.tween->isActive() && e.tween->targets(target)) out.push_back(e.tween);
  return out;
}

}  // namespace engine::motion
