/*
 * Runs queued screen transitions one at a time by turning each into a sorted list of time marks
 * and walking that list as time passes. start() queues a transition with its frame number;
 * update() takes the front one when nothing runs and has begin() build its marks. Each mark the
 * elapsed time has passed then goes to reach(), which changes the phase, writes the trace or calls
 * listeners. Because marks are walked in order, one long frame still goes through every phase and
 * event.
 */
#include "engine/motion/TransitionPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>

#include "engine/core/Engine.h"
#include "engine/motion/MotionDriver.h"
#include "engine/ui/Trace.h"

namespace engine::motion {

namespace {
// Tolerance in seconds for comparing mark times, so that rounding in q * total neither splits
// marks meant for one moment nor holds one back a frame.
constexpr double kSlack = 1e-9;
}

TransitionPlayer::TransitionPlayer(Engine& engine) : engine_(engine) {}

TransitionPlayer& TransitionPlayer::of(Engine& engine) {
  return engine.ensureService<TransitionPlayer>(engine);
}

TransitionPlayer& TransitionPlayer::current() { return of(Engine::current()); }

void TransitionPlayer::start(TransitionPtr transition) {
  if (!transition) return;
  // The phase lives in the transition itself and is not set back to Waiting here, so an object
  // that has begun is refused.
  if (transition->phase_ != TransitionPhase::Waiting) {
    logWarning(std::string("transition ") + transition->name() + " has already run; start a new one instead");
    return;
  }
  MotionDriver::ensure(engine_);
  waiting_.push_back({std::move(transition), engine_.time().frameCount});
}

TransitionPlayer::ListenerId TransitionPlayer::addObscuredListener(Listener listener) {
  obscured_.emplace_back(nextId_, std::move(listener));
  return nextId_++;
}

TransitionPlayer::ListenerId TransitionPlayer::addCompleteListener(Listener listener) {
  complete_.emplace_back(nextId_, std::move(listener));
  return nextId_++;
}

TransitionPlayer::ListenerId TransitionPlayer::addBeginListener(Listener listener) {
  begun_.emplace_back(nextId_, std::move(listener));
  return nextId_++;
}

// One counter numbers the listeners of all three lists, so an id is found without knowing its
// event; an unknown id removes nothing.
void TransitionPlayer::removeListener(ListenerId id) {
  std::erase_if(obscured_, [id](const auto& l) { return l.first == id; });
  std::erase_if(complete_, [id](const auto& l) { return l.first == id; });
  std::erase_if(begun_, [id](const auto& l) { return l.first == id; });
}

void TransitionPlayer::begin() {
  running_ = waiting_.front().transition;
  waiting_.pop_front();
  Transition& t = *running_;
  t.phase_ = TransitionPhase::Covering;
  t.elapsed_ = 0;
  const double total = t.totalTime();
  const double coverEnd = t.coverTime();
  const double revealStart = coverEnd + t.holdTime();
  marks_.clear();
  nextMark_ = 0;
  // An effect that covers at once has its covered mark at 0, which takes the place of the start
  // line.
  if (coverEnd > 0) marks_.push_back({0, MarkKind::Start, 0});
  marks_.push_back({coverEnd, MarkKind::Covered, t.coveredAt()});
  // A quarter that falls on the covered moment is left out, since that mark writes its own line.
  // With 0.5 s covering, no hold and 0.5 s revealing, 0.5 * 1 equals coverEnd, so just 0.25 and
  // 0.75 are added.
  if (total > 0)
    for (double q : {0.25, 0.5, 0.75})
      if (std::fabs(q * total - coverEnd) > kSlack) marks_.push_back({q * total, MarkKind::Quarter, q});
  marks_.push_back({revealStart, MarkKind::Reveal, t.revealAt()});
  marks_.push_back({total, MarkKind::End, 1});
  // At one moment: covered first, then the quarter line, then revealing begins, then the end.
  std::stable_sort(marks_.begin(), marks_.end(), [](const Mark& a, const Mark& b) {
    // Ties are settled by the order in which MarkKind declares its values, so reordering that enum
    // would change the order of phases and events.
    if (std::fabs(a.time - b.time) > kSlack) return a.time < b.time;
    return static_cast<int>(a.kind) < static_cast<int>(b.kind);
  });
}

void TransitionPlayer::trace(double progress, bool covered) const {
  if (!ui::Trace::enabled()) return;
  char value[48];
  std::snprintf(value, sizeof value, "%.2f covered=%s", progress, covered ? "true" : "false");
  ui::Trace::emit("transition", std::string(running_->name()) + " progress", value);
}

void TransitionPlayer::dispatch(const std::vector<std::pair<ListenerId, Listener>>& listeners, const Transition& t,
                                const char* what) {
  auto copy = listeners;  // a listener may add or remove listeners
  for (auto& [id, listener] : copy) {
    // Each call has its own guard, so a listener that throws does not keep the later ones from
    // hearing the event.
    try {
      listener(t);
    } catch (const std::exception& e) {
      engine_.log().exception(e.what(), std::string("in a transition's ") + what + " listener");
    } catch (...) {
      engine_.log().exception("unknown error", std::string("in a transition's ") + what + " listener");
    }
  }
}

void TransitionPlayer::reach(const Mark& mark) {
  Transition& t = *running_;
  switch (mark.kind) {
    case MarkKind::Start: trace(0, false); break;
    case MarkKind::Covered:
      t.phase_ = TransitionPhase::Covered;
      trace(mark.progress, true);
      dispatch(obscured_, t, "obscured");
      break;
    case MarkKind::Quarter: trace(mark.progress, t.covered()); break;
    case MarkKind::Reveal: t.phase_ = TransitionPhase::Revealing; break;
    case MarkKind::End:
      t.phase_ = TransitionPhase::Done;
      // The end mark can be reached up to kSlack early; this makes the elapsed time exact for the
      // complete listeners.
      t.elapsed_ = t.totalTime();
      trace(1, false);
      dispatch(complete_, t, "complete");
      break;
  }
}

void TransitionPlayer::update(double unscaledDelta) {
  if (!running_) {
    // Checking the front is enough, because entries are queued in the order of their frames.
    if (waiting_.empty() || waiting_.front().frame == engine_.time().frameCount) return;
    begin();
    dispatch(begun_, *running_, "begin");
  }
  TransitionPtr current = running_;  // listeners may start more; this one runs to its end here
  // A negative, infinite or NaN step counts as 0, yet marks at time 0 are still reached.
  double dt = unscaledDelta > 0 && std::isfinite(unscaledDelta) ? unscaledDelta : 0;
  current->elapsed_ = std::min(current->elapsed_ + dt, current->totalTime());
  while (nextMark_ < marks_.size() && marks_[nextMark_].time <= current->elapsed_ + kSlack) {
    const Mark mark = marks_[nextMark_++];
    reach(mark);
  }
  // running_ stays set while the complete listeners run, so busy() is still true for them and a
  // transition they start has to wait.
  if (current->done()) {
    running_.reset();
    marks_.clear();
    nextMark_ = 0;
  }
}

}  // namespace engine::motion
