/*
 * Stands between the scripts and the shared channel SDK, in both directions. Requests go out
 * through the Do methods; results come back as listener calls, which are logged and, for most,
 * passed to a callback the scripts stored. That needs the listener registered at start and the
 * callbacks set before the first request. The back key takes its own path, to the channel's exit
 * dialog or a script callback.
 */
#include "shell/sdk/QuickSdkProxy.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/RunRecord.h"

namespace shell {

namespace {
engine::ChannelSdk& sdk() { return engine::ChannelSdk::shared(); }
}  // namespace

// Replaces all ten callbacks together; one passed empty clears the earlier one, and its event then
// reaches no script.
void QuickSdkProxy::SetLuaCallBacks(onInitSuccessCallBack initSuccessCb, onInitFailedCallBack initFailedCb,
                                    onLoginSuccessCallBack loginSuccessCb, onLoginFailedCallBack loginFailedCb,
                                    onSwitchAcctounCallBack switchAccountCb, onLogoutSuccessCallBack onLogOutCb,
                                    onPaySuccessCallBack paySuccessCb, onPayCancelCallBack payCancelCb,
                                    onPayFailedCallBack payFailedCb, onExitConfirmCallBack exitCb) {
  _onInitSuccess = std::move(initSuccessCb);
  _onInitFailed = std::move(initFailedCb);
  _onLoginSuccess = std::move(loginSuccessCb);
  _onLoginFailed = std::move(loginFailedCb);
  _onSwitchAccount = std::move(switchAccountCb);
  _onLogoutSuccess = std::move(onLogOutCb);
  _onPaySuccess = std::move(paySuccessCb);
  _onPayCancel = std::move(payCancelCb);
  _onPayFailed = std::move(payFailedCb);
  _onExitConfirm = std::move(exitCb);
}

void QuickSdkProxy::DoInit() {
  engine::logInfo("on sdk do init");
  sdk().init();
}

void QuickSdkProxy::DoLogin() {
  engine::logInfo("on sdk do login");
  // Opens the "login" run that onLoginSuccess or onLoginFailed closes; begun before the SDK call
  // so that an answer given during that call finds it open.
  engine::runBegin("login");
  sdk().login();
}

void QuickSdkProxy::DoLogOut() {
  engine::logInfo("on sdk do log out");
  sdk().logout();
}

void QuickSdkProxy::DoPay(const OrderInfo& orderInfo, const GameRoleInfo& roleInfo) {
  engine::logInfo("on quick sdk do pay");
  sdk().pay(orderInfo, roleInfo);
}

void QuickSdkProxy::DoCreateRole(const GameRoleInfo& roleInfo) {
  engine::logInfo("on create role ");
  sdk().createRole(roleInfo);
}

void QuickSdkProxy::DoEnterGame(const GameRoleInfo& roleInfo) {
  engine::logInfo("on enter game ");
  sdk().enterGame(roleInfo);
}

// Makes the same SDK call as DoUpdateRoleInfo, without the log line.
void QuickSdkProxy::DoLevelUp(const GameRoleInfo& roleInfo) { sdk().updateRole(roleInfo); }

void QuickSdkProxy::DoUpdateRoleInfo(const GameRoleInfo& roleInfo) {
  engine::logInfo("on quick sdk update role info");
  sdk().updateRole(roleInfo);
}

void QuickSdkProxy::DoExit() { sdk().exit(); }

int QuickSdkProxy::GetChannelType() { return sdk().channelType(); }

std::string QuickSdkProxy::GetUserId() { return sdk().userId(); }

std::string QuickSdkProxy::GetConfigValue(const std::string& key) { return sdk().getConfigValue(key); }

void QuickSdkProxy::OpenURL(const std::string& url) { sdk().openURL(url); }

// Points at the shared SDK object, so the caller must not delete it.
engine::ChannelSdk* QuickSdkProxy::GetQuikInstance() { return &sdk(); }

void QuickSdkProxy::onInitSuccess() {
  engine::logInfo("on quick sdk init success");
  if (_onInitSuccess) _onInitSuccess();
  // After the scripts' callback, which still sees the earlier value.
  IsInited = true;
}

void QuickSdkProxy::onInitFailed(const ErrorMsg& message) {
  engine::logInfo("on quick sdk init failed");
  // The script is told first, so during its callback IsInited still holds the value from before
  // this failure.
  if (_onInitFailed) _onInitFailed(message);
  IsInited = false;
}

void QuickSdkProxy::onLoginSuccess(const UserInfo& userInfo) {
  engine::logInfo("on quick sdk login success");
  // Closed before the callback, as in onLoginFailed: a script that calls DoLogin again from there
  // begins a new run, which a later runEnd would close too early.
  engine::runEnd("login", "success");
  if (_onLoginSuccess) _onLoginSuccess(userInfo);
}

// Leaves the "login" run alone, since DoLogin is what begins one here.
void QuickSdkProxy::onSwitchAccountSuccess(const UserInfo& userInfo) {
  engine::logInfo("on switch account success");
  if (_onSwitchAccount) _onSwitchAccount(userInfo);
}

void QuickSdkProxy::onLoginFailed(const ErrorMsg& errMsg) {
  engine::logInfo("on quick sdk login failed");
  engine::runEnd("login", "failed");
  if (_onLoginFailed) _onLoginFailed(errMsg);
}

void QuickSdkProxy::onLogoutSuccess() {
  engine::logInfo("on quick sdk log out success");
  if (_onLogoutSuccess) _onLogoutSuccess();
}

void QuickSdkProxy::onSucceed(const std::string& infos) { engine::logError(" onSucceed " + infos); }

void QuickSdkProxy::onFailed(const std::string& message) { engine::logError(" onFailed " + message); }

void QuickSdkProxy::onPaySuccess(const PayResult& payResult) {
  engine::logInfo("on quick sdk pay success orderId = " + payResult.orderId + " cpOrderId = " + payResult.cpOrderId +
                  " extraParam = " + payResult.extraParam);
  // The proxy keeps nothing of the order; with no callback set, the log line is all that happens
  // here.
  if (_onPaySuccess) _onPaySuccess(payResult);
}

void QuickSdkProxy::onPayFailed(const PayResult& payResult) {
  engine::logInfo("on quick sdk pay failed");
  if (_onPayFailed) _onPayFailed(payResult);
}

void QuickSdkProxy::onPayCancel(const PayResult& payResult) {
  engine::logInfo("on quick sdk pay cancel");
  if (_onPayCancel) _onPayCancel(payResult);
}

// Quits the application directly, with no script callback in between.
void QuickSdkProxy::onExitSuccess() {
  engine::logInfo("on quick sdk exit success");
  engine::app().quit();
}

void QuickSdkProxy::onPrivaceAgree() { engine::logError(" ----- onPrivaceAgree "); }

void QuickSdkProxy::onPrivaceRefuse() { engine::logError(" ----- onPrivaceRefuse "); }

// Makes this object the receiver of the SDK's answers, so it has to run before DoInit, DoLogin or
// DoPay for their results to arrive here.
void QuickSdkProxy::onStart() { sdk().setListener(this); }

void QuickSdkProxy::onUpdate() {
  // The engine's back key unless a source was set (tests and hosts with their own key).
  const bool down = backKeyWentDown_ ? backKeyWentDown_() : engine::input().getKeyDown(engine::KeyCode::Escape);
  if (down) OnBackKey();
}

// A channel with its own exit dialog takes precedence, and the script's callback is then not
// called. With neither dialog nor callback, the key press is only logged.
void QuickSdkProxy::OnBackKey() {
  engine::logInfo("on quick sdk do exit");
  if (sdk().isChannelHasExitDialog())
    DoExit();
  else if (_onExitConfirm)
    _onExitConfirm();
}

}  // namespace shell
