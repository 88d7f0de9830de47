/*
 * Formats a finished run as aligned text: first the fixed road of stages, with "not run" for those
 * the record lacks, then the record's other stages, then the totals. Each line goes through row(),
 * which sets the columns.
 */
#include "player/RunSummary.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "engine/core/RunRecord.h"

namespace player {

namespace {

// The road in its order; stages the record holds beyond these follow in the order they began.
constexpr std::array<const char*, 8> kRoad = {"install",    "hotfix", "version check", "hot update",
                                              "game start", "login",  "game session",  "deferred downloads"};

std::string seconds(double value) {
  char text[32];
  // A negative span, such as a stage that began after the given end time, prints as 0.00 s.
  std::snprintf(text, sizeof text, "%.2f s", value < 0 ? 0.0 : value);
  return text;
}

std::string row(const std::string& name, const std::string& value, const std::string& note) {
  std::string line = "  " + name;
  // Values start at column 22, notes at 32. A longer text pushes its line right but keeps one
  // space: a 25-character name takes 27 with the indent, so its value starts at 28.
  line.resize(std::max<std::size_t>(line.size() + 1, 22), ' ');
  line += value;
  if (!note.empty()) {
    line.resize(std::max<std::size_t>(line.size() + 1, 32), ' ');
    line += note;
  }
  return line + "\n";
}

std::string stageRow(const engine::RunRecord::Stage* s, const std::string& name, double endTime) {
  if (!s) return row(name, "-", "not run");
  std::string note = s->note;
  if (!s->ended) note += note.empty() ? "until the end" : ", until the end";
  // An unfinished stage with note "slow" and 3 runs reads "slow, until the end (3 attempts)", and
  // its time is counted up to endTime.
  if (s->runs > 1) note += (note.empty() ? "" : " ") + std::string("(") + std::to_string(s->runs) + " attempts)";
  return row(name, seconds(s->ended.value_or(endTime) - s->began), note);
}

}  // namespace

std::string formatRunSummary(const engine::RunRecord& record, const RunTotals& totals) {
  std::string out = "summary:\n";
  for (const char* name : kRoad) out += stageRow(record.stage(name), name, totals.endTime);
  for (const auto& s : record.stages()) {
    bool onRoad = false;
    for (const char* name : kRoad) onRoad = onRoad || s.name == name;
    if (!onRoad) out += stageRow(&s, s.name, totals.endTime);
  }
  out += row("downloaded", std::to_string(totals.bytesDownloaded) + " bytes", "");
  out += row("game messages",
             std::to_string(record.count("game messages sent")) + " sent, " +
                 std::to_string(record.count("game messages received")) + " received",
             "");
  out += row("run", seconds(totals.endTime) + " of game time, " + seconds(totals.wallSeconds) + " of wall time", "");
  return out;
}

}  // namespace player
