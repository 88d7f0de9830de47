#pragma once
// What a game window's Lua object implements: the per-object life-cycle calls of a script
// node (awake, start, update, ondestroy) and the window's own steps. A Lua table is seen
// through it by the bridge (GameWindow_lua.cpp).

namespace shell {

class IGameWindowNode {
 public:
  virtual ~IGameWindowNode() = default;

  // The per-object node's life cycle.
  virtual void awake() = 0;
  virtual void start() = 0;
  virtual void update() = 0;
  virtual void ondestroy() = 0;

  // The window's steps.
  virtual void onInitOfWindow() = 0;
  virtual void doShowAnimationOfWindow() = 0;
  virtual void hide() = 0;
};

}  // namespace shell
