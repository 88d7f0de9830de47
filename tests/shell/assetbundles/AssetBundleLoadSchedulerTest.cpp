// The scheduling of bundle loads on its own, with loaders that only report: batches start on
// the next step, the slots go to the queue highest priority first, only a slot taken comes
// back, progress and the end of a batch, and what RemoveAll drops.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "shell/assetbundles/AssetBundleLoadScheduler.h"

namespace {

using namespace Quenrix::ABSystem;

// Ready at once when started; records the loads it is given.
class ReadyLoader : public AssetBundleLoader {
 public:
  ReadyLoader(AssetBundleLoadScheduler& scheduler, std::vector<std::string>& loads, std::string name, int priority)
      : scheduler_(scheduler), loads_(loads) {
    bundleName = std::move(name);
    _prority = priority;
  }
  void Start() override {
    AssetBundleLoader::Start();
    if (state == LoadState::State_None) state = LoadState::State_Loading;
    scheduler_.Enqueue(shared_from_this());
  }
  void LoadBundle() override { loads_.push_back(bundleName); }

 private:
  AssetBundleLoadScheduler& scheduler_;
  std::vector<std::string>& loads_;
};

class AssetBundleLoadSchedulerTest : public ::testing::Test {
 protected:
  std::shared_ptr<AssetBundleLoader> request(const std::string& name, int priority = 0) {
    auto loader = std::make_shared<ReadyLoader>(scheduler_, loads_, name, priority);
    scheduler_.Request(loader);
    return loader;
  }
  std::shared_ptr<AssetBundleLoadProgress> finish(const std::shared_ptr<AssetBundleLoader>& loader) {
    loader->state = LoadState::State_Complete;
    auto progress = scheduler_.Finished(loader, true);
    scheduler_.EndBatchIfOver();
    return progress;
  }

  AssetBundleLoadScheduler scheduler_{2};
  std::vector<std::string> loads_;
};

TEST_F(AssetBundleLoadSchedulerTest, TheSlotsGoToTheQueueHighestPriorityFirstAndComeBackWhenTaken) {
  auto low = request("low", 0), high = request("high", 5), mid = request("mid", 1);
  EXPECT_TRUE(scheduler_.isCurrentLoading());
  EXPECT_TRUE(loads_.empty());  // nothing before the frame step
  scheduler_.Step();
  EXPECT_EQ(loads_, (std::vector<std::string>{"high", "mid"}));
  EXPECT_EQ(scheduler_.requestRemain(), 0);
  EXPECT_EQ(scheduler_.requestQueueSize(), 1u);
  EXPECT_FALSE(AssetBundleLoadScheduler::IsWaiting(*high));
  EXPECT_TRUE(AssetBundleLoadScheduler::IsWaiting(*low));

  auto progress = finish(high);
  ASSERT_TRUE(progress);
  EXPECT_EQ(progress->total, 3);
  EXPECT_EQ(progress->complete, 1);
  EXPECT_EQ(progress->loader, high);
  EXPECT_EQ(scheduler_.requestRemain(), 1);
  scheduler_.Step();
  EXPECT_EQ(loads_.back(), "low");

  // A loaded bundle requested again takes no slot, and so gives none back.
  finish(mid);
  EXPECT_EQ(scheduler_.requestRemain(), 1);
  auto loaded = request("loaded");
  loaded->state = LoadState::State_Complete;
  scheduler_.Step();
  EXPECT_EQ(loads_.size(), 3u);
  finish(loaded);
  EXPECT_EQ(scheduler_.requestRemain(), 1);

  EXPECT_TRUE(scheduler_.isCurrentLoading());
  EXPECT_FALSE(scheduler_.Finished(low, false));  // no progress asked for
  scheduler_.EndBatchIfOver();
  EXPECT_FALSE(scheduler_.isCurrentLoading());
  EXPECT_EQ(scheduler_.requestRemain(), 2);
}

TEST_F(AssetBundleLoadSchedulerTest, ARequestMadeBeforeTheLastFinishesKeepsTheBatchGoing) {
  auto first = request("first");
  scheduler_.Step();
  auto second = request("second");  // e.g. from a completion handler
  finish(first);
  EXPECT_TRUE(scheduler_.isCurrentLoading());
  scheduler_.Step();
  EXPECT_EQ(loads_, (std::vector<std::string>{"first", "second"}));
  finish(second);
  EXPECT_FALSE(scheduler_.isCurrentLoading());
}

TEST_F(AssetBundleLoadSchedulerTest, DropQueuesGivesTheQueueThenTheBatchAndEmptiesBoth) {
  auto a = request("a"), b = request("b"), c = request("c");
  scheduler_.Step();  // a and b load, c waits for a slot
  auto dropped = scheduler_.DropQueues();
  ASSERT_EQ(dropped.size(), 4u);
  EXPECT_EQ(dropped.front(), c);
  EXPECT_EQ(scheduler_.requestQueueSize(), 0u);
  EXPECT_EQ(scheduler_.DropQueues().size(), 0u);
  // The loads under way still answer and give their slots back.
  scheduler_.Finished(a, false);
  scheduler_.Finished(b, false);
  EXPECT_EQ(scheduler_.requestRemain(), 2);
}

}  // namespace
