// Reading manifests of 100,000 entries, as a hot update does (the remote one, "manifest" and
// "manifest_later"), each ratio side by side in one run:
//  - parse: ManifestList::Parse (simdjson's on-demand parser, up to four threads on a text this
//    large) against a plain on-demand walk of the same text that touches every field and builds
//    nothing, on one thread; beside it ours on one thread, and for reference the streaming
//    reader it replaced (ManifestList::ParseStreaming, still its fallback) and the document way
//    (parse the whole text into a JSON document, then copy it into records);
//  - peak memory: the bytes allocated while parsing above those allocated before (counted by
//    this program's own operator new) against the records' own bytes: the vector's capacity in
//    entries and the heap blocks of their strings, as malloc_usable_size gives them;
//  - compare: reading the local and the remote manifest and comparing them, as the manifest
//    check's worker does, against a short Python script (json and a dict) doing the same; and
//    the same steps with the streaming reader.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <signal.h>
#include <simdjson.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/JsonFields.h"
#include "engine/core/LogText.h"
#include "shell/crypto/Md5Util.h"
#include "shell/download/HotUpdate.h"
#include "shell/download/ManifestEntries.h"
#include "shell/records/ManifestConfig.h"
#include "support/BenchRows.h"

extern char** environ;

namespace {

// Counting costs a few nanoseconds an allocation, which would weigh on the readers that make
// many: it is on only while the peaks are measured, apart from the timed runs.
std::atomic<bool> counting{false};
std::atomic<long long> liveBytes{0}, peakBytes{0};

void* counted(void* p) {
  if (!p || !counting.load(std::memory_order_relaxed)) return p;
  const long long now = liveBytes.fetch_add(static_cast<long long>(malloc_usable_size(p))) +
                        static_cast<long long>(malloc_usable_size(p));
  long long peak = peakBytes.load(std::memory_order_relaxed);
  while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
  }
  return p;
}

// Out of line: the compiler would take the free() inside operator delete for a mismatch.
[[gnu::noinline]] void uncounted(void* p) {
  if (!p) return;
  if (counting.load(std::memory_order_relaxed)) liveBytes.fetch_sub(static_cast<long long>(malloc_usable_size(p)));
  std::free(p);
}

void* alignedCounted(std::size_t n, std::align_val_t a) {
  void* p = nullptr;
  if (::posix_memalign(&p, std::max(sizeof(void*), std::size_t(a)), n ? n : 1) != 0) return nullptr;
  return counted(p);
}

}  // namespace

void* operator new(std::size_t n) {
  if (void* p = counted(std::malloc(n ? n : 1))) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return counted(std::malloc(n ? n : 1)); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return counted(std::malloc(n ? n : 1)); }
