#pragma once
// A UI toolkit window whose initialisation and show and hide animations are its Lua
// node's: they replace the toolkit's own steps entirely, so the node does whatever the
// toolkit does at the end of a show or hide (hideImmediately, for one).

#include <memory>

#include "engine/ui/Window.h"
#include "shell/assetbundles/IGameWindowNode.h"

namespace shell {

class GameWindow : public engine::ui::Window {
  ENGINE_TYPE_NAME("GameWindow")

 public:
  std::shared_ptr<IGameWindowNode> gameWindowNode;

  explicit GameWindow(std::shared_ptr<IGameWindowNode> node);

 protected:
  void onInit() override;
  void doShowAnimation() override;
  void doHideAnimation() override;
};

}  // namespace shell
