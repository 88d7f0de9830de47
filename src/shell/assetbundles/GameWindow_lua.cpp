// GameWindow and the IGameWindowNode interface for scripts: a window whose steps a Lua
// table implements.

#include <memory>

#include "engine/lua/Publish.h"
#include "engine/lua/TableInterface.h"
#include "engine/ui/Elements_lua.h"
#include "shell/assetbundles/GameWindow.h"
#include "shell/assetbundles/IGameWindowNode.h"

namespace shell {

namespace {

// A Lua table seen as a window node: the window's steps must be there (a missing one is a
// Lua error naming it); the node's life-cycle calls are optional, as for any ILuaNode.
class GameWindowNodeTable : public IGameWindowNode, public engine::lua::TableInterface {
 public:
  // Names the interface to the base class, which holds the table that every call below goes
  // through.
  explicit GameWindowNodeTable(const engine::lua::LuaTable& t) : TableInterface(t, "IGameWindowNode") {}
  void awake() override { callIfDefined("awake"); }
  void start() override { callIfDefined("start"); }
  void update() override { callIfDefined("update"); }
  void ondestroy() override { callIfDefined("ondestroy"); }
  void onInitOfWindow() override { call("onInitOfWindow"); }
  void doShowAnimationOfWindow() override { call("doShowAnimationOfWindow"); }
  void hide() override { call("hide"); }

 private:
  // Looks for the function at each call instead of once at construction, and does nothing when the
  // table lacks it. The window's own steps bypass this check on purpose, since a window could not
  // work without them.
  void callIfDefined(const char* function) {
    if (has(function)) call(function);
  }
};

// The table behind a node, or nil.
engine::lua::LuaRef tableOf(const std::shared_ptr<IGameWindowNode>& node) {
  // A cast across to an unrelated base, so it has to be dynamic. It gives null both for a null
  // node and for a node implemented in C++, and either reads as nil in Lua.
  auto* t = dynamic_cast<engine::lua::TableInterface*>(node.get());
  return t ? engine::lua::LuaRef(t->table()) : engine::lua::LuaRef();
}

using engine::ui::binding::live;

}  // namespace

void publishGameWindow(engine::lua::Publisher& lua) {
  lua.publishInterface<IGameWindowNode>(
      "IGameWindowNode",
      [](const engine::lua::LuaTable& t) { return std::make_shared<GameWindowNodeTable>(t); },
      "What a game window's Lua table implements: a node's life cycle and the window's steps.",
      {{"awake", "awake()", "As an ILuaNode: the node is made (optional)."},
       {"start", "start()", "As an ILuaNode: before the node's first frame (optional)."},
       {"update", "update()", "As an ILuaNode: every frame (optional)."},
       {"ondestroy", "ondestroy()", "As an ILuaNode: the node goes (optional)."},
       {"onInitOfWindow", "onInitOfWindow()", "The window's first show: build its content."},
       {"doShowAnimationOfWindow", "doShowAnimationOfWindow()", "Every show: play the show animation."},
       {"hide", "hide()", "A hide: play the hide animation, then take the window off (window:HideImmediately())."}});

  // Its placement and children come from UIContainer; a disposed window refuses every member.
  lua.publish<GameWindow>("GameWindow", "A UI window whose steps are its Lua node's (IGameWindowNode).")
      .base<engine::ui::Container>()
      .factory([](std::shared_ptr<IGameWindowNode> node) {
                 return engine::lua::Owned<GameWindow>{std::make_shared<GameWindow>(std::move(node))};
               },
               "GameWindow.New(node): a window driven by a table implementing IGameWindowNode.", {"node"})
      .property("gameWindowNode", [](GameWindow& w) { return tableOf(live(w).gameWindowNode); },
                [](GameWindow& w, std::shared_ptr<IGameWindowNode> node) { live(w).gameWindowNode = std::move(node); },
                "The Lua table that implements its steps.")
      .property("contentPane",
                [](GameWindow& w) { return engine::ui::binding::refOf(live(w).contentPane()); },
                [](GameWindow& w, std::shared_ptr<engine::ui::Container> pane) {
                  live(w);
                  if (pane) {
                    live(*pane);
                    for (const engine::ui::Element* e = &w; e; e = e->parent())
                      if (e == pane.get())
                        throw engine::ArgumentError("GameWindow.contentPane: " + engine::ui::binding::describe(*pane) +
                                                    " contains the window");
                  }
                  w.setContentPane(std::move(pane));
                },
                "The UIContainer it shows, as its one child; nil takes it out.")
      .method("Show", [](GameWindow& w) { live(w).show(); }, "Shows it: its node's onInitOfWindow the first time, then doShowAnimationOfWindow.")
      .method("Hide", [](GameWindow& w) { live(w).hide(); }, "While showing: its node's hide.")
      .method("HideImmediately", [](GameWindow& w) { live(w).hideImmediately(); }, "Takes it off the screen now.")
      .property("isShowing", [](GameWindow& w) { return live(w).isShowing(); }, "Whether it is on the screen.");
}

}  // namespace shell
