// The channel bridge and the analytics bridges as scripts call them.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/lua/LuaEnv.h"
#include "engine/lua/Publish.h"
#include "engine/lua/Registries.h"
#include "engine/sdk/AttributionAnalyticsDesktop.h"
#include "engine/sdk/ChannelSdkDesktop.h"
#include "engine/sdk/GameAnalyticsDesktop.h"
#include "shell/core/BuildSettings.h"
#include "shell/sdk/CustomAnalysisProxy.h"
#include "shell/sdk/lua_sdk.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestEngine.h"

namespace {

using testsupport::ScriptedResponse;

// Gives each test a fresh engine and a Lua environment holding the engine's and the SDK's
// published names. A test scripts the bridges through run and then checks both what Lua returns
// and what the C++ side recorded.
class SdkLuaTest : public ::testing::Test {
 protected:
  SdkLuaTest() {
    engine::lua::Publisher lua(env);
    engine::lua::publishEngine(lua);  // the engine's kinds the room's classes derive from and take
    shell::publishSdk(lua);
  }

  // Returns the chunk's return values in order, so at(0) is the first. Every call in a test uses
  // the same environment, so globals such as seen and proxy set by one chunk are still there for
  // the next; locals are not.
  std::vector<engine::lua::LuaRef> run(const char* chunk) { return env.doString(chunk, "t"); }

