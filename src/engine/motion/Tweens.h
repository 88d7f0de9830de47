#pragma once
// The tween library's entry points: each starts one tween of one property and returns it, so
// settings can be chained on it (see Tween.h). Tweens run on the frame loop's game time and
// start at the next frame. A missing or destroyed target is logged and gives a tween that is
// already killed, so chained calls are harmless and no callback ever runs.
//
// Scene objects carry the transform: positions (world or local), rotations, scales. A world
// position is the sum of the parents' local positions in this engine.

#include <functional>
#include <string>

#include "engine/assets/Material.h"
#include "engine/core/Math.h"
#include "engine/motion/Tween.h"
#include "engine/motion/TweenService.h"
#include "engine/motion/Tweeners.h"

namespace engine {
class AudioSource;
class Camera;
class SceneObject;
namespace ui {
class Element;
}
}  // namespace engine

namespace engine::motion {

enum class Axis { X, Y, Z };

class Tweens {
 public:
  // ---- scene objects ---------------------------------------------------------------------
  static TweenPtr moveTo(SceneObject* object, Vec3 end, double duration, bool snapping = false);
  static TweenPtr localMoveTo(SceneObject* object, Vec3 end, double duration, bool snapping = false);
  static TweenPtr moveAxisTo(SceneObject* object, Axis axis, float end, double duration, bool snapping = false);
  static TweenPtr localMoveAxisTo(SceneObject* object, Axis axis, float end, double duration, bool snapping = false);
  static TweenPtr rotateTo(SceneObject* object, Vec3 angles, double duration, RotateMode mode = RotateMode::Fast);
  static TweenPtr localRotateTo(SceneObject* object, Vec3 angles, double duration, RotateMode mode = RotateMode::Fast);
  static TweenPtr rotateTo(SceneObject* object, Quaternion end, double duration);
  static TweenPtr localRotateTo(SceneObject* object, Quaternion end, double duration);
  static TweenPtr scaleTo(SceneObject* object, Vec3 end, double duration);
  static TweenPtr scaleTo(SceneObject* object, float end, double duration);
  static TweenPtr scaleAxisTo(SceneObject* object, Axis axis, float end, double duration);

  // Around the start value, ending where they began (local position, angles, scale).
  static TweenPtr punchPosition(SceneObject* object, Vec3 punch, double duration, int vibrato = 10,
                                float elasticity = 1, bool snapping = false);
  static TweenPtr punchRotation(SceneObject* object, Vec3 punch, double duration, int vibrato = 10,
                                float elasticity = 1);
  static TweenPtr punchScale(SceneObject* object, Vec3 punch, double duration, int vibrato = 10, float elasticity = 1);
  static TweenPtr shakePosition(SceneObject* object, double duration, Vec3 strength, int vibrato = 10,
                                float randomness = 90, bool snapping = false, bool fadeOut = true);
  static TweenPtr shakeRotation(SceneObject* object, double duration, Vec3 strength, int vibrato = 10,
                                float randomness = 90, bool fadeOut = true);
  static TweenPtr shakeScale(SceneObject* object, double duration, Vec3 strength, int vibrato = 10,
                             float randomness = 90, bool fadeOut = true);

  // Blendable: they add their change to the value as it is, so several of them combine.
  static TweenPtr moveBy(SceneObject* object, Vec3 by, double duration, bool snapping = false);
  static TweenPtr localMoveBy(SceneObject* object, Vec3 by, double duration, bool snapping = false);
  static TweenPtr rotateBy(SceneObject* object, Vec3 by, double duration, RotateMode mode = RotateMode::Fast);
  static TweenPtr localRotateBy(SceneObject* object, Vec3 by, double duration, RotateMode mode = RotateMode::Fast);
  static TweenPtr scaleBy(SceneObject* object, Vec3 by, double duration);

  // ---- cameras ---------------------------------------------------------------------------
  static TweenPtr aspectTo(Camera* camera, float end, double duration);
  static TweenPtr farClipPlaneTo(Camera* camera, float end, double duration);
  static TweenPtr nearClipPlaneTo(Camera* camera, float end, double duration);
  static TweenPtr fieldOfViewTo(Camera* camera, float end, double duration);
  static TweenPtr orthographicSizeTo(Camera* camera, float end, double duration);
  static TweenPtr backgroundColorTo(Camera* camera, Color end, double duration);
  static TweenPtr pixelRectTo(Camera* camera, Rect end, double duration);
  static TweenPtr rectTo(Camera* camera, Rect end, double duration);

  // ---- materials -------------------------------------------------------------------------
  static TweenPtr colorTo(Material* material, Color end, double duration,
                          const std::string& property = Material::kMainColor);
  static TweenPtr blendColorTo(Material* material, Color end, double duration,
                               const std::string& property = Material::kMainColor);
  static TweenPtr fadeTo(Material* material, float alpha, double duration,
                         const std::string& property = Material::kMainColor);
  static TweenPtr floatTo(Material* material, float end, double duration, const std::string& property);
  static TweenPtr offsetTo(Material* material, Vec2 end, double duration,
                           const std::string& property = Material::kMainTexture);
  static TweenPtr tilingTo(Material* material, Vec2 end, double duration,
                           const std::string& property = Material::kMainTexture);
  static TweenPtr vectorTo(Material* material, Vec4 end, double duration, const std::string& property);

  // ---- audio sources ---------------------------------------------------------------------
  static TweenPtr volumeTo(AudioSource* source, float end, double duration);
  static TweenPtr pitchTo(AudioSource* source, float end, double duration);

  // ---- UI elements (UI units, relative to the parent) -----------------------------------
  static TweenPtr positionTo(ui::Element* element, Vec2 end, double duration, bool snapping = false);
  static TweenPtr sizeTo(ui::Element* element, Vec2 end, double duration, bool snapping = false);
  static TweenPtr scaleTo(ui::Element* element, Vec2 end, double duration);

  // ---- anything with a getter and a setter ----------------------------------------------
  // V: float, Vec2, Vec3, Vec4, Color or Rect. With a target, the tween ends (killed) when
  // the target is destroyed; the getter and setter must not outlive what they touch.
  template <class V>
  static TweenPtr to(std::function<V()> get, std::function<void(const V&)> set, V end, double duration,
                     Object* target = nullptr, bool snapping = false) {
    if (!get || !set) return missing("a value without a getter or setter");
    return TweenService::current().add(
        std::make_shared<ValueTween<V>>(target, std::move(get), std::move(set), end, duration, snapping));
  }

  // A tween that has been killed, with an error naming what was missing.
  static TweenPtr missing(const std::string& what);
};

}  // namespace engine::motion
