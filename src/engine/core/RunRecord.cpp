/*
 * Keeps what a run reports, as stages in a vector and counters in a map, both looked up by name.
 * The free functions at the end are the way in for reporting code: each finds the current engine's
 * record anew, takes the time from its unscaled clock and forwards to the matching method. Without
 * an engine or a record the report is dropped. A stage has to begin before an end or a note has
 * any effect on it.
 */
#include "engine/core/RunRecord.h"

#include "engine/core/Engine.h"

namespace engine {

RunRecord::Stage* RunRecord::find(std::string_view name) {
  for (auto& s : stages_)
    if (s.name == name) return &s;
  return nullptr;
}

void RunRecord::begin(std::string_view name, double at) {
  Stage* s = find(name);
  if (!s) {
    // Growing the vector can move the stages, so a Stage pointer got earlier must not be used
    // after a new name begins.
    s = &stages_.emplace_back();
    s->name = std::string(name);
    // Taken for a new stage only. Begin at 2, end at 5 and begin at 7 leave began at 2, runs at 2
    // and ended unset.
    s->began = at;
  } else if (!s->ended) {
    // A failed attempt leaves its stage running with a note; this begin is its retry, and the
    // retry's outcome is the one to note.
    s->note.clear();
  }
  // Cleared only after the check above, which reads it to tell the retry of a running stage from a
  // new run of an ended one; the latter keeps its note.
  s->ended.reset();
  ++s->runs;
}

void RunRecord::end(std::string_view name, double at, std::string_view note) {
  Stage* s = find(name);
  if (!s) return;
  s->ended = at;
  if (!note.empty()) s->note = std::string(note);
}

void RunRecord::note(std::string_view name, std::string_view text) {
  if (Stage* s = find(name)) s->note = std::string(text);
}

void RunRecord::add(std::string_view counter, std::uint64_t amount) {
  auto it = counters_.find(counter);
  // The map compares with string_view directly, so a string is built only for a counter's first
  // report.
  if (it == counters_.end()) it = counters_.emplace(std::string(counter), 0).first;
  it->second += amount;
}

const RunRecord::Stage* RunRecord::stage(std::string_view name) const {
  for (const auto& s : stages_)
    if (s.name == name) return &s;
  return nullptr;
}

std::uint64_t RunRecord::count(std::string_view counter) const {
  auto it = counters_.find(counter);
  return it == counters_.end() ? 0 : it->second;
}

namespace {
RunRecord* currentRecord(double& now) {
  Engine* engine = Engine::tryCurrent();
  RunRecord* record = engine ? engine->service<RunRecord>() : nullptr;
  if (record) now = engine->time().unscaledTime;
  return record;
}
}  // namespace

void runBegin(std::string_view stage) {
  double now = 0;
  if (auto* r = currentRecord(now)) r->begin(stage, now);
}

void runEnd(std::string_view stage, std::string_view note) {
  double now = 0;
  if (auto* r = currentRecord(now)) r->end(stage, now, note);
}

void runNote(std::string_view stage, std::string_view text) {
  double now = 0;
  if (auto* r = currentRecord(now)) r->note(stage, text);
}

void runCount(std::string_view counter, std::uint64_t amount) {
  double now = 0;
  if (auto* r = currentRecord(now)) r->add(counter, amount);
}

}  // namespace engine
