// Asset bundles side by side, as rows of time against a plain equivalent (none has a goal):
//   - 150 bundles requested in one frame: frames and time until every handler ran, against
//     reading the same 150 files directly (and against opening them one by one, synchronously);
//   - the unused-bundle sweep over 10,000 loaded records, against one pass over a vector of
//     10,000 plain entries (and the sweep's allocations, which should be none);
//   - the dependency file with 20,000 records in both forms: reading it, against a plain read
//     of the same bytes; and Analyze.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <optional>
#include <sstream>

#include "engine/assets/BundleArchive.h"
#include "engine/core/Engine.h"
#include "shell/assetbundles/AssetBundleDataBinaryReader.h"
#include "shell/assetbundles/AssetBundleDataWriter.h"
#include "shell/assetbundles/AssetBundleManager.h"
#include "shell/assetbundles/BundleBuilder.h"
#include "support/BenchRows.h"

namespace {

namespace fs = std::filesystem;
using namespace Quenrix::ABSystem;

// Every operator new in the program lands here, on the job workers' threads too, hence the atomic.
// Relaxed order is enough because nothing else is synchronised through it. Only the difference
// between two readings means anything: setup and the benchmark library add to it as well.
std::atomic<long> g_allocations{0};

}  // namespace

// Counts allocations (the sweep should make none); GCC cannot see that free() matches malloc().
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  // A request for zero bytes asks malloc for one, since malloc(0) may return null and that would
  // be taken for exhausted memory.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
// Both forms must end in free(), because the compiler may pick the sized one for memory that came
// from malloc above.
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// The sizes are also spelled out in the benchmark and row names in main, which don't follow a
// change made here.
constexpr int kBundles = 150;
constexpr int kSweepRecords = 10000;
constexpr int kDepRecords = 20000;

// A folder with the 150 bundles in the bundle cache and their dep.all, built once.
struct BundleSet {
  fs::path root;
  fs::path cache;
  fs::path depFile;
  std::vector<std::string> paths;
  std::vector<fs::path> files;

