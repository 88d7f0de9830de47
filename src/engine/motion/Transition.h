#pragma once
// A full-screen transition effect: what it looks like (its kind and settings) and where it is
// in time. Every effect first hides the screen, is then fully covered for a moment (or a held
// while), and then reveals it again:
//
//   covering ──> covered (the obscured moment; held for the effect's hold time) ──> revealing ──> done
//
// Effects that work on a picture of the screen (slices, ripple, doorway, wind) cover it at
// once, at their start, and spend their whole duration revealing. The others (fade,
// pixelate, blur, squares, image mask) spend half their duration covering and half
// revealing. Drawing is not done here: a renderer reads kind(), settings and amount().

#include <memory>
#include <string>
#include <variant>

#include "engine/core/Math.h"
#include "engine/motion/Ease.h"

namespace engine {
class Shader;
class Texture;
}  // namespace engine

namespace engine::motion {

enum class TransitionKind {
  Fade, VerticalSlices, TriangleSlices, Pixelate, Blur, Squares, Ripple, Doorway, Wind, ImageMask,
};
inline constexpr int kTransitionKindCount = static_cast<int>(TransitionKind::ImageMask) + 1;
const char* transitionName(TransitionKind kind);

// How the pixelated picture leaves at the end of a pixelate effect.
enum class PixelateFinalScale { ToPoint = 0, Zoom = 1, Horizontal = 2, Vertical = 3 };

struct FadeSettings {
  double duration = 1.0;
  double fadedDelay = 0;                  // held while fully faded
  Color fadeToColor{0, 0, 0, 1};
};
struct SlicesSettings {  // vertical and triangle slices
  double duration = 1.0;
  int divisions = 5;
};
struct PixelateSettings {
  double duration = 1.0;
  float pixelateMin = 1;                  // pixel size at the start and end
  float pixelateMax = 40;                 // pixel size while covered
  double delay = 0;                       // held while covered
  PixelateFinalScale finalScale = PixelateFinalScale::Zoom;
};
struct BlurSettings {
  double duration = 1.0;
  float blurMin = 0;
  float blurMax = 10;
};
struct SquaresSettings {
  double duration = 1.0;
  Vec2 squareSize{13, 9};                 // squares across and down
  float smoothness = 0.5f;
  Color squareColor{0, 0, 0, 1};
  double delay = 0;                       // held while covered
};
struct RippleSettings {
  double duration = 1.5;
  float amplitude = 100;
  float speed = 50;
};
struct DoorwaySettings {
  double duration = 1.0;
  float perspective = 1.5f;
  float depth = 3;
  bool runEffectInReverse = false;        // the doors close instead of opening
};
struct WindSettings {
  double duration = 1.0;
  float size = 0.3f;
  Ease curve = Ease::Linear;              // how the wind's front moves across the screen
  int segments = 100;                     // strips the picture is blown away in
};
struct ImageMaskSettings {
  double duration = 1.0;
  // The shape the screen shows through, shrinking while it is covered; none: the frame's rectangle.
  std::shared_ptr<Texture> maskTexture;
  Color backgroundColor{0, 0, 0, 1};      // the colour shown around the mask
};

using TransitionSettings = std::variant<FadeSettings, SlicesSettings, PixelateSettings, BlurSettings, SquaresSettings,
                                        RippleSettings, DoorwaySettings, WindSettings, ImageMaskSettings>;

enum class TransitionPhase { Waiting, Covering, Covered, Revealing, Done };
const char* phaseName(TransitionPhase phase);

class Transition {
 public:
  // Settings of the wrong family for the kind, or out of range (a negative duration, fewer
  // than one division), are replaced by defaults with a warning.
  Transition(TransitionKind kind, TransitionSettings settings, std::shared_ptr<Shader> shader = nullptr);
  // The kind with its default settings.
  explicit Transition(TransitionKind kind);

  TransitionKind kind() const { return kind_; }
  const char* name() const { return transitionName(kind_); }
  const TransitionSettings& settings() const { return settings_; }
  template <class S>
  const S& settingsAs() const {
    return std::get<S>(settings_);
  }
  const std::shared_ptr<Shader>& shader() const { return shader_; }

  // Seconds: covering, then held covered, then revealing.
  double coverTime() const { return cover_; }
  double holdTime() const { return hold_; }
  double revealTime() const { return reveal_; }
  double totalTime() const { return cover_ + hold_ + reveal_; }
  // Progress (0..1) at which the screen is first covered, and at which revealing begins.
  double coveredAt() const;
  double revealAt() const;

  TransitionPhase phase() const { return phase_; }
  double elapsed() const { return elapsed_; }
  double progress() const;
  bool covered() const { return phase_ == TransitionPhase::Covered; }
  bool done() const { return phase_ == TransitionPhase::Done; }
  // How much of the screen the effect hides: rises 0 -> 1 while covering, 1 while covered,
  // falls 1 -> 0 while revealing.
  float amount() const;

 private:
  friend class TransitionPlayer;
  void normalise();

  TransitionKind kind_;
  TransitionSettings settings_;
  std::shared_ptr<Shader> shader_;
  double cover_ = 0, hold_ = 0, reveal_ = 0;
  double elapsed_ = 0;
  TransitionPhase phase_ = TransitionPhase::Waiting;
};

using TransitionPtr = std::shared_ptr<Transition>;

}  // namespace engine::motion
