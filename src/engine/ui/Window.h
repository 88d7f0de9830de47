#pragma once
// A window: a container shown above the rest of the UI (kept by the Root while showing).
// Its steps can be replaced by a subclass:
//   onInit()            once, at the first show
//   doShowAnimation()   at every show; the built-in one calls onShown()
//   doHideAnimation()   at hide(); the built-in one calls hideImmediately()
// A subclass that replaces the animations is responsible for what the built-in ones do.

#include <memory>

#include "engine/ui/Container.h"

namespace engine::ui {

class Window : public Container {
  ENGINE_TYPE_NAME("ui.Window")

 public:
  using Container::Container;

  // The tree the window shows, as its one child.
  Container* contentPane() const { return contentPane_.get(); }
  void setContentPane(std::shared_ptr<Container> pane);

  void show();
  void hide();              // only while showing
  void hideImmediately();   // takes the window off the screen now; calls onHide()
  bool isShowing() const { return showing_; }
  bool isInitialized() const { return initialized_; }
  // Runs onInit() if it has not run yet.
  void init();

 protected:
  virtual void onInit() {}
  virtual void doShowAnimation() { onShown(); }
  virtual void doHideAnimation() { hideImmediately(); }
  virtual void onShown() {}
  virtual void onHide() {}

 private:
  std::shared_ptr<Container> contentPane_;
  bool showing_ = false;
  bool initialized_ = false;
};

}  // namespace engine::ui
