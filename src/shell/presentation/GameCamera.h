#pragma once
// The scene camera's fit: on its first frame it widens the orthographic camera so the whole
// design width (11.36 world units, 1136 pixels at 100 per unit) is visible, then notes the
// visible world size of the main camera.

#include "engine/core/Math.h"
#include "engine/core/TypeName.h"
#include "shell/core/Singleton.h"

namespace shell {

class GameCamera : public Singleton<GameCamera> {
  ENGINE_TYPE_NAME("GameCamera")

 public:
  engine::Vec2 screenSize;  // visible width and height of the main camera in world units; (0, 0) until computed
  float devHeight = 6.4f;
  float devWidth = 11.36f;
  float width = 0;
  float height = 0;

  engine::Vec2 GetScreenSize() const { return screenSize; }
  // Reads the main camera's visible area into width, height and screenSize.
  void SetBasicValues();
  // Widens this object's orthographic camera, when needed, so the design width is visible
  // (`baseSize`: its orthographic size before any widening; 0 keeps the current one), then
  // SetBasicValues. A host calls it again when the screen changes size.
  void FitCamera(float baseSize = 0);

 protected:
  void onStart() override;
};

}  // namespace shell
