// Reading a manifest of 100,000 entries, as a hot update does twice (manifest and
// manifest_later), both ways in one run: in one pass into the records (ManifestList::Parse)
// against the document way it replaced (parse the whole text into a JSON document, then copy it
// into records). Time, and the peak of the bytes allocated meanwhile above what was allocated
// before (counted by this program's own operator new).

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <string>

#include "engine/core/JsonFields.h"
#include "shell/records/ManifestConfig.h"

namespace {

std::atomic<long long> liveBytes{0}, peakBytes{0};

void* counted(void* p) {
  if (!p) return nullptr;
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
  liveBytes.fetch_sub(static_cast<long long>(malloc_usable_size(p)));
  std::free(p);
}

}  // namespace

void* operator new(std::size_t n) {
  if (void* p = counted(std::malloc(n ? n : 1))) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return counted(std::malloc(n ? n : 1)); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return counted(std::malloc(n ? n : 1)); }
void operator delete(void* p) noexcept { uncounted(p); }
void operator delete[](void* p) noexcept { uncounted(p); }
void operator delete(void* p, std::size_t) noexcept { uncounted(p); }
void operator delete[](void* p, std::size_t) noexcept { uncounted(p); }

namespace {

using Clock = std::chrono::steady_clock;
using shell::ManifestConfig;
using shell::ManifestList;

// The shape of a game's manifest: bundle paths named by a digest, sizes, MD5s, half of the
// entries needed before the game starts.
std::string manifestText(int count) {
  ManifestList list;
  list.assetsList.emplace();
  for (int i = 0; i < count; ++i) {
    char digest[33];
    std::snprintf(digest, sizeof digest, "%08x%08x%08x%08x", i * 2654435761u, i ^ 0x5bd1e995u, i * 40503u, ~i);
    list.assetsList->push_back(
        ManifestConfig{"AssetBundles/" + std::string(digest) + ".ab", 1000 + i, std::string(digest), i % 2 == 0});
  }
  return list.ToJson();
}

std::optional<ManifestList> parseByDocument(std::string_view text) {
  auto json = engine::parseJsonObject(text, "manifest");
  if (!json) return std::nullopt;
  ManifestList list;
  engine::readFields(engine::JsonRecordReader(*json, "manifest", "[ManifestConfig] "), list);
  return list;
}

struct Measured {
  double seconds = 0;
  long long peak = 0;  // bytes above those allocated before
};

template <class Parse>
Measured measure(Parse&& parse, std::size_t& entries) {
  const long long before = liveBytes.load();
  peakBytes.store(before);
  const auto start = Clock::now();
  auto list = parse();
  Measured m{std::chrono::duration<double>(Clock::now() - start).count(), peakBytes.load() - before};
  entries = list && list->assetsList ? list->assetsList->size() : 0;
  return m;
}

void BM_ReadManifest100k(benchmark::State& state) {
  const int count = 100000;
  const std::string text = manifestText(count);
  if (ManifestList::Parse(text)->ToJson() != parseByDocument(text)->ToJson()) {
    state.SkipWithError("the two readers disagree");
    return;
  }
  Measured onePass, document;
  int runs = 0;
  for (auto _ : state) {
    std::size_t a = 0, b = 0;
    // Alternate which goes first, so neither always meets a warmer heap.
    const bool documentFirst = runs % 2 == 1;
    Measured d, o;
    if (documentFirst) d = measure([&] { return parseByDocument(text); }, a);
    o = measure([&] { return ManifestList::Parse(text); }, b);
    if (!documentFirst) d = measure([&] { return parseByDocument(text); }, a);
    if (a != std::size_t(count) || b != std::size_t(count)) {
      state.SkipWithError("a reader lost entries");
      return;
    }
    onePass.seconds += o.seconds;
    document.seconds += d.seconds;
    onePass.peak = std::max(onePass.peak, o.peak);
    document.peak = std::max(document.peak, d.peak);
    ++runs;
  }
  const double MiB = 1024.0 * 1024.0;
  state.counters["text_MiB"] = double(text.size()) / MiB;
  state.counters["one_pass_ms"] = onePass.seconds / runs * 1000;
  state.counters["document_ms"] = document.seconds / runs * 1000;
  state.counters["one_pass_over_document"] = onePass.seconds / document.seconds;
  state.counters["one_pass_peak_MiB"] = double(onePass.peak) / MiB;
  state.counters["document_peak_MiB"] = double(document.peak) / MiB;
  state.counters["peak_ratio"] = double(onePass.peak) / double(document.peak);
}
BENCHMARK(BM_ReadManifest100k)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
