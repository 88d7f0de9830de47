#pragma once
// The distribution channel's SDK: account login and logout, payment, role reports and the
// channel's own exit dialog. Calls return at once; the SDK answers later, on the main
// thread, through the listener component given to setListener.
//
// create() picks the platform's variant (the desktop one answers from an answers file, or
// succeeds with a desktop user); shared() is the current engine's instance, made on first use.

#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/RecordFields.h"

namespace engine {

// An order as the game hands it to the channel for payment.
struct OrderInfo {
  std::string goodsID;
  std::string goodsName;
  std::string goodsDesc;
  std::string quantifier;
  std::string cpOrderID;  // the game's own order id
  std::string callbackUrl;
  std::string extrasParams;
  std::string currency;
  double price = 0;
  double amount = 0;
  int count = 0;

  static constexpr auto fields() {
    using C = OrderInfo;
    return fieldTable(field("goodsID", &C::goodsID, "the goods' id in the channel's shop"),
                      field("goodsName", &C::goodsName, "the goods' name"),
                      field("goodsDesc", &C::goodsDesc, "the goods' description"),
                      field("quantifier", &C::quantifier, "the unit the goods are counted in"),
                      field("cpOrderID", &C::cpOrderID, "the game's own order id"),
                      field("callbackUrl", &C::callbackUrl, "where the channel reports the payment to the game's server"),
                      field("extrasParams", &C::extrasParams, "text handed back unchanged with the result"),
                      field("currency", &C::currency, "the currency of price and amount"),
                      field("price", &C::price, "the price of one unit"),
                      field("amount", &C::amount, "the sum to pay"),
                      field("count", &C::count, "the number of units"));
  }
};

// The player's role as the game reports it to the channel.
struct GameRoleInfo {
  std::string serverName;
  std::string serverId;
  std::string gameRoleName;
  std::string gameRoleID;
  std::string gameRoleBalance;
  std::string vipLevel;
  std::string gameRoleLevel;
  std::string partyName;
  std::string roleCreateTime;
  std::string gameRoleGender;
  std::string gameRolePower;
  std::string partyId;
  std::string professionId;
  std::string profession;
  std::string partyRoleId;
  std::string partyRoleName;
  std::string friendlist;

  static constexpr auto fields() {
    using C = GameRoleInfo;
    return fieldTable(field("serverName", &C::serverName, "the game server's name"),
                      field("serverId", &C::serverId, "the game server's id"),
                      field("gameRoleName", &C::gameRoleName, "the role's name"),
                      field("gameRoleID", &C::gameRoleID, "the role's id"),
                      field("gameRoleBalance", &C::gameRoleBalance, "the role's balance of paid currency"),
                      field("vipLevel", &C::vipLevel, "the role's VIP level"),
                      field("gameRoleLevel", &C::gameRoleLevel, "the role's level"),
                      field("partyName", &C::partyName, "the role's guild"),
                      field("roleCreateTime", &C::roleCreateTime, "when the role was made"),
                      field("gameRoleGender", &C::gameRoleGender, "the role's gender"),
                      field("gameRolePower", &C::gameRolePower, "the role's fighting power"),
                      field("partyId", &C::partyId, "the guild's id"),
                      field("professionId", &C::professionId, "the role's class id"),
                      field("profession", &C::profession, "the role's class"),
                      field("partyRoleId", &C::partyRoleId, "the role's rank id in the guild"),
                      field("partyRoleName", &C::partyRoleName, "the role's rank in the guild"),
                      field("friendlist", &C::friendlist, "the role's friends"));
  }
};

// Why an init or a login failed.
struct ErrorMsg {
  std::string errMsg;

  static constexpr auto fields() { return fieldTable(field("errMsg", &ErrorMsg::errMsg, "what went wrong")); }
};

// The account the player logged in with. The token proves the login to the game's server:
// it is a credential and is never logged.
struct UserInfo : ErrorMsg {
  std::string uid;
  std::string userName;
  std::string token;

  // Its own fields; errMsg comes from ErrorMsg.
  static constexpr auto fields() {
    using C = UserInfo;
    return fieldTable(field("uid", &C::uid, "the account's id in the channel"),
                      field("userName", &C::userName, "the account's name"),
                      field("token", &C::token, "proof of the login for the game's server; never logged"));
  }
};

// The outcome of a payment: the channel's order id and the game's own.
struct PayResult {
  std::string orderId;
  std::string cpOrderId;
  std::string extraParam;

  static constexpr auto fields() {
    using C = PayResult;
    return fieldTable(field("orderId", &C::orderId, "the channel's order id"),
                      field("cpOrderId", &C::cpOrderId, "the game's own order id"),
                      field("extraParam", &C::extraParam, "the order's extrasParams, unchanged"));
  }
};

// Receives the SDK's answers. A component, so that the SDK can tell when it is gone.
class ChannelSdkListener : public Component {
 public:
  virtual void onInitSuccess() {}
  virtual void onInitFailed(const ErrorMsg& message) {}
  virtual void onLoginSuccess(const UserInfo& userInfo) {}
  virtual void onSwitchAccountSuccess(const UserInfo& userInfo) {}
  virtual void onLoginFailed(const ErrorMsg& errMsg) {}
  virtual void onLogoutSuccess() {}
  virtual void onSucceed(const std::string& infos) {}
  virtual void onFailed(const std::string& message) {}
  virtual void onPaySuccess(const PayResult& payResult) {}
  virtual void onPayFailed(const PayResult& payResult) {}
  virtual void onPayCancel(const PayResult& payResult) {}
  virtual void onExitSuccess() {}
  virtual void onPrivaceAgree() {}
  virtual void onPrivaceRefuse() {}

  const char* typeName() const override { return "ChannelSdkListener"; }
};

class ChannelSdk {
 public:
  virtual ~ChannelSdk() = default;

  // The one listener; a later call replaces it. Answers due while none is set wait for one.
  virtual void setListener(ChannelSdkListener* listener) = 0;

  virtual void init() = 0;
  virtual void login() = 0;
  virtual void logout() = 0;
  virtual void pay(const OrderInfo& order, const GameRoleInfo& role) = 0;
  virtual void createRole(const GameRoleInfo& role) = 0;
  virtual void enterGame(const GameRoleInfo& role) = 0;
  virtual void updateRole(const GameRoleInfo& role) = 0;
  // Shows the channel's exit dialog; onExitSuccess when the player leaves.
  virtual void exit() = 0;

  virtual int channelType() = 0;
  // The logged-in account's uid; "" when nobody is logged in.
  virtual std::string userId() = 0;
  // A value of the channel's configuration; "" for an unknown key.
  virtual std::string getConfigValue(const std::string& key) = 0;
  virtual void openURL(const std::string& url) = 0;
  virtual bool isChannelHasExitDialog() = 0;

  static std::shared_ptr<ChannelSdk> create();
  static ChannelSdk& shared();
  // Replaces the current engine's instance (the player's answers, a test double).
  static void install(std::shared_ptr<ChannelSdk> sdk);
};

}  // namespace engine