  // Writes one small source file per bundle and a bundles.json naming them all, then lets
  // BundleBuilder pack them. Each source starts with its own path, so no two have the same
  // content.
  BundleSet() {
    char pattern[] = "/tmp/bench-bundles-XXXXXX";
    root = mkdtemp(pattern);
    // The cache sits under "persistent" because requestedInOneFrame gives the engine that folder
    // as its first path.
    cache = root / "persistent" / "AssetBundles";
    std::string payload(16 * 1024, 'x');
    std::string bundles;
    for (int i = 0; i < kBundles; ++i) {
      const std::string path = "Bench/Bundle" + std::to_string(i);
      paths.push_back(path);
      fs::create_directories(root / "src");
      std::ofstream(root / "src" / (std::to_string(i) + ".txt")) << path << payload;
      // For i = 0 this appends {"assetPath":"Bench/Bundle0","files":["src/0.txt"]}; every later
      // entry is preceded by a comma.
      bundles += std::string(bundles.empty() ? "" : ",") + R"({"assetPath":")" + path + R"(","files":["src/)" +
                 std::to_string(i) + R"(.txt"]})";
    }
    std::ofstream(root / "bundles.json") << R"({"bundles":[)" << bundles << "]}";
    auto built = BundleBuilder::Build(root / "bundles.json", cache, false);
    depFile = built.dependencyFile;
    files = built.archives;
  }
  ~BundleSet() {
    // The error_code form keeps a failed removal from throwing out of a destructor that runs at
    // program exit.
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

// Built on first use, so a run filtered to other benchmarks doesn't pay for it. Callers fetch it
// before their timing loop, which keeps the build out of the measured time.
BundleSet& bundleSet() {
  static BundleSet set;
  return set;
}

// Frames are stepped back to back (no pacing) while the job service's workers open the
// archives. The frame count comes from the same run with the job service inline, where every
// load finishes by the next frame: the depth of the pipeline itself, in frames.
void requestedInOneFrame(benchmark::State& state) {
  auto& set = bundleSet();
  engine::Engine engine;
  engine.app().setPaths({(set.root / "persistent").string(), (set.root / "package" / "assets").string(),
                         (set.root / "package").string()});
  // A static switch shared by the whole process: off here to keep log output out of the times, and
  // turned back on at the end for whatever runs next.
  AssetBundleManager::enableLog = false;
  auto* manager = AssetBundleManager::Instance();
  {
    std::ifstream in(set.depFile, std::ios::binary);
    manager->Init(in, nullptr);
  }
  engine.step(1.0 / 60, 1.0 / 60);
  auto runOnce = [&] {
    int answered = 0;
    long frames = 0;
    // The handlers write to a local of runOnce through a reference, so it must not return while
    // one is outstanding. The loop below ends only when all 150 have answered with a non-null
    // info.
    for (const auto& path : set.paths) manager->Load(path, [&](const auto& info) { answered += info != nullptr; });
    while (answered < kBundles) {
      engine.step(1.0 / 60, 1.0 / 60);
      ++frames;
    }
    return frames;
  };
  // Empties the manager and steps one frame, so that the next run has to load the bundles again.
  auto reset = [&] {
    manager->RemoveAll();
    engine.step(1.0 / 60, 1.0 / 60);
  };
  // The frame count is taken once, before the timed loop. The timed runs drop theirs, because with
  // worker threads it depends on how many frames fit in while the archives are being opened.
  engine.jobs().setMode(engine::JobService::Mode::Inline);
  const long frames = runOnce();
  reset();
  engine.jobs().setMode(engine::JobService::Mode::Pool);
  for (auto _ : state) {
    runOnce();
    state.PauseTiming();
    reset();
    state.ResumeTiming();
  }
  state.counters["frames"] = double(frames);
  AssetBundleManager::enableLog = true;
}

void readDirectly(benchmark::State& state) {
  auto& set = bundleSet();
  // Kept outside the loop so later files reuse its capacity instead of growing a new buffer each
  // time.
  std::vector<char> buffer;
  for (auto _ : state) {
    std::size_t total = 0;
    for (const auto& file : set.files) {
      std::ifstream in(file, std::ios::binary);
      buffer.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      total += buffer.size();
    }
    benchmark::DoNotOptimize(total);
  }
}

void openOneByOne(benchmark::State& state) {
  auto& set = bundleSet();
  engine::Engine engine;
  for (auto _ : state) {
    for (const auto& file : set.files) {
      auto loaded = engine::BundleArchive::loadFromFile(file.string());
      // Loading the first asset makes this more than opening a file. front() needs at least one
      // name, and each bundle was built from one source file.
      benchmark::DoNotOptimize(loaded.archive->loadAsset(loaded.archive->getAllAssetNames().front()));
      loaded.archive->unload(true);
    }
  }
}

void sweep(benchmark::State& state) {
  engine::Engine engine;
  auto* manager = AssetBundleManager::Instance();
  for (int i = 0; i < kSweepRecords; ++i) {
    auto loader = manager->CreateLoader();
    loader->bundleName = "record" + std::to_string(i) + ".ab";
    auto info = manager->CreateBundleInfo(loader, nullptr, nullptr);
    info->setIsReady(true);
    info->ResetLifeTime();  // all young: every sweep looks at every record and keeps it
  }
  // One sweep before the baseline, so that anything allocated only the first time isn't counted
  // against the timed sweeps.
  manager->UnloadUnusedBundle(false);
  const long before = g_allocations.load();
  for (auto _ : state) manager->UnloadUnusedBundle(false);
  // An average: 500 allocations over 1,000 iterations would show as 0.5.
  state.counters["allocations_per_sweep"] =
      benchmark::Counter(double(g_allocations.load() - before) / double(state.iterations()));
  state.counters["records"] = double(manager->loadedBundles().size());
}

void vectorPass(benchmark::State& state) {
  struct Entry {
    bool ready = true;
    int refCount = 0;
    std::size_t owners = 0;
    double readyTime = 0;
    float minLifeTime = 5.0f;
  };
  std::vector<Entry> entries(kSweepRecords);
  // With now and readyTime both 0, the last test is 0 > 5 and fails, but the three before it pass.
  // Every entry is thus examined to the end and none counts as unused, like the young records in
  // sweep.
  const double now = 0;
  for (auto _ : state) {
    int unused = 0;
    for (const auto& e : entries) unused += e.ready && e.refCount <= 0 && e.owners == 0 && now - e.readyTime > e.minLifeTime;
    benchmark::DoNotOptimize(unused);
  }
}

// Both forms are written from the same records, so the two readers are given the same content.
struct DepFiles {
  std::string text;
  std::string binary;
  DepFiles() {
    std::vector<AssetBundleData> records(kDepRecords);
    for (int i = 0; i < kDepRecords; ++i) {
      auto& r = records[i];
      r.fullName = BundleBuilder::BundleFileName("Game/Assets/Bundle" + std::to_string(i));
      r.shortName = "game/assets/bundle" + std::to_string(i);
      r.debugName = "Game/Assets/Bundle" + std::to_string(i);
      r.hash = "0123456789abcdef0123456789abcdef";
      r.compositeType = AssetBundleExportType::Asset;
      // Record i depends on the i % 4 records before it: 7 on 6, 5 and 4, while 8 has none.
      // Dependencies point only backwards and stay within a group of four, so there are no cycles
      // and chains are short.
      for (int d = 1; d <= i % 4 && d <= i; ++d)
        r.dependencies.push_back(BundleBuilder::BundleFileName("Game/Assets/Bundle" + std::to_string(i - d)));
    }
    text = AssetBundleDataWriter::WriteText(records);
    auto b = AssetBundleDataWriter::WriteBinary(records);
    binary.assign(b.begin(), b.end());
  }
};

DepFiles& depFiles() {
  static DepFiles files;
  return files;
}

template <class Reader>
void readDep(benchmark::State& state, const std::string& bytes) {
  // The stream's copy of the bytes is made inside the loop here and in plainRead alike, so it
  // weighs on both sides of the ratio. A new reader each time starts with an empty infoMap.
  for (auto _ : state) {
    std::istringstream in(bytes);
    Reader reader;
    reader.Read(in);
    benchmark::DoNotOptimize(reader.infoMap.size());
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
}

void plainRead(benchmark::State& state, const std::string& bytes) {
  for (auto _ : state) {
    std::istringstream in(bytes);
    // Uses the reader class's own ReadAll.
    auto all = AssetBundleDataReader::ReadAll(in);
    benchmark::DoNotOptimize(all.data());
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
}

void analyze(benchmark::State& state) {
  AssetBundleDataReader reader;
  std::istringstream in(depFiles().text);
  reader.Read(in);
  for (auto _ : state) {
    state.PauseTiming();
    // The flags left by the previous pass are cleared with the clock stopped, so that each timed
    // Analyze starts from records marked as not analyzed.
    for (auto& [name, record] : reader.infoMap) record->isAnalyzed = false;
    state.ResumeTiming();
    reader.Analyze();
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Measured in real time because much of the work happens on worker threads, which the main
  // thread's CPU time would miss. UseRealTime also adds "/real_time" to the name, so the lookups
  // below must include it.
  benchmark::RegisterBenchmark("bundles150/requested_in_one_frame", requestedInOneFrame)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("bundles150/read_files_directly", readDirectly)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("bundles150/open_one_by_one", openOneByOne)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("sweep/10000_records", sweep)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("sweep/vector_pass_10000", vectorPass)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("dep20000/text_read", [](benchmark::State& s) { readDep<AssetBundleDataReader>(s, depFiles().text); })
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("dep20000/text_plain_read", [](benchmark::State& s) { plainRead(s, depFiles().text); })
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("dep20000/binary_read",
                               [](benchmark::State& s) { readDep<AssetBundleDataBinaryReader>(s, depFiles().binary); })
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("dep20000/binary_plain_read", [](benchmark::State& s) { plainRead(s, depFiles().binary); })
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("dep20000/analyze", analyze)->Unit(benchmark::kMillisecond);

  const char* direct = "reading the 150 files";
  const char* plain = "a plain read of the bytes";
  // The manager's row says beside it how many frames the requests took.
  auto throughManager = bench::timeRatio("bundles/150-in-one-frame", "bundles150/requested_in_one_frame/real_time",
                                         "bundles150/read_files_directly", direct, std::nullopt);
  // The capture copies the old make before the assignment replaces it, so the wrapper calls the
  // original and not itself. If the benchmark was filtered out and has no counter, the line isn't
  // printed.
  throughManager.make = [make = throughManager.make](const bench::SecondsReporter& rep) {
    if (auto frames = rep.counter("bundles150/requested_in_one_frame/real_time", "frames"))
      std::printf("  150 bundles through the manager: %.0f frames until every handler ran\n", *frames);
    return make(rep);
  };
  // Rows find their measurements by benchmark name, so these strings must match the registered
  // ones exactly. Analyze reads nothing itself; the plain text read is only its yardstick.
  return bench::main(
      argc, argv,
      {throughManager,
       bench::timeRatio("bundles/150-one-by-one", "bundles150/open_one_by_one", "bundles150/read_files_directly", direct,
                        std::nullopt),
       bench::timeRatio("bundles/sweep-10000", "sweep/10000_records", "sweep/vector_pass_10000",
                        "one pass over a vector", std::nullopt, "us"),
       bench::timeRatio("bundles/dep-text-20000", "dep20000/text_read", "dep20000/text_plain_read", plain, std::nullopt),
       bench::timeRatio("bundles/dep-binary-20000", "dep20000/binary_read", "dep20000/binary_plain_read", plain,
                        std::nullopt),
       bench::timeRatio("bundles/analyze-20000", "dep20000/analyze", "dep20000/text_plain_read",
                        "a plain read of the text", std::nullopt)});
}
