/*
 * Holds one screen effect's settings and timing. The constructor has normalise repair the settings
 * and turn them into cover, hold and reveal lengths; the queries then work from those lengths, the
 * elapsed time and the phase. Nothing here moves time on: TransitionPlayer, a friend, writes the
 * phase and the elapsed time.
 */
#include "engine/motion/Transition.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "engine/core/Log.h"

namespace engine::motion {

namespace {

// Also decides which settings type belongs to which kind, since normalise compares the variant's
// index with the one returned here. A kind not listed would be held to FadeSettings.
TransitionSettings defaultsFor(TransitionKind kind) {
  switch (kind) {
    case TransitionKind::Fade: return FadeSettings{};
    case TransitionKind::VerticalSlices:
    case TransitionKind::TriangleSlices: return SlicesSettings{};
    case TransitionKind::Pixelate: return PixelateSettings{};
    case TransitionKind::Blur: return BlurSettings{};
    case TransitionKind::Squares: return SquaresSettings{};
    case TransitionKind::Ripple: return RippleSettings{};
    case TransitionKind::Doorway: return DoorwaySettings{};
    case TransitionKind::Wind: return WindSettings{};
    case TransitionKind::ImageMask: return ImageMaskSettings{};
  }
  return FadeSettings{};
}

// Effects drawn from a picture of the screen: it covers the screen from their first moment.
bool coversAtOnce(TransitionKind kind) {
  switch (kind) {
    case TransitionKind::VerticalSlices:
    case TransitionKind::TriangleSlices:
    case TransitionKind::Ripple:
    case TransitionKind::Doorway:
    case TransitionKind::Wind: return true;
    default: return false;
  }
}

// NaN fails the comparison, and infinity fails isfinite.
bool goodSeconds(double s) { return s >= 0 && std::isfinite(s); }

}  // namespace

const char* transitionName(TransitionKind kind) {
  // Must follow the enum's order. The array's size is fixed by the count, so a kind added without
  // a name would compile and yield a null pointer.
  static constexpr const char* names[kTransitionKindCount] = {
      "Fade", "VerticalSlices", "TriangleSlices", "Pixelate", "Blur", "Squares", "Ripple", "Doorway", "Wind", "ImageMask"};
  int i = static_cast<int>(kind);
  return i >= 0 && i < kTransitionKindCount ? names[i] : "Transition";
}

const char* phaseName(TransitionPhase phase) {
  switch (phase) {
    case TransitionPhase::Waiting: return "waiting";
    case TransitionPhase::Covering: return "covering";
    case TransitionPhase::Covered: return "covered";
    case TransitionPhase::Revealing: return "revealing";
    case TransitionPhase::Done: return "done";
  }
  return "?";
}

Transition::Transition(TransitionKind kind) : Transition(kind, defaultsFor(kind)) {}

Transition::Transition(TransitionKind kind, TransitionSettings settings, std::shared_ptr<Shader> shader)
    : kind_(kind), settings_(std::move(settings)), shader_(std::move(shader)) {
  normalise();
}

// Runs once, from the constructor, after the kind and settings are in place. It edits the settings
// where they stand, so settings() returns the repaired values.
void Transition::normalise() {
  const TransitionSettings defaults = defaultsFor(kind_);
  // Has to come before the visit below: std::get<S>(defaults) throws unless both variants hold the
  // same type.
  if (settings_.index() != defaults.index()) {
    logWarning(std::string("transition ") + name() + ": settings of another effect were given; the defaults are used");
    settings_ = defaults;
  }
  auto fix = [this](double& seconds, double fallback, const char* what) {
    if (goodSeconds(seconds)) return;
    logWarning(std::string("transition ") + name() + ": " + what + " must be a finite number of 0 or more seconds; " +
               std::to_string(seconds) + " is replaced by " + std::to_string(fallback));
    seconds = fallback;
  };
  // A number that is not finite cannot be drawn.
  auto finite = [this](float& value, float fallback, const char* what) {
    if (std::isfinite(value)) return;
    logWarning(std::string("transition ") + name() + ": " + what + " must be a finite number; " +
               std::to_string(value) + " is replaced by " + std::to_string(fallback));
    value = fallback;
  };
  double duration = 0;
  double hold = 0;
  std::visit(
      [&](auto& s) {
        using S = std::decay_t<decltype(s)>;
        const S& d = std::get<S>(defaults);
        fix(s.duration, d.duration, "the duration");
        duration = s.duration;
        if constexpr (std::is_same_v<S, FadeSettings>) {
          // The hold comes from the settings types that have a delay; for the others it stays 0.
          fix(s.fadedDelay, 0, "the faded delay");
          hold = s.fadedDelay;
        } else if constexpr (std::is_same_v<S, PixelateSettings> || std::is_same_v<S, SquaresSettings>) {
          fix(s.delay, 0, "the delay");
          hold = s.delay;
          if constexpr (std::is_same_v<S, PixelateSettings>) {
            finite(s.pixelateMin, d.pixelateMin, "the smallest pixel size");
            finite(s.pixelateMax, d.pixelateMax, "the largest pixel size");
          } else {
            finite(s.squareSize.x, d.squareSize.x, "the squares across");
            finite(s.squareSize.y, d.squareSize.y, "the squares down");
            finite(s.smoothness, d.smoothness, "the smoothness");
          }
        } else if constexpr (std::is_same_v<S, BlurSettings>) {
          finite(s.blurMin, d.blurMin, "the smallest blur");
          finite(s.blurMax, d.blurMax, "the largest blur");
        } else if constexpr (std::is_same_v<S, RippleSettings>) {
          finite(s.amplitude, d.amplitude, "the amplitude");
          finite(s.speed, d.speed, "the speed");
        } else if constexpr (std::is_same_v<S, DoorwaySettings>) {
          finite(s.perspective, d.perspective, "the perspective");
          finite(s.depth, d.depth, "the depth");
        } else if constexpr (std::is_same_v<S, SlicesSettings>) {
          if (s.divisions < 1) {
            logWarning(std::string("transition ") + name() + ": " + std::to_string(s.divisions) +
                       " divisions is too few; 1 is used");
            s.divisions = 1;
          }
        } else if constexpr (std::is_same_v<S, WindSettings>) {
          // Raised to at least 1 without a warning, unlike the divisions above.
          s.segments = std::max(1, s.segments);
          finite(s.size, d.size, "the wind's size");
        }
      },
      settings_);
  // The hold is added on top of the duration, not taken out of it. A fade of 1 second with a faded
  // delay of 0.5 covers for 0.5, holds for 0.5 and reveals for 0.5, 1.5 seconds in all. A ripple
  // of 1.5 seconds covers for 0 and reveals for 1.5.
  if (coversAtOnce(kind_)) {
    cover_ = 0;
    reveal_ = duration;
  } else {
    cover_ = duration / 2;
    reveal_ = duration / 2;
  }
  hold_ = hold;
}

double Transition::coveredAt() const {
  // A transition of no length has a total of 0, and the check avoids 0 / 0. For the 1.5 second
  // fade this gives 0.5 / 1.5, about 0.33, and revealAt gives about 0.67.
  double total = totalTime();
  return total > 0 ? cover_ / total : 0;
}

double Transition::revealAt() const {
  double total = totalTime();
  return total > 0 ? (cover_ + hold_) / total : 0;
}

double Transition::progress() const {
  // Tested before the total, so a transition of no length still reports 1 once it is done.
  if (phase_ == TransitionPhase::Done) return 1;
  double total = totalTime();
  return total > 0 ? std::clamp(elapsed_ / total, 0.0, 1.0) : 0;
}

// The phase picks the formula and the elapsed time only fills it in, so the two must be kept in
// step by whoever advances them.
float Transition::amount() const {
  switch (phase_) {
    case TransitionPhase::Waiting:
    case TransitionPhase::Done: return 0;
    case TransitionPhase::Covered: return 1;
    case TransitionPhase::Covering:
      // With no cover time there is nothing to ramp through, so the screen counts as hidden at
      // once.
      return cover_ > 0 ? static_cast<float>(std::clamp(elapsed_ / cover_, 0.0, 1.0)) : 1.0f;
    case TransitionPhase::Revealing: {
      if (reveal_ <= 0) return 0;
      // Time since revealing began. In the 1.5 second fade, 1.25 seconds elapsed gives 1.25 - 0.5
      // - 0.5 = 0.25, half of the 0.5 second reveal, so the amount is 0.5.
      double into = elapsed_ - cover_ - hold_;
      return static_cast<float>(1.0 - std::clamp(into / reveal_, 0.0, 1.0));
    }
  }
  return 0;
}

}  // namespace engine::motion
