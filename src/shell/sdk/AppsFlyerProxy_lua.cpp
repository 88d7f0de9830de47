// AppsFlyerProxy for scripts: attribution start-up and events.

#include "engine/lua/Publish.h"
#include "shell/sdk/AppsFlyerProxy.h"

namespace shell {

// Registers the attribution bridge for scripts in one chain: component base, single instance, then
// the calls. No constructor is registered, so scripts go through the instance, and ParseReportData
// stays on the C++ side.
void publishAppsFlyerProxy(engine::lua::Publisher& lua) {
  using P = AppsFlyerProxy;
  // The braced names label parameters by position and must follow the C++ signature. OnPay takes
  // four strings, so swapping "currency" and "revenue" here would still compile but mislabel the
  // arguments.
  lua.publish<P>("AppsFlyerProxy", "The scripts' bridge to the attribution SDK.")
      .base<engine::Component>()  // the engine's object and component members
      .singleton(&P::Instance, "The one attribution bridge.")
      .method("Init", &P::Init, "Starts the SDK with the key; the package identifier stands for the app id.",
              {"key", "appId"})
      .method("setUserID", &P::setUserID, "Sets the customer user id.", {"userId"})
      .method("getAppsFlyerId", &P::getAppsFlyerId, "The SDK's id of this installation.")
      .method("OnPay", &P::OnPay, "Event af_purchase with pay name, currency, revenue and quantity (texts).",
              {"payName", "currency", "revenue", "quantity"})
      .method("LoginIn", &P::LoginIn, "Event af_login for a user id.", {"userId"})
      .method("Register", &P::Register, "Event af_register for a user id.", {"userId"})
      .method("Novice", &P::Novice, "Event af_novice for a user id.", {"userId"})
      .method("DoReport", &P::DoReport, "An event with the pairs of a \"key|value|key|value\" text.",
              {"eventName", "data"});
}

}  // namespace shell
