#pragma once
// The one running screen transition of an engine. A transition started while another runs
// waits, and runs after the ones started before it. Two events: obscured (the screen is
// fully covered) and complete (the effect has ended); and, for whoever draws the effect,
// begun: the transition takes its first step, before its obscured moment (an effect that
// covers at once is obscured in that same step, so a still of the screen is taken here). Stepped by the motion driver on
// unscaled game time, so a time scale of 0 does not freeze the screen; a transition takes its
// first step in the frame after it was started, and the next waiting one starts in the frame
// after the previous one ended.
//
// With the UI trace on, each transition writes lines such as
//   ui transition Fade progress=0.50 covered=true
// at its start, at each quarter of its progress, at the obscured moment and at its end.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "engine/motion/Transition.h"

namespace engine {
class Engine;
}

namespace engine::motion {

class TransitionPlayer {
 public:
  using Listener = std::function<void(const Transition&)>;
  using ListenerId = std::uint64_t;

  static TransitionPlayer& of(Engine& engine);
  static TransitionPlayer& current();

  void start(TransitionPtr transition);

  // The running transition, or null.
  const TransitionPtr& running() const { return running_; }
  std::size_t waitingCount() const { return waiting_.size(); }
  bool busy() const { return running_ || !waiting_.empty(); }

  ListenerId addObscuredListener(Listener listener);
  ListenerId addCompleteListener(Listener listener);
  // Heard before every obscured and complete listener of the same transition.
  ListenerId addBeginListener(Listener listener);
  void removeListener(ListenerId id);

  // One frame of unscaled game time.
  void update(double unscaledDelta);

  explicit TransitionPlayer(Engine& engine);

 private:
  enum class MarkKind { Start, Covered, Quarter, Reveal, End };
  struct Mark {
    double time;
    MarkKind kind;
    double progress;  // the progress the trace line shows
  };
  void begin();
  void reach(const Mark& mark);
  void trace(double progress, bool covered) const;
  void dispatch(const std::vector<std::pair<ListenerId, Listener>>& listeners, const Transition& t, const char* what);

  Engine& engine_;
  TransitionPtr running_;
  struct Waiting {
    TransitionPtr transition;
    std::int64_t frame;  // the frame it was started in; it begins in a later one
  };
  std::deque<Waiting> waiting_;
  std::vector<Mark> marks_;
  std::size_t nextMark_ = 0;
  std::vector<std::pair<ListenerId, Listener>> obscured_;
  std::vector<std::pair<ListenerId, Listener>> complete_;
  std::vector<std::pair<ListenerId, Listener>> begun_;
  ListenerId nextId_ = 1;
};

}  // namespace engine::motion
