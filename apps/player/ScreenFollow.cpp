#include "player/ScreenFollow.h"

#include "engine/core/Engine.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Root.h"
#include "shell/boot/PatchScene.h"
#include "shell/presentation/GameCamera.h"

namespace player {

void followScreenSize(engine::Engine& engine, int width, int height) {
  if (width <= 0 || height <= 0) return;
  auto& app = engine.app();
  if (app.screenWidth() == width && app.screenHeight() == height) return;
  app.setScreenSize(width, height);
  auto& root = engine::ui::Root::instance();
  const auto scenes = engine.findComponents<shell::PatchScene>();
  // The boot scene chose the design size for the first screen; it chooses again. Later
  // scenes (the game's) keep the design size they set.
  if (!scenes.empty() && root.hasDesignResolution()) {
    const int designWidth = shell::PatchScene::DesignWidthFor(static_cast<float>(width) / static_cast<float>(height));
    root.setContentScaleFactor(designWidth, root.designHeight());
    for (auto* scene : scenes) scene->designWidth = designWidth;
  }
  for (auto* camera : engine.findComponents<shell::GameCamera>()) camera->FitCamera(kBootOrthographicSize);
  for (auto* scene : scenes) scene->AdJustLoadingImg();
  for (auto* panel : engine.findComponents<engine::ui::Panel>()) panel->applyFit();
  engine.log().info("[player] screen " + std::to_string(width) + "x" + std::to_string(height));
}

}  // namespace player
