/*
 * Sets up the engine for booting, builds the boot screen and holds the small helpers that the
 * other boot stages share. onStart clears what an earlier game left, fixes the design size and
 * enters the flow at LoadLocalVersion; StartPatch later builds the panel, and InitGame wires it
 * and goes on to OnCheckLocalVersion. The stages talk to the player through SetTipPage and
 * confirmAction, which the confirm button runs. Click handlers hold only a handle to the scene and
 * look it up again when they fire, since the scene can be gone by then.
 */
#include "shell/boot/PatchScene.h"

#include <cmath>

#include "engine/assets/Font.h"
#include "shell/core/RequestSuccess.h"
#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/lua/LuaVm.h"
#include "engine/sdk/SessionAnalytics.h"
#include "engine/ui/Button.h"
#include "engine/ui/Config.h"
#include "engine/ui/Container.h"
#include "engine/ui/ElementFactory.h"
#include "engine/ui/FontRegistry.h"
#include "engine/ui/Loader.h"
#include "engine/ui/Packages.h"
#include "engine/ui/Root.h"
#include "shell/assetbundles/AssetBundleManager.h"
#include "shell/assetbundles/GameLoader.h"
#include "shell/boot/PatchSceneSupport.h"
#include "shell/core/BuildSettings.h"
#include "shell/presentation/VideoManager.h"

