// The request pump's per-frame step with 1,000 requests still pending: it must not allocate (the
// benchmark ends in an error when it does). Nothing is measured beside it, so it has no row.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/core/Engine.h"
#include "shell/core/CoroutineReplacer.h"
#include "support/BenchRows.h"

namespace {
std::atomic<long> g_allocations{0};
}

// GCC sees the replaced operator new inlined next to free() and warns of a mismatch that is
// not there: both sides of the pair below are malloc and free.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

static void BM_PumpStepWithPendingRequests(benchmark::State& state) {
  engine::Engine engine;
  auto* pump = shell::CoroutineReplacer::Instance();
  std::vector<std::shared_ptr<engine::WebRequest>> requests;
  for (int i = 0; i < state.range(0); ++i) {
    // Never started, so never done: every step asks each of them once.
    auto request = engine::WebRequest::get("http://127.0.0.1:9/pending/" + std::to_string(i));
    pump->AddLoading(request, [] {});
    requests.push_back(request);
  }
  pump->Poll();
  long before = g_allocations.load();
  for (auto _ : state) pump->Poll();
  long allocations = g_allocations.load() - before;
  state.counters["allocations_per_step"] =
      benchmark::Counter(double(allocations) / double(state.iterations()));
  state.counters["pending"] = double(pump->LoadingList.size());
  if (allocations != 0) state.SkipWithError("the pump's step allocated");
}
BENCHMARK(BM_PumpStepWithPendingRequests)->Arg(1000);

int main(int argc, char** argv) { return bench::main(argc, argv, {}); }
