// The summary's layout: the road's stages in their order whatever order they ran in, each with
// its time or "not run", notes, stages still running at the end, attempts, and the totals.

#include <gtest/gtest.h>

#include "engine/core/RunRecord.h"
#include "player/RunSummary.h"

TEST(RunSummary, ListsTheRoadInOrderWithTimesNotesAndTotals) {
  engine::RunRecord r;
  r.begin("game session", 10);  // began before the stages listed above it
  r.begin("install", 0);
  r.end("install", 0.5);
  r.begin("version check", 1);
  r.note("version check", "failed");
  r.end("version check", 1.25, "latest version 1.0.1");
  r.begin("version check", 2);
  r.end("version check", 3);
  r.begin("hotfix", 0.5);
  r.note("hotfix", "failed");
  r.begin("extra", 4);
  r.end("extra", 5);
  r.add("game messages sent", 3);
  r.add("game messages received", 5);

  const std::string text = player::formatRunSummary(r, {12.5, 0.75, 4600});
  EXPECT_EQ(text,
            "summary:\n"
            "  install             0.50 s\n"
            "  hotfix              12.00 s   failed, until the end\n"
            "  version check       2.00 s    latest version 1.0.1 (2 attempts)\n"
            "  hot update          -         not run\n"
            "  game start          -         not run\n"
            "  login               -         not run\n"
            "  game session        2.50 s    until the end\n"
            "  deferred downloads  -         not run\n"
            "  extra               1.00 s\n"
            "  downloaded          4600 bytes\n"
            "  game messages       3 sent, 5 received\n"
            "  run                 12.50 s of game time, 0.75 s of wall time\n");
}