  // Declared before env so that it is built first and destroyed last: Lua objects released with
  // the environment still find a running engine.
  testsupport::TestEngine t;
  engine::lua::LuaEnv env;
};

TEST_F(SdkLuaTest, EveryPublishedNameIsThere) {
  // Names are compared as exact strings, so each spelling here is the one scripts must use;
  // changing one on either side alone fails the test.
  const std::set<std::string> proxy = {
      "New", "SetLuaCallBacks", "DoInit", "DoLogin", "DoLogOut", "DoPay", "DoCreateRole", "DoEnterGame", "DoLevelUp",
      "DoUpdateRoleInfo", "DoExit", "GetChannelType", "GetUserId", "GetConfigValue", "OpenURL", "GetIsInited",
      "GetQuikInstance", "onInitSuccess", "onInitFailed", "onLoginSuccess", "onLoginFailed", "onSwitchAccountSuccess",
      "onLogoutSuccess", "onSucceed", "onFailed", "onPaySuccess", "onPayFailed", "onPayCancel", "onExitSuccess",
      "onPrivaceAgree", "onPrivaceRefuse", "onSubsSkuCallback"};
  const std::map<std::string, std::set<std::string>> expected = {
      {"QuickSdkProxy", proxy},
      {"AppsFlyerProxy",
       {"Instance", "Init", "setUserID", "getAppsFlyerId", "OnPay", "LoginIn", "Register", "Novice", "DoReport"}},
      {"UmengProxy",
       {"Instance", "Init", "GetDeviceId", "ProfileSignIn", "ProfileSignOff", "SetUserLevel", "StartMission",
        "FinishMission", "OnGetBonus", "OnPay", "BuyItem", "PageBegin", "PageEnd", "CustomEvent"}},
      {"CustomAnalysisProxy",
       {"Instance", "Init", "SetUserId", "SendCustomEvent", "EVENT_START_GAME_ALL_RIGHT", "EVENT_UNZIP_GAME_OVER",
        "EVENT_HOT_FIX_FINISHED", "EVENT_ENTER_LOGIN_SCENE", "EVENT_LOGIN_ACCOUNT_SUCCESS",
        "EVENT_WATCH_FIRST_BATTLE_OVER", "EVENT_VIDEO_PLAY_OVER", "EVENT_CREATE_NAME_OVER"}},
      {"OrderInfo",
       {"New", "goodsID", "goodsName", "goodsDesc", "quantifier", "cpOrderID", "callbackUrl", "extrasParams",
        "currency", "price", "amount", "count"}},
      {"ErrorMsg", {"New", "errMsg"}},
      {"UserInfo", {"New", "uid", "userName", "token"}},
      {"PayResult", {"New", "orderId", "cpOrderId", "extraParam"}},
  };
  std::map<std::string, std::set<std::string>> published;
  // Members are gathered into sets, so a name published twice under one path counts once. A type
  // with no members gets no entry at all, which means the count checks at the end also require at
  // least one member.
  for (const auto& type : env.published())
    for (const auto& m : type.members) published[type.path].insert(m.name);
  // The sets must be equal, so an extra published member fails just as a missing one does. An
  // unpublished path yields an empty set from operator[] and shows up as a difference.
  for (const auto& [path, names] : expected) EXPECT_EQ(published[path], names) << path;
  EXPECT_EQ(published["GameRoleInfo"].size(), 18u);  // New and 17 texts
  EXPECT_TRUE(published.count("ChannelSdk") && published.count("GA.BonusSource") && published.count("GA.PaySource"));
}

TEST_F(SdkLuaTest, TheChannelBridgeRunsItsFlowsWithScriptCallbacks) {
  std::string error;
  auto answers = engine::ChannelSdkAnswers::parse(
      R"({"user": {"uid": "42", "userName": "Ada", "token": "tok"}, "channelType": 7,
          "config": {"region": "eu"}, "pay": {"result": "cancel"}})",
      error);
  ASSERT_TRUE(answers) << error;
  engine::ChannelSdk::install(std::make_shared<engine::ChannelSdkDesktop>(*answers));
  // Callbacks are told apart by position alone: the first three are init success, init failure and
  // login, and the eighth is pay cancel. The nil arguments hold the places of callbacks this test
  // leaves out, so dropping one would shift pay cancel to another event.
  run(R"(
    seen = {}
    local function note(s) seen[#seen + 1] = s end
    proxy = QuickSdkProxy.New()
    proxy:SetLuaCallBacks(
      function() note("init " .. tostring(proxy:GetIsInited())) end,
      function(e) note("initFailed " .. e.errMsg) end,
      function(u) note("login " .. u.uid .. " " .. u.userName .. " " .. u.token .. " [" .. u.errMsg .. "]") end,
      nil, nil, nil, nil,
      function(p) note("payCancel " .. p.cpOrderId .. " " .. p.extraParam) end,
      nil, nil)
    proxy:DoInit()
  )");
  // The desktop channel's answers arrive over frames, so init has to be reported before the next
  // chunk logs in and pays.
  t.frames(3);
  run(R"(
    proxy:DoLogin()
    local order = OrderInfo()
    order.cpOrderID, order.extrasParams, order.price, order.count = "cp-9", "x", 6.5, 1
    local role = GameRoleInfo.New()
    role.gameRoleID = "r1"
    proxy:DoPay(order, role)
  )");
  // Covers both the login and the payment, which were requested in the same chunk. The order's
  // cpOrderID "cp-9" and extrasParams "x" come back in the pay result as cpOrderId and extraParam.
  t.frames(2);
  auto r = run(R"(
    return table.concat(seen, "|"), proxy:GetIsInited(), proxy:GetUserId(), proxy:GetChannelType(),
           proxy:GetConfigValue("region"), proxy:GetQuikInstance():channelType()
  )");
  // "init false" fixes an order: the script's init callback runs before the proxy marks itself
  // inited, and the next check sees true only afterwards. The empty brackets show that a
  // successful login carries an empty errMsg, not nil.
  EXPECT_EQ(r.at(0).as<std::string>(), "init false|login 42 Ada tok []|payCancel cp-9 x");
  EXPECT_TRUE(r.at(1).as<bool>());
  EXPECT_EQ(r.at(2).as<std::string>(), "42");
  EXPECT_EQ(r.at(3).as<int>(), 7);
  EXPECT_EQ(r.at(4).as<std::string>(), "eu");
  EXPECT_EQ(r.at(5).as<int>(), 7);
  EXPECT_TRUE(t.logged("on quick sdk pay cancel"));

  // A listener callback called by a script itself.
  run(R"(local e = ErrorMsg(); e.errMsg = "by hand"; proxy:onInitFailed(e))");
  // The call does more than forward to the script: it also turns the inited flag, true until now,
  // back to false.
  EXPECT_FALSE(run("return proxy:GetIsInited()").at(0).as<bool>());
  EXPECT_EQ(run("return seen[#seen]").at(0).as<std::string>(), "initFailed by hand");
}

