#pragma once
// The end-of-run summary of `shell-player --summary`: each stage of the road from the install to
// the game's session with its time on the player's clock and a note, the bytes downloaded and the
// game messages exchanged. Built from the engine's run record (engine/core/RunRecord.h), which
// the shell fills as it goes; the layout is in the README's player section.

#include <cstdint>
#include <string>

namespace engine {
class RunRecord;
}

namespace player {

struct RunTotals {
  double endTime = 0;            // the clock when the run ended (open stages end there)
  double wallSeconds = 0;        // wall time of the whole run
  std::uint64_t bytesDownloaded = 0;
};

// The summary's lines, each ending in '\n'.
std::string formatRunSummary(const engine::RunRecord& record, const RunTotals& totals);

}  // namespace player
