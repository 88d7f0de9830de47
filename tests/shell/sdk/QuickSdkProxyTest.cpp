/*
 * Plays conversations between scripts, QuickSdkProxy and the desktop channel SDK, whose answers
 * come from a JSON text given by each test. A Do call on the proxy queues an answer in the SDK, a
 * later frame delivers it to the proxy, and the proxy passes it to the script callbacks, which
 * Session records as lines of text. The proxy becomes the SDK's listener only in its first frame,
 * so most tests run one frame before they call anything. Callbacks are optional: without them an
 * answer still changes the proxy's state and is logged.
 */
#include "shell/sdk/QuickSdkProxy.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/sdk/ChannelSdkDesktop.h"
#include "support/TestEngine.h"

namespace {

using engine::ChannelSdkAnswers;
using engine::ChannelSdkDesktop;
using shell::QuickSdkProxy;
using testsupport::TestEngine;

// An engine with a proxy on a scene object, its SDK answering from `answersJson`, and every
// script callback recorded as one line of text.
struct Session {
  // An answers text that cannot be parsed fails the test but does not stop it: the session goes on
  // with default answers, so the empty optional is never read.
  explicit Session(const std::string& answersJson) {
    std::string error;
    auto answers = ChannelSdkAnswers::parse(answersJson, error);
    EXPECT_TRUE(answers) << error;
    sdk = std::make_shared<ChannelSdkDesktop>(answers.value_or(ChannelSdkAnswers{}));
    // Installed before the proxy exists, so the proxy meets this SDK when it registers as listener
    // in its first frame.
    engine::ChannelSdk::install(sdk);
    proxy = t->createObject("sdk")->addComponent<QuickSdkProxy>();
    // Reading the flag also clears it, so setting backKey to true once means a single press. The
    // function keeps a pointer to this Session, which therefore must not be copied or moved.
    proxy->SetBackKeySource([this] { return std::exchange(backKey, false); });
  }

  // Kept out of the constructor, so that a test can let answers arrive while no callbacks are set.
  void registerCallbacks() {
    // The callbacks below capture this helper by value, because they run long after this function
    // has returned.
    auto note = [this](std::string line) { events.push_back(std::move(line)); };
    // The callbacks are told apart by position alone. The first one also notes GetIsInited as seen
    // from inside it: 0 on the first success and 1 on a later one, so the flag is raised only
    // after the callback has run.
    proxy->SetLuaCallBacks(
        [=, this] { note("initSuccess inited=" + std::to_string(proxy->GetIsInited())); },
        [=](const engine::ErrorMsg& e) { note("initFailed " + e.errMsg); },
        [=](const engine::UserInfo& u) { note("loginSuccess " + u.uid + "/" + u.userName + "/" + u.token); },
        [=](const engine::ErrorMsg& e) { note("loginFailed " + e.errMsg); },
        [=](const engine::UserInfo& u) { note("switchAccount " + u.uid); }, [=] { note("logout"); },
        [=](const engine::PayResult& p) { note("paySuccess " + p.orderId + " " + p.cpOrderId + " " + p.extraParam); },
        [=](const engine::PayResult& p) { note("payCancel " + p.cpOrderId); },
        [=](const engine::PayResult& p) { note("payFailed " + p.cpOrderId); }, [=] { note("exitConfirm"); });
  }

  // The values cp-1 and x come back in the payment results, which ties an answer to its order.
  static engine::OrderInfo order() {
    engine::OrderInfo o;
    o.goodsID = "gem60";
    o.cpOrderID = "cp-1";
    o.extrasParams = "x";
    o.amount = 6;
    o.currency = "CNY";
    return o;
  }

  TestEngine t;
  std::shared_ptr<ChannelSdkDesktop> sdk;
  QuickSdkProxy* proxy = nullptr;
  std::vector<std::string> events;
  bool backKey = false;
};

TEST(QuickSdkProxy, FlowsAnswerFromTheAnswersFile) {
  struct Case {
    const char* name;
    const char* answers;
    std::vector<std::string> calls;
    std::vector<std::string> events;
  } cases[] = {
      {"init failure then success",
       R"({"init": [{"result": "failure", "message": "no network"}, {"result": "success"}]})",
       {"init", "init", "init"},
       {"initFailed no network", "initSuccess inited=0", "initSuccess inited=1"}},
      {"login cancel",
       R"({"user": {"uid": "42"}, "login": [{"result": "cancel"}, {"result": "switch", "user": {"uid": "43"}}]})",
       {"init", "login", "login"},
       {"initSuccess inited=0", "loginFailed login cancelled", "switchAccount 43"}},
      {"pay failure", R"({"pay": [{"result": "failure", "message": "card declined"}, {"result": "cancel"}]})",
       {"pay", "pay"},
       {"payFailed cp-1", "payCancel cp-1"}},
      {"no answers: every operation succeeds with the desktop user", "{}",
       {"init", "login", "pay", "logout"},
       {"initSuccess inited=0", "loginSuccess desktop-user/Desktop User/desktop-token",
        "paySuccess desktop-order-1 cp-1 x", "logout"}},
  };
  // A new Session for each case starts again at the first answer. Answers in a list are used in
  // order and the last one repeats: with failure and success listed, three init calls give
  // failure, success, success.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Session s(c.answers);
    auto& t = s.t;
    auto* proxy = s.proxy;
    s.registerCallbacks();
    t.frames(1);  // the first frame registers the proxy as the SDK's listener
    for (const auto& call : c.calls) {
      if (call == "init") proxy->DoInit();
      if (call == "login") proxy->DoLogin();
      if (call == "logout") proxy->DoLogOut();
      if (call == "pay") proxy->DoPay(Session::order(), {});
      // The call itself must only queue its answer; a callback made directly from within it would
      // leave nothing pending.
      EXPECT_EQ(s.sdk->pendingAnswers(), 1u);
      t.frames(1);  // each answer arrives on the next frame
    }
    EXPECT_EQ(s.events, c.events);
  }
}

