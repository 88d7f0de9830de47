/*
 * Checks what the analytics proxies pass on when scripts report something. AppsFlyerProxy and
 * UmengProxy are observed through desktop SDK objects that record their calls, while
 * CustomAnalysisProxy sends JSON to an HTTP server on this machine. A custom event enters through
 * UmengProxy, and its flag decides whether it goes to the HTTP endpoint or to the game analytics.
 * The build settings are shared by the whole process, so a test installs its own for its duration
 * and puts the earlier ones back. Two tests also make sure that the key in use does not appear in
 * the log.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "engine/sdk/AttributionAnalyticsDesktop.h"
#include "engine/sdk/GameAnalyticsDesktop.h"
#include "engine/sdk/PackageIdentity.h"
#include "shell/core/BuildSettings.h"
#include "shell/sdk/AppsFlyerProxy.h"
#include "shell/sdk/CustomAnalysisProxy.h"
#include "shell/sdk/UmengProxy.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestEngine.h"

namespace {

using shell::AppsFlyerProxy;
using shell::CustomAnalysisProxy;
using shell::UmengProxy;
using testsupport::LoopbackHttpServer;
using testsupport::ScriptedResponse;
using testsupport::TestEngine;

// Used both as the key in the build settings and as the text searched for in the log, so the two
// cannot drift apart.
const std::string kUmengKey = "0123456789abcdef01234567";

// Build settings with the analytics values for the life of the object.
class ScopedBuildSettings {
 public:
  explicit ScopedBuildSettings(const std::string& customUrl) {
    auto settings = std::make_shared<shell::BuildSettings>();
    settings->umengAndroidKey = kUmengKey;
    settings->customAnalyticsUrl = customUrl;
    // Install hands back the settings that were in force, which are kept for the destructor.
    previous_ = shell::BuildSettings::Install(settings);
  }
  // Restores the earlier settings even when an assertion leaves the test early. Nested objects
  // have to end in reverse order, as local variables do.
  ~ScopedBuildSettings() { shell::BuildSettings::Install(previous_); }

 private:
  std::shared_ptr<const shell::BuildSettings> previous_;
};

// Sees only what has been logged so far, so it belongs at the end of a test. The text must not be
// empty, because find would then match in every line.
void expectNeverLogged(const TestEngine& t, const std::string& secret) {
  for (const auto& line : t.logLines()) EXPECT_EQ(line.message.find(secret), std::string::npos) << line.message;
}

TEST(AppsFlyerProxy, DoReportSendsThePairsOfItsDataText) {
  TestEngine t;
  // Casting to a reference throws if the shared SDK is not the desktop one, which fails the test
  // at once instead of leaving a null pointer.
  auto& sdk = dynamic_cast<engine::AttributionAnalyticsDesktop&>(engine::AttributionAnalytics::shared());
  using Values = std::map<std::string, std::string>;
  struct Case {
    const char* data;
    Values values;
  } cases[] = {
      {"a|1|b|2", {{"a", "1"}, {"b", "2"}}},
      {"a|1|a|3", {{"a", "3"}}},  // a later key replaces the earlier value
      {"a|1|b", {{"a", "1"}}},    // a key without a value is dropped
      {"", {}},
      {"a||b|2", {{"a", ""}, {"b", "2"}}},  // empty pieces are kept
  };
  // The cases share one engine and the events pile up, so only the newest is compared. For "a|1|b"
  // the pieces are a, 1 and b: the first two form a pair and b has no partner. Empty data still
  // sends an event, one without values.
  for (const auto& c : cases) {
    AppsFlyerProxy::Instance()->DoReport("level_up", c.data);
    // Calling back() on an empty list is undefined, so the test has to stop here if nothing was
    // recorded.
    ASSERT_FALSE(sdk.events().empty());
    EXPECT_EQ(sdk.events().back().name, "level_up");
    EXPECT_EQ(sdk.events().back().values, c.values) << c.data;
  }
}

TEST(AppsFlyerProxy, StartsWithThePackageIdentifierAndReportsFixedEvents) {
  TestEngine t;
  auto& sdk = dynamic_cast<engine::AttributionAnalyticsDesktop&>(engine::AttributionAnalytics::shared());
  // Has to be set before Init, which passes this identifier on as the app id in place of its own
  // second argument.
  engine::setPackageIdentifier("com.example.game");
  auto* proxy = AppsFlyerProxy::Instance();
  proxy->Init("dev-key-123", "ignored-app-id");
  EXPECT_TRUE(sdk.isInitialized() && sdk.hadAppKey());
  EXPECT_EQ(sdk.appId(), "com.example.game");
  EXPECT_EQ(sdk.callbackObject(), "AppsFlyerTrackerCallbacks");
  proxy->setUserID("u9");
  EXPECT_EQ(sdk.customerUserId(), "u9");
  proxy->OnPay("gems", "USD", "0.99", "3");
  proxy->LoginIn("u9");
  // Two events for the two calls above also shows that setUserID sends none.
  ASSERT_EQ(sdk.events().size(), 2u);
  EXPECT_EQ(sdk.events()[0].name, "af_purchase");
  // The extra parentheses are needed: without them the macro would take the commas between the
  // braces as separators of its own arguments.
  EXPECT_EQ(sdk.events()[0].values, (std::map<std::string, std::string>{
                                        {"af_payname", "gems"}, {"af_currency", "USD"}, {"af_revenue", "0.99"}, {"af_quantity", "3"}}));
  EXPECT_EQ(sdk.events()[1].values.at("af_customer_user_id"), "u9");
  EXPECT_TRUE(t.logged("on login u9"));
  expectNeverLogged(t, "dev-key-123");
}

TEST(UmengProxy, InitStartsTheSdkOnChannelDbAndThePlatformIdWithTheBuildsKeyUnlogged) {
  // Declared before the engine and so destroyed after it, which keeps these settings in force for
  // the engine's whole life.
  ScopedBuildSettings settings("");
  TestEngine t;
  auto& sdk = dynamic_cast<engine::GameAnalyticsDesktop&>(engine::GameAnalytics::shared());
  auto* proxy = UmengProxy::Instance();
  EXPECT_EQ(proxy->AndroidKey, kUmengKey);
  proxy->Init("10000");
  EXPECT_TRUE(sdk.isStarted() && sdk.hadAppKey());
  EXPECT_EQ(sdk.channelId(), "db10000");
  EXPECT_TRUE(t.logged("on umeng proxy init platform id is 10000"));
  // An empty provider is left out of the recorded call, as the first of the four lines compared
  // below shows.
  proxy->ProfileSignIn("u1", "");
  proxy->ProfileSignIn("u1", "wechat");
  proxy->OnPay(6, 60, engine::PaySource::Alipay);
  proxy->BuyItem("potion", 2, 1.5);
  const auto& calls = sdk.calls();
  // The calls are read from the end, so earlier ones do not matter. With fewer than four, size() -
  // 4 would wrap round to a huge index.
  ASSERT_GE(calls.size(), 4u);
  EXPECT_EQ(calls[calls.size() - 4], "profileSignIn \"u1\"");
  EXPECT_EQ(calls[calls.size() - 3], "profileSignIn \"u1\" provider \"wechat\"");
  EXPECT_EQ(calls[calls.size() - 2], "pay cash 6 by Alipay for coins 60");
  EXPECT_EQ(calls.back(), "use \"potion\" amount 2 price 1.5");
  EXPECT_TRUE(t.logged("on buy item id is  potion"));
  expectNeverLogged(t, kUmengKey);
}

TEST(CustomAnalysisProxy, CustomEventsArePutToTheBuildsEndpointAsJson) {
  LoopbackHttpServer server;
  server.route("PUT", "/events", ScriptedResponse(200, ""));
  // The server has to come first, because its address is known only once it exists.
  ScopedBuildSettings settings(server.url("/events"));
  TestEngine t;
  auto& umeng = dynamic_cast<engine::GameAnalyticsDesktop&>(engine::GameAnalytics::shared());

  // Before Init: empty device and platform ids.
  CustomAnalysisProxy::Instance()->SendCustomEvent(CustomAnalysisProxy::EVENT_UNZIP_GAME_OVER);
  // Waiting here makes sure that the event goes out before Init sets the ids, and that it is the
  // first request in the list.
  ASSERT_TRUE(t.runUntilWall([&] { return server.requestCount() == 1; }));

  auto* custom = CustomAnalysisProxy::Instance();
  custom->Init("10000");
  custom->SetUserId("u1");
  EXPECT_TRUE(t.logged("on custom analysis inited device id is desktop-device"));
  // The flag sends this event to the endpoint; the next one, without it, must appear only among
  // the recorded game analytics calls.
  UmengProxy::Instance()->CustomEvent("login_account_success", true);
  UmengProxy::Instance()->CustomEvent("opened_shop", false);
  ASSERT_TRUE(t.runUntilWall([&] { return server.requestCount() == 2; }));
  // Gives a wrongly sent third request some time to arrive before the requests are counted.
  t.frames(5);
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);  // the event without the flag stays with the game analytics
  EXPECT_EQ(requests[0].body, R"({"DeviceId":"","EventName":"unzip_game_over","PlatformId":"","UserId":""})");
  EXPECT_EQ(requests[1].method, "PUT");
  EXPECT_EQ(requests[1].header("Content-Type"), "application/json");
  // Compared as text, so the order of the keys and the absence of spaces are part of what is
  // checked.
  EXPECT_EQ(requests[1].body,
            R"({"DeviceId":"desktop-device","EventName":"login_account_success","PlatformId":"10000","UserId":"u1"})");
  EXPECT_EQ(umeng.calls().back(), "event \"opened_shop\"");
  EXPECT_TRUE(t.logged("on send custom event login_account_success"));
}

}  // namespace
