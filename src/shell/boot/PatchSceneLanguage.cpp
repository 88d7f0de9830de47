// The boot screen's language branch and font, its hexie look, and the loading picture.

#include "engine/assets/Resources.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Config.h"
#include "engine/ui/Container.h"
#include "engine/ui/Packages.h"
#include "shell/boot/PatchScene.h"
#include "shell/presentation/GameCamera.h"

namespace shell {

// Pairs a language code with its UI branch and default font. Any code outside 2 to 6 falls to the
// main branch, so the lookup has no failure case.
std::pair<std::string, std::string> PatchScene::LanguageBranch(int lanCode) {
  switch (lanCode) {
    case 2: return {"tc", "zihuncuizhukaishu"};
    case 3: return {"en", "zihuncuizhukaishu"};
    case 4: return {"rus", "RUS_KOR"};
    case 5: return {"vn", "zihuncuizhukaishu"};
    case 6: return {"kor", "RUS_KOR"};
    default: return {std::string(engine::ui::Packages::MainBranch), "zihuncuizhukaishu"};
  }
}

// Branch and font are set before StartPatch, so the patch flow begins with both already in place.
void PatchScene::SwitchLanguage(int lanCode) {
  auto [branch, font] = LanguageBranch(lanCode);
  engine::logInfo("[PatchScene] language " + std::to_string(lanCode) + ": branch " + branch + ", font " + font);
  engine::ui::Packages::setBranch(branch);
  engine::ui::Config::setDefaultFont(font);
  StartPatch();
}

void PatchScene::LoadLanguageXML(const std::string&) { StartPatch(); }

void PatchScene::SetPatchUIHexie(bool hexie) {
  auto* screen = ui();
  if (!screen) return;
  const int page = hexie ? 1 : 0;
  // A controller that is missing or has too few pages is left as it is: with one page, asking for
  // page 1 changes nothing.
  auto select = [page](engine::ui::Controller* controller) {
    if (controller && page < controller->pageCount()) controller->setSelectedIndex(page);
  };
  select(screen->controller("hexie_controller"));
  if (auto* bar = screen->childAs<engine::ui::Container>("download_bar")) select(bar->controller("hexie_controller"));
}

void PatchScene::AdJustLoadingImg() {
  auto* object = sceneObject();
  auto* renderer = LoadingSprite.get();
  if (renderer) {
    // The fit below is measured from the current scale, so a repeated call must start from one and
    // not from the last fit.
    object->transform().localScale = engine::Vec3::one();  // scaled again from its own size
  } else {
    auto texture = engine::Resources::loadTexture("PreloadAssets/loading_img");
    if (!texture) return;
    renderer = object->addComponent<engine::SpriteRenderer>();
    renderer->setSprite(engine::Sprite::create(
        texture, {0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())}, {0.5f, 0.5f},
        100.0f));
    LoadingSprite = renderer;
  }

  // A reference, so the assignment at the end changes the transform itself.
  auto& scale = object->transform().localScale;
  const engine::Vec3 size = renderer->bounds().size();
  const float w = scale.x * size.x * 100.0f, h = scale.y * size.y * 100.0f;
  const engine::Vec2 screen = Singleton<GameCamera>::Instance()->screenSize;
  const float sw = screen.x * 100.0f, sh = screen.y * 100.0f;
  // Zero sizes would make the divisions below meaningless.
  if (sw <= 0 || sh <= 0 || w <= 0 || h <= 0) {
    engine::logWarning("[PatchScene] the camera's screen size is not known yet; the loading picture keeps its size");
    return;
  }
  // Takes the larger of the two ratios, so the picture covers the screen and the excess hangs
  // over. A 1000 by 500 picture on a 2000 by 1500 screen compares 0.75 with 0.5, takes 1500 / 500
  // = 3 and becomes 3000 by 1500.
  const float e = sh / sw < h / w ? sw / w : sh / h;
  scale = {e * scale.x, e * scale.y, 1.0f};
}

}  // namespace shell