namespace shell {

using patchscene::number;

PatchScene::~PatchScene() {
  // The install's jobs report to this scene; a cancelled job never does.
  CancelInstallJobs();
  manifestJob_.cancel();
}

void PatchScene::onCreate() {
  persisUrl = engine::app().persistentDataPath();
  // A fresh environment from the game's VM owner: a boot flow that starts again starts clean.
  luaEnv = engine::lua::LuaVm::current().newEnvironment();
}

void PatchScene::onStart() {
  auto& app = engine::app();
  abManager = Quenrix::ABSystem::AssetBundleManager::Instance();
  app.setSleepTimeout(engine::Application::NeverSleep);
  // A restarted boot releases what the game had loaded.
  if (abManager) abManager->RemoveAll();
  // Bundles, UI packages and Lua garbage go first, because the sweep for unused assets can only
  // free what nothing refers to any more.
  engine::ui::Packages::removeAllPackages();
  if (luaEnv) luaEnv->fullGc();
  engine::Resources::unloadUnusedAssets();
  // Every UI loader made from now on takes its images from the bundles.
  engine::ui::ElementFactory::setLoaderFactory(&GameLoader::Create);

  AdJustLoadingImg();
  app.setTargetFrameRate(60);

  engine::ui::Config::setDefaultFont("MicrosoftYaHei");
  if (auto font = engine::Font::loadResource("FZZongYi-M05S"))
    engine::ui::FontRegistry::registerFont("FZZongYi-M05S", font);
  else
    engine::logWarning("[PatchScene] font \"FZZongYi-M05S\" is not in the built-in resources");

  auto& root = engine::ui::Root::instance();
  const float rootWidth = root.width(), rootHeight = root.height();
  // A root without height would divide by zero; ratio 1 leads to the standard width of 1136
  // instead.
  const float ratio = rootHeight > 0 ? rootWidth / rootHeight : 1.0f;
  designHeight = 640;
  designWidth = DesignWidthFor(ratio);
  abMode = true;
  fitScreen = engine::ui::FitMode::FitWidthAndSetMiddle;
  engine::logInfo(number(rootWidth));
  engine::logInfo(number(rootHeight));
  engine::logInfo("final design with " + std::to_string(designWidth));
  engine::logInfo("final design height " + std::to_string(designHeight));
  root.setContentScaleFactor(designWidth, designHeight);

  // The dependency files join the install's copy list, after "version", "manifest" and
  // "LuaPath.zip", before the first stage can start an install.
  copyFileList.insert(copyFileList.end(), dependFiles.begin(), dependFiles.end());
  LoadLocalVersion();
}

void PatchScene::onUpdate() { StepExtractProgress(); }

void PatchScene::onDestroy() {
  CancelInstallJobs();
  manifestJob_.cancel();
  // OnStartGame resets this timer once the game starts, so it may be null here.
  if (galleryTimer) galleryTimer->cancel();
}

int PatchScene::DesignWidthFor(float aspect) {
  // 1.775 is 1136 / 640, so narrower screens keep 1136. A 1280 x 720 screen has about 1.778 and
  // gets floor(1137.8) = 1137; an aspect of 2 gets 1280.
  return aspect <= 1.775f ? 1136 : static_cast<int>(std::floor(aspect * 640.0f));
}

engine::ui::Container* PatchScene::ui() const {
  auto* panel = uiPanel.get();
  return panel ? panel->ui() : nullptr;
}

void PatchScene::SetTipPage(int page) {
  // The controller is looked up in InitGame, so a page asked for before that is dropped with a
  // warning.
  if (!tipController) {
    engine::logWarning("[PatchScene] no \"tips_controller\" to show tip page " + std::to_string(page));
    return;
  }
  try {
    tipController->setSelectedIndex(page);
  } catch (const engine::IndexError& e) {
    engine::logError("[PatchScene] the boot screen has no tip page " + std::to_string(page) + ": " + e.what());
  }
}

bool PatchScene::TrySendWebRequest(const std::shared_ptr<engine::WebRequest>& webRequest,
                                   const std::string& requestName, const std::function<void()>& onSendFailed) {
  // On false, onSendFailed has already run, so a caller must not handle the failure a second time.
  // True only means the request started; its outcome is judged later by IsSuccess.
  try {
    webRequest->start();
    return true;
  } catch (const engine::InvalidOperationError& e) {
    engine::logError(requestName + " failed to start request: " + webRequest->url() + "\n" + e.what());
    if (onSendFailed) onSendFailed();
    return false;
  }
}

bool PatchScene::IsSuccess(const engine::WebRequest& request) { return IsRequestSuccess(request); }

void PatchScene::OnConfirmClick() {
  // A copy: the action may set the next one while it runs.
  auto action = confirmAction;
  // The action is not cleared, so another click runs it again unless it was replaced; with none
  // set, the click does nothing.
  if (action) action();
}

void PatchScene::StartPatch() {
  engine::ui::Packages::addPackage("PreloadAssets/UI/Patch");
  auto* object = engine::SceneObject::create("UIPanel");
  object->setLayer(5);
  auto* panel = object->addComponent<engine::ui::Panel>();
  // The panel fits by height, independently of fitScreen, which onStart set to fit the width.
  panel->setFitScreen(engine::ui::FitMode::FitHeightAndSetMiddle);
  panel->setPackageName("Patch");
  panel->setComponentName("Main");
  // A failed build does not stop the boot: InitGame checks for a missing screen and carries on to
  // the version check.
  if (!panel->createUI()) engine::logError("[PatchScene] the boot screen \"Patch\"/\"Main\" could not be built");
  uiPanel = panel;
  SetPatchUIHexie(true);
  InitGame();
}

void PatchScene::InitGame() {
  auto& app = engine::app();
  engine::logInfo(app.dataPath());
  engine::logInfo(app.persistentDataPath());
  engine::logInfo(app.streamingAssetsPath());

  auto* screen = ui();
  // Set before the closing call to OnCheckLocalVersion, so that later stages can show their tip
  // pages.
  tipController = screen ? screen->sharedController("tips_controller") : nullptr;
  if (screen) {
    auto* window = screen->childAs<engine::ui::Container>("tips_window");
    auto* button = window ? window->childAs<engine::ui::Button>("confirm_button") : nullptr;
    if (button) {
      engine::Handle<PatchScene> self(this);
      button->addClickHandler([self] {
        if (auto* me = self.get()) me->OnConfirmClick();
      });
    } else {
      engine::logError("[PatchScene] the boot screen has no \"tips_window/confirm_button\"");
    }
  }

  auto* loader = screen ? screen->childAs<engine::ui::Loader>("bg_loader") : nullptr;
  VideoManager::Instance()->PlayVideo("Patch", loader, nullptr, true, 50);

  if (auto gallery = screen ? screen->sharedController("gallery_controller") : nullptr) {
    // The timer must not keep the controller alive; once the screen is gone, its ticks do nothing.
    std::weak_ptr<engine::ui::Controller> weak = gallery;
    galleryTimer = engine::Timer::registerTimer(
        3.0,
        [weak] {
          auto controller = weak.lock();
          if (!controller) return;
          const int page = controller->selectedIndex();
          // Pages run 0, 1, 2 and back to 0, even if the controller has more. With two pages, page
          // 1 gives next = 2, which is out of range, so 0 is selected.
          const int next = page == 2 ? 0 : page + 1;
          controller->setSelectedIndex(next < controller->pageCount() ? next : 0);
        },
        {}, true, false, this);
  }

  std::string appId;
  if (BuildSettings::IsLoaded())
    appId = BuildSettings::Current()->talkingDataAppId;
  else
    engine::logWarning("[PatchScene] no build settings; the analytics session starts without an application id");
  auto& analytics = engine::SessionAnalytics::shared();
  analytics.setBackgroundSessionEnabled(true);
  // The channel comes from the version record, so the session starts with an empty one when no
  // version file was read.
  analytics.init(appId, cacheVersionConfig ? cacheVersionConfig->channel : std::string(), "");
  analytics.start();

  OnCheckLocalVersion();
}

// Enters the flow again from reading the packaged version, whereas CheckGame starts at the later
// installed-or-not check and keeps the version record already read.
void PatchScene::OnPatch() { LoadLocalVersion(); }

void PatchScene::CheckGame() { OnCheckLocalVersion(); }

}  // namespace shell