TEST(QuickSdkProxy, AnswersWaitTheirDelayAndForTheListener) {
  Session s(R"({"login": {"result": "failure", "message": "banned", "delayFrames": 5}})");
  auto& t = s.t;
  auto* proxy = s.proxy;
  proxy->DoInit();  // before the proxy's first frame, which registers it as the listener
  t.frames(1);      // the answer is due before the listener is there: it waits
  EXPECT_FALSE(t.logged("on quick sdk init success"));
  t.frames(1);
  EXPECT_TRUE(t.logged("on quick sdk init success"));  // logged and dropped: no script callbacks yet
  EXPECT_TRUE(proxy->GetIsInited());
  s.registerCallbacks();
  proxy->DoLogin();
  // One frame short of the delay of 5, so nothing may have arrived; the single frame after the
  // next check brings the answer.
  t.frames(4);
  EXPECT_TRUE(s.events.empty());
  t.frames(1);
  EXPECT_EQ(s.events, std::vector<std::string>{"loginFailed banned"});
  // A failed login must not leave a user behind.
  EXPECT_EQ(proxy->GetUserId(), "");
  EXPECT_TRUE(t.logged("[ChannelSdk] login -> failure \"banned\" in 5 frames"));
}

// The init answer takes two frames. The first press falls into the wait and goes to the scripts;
// the second comes after init and goes to the channel's own dialog.
TEST(QuickSdkProxy, TheBackKeyAsksTheScriptsUntilTheChannelsExitDialogIsThere) {
  Session s(R"({"channelHasExitDialog": true, "init": {"result": "success", "delayFrames": 2}})");
  auto& t = s.t;
  auto* proxy = s.proxy;
  s.registerCallbacks();
  t.frames(1);
  proxy->DoInit();
  s.backKey = true;  // during init: the channel has no dialog yet
  t.frames(1);
  EXPECT_EQ(s.events, std::vector<std::string>{"exitConfirm"});
  // The first of these frames is the second since DoInit and delivers the init answer, which adds
  // initSuccess to the events.
  t.frames(2);
  ASSERT_TRUE(proxy->GetIsInited());
  s.backKey = true;  // after init: the channel's dialog, and the player leaves
  t.frames(1);
  // One line for each press: both take the same exit path, whoever ends up asking the player.
  EXPECT_EQ(t.countLogged("on quick sdk do exit", engine::LogType::Info), 2);
  // The dialog's answer comes one frame later, so the application must still be running here.
  EXPECT_FALSE(t->app().quitRequested());
  t.frames(1);
  EXPECT_TRUE(t.logged("on quick sdk exit success"));
  EXPECT_TRUE(t->app().quitRequested());
  // The two are exitConfirm from the first press and initSuccess.
  EXPECT_EQ(s.events.size(), 2u);  // no second confirmation
}

TEST(QuickSdkProxy, WithoutASourceTheEnginesBackKeyIsUsed) {
  Session s("{}");
  // Removing the source set by Session makes the proxy read the Escape key from the engine's
  // input.
  s.proxy->SetBackKeySource(nullptr);
  s.registerCallbacks();
  s.t.frames(1);
  s.t->input().setKey(engine::KeyCode::Escape, true);
  s.t.frames(2);  // held for two frames: one press
  s.t->input().setKey(engine::KeyCode::Escape, false);
  s.t.frames(1);
  EXPECT_EQ(s.events, std::vector<std::string>{"exitConfirm"});
}

// No callbacks are registered here, so quitting after a successful exit cannot depend on the
// scripts.
TEST(QuickSdkProxy, ExitSuccessQuitsWithoutCallbacksAndPrivacyAnswersAreOnlyLogged) {
  Session s(R"({"privacy": "refuse", "exit": {"result": "success"}})");
  auto& t = s.t;
  auto* proxy = s.proxy;
  t.frames(1);
  proxy->DoInit();
  t.frames(1);
  // The refusal has arrived by the frame after DoInit and leaves one error line; the exit below
  // works all the same.
  EXPECT_EQ(t.countLogged(" ----- onPrivaceRefuse ", engine::LogType::Error), 1);
  proxy->DoExit();
  t.frames(1);
  EXPECT_TRUE(t->app().quitRequested());
}

// Both calls reach the SDK as updateRole, hence two lines from it, but only DoUpdateRoleInfo
// writes a line of its own.
TEST(QuickSdkProxy, RoleReportsGoThroughOneOperationAndOnlyUpdateLogs) {
  Session s(R"({"updateRole": {"result": "failure", "message": "no role"}})");
  auto& t = s.t;
  auto* proxy = s.proxy;
  t.frames(1);
  engine::GameRoleInfo role;
  role.gameRoleID = "r7";
  proxy->DoLevelUp(role);
  proxy->DoUpdateRoleInfo(role);
  EXPECT_EQ(t.countLogged("on quick sdk update role info", engine::LogType::Info), 1);
  EXPECT_EQ(t.countLogged("[ChannelSdk] updateRole role \"r7\"", engine::LogType::Info), 2);
  t.frames(1);
  // The single answer given serves both calls, so each of them reports the failure.
  EXPECT_EQ(t.countLogged(" onFailed no role", engine::LogType::Error), 2);
}

}  // namespace
