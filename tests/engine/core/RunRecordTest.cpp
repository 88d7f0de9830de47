// The run record that a host's summary reads: stage spans over retries, notes, steps that end
// a stage they skipped, counters, and reports with no record installed.

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/RunRecord.h"

TEST(RunRecord, KeepsTheFirstBeginAndTheLastEndOverRetries) {
  engine::RunRecord r;
  r.end("install", 1);  // an install found complete ends nothing
  EXPECT_EQ(r.stage("install"), nullptr);

  r.begin("check", 2);
  r.note("check", "failed");  // a failed check notes its stage and leaves it running
  r.begin("check", 3);        // the retry is a second attempt, and the failure is behind it
  EXPECT_EQ(r.stage("check")->runs, 2);
  EXPECT_EQ(r.stage("check")->note, "");
  EXPECT_FALSE(r.stage("check")->ended);
  r.end("check", 4, "latest");
  r.begin("check", 5);  // a check made again after it ended
  EXPECT_FALSE(r.stage("check")->ended);
  r.end("check", 6);
  const auto* check = r.stage("check");
  ASSERT_TRUE(check);
  EXPECT_EQ(check->began, 2);
  EXPECT_EQ(check->ended, 6);
  EXPECT_EQ(check->note, "latest");  // an end without a note keeps the last
  EXPECT_EQ(check->runs, 3);

  r.begin("game", 7);
  ASSERT_EQ(r.stages().size(), 2u);
  EXPECT_EQ(r.stages()[1].name, "game");

  r.add("sent");
  r.add("sent", 2);
  EXPECT_EQ(r.count("sent"), 3u);
  EXPECT_EQ(r.count("never"), 0u);
}

TEST(RunRecord, ReportsReachTheCurrentEnginesRecordOnlyWhenItKeepsOne) {
  engine::Engine e;
  engine::runBegin("install");  // no record: nothing happens
  engine::runCount("sent");
  auto record = std::make_shared<engine::RunRecord>();
  e.setService(record);
  e.step(0.5, 0.5);
  engine::runBegin("install");
  e.step(0.25, 0.25);
  engine::runEnd("install", "done");
  engine::runCount("sent", 4);
  const auto* install = record->stage("install");
  ASSERT_TRUE(install);
  EXPECT_DOUBLE_EQ(install->began, 0.5);
  EXPECT_DOUBLE_EQ(*install->ended, 0.75);
  EXPECT_EQ(install->note, "done");
  EXPECT_EQ(record->count("sent"), 4u);
}
