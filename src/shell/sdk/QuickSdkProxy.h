#pragma once
// The bridge between the channel SDK and the scripts: the scripts add it to a scene object,
// register their callbacks with SetLuaCallBacks and call DoInit; the SDK's answers arrive at
// the listener operations below, which log them and forward them to the scripts. The back
// key opens the channel's exit dialog, or the scripts' own exit confirmation.
//
// Main thread only.

#include <functional>
#include <string>

#include "engine/core/TypeName.h"
#include "engine/sdk/ChannelSdk.h"

namespace shell {

using engine::ErrorMsg;
using engine::GameRoleInfo;
using engine::OrderInfo;
using engine::PayResult;
using engine::UserInfo;

class QuickSdkProxy : public engine::ChannelSdkListener {
  ENGINE_TYPE_NAME("QuickSdkProxy")

 public:
  using onInitSuccessCallBack = std::function<void()>;
  using onInitFailedCallBack = std::function<void(const ErrorMsg& errorMsg)>;
  using onLoginSuccessCallBack = std::function<void(const UserInfo& userInfo)>;
  using onLoginFailedCallBack = std::function<void(const ErrorMsg& errorMsg)>;
  using onSwitchAcctounCallBack = std::function<void(const UserInfo& userInfo)>;
  using onLogoutSuccessCallBack = std::function<void()>;
  using onPaySuccessCallBack = std::function<void(const PayResult& payResult)>;
  using onPayCancelCallBack = std::function<void(const PayResult& payResult)>;
  using onPayFailedCallBack = std::function<void(const PayResult& payResult)>;
  using onExitConfirmCallBack = std::function<void()>;

  // True after the SDK reported a successful init, false again after a failed one.
  bool IsInited = false;

  onInitSuccessCallBack _onInitSuccess;
  onInitFailedCallBack _onInitFailed;
  onLoginSuccessCallBack _onLoginSuccess;
  onLoginFailedCallBack _onLoginFailed;
  onSwitchAcctounCallBack _onSwitchAccount;
  onLogoutSuccessCallBack _onLogoutSuccess;
  onPaySuccessCallBack _onPaySuccess;
  onPayCancelCallBack _onPayCancel;
  onPayFailedCallBack _onPayFailed;
  onExitConfirmCallBack _onExitConfirm;

  void SetLuaCallBacks(onInitSuccessCallBack initSuccessCb, onInitFailedCallBack initFailedCb,
                       onLoginSuccessCallBack loginSuccessCb, onLoginFailedCallBack loginFailedCb,
                       onSwitchAcctounCallBack switchAccountCb, onLogoutSuccessCallBack onLogOutCb,
                       onPaySuccessCallBack paySuccessCb, onPayCancelCallBack payCancelCb,
                       onPayFailedCallBack payFailedCb, onExitConfirmCallBack exitCb);

  void DoInit();
  void DoLogin();
  void DoLogOut();
  void DoPay(const OrderInfo& orderInfo, const GameRoleInfo& roleInfo);
  void DoCreateRole(const GameRoleInfo& roleInfo);
  void DoEnterGame(const GameRoleInfo& roleInfo);
  void DoLevelUp(const GameRoleInfo& roleInfo);
  void DoUpdateRoleInfo(const GameRoleInfo& roleInfo);
  void DoExit();
  int GetChannelType();
  std::string GetUserId();
  std::string GetConfigValue(const std::string& key);
  void OpenURL(const std::string& url);
  bool GetIsInited() const { return IsInited; }
  // The SDK itself, for the operations the bridge does not wrap.
  engine::ChannelSdk* GetQuikInstance();

  // The SDK's answers; public, so the scripts can call them too.
  void onInitSuccess() override;
  void onInitFailed(const ErrorMsg& message) override;
  void onLoginSuccess(const UserInfo& userInfo) override;
  void onSwitchAccountSuccess(const UserInfo& userInfo) override;
  void onLoginFailed(const ErrorMsg& errMsg) override;
  void onLogoutSuccess() override;
  void onSucceed(const std::string& infos) override;
  void onFailed(const std::string& message) override;
  void onPaySuccess(const PayResult& payResult) override;
  void onPayFailed(const PayResult& payResult) override;
  void onPayCancel(const PayResult& payResult) override;
  void onExitSuccess() override;
  void onPrivaceAgree() override;
  void onPrivaceRefuse() override;
  // Subscription purchases: nothing to do.
  void onSubsSkuCallback(const std::string& _skuId, const std::string& _qkOrderId) {}

  // Whether the back key went down in this frame. The engine core has no input state of its
  // own yet, so the host (or a test) installs the query; without one the key never goes down.
  void SetBackKeySource(std::function<bool()> backKeyWentDown) { backKeyWentDown_ = std::move(backKeyWentDown); }
  // What the back key does: the channel's exit dialog, else the scripts' confirmation.
  void OnBackKey();

 protected:
  void onStart() override;
  void onUpdate() override;

 private:
  std::function<bool()> backKeyWentDown_;
};

}  // namespace shell
