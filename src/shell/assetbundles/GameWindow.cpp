#include "shell/assetbundles/GameWindow.h"

namespace shell {

GameWindow::GameWindow(std::shared_ptr<IGameWindowNode> node) : gameWindowNode(std::move(node)) {}

// Without a node there is nobody to run the step; the window then stays as it is.
void GameWindow::onInit() {
  if (gameWindowNode) gameWindowNode->onInitOfWindow();
}

void GameWindow::doShowAnimation() {
  if (gameWindowNode) gameWindowNode->doShowAnimationOfWindow();
}

void GameWindow::doHideAnimation() {
  if (gameWindowNode) gameWindowNode->hide();
}

}  // namespace shell
