#include "engine/ui/Window.h"

#include "engine/ui/Root.h"

namespace engine::ui {

void Window::setContentPane(std::shared_ptr<Container> pane) {
  if (contentPane_) removeChild(contentPane_.get());
  contentPane_ = std::move(pane);
  if (contentPane_) addChild(contentPane_);
}

void Window::init() {
  if (initialized_) return;
  initialized_ = true;
  onInit();
}

void Window::show() {
  if (showing_ || isDisposed()) return;
  showing_ = true;
  Root::instance().showWindow(std::static_pointer_cast<Window>(shared_from_this()));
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
