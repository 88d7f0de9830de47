// The queue between the socket worker's threads and the main thread, on its own.

#include "shell/net/MainThreadQueue.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using shell::MainThreadQueue;

namespace {

// Runs the queue, writing what ran into `log`: "a<n>" for an action, "m<id>:<body>" for a message.
struct Runner {
  MainThreadQueue queue;
  std::vector<std::string> log;
  void run() {
    // An empty action can be queued like any other, and calling an empty std::function would
    // throw, so it is checked here.
    queue.Run([](MainThreadQueue::Action& a) { if (a) a(); },
              [this](const MainThreadQueue::Message& m) {
                log.push_back("m" + std::to_string(m.messageId) + ":" + std::string(m.body.begin(), m.body.end()));
              });
  }
  // The body goes in as a view of the caller's string, often a temporary that is gone before
  // run(), so the expected logs also show that the queue keeps its own bytes.
  void message(std::uint32_t id, const std::string& body) {
    queue.Write().Message(id, 0, 0, {reinterpret_cast<const std::uint8_t*>(body.data()), body.size()});
  }
  // The action holds a pointer to this Runner, which therefore has to outlive the queued action.
  MainThreadQueue::Action action(int n) {
    return [this, n] { log.push_back("a" + std::to_string(n)); };
  }
};

}  // namespace

TEST(MainThreadQueue, ActionsAndMessagesRunInTheOrderTheyCameAlsoWhatCameDuringTheRun) {
  Runner r;
  r.message(1, "x");
  r.queue.Enqueue(r.action(2));
  {
    // The braces end the writer, and with it the lock, before the next Enqueue on this same
    // thread.
    auto writer = r.queue.Write();  // a read's frames under one lock
    writer.Message(3, 0, 0, {});
    const std::uint8_t yz[] = {'y', 'z'};
    writer.Message(4, 0, 0, yz);
  }
  r.queue.Enqueue([&] {
    r.log.push_back("a5");
    r.message(6, "during");
    r.queue.Enqueue(r.action(7));
    r.run();  // from inside a run: returns at once
  });
  r.queue.Enqueue(nullptr);
  // Messages 1, 3 and 4, action 2, the lambda and the null action make six; items 6 and 7 are only
  // added during the run.
  EXPECT_EQ(r.queue.Count(), 6u);
  r.run();
  EXPECT_EQ(r.log, (std::vector<std::string>{"m1:x", "a2", "m3:", "m4:yz", "a5", "m6:during", "a7"}));
  EXPECT_EQ(r.queue.Count(), 0u);
  r.run();
  EXPECT_EQ(r.log.size(), 7u);
}

TEST(MainThreadQueue, CountAndClearSeeTheRestOfTheBatchBeingRunAndAThrowLeavesTheRestWaiting) {
  Runner r;
  std::size_t countInside = 0;
  r.queue.Enqueue([&] { countInside = r.queue.Count(); });
  r.message(1, "a");
  r.message(2, "b");
  r.run();
  // The action that is running no longer counts, but the two messages behind it in the same batch
  // do.
  EXPECT_EQ(countInside, 2u);

  r.queue.Enqueue([&] { r.queue.Clear(); });
  r.message(3, "dropped");
  r.queue.Enqueue(r.action(4));
  r.run();
  // Clear took message 3 and action 4 out of the batch already under way, so the log still holds
  // just the first run's entries.
  EXPECT_EQ(r.log, (std::vector<std::string>{"m1:a", "m2:b"}));
  EXPECT_EQ(r.queue.Count(), 0u);

  r.queue.Enqueue([] { throw std::runtime_error("escapes"); });
  r.message(5, "later");
  EXPECT_THROW(r.run(), std::runtime_error);
  // The action that threw is used up and is not tried again; only message 5 is left.
  EXPECT_EQ(r.queue.Count(), 1u);
  r.run();
  EXPECT_EQ(r.log.back(), "m5:later");
}

TEST(MainThreadQueue, ManyProducersLoseNothingAndKeepEachOnesOrder) {
  Runner r;
  constexpr int kThreads = 4, kEach = 2000;
  std::vector<std::thread> producers;
  for (int t = 0; t < kThreads; ++t)
    producers.emplace_back([&, t] {
      // The message id carries the producer's number and the body its own counter, so each
      // producer's order can be checked apart from how the threads interleave.
      for (int i = 0; i < kEach; ++i) r.message(std::uint32_t(t), std::to_string(i));
    });
  std::vector<int> next(kThreads, 0);
  bool inOrder = true;
  std::size_t seen = 0;
  auto take = [&] {
    r.queue.Run([](MainThreadQueue::Action&) {},
                [&](const MainThreadQueue::Message& m) {
                  // A message lost or overtaken within one producer makes its body differ from the
                  // number expected next, and `&=` keeps that failure to the end.
                  inOrder &= std::string(m.body.begin(), m.body.end()) == std::to_string(next[m.messageId]++);
                  ++seen;
                });
  };
  while (seen < std::size_t(kThreads * kEach)) {  // runs while the producers still add
    take();
    std::this_thread::yield();
  }
  for (auto& p : producers) p.join();
  EXPECT_TRUE(inOrder);
  EXPECT_EQ(seen, std::size_t(kThreads * kEach));
}
