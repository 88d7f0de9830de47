/*
 * Runs the benchmarks that the chosen rows need and turns their times or counters into ratios
 * against a reference. The main function settles the command line, lets the library run with a
 * SecondsReporter, then has each chosen spec make its row from what the reporter kept. Specs are
 * closures that look runs up by printed name, so they yield a row only after the runs and only
 * when the names match.
 */
#include "support/BenchRows.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>

namespace bench {

bool reportRow(const Row& row) {
  // A reference of zero gives ratio 0 but still misses any goal, so that 0 cannot pass as a good
  // result. Otherwise 12 against 10 is 1.20, which meets a goal of 1.3.
  const double ratio = row.reference > 0 ? row.ours / row.reference : 0;
  const bool met = !row.goal || (row.reference > 0 && ratio <= *row.goal);
  char goal[32] = "-";
  if (row.goal) std::snprintf(goal, sizeof goal, "<= %.2f", *row.goal);
  std::printf("  row %-30s ours %11.3f %-6s %-34s %11.3f %-6s ratio %6.2f  goal %-8s %s\n", row.name.c_str(), row.ours,
              row.unit.c_str(), row.referenceName.c_str(), row.reference, row.unit.c_str(), ratio, goal,
              row.goal ? (met ? "met" : "NOT MET") : "");
  std::fflush(stdout);
  if (const char* file = std::getenv("BENCH_ROWS"); file && *file) {
    std::ofstream out(file, std::ios::app);
    char line[1024];
    std::snprintf(line, sizeof line, "%s\t%.3f\t%.3f\t%s\t%s\t%.2f\t%s\t%s\n", row.name.c_str(), row.ours,
                  row.reference, row.unit.c_str(), row.referenceName.c_str(), ratio, goal,
                  row.goal ? (met ? "met" : "not met") : "-");
    out << line;
  }
  return met;
}

void SecondsReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const auto& r : runs) {
    if (r.error_occurred || r.iterations == 0) continue;
    // Of a repeated run only the median is kept; its single repetitions and other statistics are
    // passed over. A run without repetitions counts as it is.
    const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
    const bool single = r.run_type == Run::RT_Iteration && r.repetitions <= 1;
    if (!median && !single) continue;
    // An aggregate's accumulated time is the statistic over repetitions of `iterations` each;
    // its benchmark_name() ends in "_median", so rows use the run's own name.
    const std::string name = r.run_name.str();
    seconds_[name] = r.real_accumulated_time / double(r.iterations);
    for (const auto& [key, c] : r.counters) counters_[name][key] = c.value;
  }
}

std::optional<double> SecondsReporter::seconds(const std::string& run) const {
  auto it = seconds_.find(run);
  if (it == seconds_.end()) return std::nullopt;
  return it->second;
}

std::optional<double> SecondsReporter::counter(const std::string& run, const std::string& counterName) const {
  auto it = counters_.find(run);
  if (it == counters_.end()) return std::nullopt;
  auto c = it->second.find(counterName);
  if (c == it->second.end()) return std::nullopt;
  return c->second;
}

namespace {
// Cuts the suffix only at the very end: "x/8/real_time" becomes "x/8", while
// "x/real_time/threads:2" stays whole.
std::string baseName(const std::string& run) {
  for (const char* suffix : {"/real_time", "/manual_time"})
    if (auto at = run.rfind(suffix); at != std::string::npos && at + std::strlen(suffix) == run.size())
      return run.substr(0, at);
  return run;
}
// Makes a name match literally inside the filter: "f(1.5)" becomes "f\(1\.5\)".
std::string regexEscaped(const std::string& text) {
  static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
  return std::regex_replace(text, special, R"(\$&)");
}
}  // namespace

