// QuickSdkProxy for scripts: every operation and every listener callback.

#include "engine/core/SceneObject.h"
#include "engine/lua/Publish.h"
#include "shell/sdk/QuickSdkProxy.h"

namespace shell {

// Makes the channel bridge usable from Lua: scripts can create it, hand it their callbacks, call
// its operations and invoke its listener callbacks directly. It is one chained registration on the
// publisher, where an entry pairs a script name with a member pointer, a help text and, for
// methods that take arguments, the argument names. The member pointers go in without wrappers, so
// no argument is checked or converted here. publishSdk calls this after publishChannelSdk and
// before the analytics bridges. The script names are plain strings, so renaming a C++ member
// leaves the Lua name as it was.
void publishQuickSdkProxy(engine::lua::Publisher& lua) {
  using P = QuickSdkProxy;
  // The factory returns the component and not the scene object it sits on, and it does not look
  // for an existing bridge: two calls make two objects with the same name. In SetLuaCallBacks the
  // names follow the order of the help text, with pay cancel eighth and pay failed ninth, whereas
  // the listener entries further down put onPayFailed before onPayCancel; a script that mixes
  // these up gets the wrong callback. Spellings such as GetQuikInstance and onPrivaceAgree are the
  // names scripts look up, so changing the string breaks those scripts.
  lua.publish<P>("QuickSdkProxy", "The bridge between the channel SDK and the scripts; a component.")
      .base<engine::Component>()  // the engine's object and component members
      .factory([] { return engine::SceneObject::create("QuickSdkProxy")->addComponent<P>(); },
               "A new bridge on a new scene object \"QuickSdkProxy\"; it registers with the SDK on its first frame.")
      .method("SetLuaCallBacks", &P::SetLuaCallBacks,
              "The ten script callbacks: init success, init failed, login success, login failed, switch account, "
              "log out, pay success, pay cancel, pay failed, exit confirmation; any may be nil.",
              {"initSuccessCb", "initFailedCb", "loginSuccessCb", "loginFailedCb", "switchAccountCb", "onLogOutCb", "paySuccessCb", "payCancelCb", "payFailedCb", "exitCb"})
      .method("DoInit", &P::DoInit, "Initialises the channel SDK.")
      .method("DoLogin", &P::DoLogin, "Opens the channel's login.")
      .method("DoLogOut", &P::DoLogOut, "Logs the account out.")
      .method("DoPay", &P::DoPay, "Pays an OrderInfo for a GameRoleInfo.", {"orderInfo", "roleInfo"})
      .method("DoCreateRole", &P::DoCreateRole, "Reports a new role.", {"roleInfo"})
      .method("DoEnterGame", &P::DoEnterGame, "Reports that a role entered the game.", {"roleInfo"})
      .method("DoLevelUp", &P::DoLevelUp, "Reports a role's new level, without a log line.", {"roleInfo"})
      .method("DoUpdateRoleInfo", &P::DoUpdateRoleInfo, "Reports a changed role.", {"roleInfo"})
      .method("DoExit", &P::DoExit, "Shows the channel's exit dialog.")
      .method("GetChannelType", &P::GetChannelType, "The channel's type number.")
      .method("GetUserId", &P::GetUserId, "The logged-in account's uid.")
      .method("GetConfigValue", &P::GetConfigValue, "A value of the channel's configuration.", {"key"})
      .method("OpenURL", &P::OpenURL, "Opens a URL through the channel.", {"url"})
      .method("GetIsInited", &P::GetIsInited, "True after a successful init, false after a failed one.")
      .method("GetQuikInstance", &P::GetQuikInstance, "The ChannelSdk object itself.")
      .method("onInitSuccess", &P::onInitSuccess, "The SDK's init succeeded.")
      .method("onInitFailed", &P::onInitFailed, "The SDK's init failed, with an ErrorMsg.", {"message"})
      .method("onLoginSuccess", &P::onLoginSuccess, "A login succeeded, with the UserInfo.", {"userInfo"})
      .method("onLoginFailed", &P::onLoginFailed, "A login failed, with an ErrorMsg.", {"errMsg"})
      .method("onSwitchAccountSuccess", &P::onSwitchAccountSuccess, "The player switched accounts, with the UserInfo.",
              {"userInfo"})
      .method("onLogoutSuccess", &P::onLogoutSuccess, "The account logged out.")
      .method("onSucceed", &P::onSucceed, "A generic success of the SDK; only logged.", {"infos"})
      .method("onFailed", &P::onFailed, "A generic failure of the SDK; only logged.", {"message"})
      .method("onPaySuccess", &P::onPaySuccess, "A payment succeeded, with its PayResult.", {"payResult"})
      .method("onPayFailed", &P::onPayFailed, "A payment failed, with its PayResult.", {"payResult"})
      .method("onPayCancel", &P::onPayCancel, "A payment was cancelled, with its PayResult.", {"payResult"})
      .method("onExitSuccess", &P::onExitSuccess, "The player left through the channel's exit dialog: the game quits.")
      .method("onPrivaceAgree", &P::onPrivaceAgree, "The player agreed to the privacy terms; only logged.")
      .method("onPrivaceRefuse", &P::onPrivaceRefuse, "The player refused the privacy terms; only logged.")
      .method("onSubsSkuCallback", &P::onSubsSkuCallback, "A subscription purchase; does nothing.",
              {"_skuId", "_qkOrderId"});
}

}  // namespace shell
