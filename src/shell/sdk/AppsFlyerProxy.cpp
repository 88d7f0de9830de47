/*
 * Turns script calls into calls on one shared attribution SDK object. Start-up hands over the key
 * and application id before initialising; game events then go out as a name with a map of text
 * values. No state is kept here.
 */
#include "shell/sdk/AppsFlyerProxy.h"

#include <vector>

#include "engine/core/Log.h"
#include "engine/sdk/AttributionAnalytics.h"
#include "engine/sdk/PackageIdentity.h"

namespace shell {

namespace {
engine::AttributionAnalytics& sdk() { return engine::AttributionAnalytics::shared(); }
}  // namespace

void AppsFlyerProxy::Init(const std::string& key, const std::string& appId) {
  sdk().setAppKey(key);
  sdk().setAppId(engine::packageIdentifier());
  sdk().init(key, kCallbackObject);
}

void AppsFlyerProxy::setUserID(const std::string& userId) { sdk().setCustomerUserId(userId); }

std::string AppsFlyerProxy::getAppsFlyerId() { return sdk().attributionId(); }

void AppsFlyerProxy::OnPay(const std::string& payName, const std::string& currency, const std::string& revenue,
                           const std::string& quantity) {
  engine::logInfo("on purchase");
  sdk().trackRichEvent("af_purchase", {{"af_payname", payName},
                                       {"af_currency", currency},
                                       {"af_revenue", revenue},
                                       {"af_quantity", quantity}});
}

// Sends the id only as a value of the event; the SDK's customer user id is set through setUserID.
void AppsFlyerProxy::LoginIn(const std::string& userId) {
  engine::logInfo("on login " + userId);
  sdk().trackRichEvent("af_login", {{"af_customer_user_id", userId}});
}

void AppsFlyerProxy::Register(const std::string& userId) {
  engine::logInfo("on register " + userId);
  sdk().trackRichEvent("af_register", {{"af_customer_user_id", userId}});
}

void AppsFlyerProxy::Novice(const std::string& userId) {
  engine::logInfo("on novice " + userId);
  sdk().trackRichEvent("af_novice", {{"af_customer_user_id", userId}});
}

void AppsFlyerProxy::DoReport(const std::string& eventName, const std::string& data) {
  sdk().trackRichEvent(eventName, ParseReportData(data));
}

// Cuts at each bar, then pairs neighbours: "a|1|b|2|c" gives five pieces and the map a=1, b=2. An
// empty text gives one empty piece and so an empty map; "a|" keeps a with an empty value.
std::map<std::string, std::string> AppsFlyerProxy::ParseReportData(const std::string& data) {
  std::vector<std::string> pieces;
  for (std::size_t start = 0;;) {
    const std::size_t bar = data.find('|', start);
    pieces.push_back(data.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  std::map<std::string, std::string> values;
  // With five pieces i takes 0 and 2; at 4 the test 5 < 5 fails, so pieces[i + 1] stays in range.
  for (std::size_t i = 0; i + 1 < pieces.size(); i += 2) values[pieces[i]] = pieces[i + 1];
  return values;
}

}  // namespace shell
