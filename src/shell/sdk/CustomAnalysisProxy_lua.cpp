// CustomAnalysisProxy for scripts: the game's own milestone events and their names.

#include "engine/lua/Publish.h"
#include "shell/sdk/CustomAnalysisProxy.h"

namespace shell {

// Registers the milestone-event bridge for scripts: they reach the single instance, give it the
// platform and user ids, then send events by name. Init and SetUserId belong before the first
// SendCustomEvent, since each record carries the ids held at that time.
void publishCustomAnalysisProxy(engine::lua::Publisher& lua) {
  using P = CustomAnalysisProxy;
  // Each staticField takes the address of a class-wide string, so there is one copy of a name for
  // C++ and scripts. The quoted text beside it is only a description of the initial value:
  // changing a default in the header means changing it here too.
  lua.publish<P>("CustomAnalysisProxy", "The game's own milestone events, PUT as JSON to the build's endpoint.")
      .base<engine::Component>()  // the engine's object and component members
      .singleton(&P::Instance, "The one custom-events bridge.")
      .method("Init", &P::Init, "Keeps the platform id and takes the device text.", {"platformId"})
      .method("SetUserId", &P::SetUserId, "The user id sent with later events.", {"userId"})
      .method("SendCustomEvent", &P::SendCustomEvent, "Sends one event, once, without looking at the outcome.",
              {"eventName"})
      .staticField("EVENT_START_GAME_ALL_RIGHT", &P::EVENT_START_GAME_ALL_RIGHT, "\"start_game_all_right\"")
      .staticField("EVENT_UNZIP_GAME_OVER", &P::EVENT_UNZIP_GAME_OVER, "\"unzip_game_over\"")
      .staticField("EVENT_HOT_FIX_FINISHED", &P::EVENT_HOT_FIX_FINISHED, "\"hotfix_finished\"")
      .staticField("EVENT_ENTER_LOGIN_SCENE", &P::EVENT_ENTER_LOGIN_SCENE, "\"enter_login_scene\"")
      .staticField("EVENT_LOGIN_ACCOUNT_SUCCESS", &P::EVENT_LOGIN_ACCOUNT_SUCCESS, "\"login_account_success\"")
      .staticField("EVENT_WATCH_FIRST_BATTLE_OVER", &P::EVENT_WATCH_FIRST_BATTLE_OVER, "\"first_battle_play_over\"")
      .staticField("EVENT_VIDEO_PLAY_OVER", &P::EVENT_VIDEO_PLAY_OVER, "\"video_play_over\"")
      .staticField("EVENT_CREATE_NAME_OVER", &P::EVENT_CREATE_NAME_OVER, "\"create_name_over\"");
}

}  // namespace shell
