/*
 * Puts a looping video behind the scene by adding a player to the camera's own object, and keeps a
 * handle so the same player can be stopped and removed later.
 */
#include "shell/presentation/BatteMap.h"

#include "engine/assets/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "shell/presentation/GameCamera.h"

namespace shell {

void BatteMap::Paly(const std::string& url) {
  auto* cameraService = GameCamera::Instance();
  engine::SceneObject* host = cameraService ? cameraService->sceneObject() : nullptr;
  if (!host) {
    engine::logWarning("[BatteMap] no camera object to play \"" + url + "\" behind");
    return;
  }
  auto* player = host->addComponent<engine::VideoPlayer>();
  // The player is fully configured before play() is called, so it never starts with a missing
  // source or camera.
  player->setPlayOnAwake(false);
  player->setLooping(true);
  player->setRenderMode(engine::VideoPlayer::RenderMode::CameraFarPlane);
  player->setTargetCamera(host->getComponent<engine::Camera>());
  player->setUrl(url);
  player->play();
  videoPlayer = player;
}

void BatteMap::Dispose() {
  // The handle yields null once the player is destroyed, so a repeated Dispose does nothing.
  if (auto* player = videoPlayer.get()) {
    player->stop();
    engine::destroy(player);
  }
}

}  // namespace shell
