#pragma once
// The rows of `./dev bench`'s final table.
//
// Every goal is a ratio of our time (or memory) to what a user would pick instead, measured
// side by side in one run. A bench executable lists its rows and hands them to `bench::main`,
// which runs the benchmarks the rows need (all of them, or one row's with `--row=NAME`) and
// then reports each row: printed at once, and appended to the file named by $BENCH_ROWS when
// that is set, as one tab-separated line
//     row  ours  reference  unit  reference's name  ratio  goal  met
// (goal "<= 1.20" or "-", met "met", "not met" or "-"). `./dev bench` gathers those lines into
// one table at the end. bench/rows.sh writes the same lines for the bench scripts.

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bench {

struct Row {
  std::string name;            // stable, "group/what": `./dev bench ROW` selects it
  double ours = 0;             // in `unit`
  double reference = 0;        // in `unit`
  std::string unit;            // "ms", "us", "ns", "MiB", "frames", ...
  std::string referenceName;   // what the reference is, e.g. "curl --parallel from nginx"
  std::optional<double> goal;  // the most ours / reference may be; none: reported only
};

// Prints the row and appends it to $BENCH_ROWS. Returns whether the goal is met (true without one).
bool reportRow(const Row& row);

// A console reporter that keeps each finished run's real time per iteration, in seconds, and its
// counters, by run name (the name Google Benchmark prints, "/real_time" and all). With
// repetitions, the median is kept under the run's name.
class SecondsReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override;

  std::optional<double> seconds(const std::string& run) const;
  std::optional<double> counter(const std::string& run, const std::string& counterName) const;

 private:
  std::map<std::string, double> seconds_;
  std::map<std::string, std::map<std::string, double>> counters_;
};

// One row a bench executable can report: the benchmarks it needs (names as registered, without
// "/real_time"), and how to make the row from their runs (nullopt when they did not run).
struct RowSpec {
  std::string name;
  std::vector<std::string> benchmarks;
  std::function<std::optional<Row>(const SecondsReporter&)> make;
};

// The usual row: the time of run `ours` against run `reference`, per iteration, in `unit`
// ("s", "ms", "us" or "ns"). Run names are as printed ("x/real_time" for UseRealTime).
RowSpec timeRatio(std::string name, std::string ours, std::string reference, std::string referenceName,
                  std::optional<double> goal, std::string unit = "ms");

// A row from two counters of one run (named as printed), already in `unit`.
RowSpec counterRatio(std::string name, std::string benchmark, std::string run, std::string oursCounter,
                     std::string referenceCounter, std::string unit, std::string referenceName,
                     std::optional<double> goal);

// Kibibytes of a line of /proc/self/status ("VmHWM:", "VmRSS:"); 0 when it is missing.
long statusKiB(const char* key);

// The main of a bench executable. Beyond Google Benchmark's flags it takes --row=NAME (run
// only what that row needs; nothing, and exit 0, when the executable has no such row) and
// --list-rows. `defaultArgs` are added unless the command line gives the same flag.
int main(int argc, char** argv, const std::vector<RowSpec>& rows, const std::vector<std::string>& defaultArgs = {});

}  // namespace bench
