/*
 * Drives the request pump frame by frame. AddLoading() puts a request and its callback on
 * LoadingList, and each frame walks that list from the newest entry to the oldest, removing
 * finished requests and running their callbacks. The tests finish their requests before
 * registering them, so the frame count alone decides when a callback runs.
 */
#include "shell/core/CoroutineReplacer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/TestEngine.h"

using engine::LogType;
using engine::WebRequest;
using shell::CoroutineReplacer;
using testsupport::TestEngine;

namespace {

// A local read of a missing file: finishes quickly, as a connection error.
std::shared_ptr<WebRequest> finishedRequest(const TestEngine& t, const std::string& name) {
  // The wait is bounded at ten seconds so that a stuck request cannot hang the run; the request is
  // returned even if it is still unfinished.
  auto request = WebRequest::get((t.root() / ("missing-" + name)).string());
  request->start();
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!request->isDone() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return request;
}

}  // namespace

TEST(CoroutineReplacer, RunsCallbacksOfFinishedRequestsNewestFirst) {
  TestEngine t;
  auto* pump = CoroutineReplacer::Instance();
  t.frames(1);  // an empty list does nothing
  std::vector<std::string> order;
  auto first = finishedRequest(t, "a");
  auto second = finishedRequest(t, "b");
  pump->AddLoading(first, [&] { order.push_back("first"); });
  pump->AddLoading(second, [&] { order.push_back("second"); });
  t.frames(1);
  EXPECT_EQ(order, (std::vector<std::string>{"second", "first"}));
  EXPECT_EQ(first->result(), engine::WebResult::ConnectionError);  // a failure still counts as done
  EXPECT_TRUE(pump->LoadingList.empty());
}

TEST(CoroutineReplacer, RefusesNullRequestsAndDropsDisposedOnesSilently) {
  TestEngine t;
  auto* pump = CoroutineReplacer::Instance();
  bool called = false;
  pump->AddLoading(nullptr, [&] { called = true; });
  EXPECT_EQ(t.countLogged("CoroutineReplacer received a null web request", LogType::Warning), 1);
  EXPECT_TRUE(pump->LoadingList.empty());

  // Since start() is not called, nothing connects to this address; the entry just stays in the
  // list through the three frames.
  auto pending = WebRequest::get("http://127.0.0.1:9/never-started");  // not started: never done
  pump->AddLoading(pending, [&] { called = true; });
  t.frames(3);
  EXPECT_EQ(pump->LoadingList.size(), 1u);
  // Disposal takes the entry out on the next frame without running its callback, which is why
  // called is still false at the end.
  pending->dispose();
  t.frames(1);
  EXPECT_TRUE(pump->LoadingList.empty());

  pump->AddLoading(finishedRequest(t, "c"), nullptr);  // a null callback is fine
  t.frames(1);
  EXPECT_TRUE(pump->LoadingList.empty());
  EXPECT_FALSE(called);
}

TEST(CoroutineReplacer, ARequestRegisteredFromACallbackWaitsForTheNextFrame) {
  TestEngine t;
  auto* pump = CoroutineReplacer::Instance();
  // Already finished before it is registered, so only the moment of registration can delay its
  // callback.
  auto inner = finishedRequest(t, "inner");
  int innerCalls = 0;
  pump->AddLoading(finishedRequest(t, "outer"), [&] { pump->AddLoading(inner, [&] { ++innerCalls; }); });
  t.frames(1);
  EXPECT_EQ(innerCalls, 0);
  EXPECT_EQ(pump->LoadingList.size(), 1u);
  t.frames(1);
  EXPECT_EQ(innerCalls, 1);
}

TEST(CoroutineReplacer, AnErrorInACallbackEndsTheWalkAndTheRestFollowNextFrame) {
  TestEngine t;
  auto* pump = CoroutineReplacer::Instance();
  int calls = 0;
  pump->AddLoading(finishedRequest(t, "x"), [&] { ++calls; });
  // Registered last, so it runs first, and its exception stops the walk before "x" is reached. The
  // throwing entry is already off the list by then: one entry remains, and the next frame runs
  // "x".
  pump->AddLoading(finishedRequest(t, "y"), [] { throw std::runtime_error("callback failed"); });
  t.frames(1);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(t.countLogged("callback failed", LogType::Exception), 1);
  EXPECT_EQ(pump->LoadingList.size(), 1u);
  t.frames(1);
  EXPECT_EQ(calls, 1);
}