void* operator new(std::size_t n, std::align_val_t a) {
  if (void* p = alignedCounted(n, a)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) { return operator new(n, a); }
void operator delete(void* p) noexcept { uncounted(p); }
void operator delete[](void* p) noexcept { uncounted(p); }
void operator delete(void* p, std::size_t) noexcept { uncounted(p); }
void operator delete[](void* p, std::size_t) noexcept { uncounted(p); }
void operator delete(void* p, std::align_val_t) noexcept { uncounted(p); }
void operator delete[](void* p, std::align_val_t) noexcept { uncounted(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { uncounted(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { uncounted(p); }

namespace {

namespace fs = std::filesystem;
namespace od = simdjson::ondemand;
using Clock = std::chrono::steady_clock;
using shell::ManifestConfig;
using shell::ManifestList;

constexpr int kEntries = 100000;
constexpr double kMiB = 1024.0 * 1024.0;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Two manifests of `count` entries in the shape of a game's: bundle paths named by a digest,
// sizes, MD5s, half of the entries needed before the game starts. The remote one changes a fifth
// of the MD5s, of both kinds, drops a hundredth and adds two hundredths (of both kinds).
std::pair<std::string, std::string> twoManifests(int count) {
  ManifestList local, remote;
  local.assetsList.emplace();
  remote.assetsList.emplace();
  for (int i = 0; i < count; ++i) {
    ManifestConfig e{"AssetBundles/" + shell::Md5Util::Get(std::to_string(i)) + ".ab", 1000 + i,
                     shell::Md5Util::Get("v1-" + std::to_string(i)), i % 2 == 0};
    if (i == 0) e.path = "AssetBundles/dep.all";
    local.assetsList->push_back(e);
    if (i % 100 == 7) continue;
    if (i % 5 == 3 || i == 0) e.md5 = shell::Md5Util::Get("v2-" + std::to_string(i));
    remote.assetsList->push_back(e);
    if (i % 100 == 11 || i % 100 == 62) {
      e.path += ".new";
      remote.assetsList->push_back(e);
    }
  }
  return {local.ToJson(), remote.ToJson()};
}

const std::string& localText() {
  static const std::string text = twoManifests(kEntries).first;
  return text;
}
const std::string& remoteText() {
  static const std::string text = twoManifests(kEntries).second;
  return text;
}

// What a user of simdjson alone would write to read a manifest: a padded copy of the text and an
// on-demand walk that reads every field of every entry, keeping nothing.
std::size_t simdjsonWalk(std::string_view text) {
  const simdjson::padded_string padded(text);
  od::parser parser;
  od::document doc;
  od::array list;
  if (parser.iterate(padded).get(doc) || doc["assetsList"].get_array().get(list)) return 0;
  std::size_t entries = 0, touched = 0;
  for (auto entry : list) {
    od::object object;
    if (entry.get_object().get(object)) return 0;
    for (auto field : object) {
      std::string_view key, text;
      std::int64_t n = 0;
      bool flag = false;
      if (field.unescaped_key().get(key)) return 0;
      if (key == "size") {
        if (field.value().get_int64().get(n)) return 0;
        touched += std::size_t(n);
      } else if (key == "packToPackage") {
        if (field.value().get_bool().get(flag)) return 0;
        touched += flag;
      } else {
        if (field.value().get_string().get(text)) return 0;
        touched += text.size();
      }
    }
    ++entries;
  }
  benchmark::DoNotOptimize(touched);
  return entries;
}

// The same walk building the records, with no checks: what reading into records costs at the
// least with simdjson.
std::optional<ManifestList> simdjsonRecords(std::string_view text) {
  const simdjson::padded_string padded(text);
  od::parser parser;
  od::document doc;
  od::array array;
  std::size_t count = 0;
  if (parser.iterate(padded).get(doc) || doc["assetsList"].get_array().get(array) ||
      array.count_elements().get(count))
    return std::nullopt;
  ManifestList list;
  auto& entries = list.assetsList.emplace();
  entries.reserve(count);
  for (auto item : array) {
    od::object object;
    if (item.get_object().get(object)) return std::nullopt;
    auto& entry = entries.emplace_back();
    for (auto field : object) {
      std::string_view key, text;
      if (field.unescaped_key().get(key)) return std::nullopt;
      if (key == "size") {
        if (field.value().get_int64().get(entry.size)) return std::nullopt;
      } else if (key == "packToPackage") {
        if (field.value().get_bool().get(entry.packToPackage)) return std::nullopt;
      } else {
        if (field.value().get_string().get(text)) return std::nullopt;
        (key == "path" ? entry.path : entry.md5).assign(text);
      }
    }
  }
  return list;
}

std::optional<ManifestList> parseByDocument(std::string_view text) {
  auto json = engine::parseJsonObject(text, "manifest");
  if (!json) return std::nullopt;
  ManifestList list;
  engine::readFields(engine::JsonRecordReader(*json, "manifest", "[ManifestConfig] "), list);
  return list;
}

// The bytes the records hold: the vector's capacity in entries and the heap blocks of their
// strings (those too long to be kept inside the string).
long long recordBytes(const std::vector<ManifestConfig>& entries) {
  long long bytes = static_cast<long long>(entries.capacity() * sizeof(ManifestConfig));
  for (const auto& e : entries)
    for (const std::string* s : {&e.path, &e.md5})
      if (s->capacity() > 15) bytes += static_cast<long long>(malloc_usable_size(const_cast<char*>(s->data())));
  return bytes;
}

struct Measured {
  double seconds = 0;
  long long peak = 0;  // bytes above those allocated before
  std::size_t entries = 0;
  long long records = 0;  // the records' own bytes
};

template <class Parse>
Measured measure(Parse&& parse) {
  const long long before = liveBytes.load();
  peakBytes.store(before);
  const auto start = Clock::now();
  auto list = parse();
  Measured m{secondsSince(start), peakBytes.load() - before};
  if constexpr (std::is_same_v<std::decay_t<decltype(list)>, std::size_t>) {
    m.entries = list;
  } else if (list && list->assetsList) {
    m.entries = list->assetsList->size();
    m.records = recordBytes(*list->assetsList);
  }
  return m;
}

// The readers: ours, the plain walk, the streaming reader, the document way, the walk that
// builds records, ours on the calling thread alone.
constexpr int kReaders = 6;
Measured runReader(int which, const std::string& text) {
  switch (which) {
    case 0: return measure([&] { return ManifestList::Parse(text); });
    case 1: return measure([&] { return simdjsonWalk(text); });
    case 2: return measure([&] { return ManifestList::ParseStreaming(text); });
    case 3: return measure([&] { return parseByDocument(text); });
    case 4: return measure([&] { return simdjsonRecords(text); });
    default: return measure([&] { return ManifestList::ParseUsingThreads(1, text); });
  }
}

void BM_ParseManifest100k(benchmark::State& state) {
  const std::string& text = localText();
  if (ManifestList::Parse(text)->ToJson() != ManifestList::ParseStreaming(text)->ToJson() ||
      ManifestList::Parse(text)->ToJson() != parseByDocument(text)->ToJson() ||
      ManifestList::Parse(text)->ToJson() != simdjsonRecords(text)->ToJson() ||
      ManifestList::Parse(text)->ToJson() != ManifestList::ParseUsingThreads(1, text)->ToJson()) {
    state.SkipWithError("the readers disagree");
    return;
  }
  // The peaks, one counted run each (the first, after a run to warm the heap).
  // Beside them, the resident high-water mark above the resident size before (the pages
  // touched, where the bytes allocated count pages never touched too).
  std::vector<long long> peak(kReaders, 0), residentKiB(kReaders, 0);
  long long records = 0;
  for (int which = 0; which < kReaders; ++which) {
    runReader(which, text);
    counting = true;
    liveBytes = 0;
    const Measured m = runReader(which, text);
    counting = false;
    peak[which] = m.peak;
    if (which == 0) records = m.records;
    ::malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = bench::statusKiB("VmRSS:");
    runReader(which, text);
    residentKiB[which] = bench::statusKiB("VmHWM:") - before;
  }
  // Each run times them all in a rotating order, so none always meets a warmer heap.
  std::vector<double> seconds(kReaders, 0);
  int runs = 0;
  for (auto _ : state) {
    for (int k = 0; k < kReaders; ++k) {
      const int which = (k + runs) % kReaders;
      const Measured m = runReader(which, text);
      if (m.entries != std::size_t(kEntries)) {
        state.SkipWithError("a reader lost entries");
        return;
      }
      seconds[which] += m.seconds;
    }
    ++runs;
  }
  state.counters["text_MiB"] = double(text.size()) / kMiB;
  state.counters["ours_ms"] = seconds[0] / runs * 1000;
  state.counters["simdjson_walk_ms"] = seconds[1] / runs * 1000;
  state.counters["streaming_ms"] = seconds[2] / runs * 1000;
  state.counters["document_ms"] = seconds[3] / runs * 1000;
  state.counters["simdjson_records_ms"] = seconds[4] / runs * 1000;
  state.counters["one_thread_ms"] = seconds[5] / runs * 1000;
  state.counters["one_thread_peak_MiB"] = double(peak[5]) / kMiB;
  state.counters["ours_peak_MiB"] = double(peak[0]) / kMiB;
  state.counters["simdjson_walk_peak_MiB"] = double(peak[1]) / kMiB;
  state.counters["streaming_peak_MiB"] = double(peak[2]) / kMiB;
  state.counters["document_peak_MiB"] = double(peak[3]) / kMiB;
  state.counters["simdjson_records_peak_MiB"] = double(peak[4]) / kMiB;
  state.counters["records_MiB"] = double(records) / kMiB;
  state.counters["ours_resident_peak_MiB"] = double(residentKiB[0]) / 1024;
  state.counters["streaming_resident_peak_MiB"] = double(residentKiB[2]) / 1024;
  state.counters["simdjson_records_resident_peak_MiB"] = double(residentKiB[4]) / 1024;
}
BENCHMARK(BM_ParseManifest100k)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

// Runs a program to its end, its standard output handed back.
std::string runProgram(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  std::string out;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, std::size_t(n));
  ::close(fds[0]);
  if (rc != 0) throw std::runtime_error("cannot run " + args[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(args[0] + " failed");
  return out;
}

const std::vector<std::string> kDependFiles{"AssetBundles/dep.all", "AssetBundles/AssetBundles",
                                            "AssetBundles/AssetBundles.manifest"};

std::string groupsOf(const shell::hotupdate::ManifestComparison& r) {
  std::ostringstream groups;
  groups << " " << r.depUpdateList.size() << " " << r.finalUpdateList.size() << " " << r.laterUpdateList.size() << " "
         << r.needDeleteList.size() << " " << std::int64_t(r.totalSize);
  return groups.str();
}

// The manifest check's reading as HotUpdate does it, with the streaming reader in place of
// ManifestList::Parse: what the comparison cost before.
shell::hotupdate::ManifestComparison compareStreaming(const std::string& local, const std::string& remote) {
  namespace me = shell::manifestentries;
  const me::ShellFiles shellFiles;
  auto localList = ManifestList::ParseStreaming(local, "manifest");
  std::vector<ManifestConfig> localEntries = std::move(*localList->assetsList);
  me::NormaliseInstalledEntries(localEntries, shellFiles, "manifest");
  std::unordered_set<std::string_view> paths;
  paths.reserve(localEntries.size());
  for (const auto& e : localEntries)
    if (!paths.insert(e.path).second) throw std::runtime_error("a path twice");
  std::vector<std::string> warnings;
  auto remoteList = ManifestList::ParseStreaming(remote, "remote manifest", &warnings);
  std::vector<ManifestConfig> remoteEntries = std::move(*remoteList->assetsList);
  if (!me::CheckRemoteEntries(remoteEntries, remote, warnings, shellFiles)) throw std::runtime_error("refused");
  return shell::hotupdate::CompareManifests(localEntries, std::move(remoteEntries), std::nullopt, kDependFiles);
}

// The seconds of each step, added up.
struct Steps {
  double readLocal = 0, readRemote = 0, compare = 0;
};

shell::hotupdate::ManifestComparison compareOurs(const std::string& local, const std::string& remote, Steps& steps) {
  auto start = Clock::now();
  auto localEntries = shell::hotupdate::ReadLocalManifest(local);
  steps.readLocal += secondsSince(start);
  start = Clock::now();
  auto remoteEntries = shell::hotupdate::ReadRemoteManifest(remote);
  steps.readRemote += secondsSince(start);
  if (!remoteEntries) throw std::runtime_error(remoteEntries.error());
  start = Clock::now();
  auto comparison =
      shell::hotupdate::CompareManifests(localEntries, std::move(*remoteEntries), std::nullopt, kDependFiles);
  steps.compare += secondsSince(start);
  return comparison;
}

void BM_CompareManifests100k(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / ("bench-manifests-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "local.json") << localText();
  std::ofstream(dir / "remote.json") << remoteText();
  double ours = 0, streaming = 0, python = 0;
  Steps steps;
  int runs = 0;
  std::string ourGroups, streamingGroups, pythonGroups;
  try {
    for (auto _ : state) {
      // The script times its own parsing and comparing (the files are read before its clock
      // starts); ours starts from the texts in memory likewise.
      std::istringstream printed(runProgram({"python3", BENCH_COMPARE_SCRIPT, (dir / "local.json").string(),
                                             (dir / "remote.json").string()}));
      double ms = 0;
      printed >> ms;
      std::getline(printed, pythonGroups);
      python += ms / 1000;
      for (int k = 0; k < 2; ++k) {
        const bool streamingTurn = (k + runs) % 2 == 1;
        const auto start = Clock::now();
        auto r = streamingTurn ? compareStreaming(localText(), remoteText())
                               : compareOurs(localText(), remoteText(), steps);
        (streamingTurn ? streaming : ours) += secondsSince(start);
        (streamingTurn ? streamingGroups : ourGroups) = groupsOf(r);
        benchmark::DoNotOptimize(r);
      }
      ++runs;
    }
  } catch (const std::exception& e) {
    fs::remove_all(dir);
    state.SkipWithError(e.what());
    return;
  }
  fs::remove_all(dir);
  if (ourGroups != pythonGroups || streamingGroups != pythonGroups) {
    state.SkipWithError(("the groups differ: ours" + ourGroups + ", the streaming reader's" + streamingGroups +
                         ", the script's" + pythonGroups)
                            .c_str());
    return;
  }
  state.counters["ours_ms"] = ours / runs * 1000;
  state.counters["streaming_ms"] = streaming / runs * 1000;
  state.counters["python_ms"] = python / runs * 1000;
  // Where ours goes: the two readings (with their entry checks) and the comparison itself.
  state.counters["read_local_ms"] = steps.readLocal / runs * 1000;
  state.counters["read_remote_ms"] = steps.readRemote / runs * 1000;
  state.counters["compare_only_ms"] = steps.compare / runs * 1000;
}
BENCHMARK(BM_CompareManifests100k)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  const std::string parse = "BM_ParseManifest100k", parseRun = parse + "/iterations:10/real_time";
  const std::string compare = "BM_CompareManifests100k", compareRun = compare + "/iterations:5/real_time";
  const std::vector<bench::RowSpec> rows = {
      bench::counterRatio("manifest/compare-100k", compare, compareRun, "ours_ms", "python_ms", "ms",
                          "Python script (json + dict)", 0.25),
      bench::counterRatio("manifest/compare-100k-streaming", compare, compareRun, "streaming_ms", "python_ms", "ms",
                          "Python script (json + dict)", std::nullopt),
      bench::counterRatio("manifest/parse-100k", parse, parseRun, "ours_ms", "simdjson_walk_ms", "ms",
                          "simdjson on-demand walk", 1.5),
      bench::counterRatio("manifest/parse-100k-one-thread", parse, parseRun, "one_thread_ms", "simdjson_walk_ms", "ms",
                          "simdjson on-demand walk", std::nullopt),
      bench::counterRatio("manifest/parse-100k-streaming", parse, parseRun, "streaming_ms", "simdjson_walk_ms", "ms",
                          "simdjson on-demand walk", std::nullopt),
      bench::counterRatio("manifest/parse-100k-records", parse, parseRun, "ours_ms", "simdjson_records_ms", "ms",
                          "simdjson walk building records", std::nullopt),
      bench::counterRatio("manifest/parse-100k-document", parse, parseRun, "ours_ms", "document_ms", "ms",
                          "nlohmann document + copy", std::nullopt),
      bench::counterRatio("manifest/peak-memory", parse, parseRun, "ours_peak_MiB", "records_MiB", "MiB",
                          "records' bytes (vector+strings)", 1.2),
      bench::counterRatio("manifest/peak-memory-one-thread", parse, parseRun, "one_thread_peak_MiB", "records_MiB",
                          "MiB", "records' bytes (vector+strings)", std::nullopt),
      bench::counterRatio("manifest/peak-memory-streaming", parse, parseRun, "streaming_peak_MiB", "records_MiB", "MiB",
                          "records' bytes (vector+strings)", std::nullopt),
      bench::counterRatio("manifest/peak-memory-simdjson", parse, parseRun, "simdjson_records_peak_MiB", "records_MiB", "MiB",
                          "records' bytes (vector+strings)", std::nullopt),
      bench::counterRatio("manifest/peak-resident", parse, parseRun, "ours_resident_peak_MiB", "records_MiB", "MiB",
                          "records' bytes (vector+strings)", std::nullopt),
      bench::counterRatio("manifest/peak-resident-streaming", parse, parseRun, "streaming_resident_peak_MiB", "records_MiB",
                          "MiB", "records' bytes (vector+strings)", std::nullopt),
  };
  return bench::main(argc, argv, rows);
}