RowSpec timeRatio(std::string name, std::string ours, std::string reference, std::string referenceName,
                  std::optional<double> goal, std::string unit) {
  RowSpec spec;
  spec.name = name;
  spec.benchmarks = {baseName(ours), baseName(reference)};
  // Captures by value, because the closure is called long after these parameters are gone.
  spec.make = [=](const SecondsReporter& rep) -> std::optional<Row> {
    auto a = rep.seconds(ours), b = rep.seconds(reference);
    if (!a || !b) return std::nullopt;
    // Any unit other than s, ms and us is scaled as ns. In us, 0.0000125 s becomes 12.5.
    const double scale = unit == "s" ? 1 : unit == "ms" ? 1e3 : unit == "us" ? 1e6 : 1e9;
    return Row{name, *a * scale, *b * scale, unit, referenceName, goal};
  };
  return spec;
}

RowSpec counterRatio(std::string name, std::string benchmark, std::string run, std::string oursCounter,
                     std::string referenceCounter, std::string unit, std::string referenceName,
                     std::optional<double> goal) {
  RowSpec spec;
  spec.name = name;
  // This name selects what to run, while `run` is the printed name looked up afterwards, so the
  // two may differ by a suffix.
  spec.benchmarks = {benchmark};
  spec.make = [=](const SecondsReporter& rep) -> std::optional<Row> {
    auto a = rep.counter(run, oursCounter), b = rep.counter(run, referenceCounter);
    if (!a || !b) return std::nullopt;
    return Row{name, *a, *b, unit, referenceName, goal};
  };
  return spec;
}

long statusKiB(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  // The key must start the line. atol skips the blanks and stops at the unit, so "VmRSS:   5120
  // kB" gives 5120.
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::strlen(key));
  return 0;
}

int main(int argc, char** argv, const std::vector<RowSpec>& rows, const std::vector<std::string>& defaultArgs) {
  std::vector<std::string> args(argv, argv + argc);
  std::optional<std::string> onlyRow;
  // Our own flags are taken out here, since the library would report them as unrecognized. erase
  // already returns the next element, so that branch does not step.
  for (auto it = args.begin() + 1; it != args.end();) {
    if (it->rfind("--row=", 0) == 0) {
      onlyRow = it->substr(6);
      it = args.erase(it);
    } else if (*it == "--list-rows") {
      for (const auto& row : rows) std::printf("%s\n", row.name.c_str());
      return 0;
    } else {
      ++it;
    }
  }
  for (const auto& extra : defaultArgs) {
    // Compared without the value, so a given --benchmark_repetitions=10 keeps a default of 5 out.
    const std::string flag = extra.substr(0, extra.find('='));
    bool given = false;
    for (const auto& a : args) given |= a.rfind(flag, 0) == 0;
    if (!given) args.push_back(extra);
  }
  std::vector<const RowSpec*> chosen;
  for (const auto& row : rows)
    if (!onlyRow || row.name == *onlyRow) chosen.push_back(&row);
  if (onlyRow) {
    if (chosen.empty()) return 0;
    std::string filter;
    for (const auto& b : chosen.front()->benchmarks) filter += (filter.empty() ? "" : "|") + regexEscaped(b);
    // For settings/get this is ^(BM_Store_Get|BM_Raw_Get)(/|$). The ending admits variants such as
    // BM_Raw_Get/8 but not a longer name such as BM_Raw_Get2.
    args.push_back("--benchmark_filter=^(" + filter + ")(/|$)");
  }
  // These pointers lead into the strings of args, so args must not change from here on. Initialize
  // removes the flags it knows and lowers n, which leaves the unknown ones for the check after it.
  std::vector<char*> cargs;
  for (auto& a : args) cargs.push_back(a.data());
  int n = int(cargs.size());
  benchmark::Initialize(&n, cargs.data());
  if (benchmark::ReportUnrecognizedArguments(n, cargs.data())) return 2;
  SecondsReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n");
  // A goal missed is reported in the table, not a failure of the run.
  for (const auto* spec : chosen)
    if (auto row = spec->make(reporter)) reportRow(*row);
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
