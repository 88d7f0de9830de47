#pragma once
// What a game window's Lua object implements: the per-object node's life-cycle calls
// (ILuaNode: awake, start, update, ondestroy) and the window's own steps. A Lua table is seen
// through it by the bridge (GameWindow_lua.cpp).

#include "shell/lua/ILuaNode.h"

namespace shell {

class IGameWindowNode : public ILuaNode {
 public:
  virtual void onInitOfWindow() = 0;
  virtual void doShowAnimationOfWindow() = 0;
  virtual void hide() = 0;
};

}  // namespace shell
