// The download events: order, snapshots, removal by owner and handler, errors, threads.

#include "shell/download/AssetsDownloaderEventBundle.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/lua/LuaError.h"
#include "support/LogCapture.h"

namespace {

using shell::AssetsDownloaderEventBundle;
using Bundle = AssetsDownloaderEventBundle;

// Subscriptions live in static members of the bundle, not in the fixture. The engine member keeps
// tests apart: a new engine starts with empty lists, as the last test here checks, so no test sees
// another's subscribers.
class EventBundleTest : public ::testing::Test {
 protected:
  engine::Engine engine;
  std::vector<std::string> calls;
  // Gives a subscription of owner, handler and function. The function appends "handler:name" to
  // calls, so one vector shows who was called, with what and in which order. The handler is
  // captured by copy, but the subscription must not be sent to after the fixture is gone.
  Bundle::OnDownloadAssetOver recorder(const void* owner, const std::string& handler) {
    return {owner, handler, [this, handler](const std::string& name) { calls.push_back(handler + ":" + name); }};
  }
};

TEST_F(EventBundleTest, SubscribersAreCalledInOrderAndRemovedByOwnerAndHandler) {
  // Nothing subscribed: sends and removals do nothing.
  Bundle::SendDownloadOverEvent("a");
  Bundle::SendAddDownloadEvent("a");
  Bundle::SendFrontAssetsLoadOverEvent();
  // Removal matches on owner and handler, so a newly built subscription, even one with an empty
  // function, can name an earlier one.
  Bundle::RemoveLoadAssetOverEvent(recorder(this, "x"));
  Bundle::RemoveFrontAssetsOverEvent({this, "x", {}});

  int owner2 = 0;
  Bundle::AddLoadAssetOverEvent(recorder(this, "first"));
  Bundle::AddLoadAssetOverEvent(recorder(&owner2, "second"));
  Bundle::AddLoadAssetOverEvent(recorder(this, "first"));  // twice: called twice
  Bundle::SendDownloadOverEvent("ui.main");
  EXPECT_EQ(calls, (std::vector<std::string>{"first:ui.main", "second:ui.main", "first:ui.main"}));

  calls.clear();
  Bundle::RemoveLoadAssetOverEvent(recorder(&owner2, "first"));  // never added: another owner
  // The list is first, second, first. Taking out the last one leaves first, second, which the next
  // send shows; taking out the earliest would leave second, first.
  Bundle::RemoveLoadAssetOverEvent(recorder(this, "first"));     // the most recent of the two
  Bundle::SendDownloadOverEvent("b");
  EXPECT_EQ(calls, (std::vector<std::string>{"first:b", "second:b"}));
  EXPECT_EQ(Bundle::downloadAssetOverEvent.subscriberCount(), 2u);

  // The other two events are lists of their own.
  Bundle::AddLoadAssetEvent({this, "added", [&](const std::string& n) { calls.push_back("added:" + n); }});
  Bundle::AddFrontAssetsLoadOverEvent({this, "front", [&] { calls.push_back("front"); }});
  // Empties what the earlier sends recorded, so the next comparison holds just the calls of the
  // other two events.
  calls.clear();
  Bundle::SendAddDownloadEvent("c");
  Bundle::SendFrontAssetsLoadOverEvent();
  EXPECT_EQ(calls, (std::vector<std::string>{"added:c", "front"}));
  Bundle::RemoveLoadAssetEvent({this, "added", {}});
  Bundle::RemoveFrontAssetsOverEvent({this, "front", {}});
  EXPECT_FALSE(Bundle::addDownloadAssetEvent.hasSubscribers());
  EXPECT_FALSE(Bundle::frontAssetLoadOverEvent.hasSubscribers());
  EXPECT_EQ(Bundle::downloadAssetOverEvent.subscriberCount(), 2u);
}

TEST_F(EventBundleTest, ASendWorksOnTheListAsItWasWhenTheSendBegan) {
  int owner2 = 0;
  // This subscriber changes the list while it is being sent to: it removes itself and adds "late"
  // at the end.
  Bundle::AddLoadAssetOverEvent({this, "self", [&](const std::string& n) {
                                   calls.push_back("self:" + n);
                                   Bundle::RemoveLoadAssetOverEvent({this, "self", {}});
                                   Bundle::AddLoadAssetOverEvent(recorder(&owner2, "late"));
                                 }});
  Bundle::AddLoadAssetOverEvent(recorder(this, "other"));
  Bundle::SendDownloadOverEvent("1");
  Bundle::SendDownloadOverEvent("2");
  // Send 1 began with self, other, so "other" is still called although "self" has gone, and "late"
  // is not called yet. Send 2 begins with other, late.
  EXPECT_EQ(calls, (std::vector<std::string>{"self:1", "other:1", "other:2", "late:2"}));
}

TEST_F(EventBundleTest, AFailingSubscriberIsLoggedWithItsTracebackAndTheSendGoesOn) {
  testsupport::LogCapture log(engine.log());
  Bundle::AddLoadAssetOverEvent(recorder(this, "before"));
  Bundle::AddLoadAssetOverEvent({this, "fails", [](const std::string&) {
                                   throw engine::lua::LuaError("Main:3: broken", "stack traceback:\n\tMain:3: in function 'onAssetsLoadOver'");
                                 }});
  Bundle::AddLoadAssetOverEvent({this, "odd", [](const std::string&) { throw 42; }});
  Bundle::AddLoadAssetOverEvent(recorder(this, "after"));
  Bundle::AddFrontAssetsLoadOverEvent({this, "frontFails", [] { throw std::runtime_error("front broken"); }});
  Bundle::AddFrontAssetsLoadOverEvent({this, "front", [&] { calls.push_back("front"); }});
  EXPECT_NO_THROW(Bundle::SendDownloadOverEvent("x"));
  EXPECT_NO_THROW(Bundle::SendFrontAssetsLoadOverEvent());
  EXPECT_EQ(calls, (std::vector<std::string>{"before:x", "after:x", "front"}));
  const auto lines = log.lines();
  auto line = [&](const std::string& fragment) -> const testsupport::LogLine* {
    for (const auto& l : lines)
      if (l.message.find(fragment) != std::string::npos) return &l;
    return nullptr;
  };
  const auto* lua = line("Main:3: broken");
  ASSERT_TRUE(lua);
  EXPECT_EQ(lua->type, engine::LogType::Exception);
  EXPECT_NE(lua->message.find("in function 'onAssetsLoadOver'"), std::string::npos) << "with its traceback";
  EXPECT_EQ(lua->stackTrace, "in fails, a subscriber of AssetsDownloaderEventBundle.downloadAssetOverEvent");
  EXPECT_EQ(log.count("unknown error", engine::LogType::Exception), 1);
  EXPECT_EQ(log.count("front broken", engine::LogType::Exception), 1);
}

TEST_F(EventBundleTest, ConcurrentSubscriptionsAreNeverLost) {
  constexpr int kThreads = 8, kEach = 100;
  std::vector<std::thread> threads;
  // Sized before the threads start, so the addresses used as owners stay put and each thread has
  // its own.
  std::vector<int> owners(kThreads);
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) Bundle::AddFrontAssetsLoadOverEvent({&owners[t], "h", [] {}});
      // Each thread adds its 100 before it removes 50, and under its own owner, so every removal
      // finds something to take out whatever the other threads do.
      for (int i = 0; i < kEach / 2; ++i) Bundle::RemoveFrontAssetsOverEvent({&owners[t], "h", {}});
    });
  for (auto& th : threads) th.join();
  // 8 threads times 100 added, less 50 removed by each, leaves 400. An add or removal lost to a
  // race would change the count.
  EXPECT_EQ(Bundle::frontAssetLoadOverEvent.subscriberCount(), std::size_t(kThreads * kEach / 2));
}

TEST_F(EventBundleTest, ANewEngineStartsWithoutSubscribers) {
  Bundle::AddLoadAssetOverEvent(recorder(this, "old"));
  {
    // Created while the fixture's engine is still alive, so the lists are emptied by the start of
    // the new engine and not by the end of the old one.
    engine::Engine next;
    EXPECT_FALSE(Bundle::downloadAssetOverEvent.hasSubscribers());
    Bundle::SendDownloadOverEvent("x");
  }
  EXPECT_TRUE(calls.empty());
}

}  // namespace
