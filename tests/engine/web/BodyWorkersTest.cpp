// The body workers on their own: a stream that can get no worker fails at once, with the reason,
// instead of waiting for one that never comes.

#include "engine/web/BodyWorkers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "support/TempDir.h"

namespace {

TEST(BodyWorkers, AStreamThatGetsNoWorkerFailsAtOnce) {
  testsupport::TempDir dir("body-workers");
  const auto file = dir / "body.part";
  const std::string bytes(3 * engine::BodyWorkers::kStep, 'x');
  std::ofstream(file, std::ios::binary) << bytes;

  std::optional<engine::Result<std::string>> digest;  // outlives the workers
  bool stopped = false;
  engine::BodyWorkers none(0);  // as when the system gives no thread
  auto stream = none.open(file, true);
  stream->written(bytes.size());  // past a step: asks for a worker, and gets none
  stream->finish([&](engine::Result<std::string> d, bool s) {
    digest = std::move(d);
    stopped = s;
  });
  ASSERT_TRUE(digest.has_value()) << "the completion never came";
  ASSERT_FALSE(digest->ok());
  EXPECT_EQ(digest->error(), "request aborted: no body worker could be started");
  EXPECT_TRUE(stopped) << "kept like a cut-off transfer, for the next attempt to resume";
}

}  // namespace