TEST_F(SdkLuaTest, AnalyticsBridgesTakeScriptValues) {
  testsupport::LoopbackHttpServer server;
  server.route("PUT", "/events", ScriptedResponse(200, ""));
  auto settings = std::make_shared<shell::BuildSettings>();
  settings->customAnalyticsUrl = server.url("/events");
  // Puts back process-wide state when the test ends, including when an ASSERT returns early.
  // Install hands back the settings it replaces, so the initializer both installs the new ones and
  // keeps the old. The event name needs resetting because the script's assignment writes the C++
  // static. Being declared after server, this is destroyed first, so the settings stop naming the
  // server before it goes away.
  struct Restore {
    std::shared_ptr<const shell::BuildSettings> settings;
    ~Restore() {
      shell::BuildSettings::Install(settings);
      shell::CustomAnalysisProxy::EVENT_CREATE_NAME_OVER = "create_name_over";
    }
  } restore{shell::BuildSettings::Install(settings)};
  // The reference casts throw std::bad_cast if the shared services are not the desktop ones, whose
  // recorded events and calls are read below.
  auto& attribution = dynamic_cast<engine::AttributionAnalyticsDesktop&>(engine::AttributionAnalytics::shared());
  auto& game = dynamic_cast<engine::GameAnalyticsDesktop&>(engine::GameAnalytics::shared());
  run(R"(
    AppsFlyerProxy.Instance:DoReport("level_up", "level|12|coins|300")
    local umeng = UmengProxy.Instance
    umeng:Init("10000")
    umeng:ProfileSignIn("u1")
    umeng:OnGetBonus(3, GA.BonusSource.Source2)
    umeng:OnPay(6, 60, GA.PaySource.Paypal)
    umeng:CustomEvent("shop_label", "gems")
    umeng:CustomEvent("shop_values", { item = "gem", count = 2 })   -- a number where text is taken
    CustomAnalysisProxy.EVENT_CREATE_NAME_OVER = "name_done"
    CustomAnalysisProxy.Instance:Init("10000")
    CustomAnalysisProxy.Instance:SetUserId("u1")
    umeng:CustomEvent(CustomAnalysisProxy.EVENT_CREATE_NAME_OVER, true)
  )");
  // The request is sent in the background, so frames run until it arrives. Only the last
  // CustomEvent passes true, and its event is the one expected at the server as well as in the
  // game analytics record.
  ASSERT_TRUE(t.runUntilWall([&] { return server.requestCount() == 1; }));
  EXPECT_EQ(server.requests()[0].body,
            R"({"DeviceId":"desktop-device","EventName":"name_done","PlatformId":"10000","UserId":"u1"})");
  ASSERT_FALSE(attribution.events().empty());
  // DoReport's text is read as alternating keys and values: "level|12|coins|300" becomes level=12
  // and coins=300, with the values kept as text.
  EXPECT_EQ(attribution.events().back().values,
            (std::map<std::string, std::string>{{"level", "12"}, {"coins", "300"}}));
  const auto& calls = game.calls();
  ASSERT_GE(calls.size(), 6u);
  // Only the last six calls are compared, so anything recorded earlier does not matter. In the
  // table event the number 2 has become the text "2", and the keys come out sorted, count before
  // item.
  EXPECT_EQ(std::vector<std::string>(calls.end() - 6, calls.end()),
            (std::vector<std::string>{"profileSignIn \"u1\"", "bonus 3 from Source2", "pay cash 6 by Paypal for coins 60",
                                      "event \"shop_label\" label \"gems\"",
                                      "event \"shop_values\" {\"count\":\"2\",\"item\":\"gem\"}",
                                      "event \"name_done\""}));
  EXPECT_TRUE(t.logged("bonus source is Source2"));
  // Numbers where the bridge takes text, as Lua's own functions take them.
  run("UmengProxy.Instance:StartMission(7); UmengProxy.Instance:FinishMission(2.5)");
  EXPECT_EQ(std::vector<std::string>(game.calls().end() - 2, game.calls().end()),
            (std::vector<std::string>{"startLevel \"7\"", "finishLevel \"2.5\""}));
  // A number no source has is refused.
  EXPECT_FALSE(run("return pcall(function() UmengProxy.Instance:OnGetBonus(3, 99) end)").at(0).as<bool>());
}

}  // namespace
