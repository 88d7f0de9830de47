#pragma once
// A component that shows one component of a UI package at its scene object. createUI()
// builds the tree (also done on the first frame when it was not called); the fit mode
// places it on the UI root. The tree is disposed with the panel.

#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/TypeName.h"
#include "engine/ui/Container.h"

namespace engine::ui {

enum class FitMode {
  None = 0,                   // as designed, at the top left
  FitSize = 1,                // stretched to the root's size
  FitWidthAndSetMiddle = 2,   // scaled so the width matches, centred vertically
  FitHeightAndSetMiddle = 3,  // scaled so the height matches, centred horizontally
};

class Panel : public engine::Component {
  ENGINE_TYPE_NAME("ui.Panel")

 public:
  const std::string& packageName() const { return packageName_; }
  void setPackageName(std::string name) { packageName_ = std::move(name); }
  const std::string& componentName() const { return componentName_; }
  void setComponentName(std::string name) { componentName_ = std::move(name); }
  FitMode fitScreen() const { return fitScreen_; }
  void setFitScreen(FitMode mode);

  // Builds the tree once; later calls return it. Null (logged) when the package or
  // component is unknown.
  Container* createUI();
  Container* ui() const { return ui_.get(); }
  std::shared_ptr<Container> sharedUI() const { return ui_; }
  // Places the tree on the root by the fit mode (createUI does it).
  void applyFit();

  // Template fields: "packageName", "componentName", "fitScreen" (0..3).
  void configure(const nlohmann::json& fields) override;

 protected:
  void onStart() override;
  void onDestroy() override;

 private:
  std::string packageName_;
  std::string componentName_;
  FitMode fitScreen_ = FitMode::None;
  std::shared_ptr<Container> ui_;
};

}  // namespace engine::ui
