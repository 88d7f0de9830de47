/*
 * Fits the camera to the design width once at start and measures what the main camera then shows.
 * The fit works on the camera of this component's object, while the measurement reads the engine's
 * main camera. Measuring comes last, because its result depends on the orthographic size just set.
 */
#include "shell/presentation/GameCamera.h"

#include <cmath>
#include <sstream>

#include "engine/assets/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/media/SoundManager.h"

namespace shell {

namespace {
std::string number(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}
}  // namespace

void GameCamera::onStart() {
  auto& app = engine::app();
  engine::logInfo("screenHeight = " + std::to_string(app.screenHeight()));
  engine::logInfo("devHeight = " + number(devHeight));
  FitCamera();
  engine::SoundManager::initialize();
}

void GameCamera::FitCamera(float baseSize) {
  auto& app = engine::app();
  auto* camera = sceneObject() ? sceneObject()->getComponent<engine::Camera>() : nullptr;
  if (!camera) {
    engine::logWarning("[GameCamera] no camera on " + (sceneObject() ? sceneObject()->name() : std::string("?")) +
                       "; the design width is not fitted");
  } else {
    // The step below only ever enlarges the size, so a caller refitting after a screen change
    // passes the unwidened size to let the view shrink again.
    if (baseSize > 0) camera->setOrthographicSize(baseSize);
    const float aspect = app.screenHeight() > 0 ? static_cast<float>(app.screenWidth()) / app.screenHeight() : 1.0f;
    const float cameraWidth = 2.0f * camera->orthographicSize() * aspect;
    engine::logInfo("cameraWidth = " + number(cameraWidth));
    if (cameraWidth < devWidth) {
      // At 960x640 the aspect is 1.5; size 3.2 shows 9.6 units, under 11.36, so the size becomes
      // 11.36 / 3, about 3.79.
      camera->setOrthographicSize(devWidth / (aspect * 2.0f));
      engine::logInfo("new orthographicSize = " + number(camera->orthographicSize()));
    }
  }
  SetBasicValues();
}

void GameCamera::SetBasicValues() {
  auto* camera = engine::Camera::main();
  if (!camera || !camera->sceneObject()) {
    engine::logWarning("[GameCamera] no main camera; the screen size stays (0, 0)");
    return;
  }
  const engine::Vec3 position = camera->sceneObject()->position();
  // Viewport (1, 1) is the upper right corner, so its offset from the camera is half the visible
  // size.
  const engine::Vec3 corner = camera->viewportToWorldPoint({1.0f, 1.0f, std::fabs(position.z)});
  width = 2.0f * (corner.x - position.x);
  height = 2.0f * (corner.y - position.y);
  screenSize = {width, height};
}

}  // namespace shell
