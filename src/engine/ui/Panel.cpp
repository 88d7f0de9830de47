/*
 * Owns one component tree for a scene object and fits it to the root's size. configure() supplies
 * the names and the fit mode, onStart() or a direct createUI() call builds the tree, and
 * onDestroy() disposes of it. The fit is computed at creation and when setFitScreen() is called;
 * configure() only stores the mode, so it belongs before creation.
 */
#include "engine/ui/Panel.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Packages.h"
#include "engine/ui/Root.h"

namespace engine::ui {

void Panel::setFitScreen(FitMode mode) {
  fitScreen_ = mode;
  if (ui_) applyFit();
}

Container* Panel::createUI() {
  // Later calls return the existing tree, even if the names have changed since. A failed creation
  // leaves ui_ null, so the next call tries again.
  if (ui_) return ui_.get();
  if (packageName_.empty() || componentName_.empty()) {
    logError("UI panel on " + (sceneObject() ? sceneObject()->name() : std::string("nothing")) +
             ": package name and component name must be set before its UI is created");
    return nullptr;
  }
  ui_ = Packages::createObject(packageName_, componentName_);
  if (ui_) applyFit();
  return ui_.get();
}

void Panel::applyFit() {
  if (!ui_) return;
  auto& root = Root::instance();
  float rw = root.width(), rh = root.height();
  float w = ui_->width(), h = ui_->height();
  switch (fitScreen_) {
    case FitMode::None:
      ui_->setScale(1, 1);
      ui_->setPosition(0, 0);
      break;
    case FitMode::FitSize:
      ui_->setScale(1, 1);
      ui_->setPosition(0, 0);
      ui_->setSize(rw, rh);
      break;
    case FitMode::FitWidthAndSetMiddle:
    case FitMode::FitHeightAndSetMiddle: {
      if (w <= 0 || h <= 0) {  // nothing to keep the proportions of
        ui_->setSize(rw, rh);
        ui_->setPosition(0, 0);
        break;
      }
      // With a 1280x720 root and a 640x480 component, fitting the width gives s = 2 and y = (720 -
      // 960) / 2 = -120, overflowing equally above and below; fitting the height gives s = 1.5 and
      // x = (1280 - 960) / 2 = 160.
      float s = fitScreen_ == FitMode::FitWidthAndSetMiddle ? rw / w : rh / h;
      ui_->setScale(s, s);
      ui_->setPosition((rw - w * s) / 2, (rh - h * s) / 2);
      break;
    }
  }
}

void Panel::configure(const nlohmann::json& fields) {
  if (!fields.is_object()) return;
  if (auto it = fields.find("packageName"); it != fields.end() && it->is_string()) packageName_ = it->get<std::string>();
  if (auto it = fields.find("componentName"); it != fields.end() && it->is_string())
    componentName_ = it->get<std::string>();
  if (auto it = fields.find("fitScreen"); it != fields.end()) {
    // The type is tested first because get<int>() throws on a non-number such as a string.
    if (it->is_number_integer() && it->get<int>() >= 0 && it->get<int>() <= 3)
      fitScreen_ = static_cast<FitMode>(it->get<int>());
    else
      logWarning("UI panel: \"fitScreen\" must be 0 to 3; kept " + std::to_string(static_cast<int>(fitScreen_)));
  }
}

void Panel::onStart() {
  // Testing the names here keeps a panel without them quiet at start, where createUI() would log
  // an error.
  if (!ui_ && !packageName_.empty() && !componentName_.empty()) createUI();
}

void Panel::onDestroy() {
  // reset() drops only the panel's own reference, so the tree is disposed of explicitly in case
  // others still share it.
  if (ui_) ui_->dispose();
  ui_.reset();
}

}  // namespace engine::ui
