/*
 * Runs a window's steps and keeps its showing flag in line with the root's list. hide() only
 * starts the hide step; the window counts as showing until hideImmediately() runs.
 */
#include "engine/ui/Window.h"

#include "engine/core/Log.h"
#include "engine/ui/Root.h"

namespace engine::ui {

void Window::setContentPane(std::shared_ptr<Container> pane) {
  if (contentPane_) removeChild(contentPane_.get());
  contentPane_ = std::move(pane);
  if (contentPane_) addChild(contentPane_);
}

void Window::init() {
  if (initialized_) return;
  // Set before onInit(), so a call to init() or show() from inside it cannot run it twice.
  initialized_ = true;
  onInit();
}

void Window::show() {
  if (showing_ || isDisposed()) return;
  // Set first, so a nested show() returns at once.
  showing_ = true;
  // The root keeps showing windows alive; one not owned by a shared pointer is shown unkept.
  if (auto self = std::static_pointer_cast<Window>(weak_from_this().lock()))
    Root::instance().showWindow(std::move(self));
  else
    logWarning("UI window " + name() + " is not shared-owned; the root cannot keep it while it shows");
  setVisible(true);
  init();
  doShowAnimation();
}

void Window::hide() {
  if (showing_) doHideAnimation();
}

void Window::hideImmediately() {
  if (!showing_) return;
  showing_ = false;
  Root::instance().hideWindow(this);
  onHide();
}

}  // namespace engine::ui
