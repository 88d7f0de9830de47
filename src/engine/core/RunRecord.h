#pragma once
// What happened during a run, kept for a host's end-of-run summary: named stages with the time
// each began and ended on the engine's clock, a short note per stage, and named counters. The
// shell reports; a host that wants the record installs one as an engine service
// (Engine::setService). Without one a report is a lookup and nothing more, so tests and hosts
// that want no summary pay nothing.
//
// Main thread only: reports come from components, callbacks and the main-thread side of I/O.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Engine;

class RunRecord {
 public:
  struct Stage {
    std::string name;
    double began = 0;                // the first begin
    std::optional<double> ended;     // the last end; unset while the stage runs
    std::string note;                // the last note given
    int runs = 0;                    // begins: the attempts, a retried check counting each
  };

  // A stage begins (an attempt): the first time, its begin is taken. Every begin counts an
  // attempt and clears the end. A failed attempt notes its stage and leaves it running: a
  // begin while it runs is the retry, and the failure's note goes with it.
  void begin(std::string_view stage, double at);
  // A stage ends; an empty note keeps the last one. A stage never begun stays unknown: a step
  // that ends a stage it skipped (an install found complete) reports nothing.
  void end(std::string_view stage, double at, std::string_view note = {});
  // Sets the note of a begun stage without ending it.
  void note(std::string_view stage, std::string_view text);
  void add(std::string_view counter, std::uint64_t amount = 1);

  const Stage* stage(std::string_view name) const;
  std::uint64_t count(std::string_view counter) const;
  // In the order they first began.
  const std::vector<Stage>& stages() const { return stages_; }

 private:
  Stage* find(std::string_view name);

  std::vector<Stage> stages_;
  std::map<std::string, std::uint64_t, std::less<>> counters_;
};

// Reports to the current engine's record, at its game time; nothing when there is no engine or
// it keeps no record.
void runBegin(std::string_view stage);
void runEnd(std::string_view stage, std::string_view note = {});
void runNote(std::string_view stage, std::string_view text);
void runCount(std::string_view counter, std::uint64_t amount = 1);

}  // namespace engine
