// The channel SDK's records and the SDK object itself, as the channel bridge hands them over.

#include "engine/lua/Publish.h"
#include "engine/sdk/ChannelSdk.h"

namespace shell {

// Registers the channel's data records first, each with an empty constructor and the fields of its
// own table, then the SDK object that works on them. Scripts fill an order and a role and hand
// them to the SDK, while errors, accounts and payment results travel the other way through the
// listener callbacks of QuickSdkProxy.
void publishChannelSdk(engine::lua::Publisher& lua) {
  using engine::ChannelSdk;
  lua.publish<engine::OrderInfo>("OrderInfo", "An order the game hands to the channel for payment.")
      .constructor<>("An empty order.")
      .fields(engine::OrderInfo::fields());
  lua.publish<engine::GameRoleInfo>("GameRoleInfo", "The player's role as the game reports it to the channel.")
      .constructor<>("An empty role.")
      .fields(engine::GameRoleInfo::fields());
  lua.publish<engine::ErrorMsg>("ErrorMsg", "Why an init or a login failed.")
      .constructor<>("An empty message.")
      .fields(engine::ErrorMsg::fields());
  // ErrorMsg is the base here and is registered just before, so keep the two in this order when
  // rearranging the records.
  lua.publish<engine::UserInfo>("UserInfo", "The account the player logged in with.")
      .base<engine::ErrorMsg>()
      .constructor<>("An empty account.")
      .fields(engine::UserInfo::fields());
  // The proxy's success, cancel and failure callbacks all carry this one type, so scripts learn
  // the outcome from which callback ran.
  lua.publish<engine::PayResult>("PayResult", "The outcome of a payment.")
      .constructor<>("An empty result.")
      .fields(engine::PayResult::fields());

  // Published without a constructor or singleton accessor: scripts obtain the object from
  // QuickSdkProxy::GetQuikInstance. Calls made on it directly bypass the bridge's own Do methods.
  lua.publish<ChannelSdk>("ChannelSdk", "The channel SDK itself, for the operations the bridge does not wrap.")
      .method("init", &ChannelSdk::init, "Initialises the SDK; the answer comes to the listener.")
      .method("login", &ChannelSdk::login, "Opens the channel's login.")
      .method("logout", &ChannelSdk::logout, "Logs the account out.")
      .method("pay", &ChannelSdk::pay, "Pays an OrderInfo for a GameRoleInfo.", {"order", "role"})
      .method("createRole", &ChannelSdk::createRole, "Reports a new role.", {"role"})
      .method("enterGame", &ChannelSdk::enterGame, "Reports that a role entered the game.", {"role"})
      .method("updateRole", &ChannelSdk::updateRole, "Reports a changed role.", {"role"})
      .method("exit", &ChannelSdk::exit, "Shows the channel's exit dialog.")
      .method("channelType", &ChannelSdk::channelType, "The channel's type number.")
      .method("userId", &ChannelSdk::userId, "The logged-in account's uid; empty when nobody is logged in.")
      .method("getConfigValue", &ChannelSdk::getConfigValue, "A value of the channel's configuration; empty when unknown.",
              {"key"})
      .method("openURL", &ChannelSdk::openURL, "Opens a URL through the channel.", {"url"})
      .method("isChannelHasExitDialog", &ChannelSdk::isChannelHasExitDialog,
              "True when the channel shows an exit dialog of its own.");
}

}  // namespace shell
