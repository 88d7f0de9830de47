// The game connection side by side:
//   cutting a stream of 100-byte frames into messages, against memcpy of the same bytes;
//   round trips of small messages to the development game server over loopback, the game
//   client (send, I/O thread, main-thread queue drained at fixed steps) against a minimal
//   blocking client.
// Every allocation of this program is counted (its own operator new), so the cut and hand-over
// reports how many it makes per message once warm ("allocs_per_msg").

#include <benchmark/benchmark.h>

#include <asio.hpp>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "devserver/GameService.h"
#include "engine/core/Engine.h"
#include "shell/net/FrameCutter.h"
#include "shell/net/GameClient.h"
#include "support/BenchRows.h"

namespace {
std::atomic<std::uint64_t> g_allocations{0};
void* counted(void* p) {
  if (!p) throw std::bad_alloc();
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return p;
}
}  // namespace

// GCC sees the replaced operator new inlined next to free() and warns of a mismatch that is
// not there: both sides of the pairs below are malloc and free.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t n) { return counted(std::malloc(n ? n : 1)); }
void* operator new[](std::size_t n) { return counted(std::malloc(n ? n : 1)); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kFrame = 100;  // bytes on the wire, length field included
// One pass is 10,000 x 100 = 1,000,000 bytes, fed as 122 full reads and a last one of 576. A read
// holds 81 whole frames and 92 bytes of the next, so the cutter has to carry partial frames from
// one read to the next.
constexpr std::size_t kFrames = 10000;
constexpr std::size_t kRead = 8192;  // the socket worker's read size

Bytes frameStream() {
  Bytes s;
  s.reserve(kFrame * kFrames);
  for (std::size_t i = 0; i < kFrames; ++i) {
    // The length field counts only what follows it: 96, sent high byte first as 00 00 00 60.
    const std::uint32_t len = kFrame - 4;
    s.insert(s.end(), {std::uint8_t(len >> 24), std::uint8_t(len >> 16), std::uint8_t(len >> 8), std::uint8_t(len)});
    for (std::size_t j = 0; j < len; ++j) s.push_back(std::uint8_t(i + j));
  }
  return s;
}

void cutFrames(benchmark::State& state) {
  const Bytes stream = frameStream();
  // One cutter serves every iteration. The stream ends exactly on a frame boundary, so no partial
  // frame is left over to shift the next pass.
  shell::FrameCutter cutter;
  std::size_t frames = 0;
  for (auto _ : state) {
    for (std::size_t at = 0; at < stream.size(); at += kRead)
      cutter.OnReceive(stream.data() + at, std::min(kRead, stream.size() - at), [&](std::span<const std::uint8_t> f) {
        benchmark::DoNotOptimize(f.data());
        ++frames;
      });
  }
  if (frames != kFrames * std::size_t(state.iterations())) state.SkipWithError("frames were lost");
  state.SetBytesProcessed(std::int64_t(state.iterations() * stream.size()));
}

void memcpyBytes(benchmark::State& state) {
  const Bytes stream = frameStream();
  Bytes target(stream.size());
  for (auto _ : state) {
    // Copies in the same chunks as the cutter is fed, so the ratio doesn't also reflect a
    // different chunk size.
    for (std::size_t at = 0; at < stream.size(); at += kRead)
      std::memcpy(target.data() + at, stream.data() + at, std::min(kRead, stream.size() - at));
    // The copied bytes are never read, so these two calls make the compiler treat them as used;
    // otherwise it could drop the copies.
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(std::int64_t(state.iterations() * stream.size()));
}

// Cutting plus the game client's header read and hand-over to its queue, drained as a
// fixed step would.
void cutAndHandOver(benchmark::State& state) {
  engine::Engine engine;
  auto* client = shell::GameClient::Instance();
  std::size_t messages = 0;
  client->SetCallbacks(nullptr, nullptr, [&](std::uint32_t, std::uint32_t, std::uint32_t, std::span<const std::uint8_t> body) {
    benchmark::DoNotOptimize(body.data());
    ++messages;
  });
  const Bytes stream = frameStream();
  shell::FrameCutter cutter;
  // A read's frames as the socket worker hands them over, then the fixed step's run.
  auto pass = [&] {
    for (std::size_t at = 0; at < stream.size(); at += kRead)
      client->DispatchProtos(cutter, stream.data() + at, std::min(kRead, stream.size() - at));
    client->RunQueuedActions();
  };
  pass();  // warm: both of the queue's batches at their working size
  pass();
  messages = 0;
  // Counted around our own work only, not the benchmark library's between iterations.
  std::uint64_t allocations = 0;
  for (auto _ : state) {
    const std::uint64_t before = g_allocations.load(std::memory_order_relaxed);
    pass();
    allocations += g_allocations.load(std::memory_order_relaxed) - before;
  }
  if (messages != kFrames * std::size_t(state.iterations())) state.SkipWithError("messages were lost");
  state.SetBytesProcessed(std::int64_t(state.iterations() * stream.size()));
  state.counters["allocs_per_msg"] = double(allocations) / double(messages ? messages : 1);
}

// The development game server on its own thread, printing nothing.
class QuietServer {
 public:
  QuietServer() : service_(io_, {}, [](const std::string&) {}) {
    service_.start(0);
    // Started last, so the service is set up before another thread begins running its handlers.
    thread_ = std::thread([this] { io_.run(); });
  }
  ~QuietServer() {
    // The service is stopped on the thread that runs its handlers, not alongside them. Releasing
    // the work guard then lets run() return once nothing is pending, which the join waits for.
    asio::post(io_, [this] {
      service_.stop();
      work_.reset();
    });
    thread_.join();
  }
  int port() const { return service_.port(); }

 private:
  asio::io_context io_;
  // Keeps run() from returning while the server has nothing to do. It is built from io_, so it
  // must be declared after it.
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work_{io_.get_executor()};
  devserver::GameService service_;
  std::thread thread_;
};

const Bytes kPayload(16, 0x5A);

void roundTripGameClient(benchmark::State& state) {
  QuietServer server;
  engine::Engine engine;
  auto* client = shell::GameClient::Instance();
  client->SetConfigs("127.0.0.1", server.port(), 0, 5, 0, 0);
  bool connected = false;
  std::size_t received = 0;
  client->SetCallbacks([&] { connected = true; }, [] {},
                       [&](std::uint32_t, std::uint32_t, std::uint32_t, std::span<const std::uint8_t>) { ++received; });
  const double step = engine.time().fixedDeltaTime;  // every frame runs exactly one fixed step
  engine.step(step, step);
  client->SendConnect();
  for (int i = 0; i < 5000 && !connected; ++i) {
    engine.step(step, step);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (!connected) {
    state.SkipWithError("the game client did not connect");
    return;
  }
  for (auto _ : state) {
    const std::size_t before = received;
    client->Send(1, 2, 3, kPayload);
    while (received == before) engine.step(step, 0);
  }
  client->OnRemove();
  state.counters["round_trips"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void roundTripBlocking(benchmark::State& state) {
  QuietServer server;
  asio::io_context io;
  asio::ip::tcp::socket socket(io);
  socket.connect({asio::ip::address_v4::loopback(), asio::ip::port_type(server.port())});
  // Sends each small frame at once instead of letting TCP hold it back to merge with later data.
  socket.set_option(asio::ip::tcp::no_delay(true));
  const Bytes frame = shell::GameClient::BuildFrame(1, 2, 3, kPayload);
  // 4 length bytes, 10 of header and the 16-byte payload make 30. The read blocks until all 30
  // arrive, so the reply must be as long as the request.
  Bytes reply(4 + 10 + kPayload.size());
  for (auto _ : state) {
    asio::write(socket, asio::buffer(frame));
    asio::read(socket, asio::buffer(reply));
  }
  state.counters["round_trips"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("BM_CutFrames", cutFrames)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_Memcpy", memcpyBytes)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_CutAndHandOver", cutAndHandOver)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_RoundTripGameClient", roundTripGameClient)->Unit(benchmark::kMicrosecond)->UseRealTime();
  benchmark::RegisterBenchmark("BM_RoundTripBlocking", roundTripBlocking)->Unit(benchmark::kMicrosecond)->UseRealTime();

  std::vector<bench::RowSpec> rows{
      bench::timeRatio("net/cut-and-handover", "BM_CutAndHandOver", "BM_Memcpy", "memcpy of the bytes", 8.0, "us"),
      bench::timeRatio("net/cut", "BM_CutFrames", "BM_Memcpy", "memcpy of the bytes", std::nullopt, "us"),
      bench::timeRatio("net/round-trip", "BM_RoundTripGameClient/real_time", "BM_RoundTripBlocking/real_time",
                       "blocking Asio client", 1.2, "us"),
  };
  // The allocations of the hand-over once warm, per message: the goal is none.
  rows.push_back({"net/allocations-per-message", {"BM_CutAndHandOver"},
                  [](const bench::SecondsReporter& rep) -> std::optional<bench::Row> {
                    auto perMessage = rep.counter("BM_CutAndHandOver", "allocs_per_msg");
                    if (!perMessage) return std::nullopt;
                    // Against one allocation a message, so the ratio reads as the figure itself.
                    return bench::Row{"net/allocations-per-message", *perMessage, 1.0, "allocs",
                                      "one allocation a message", 0.0};
                  }});
  // Pairs run interleaved and repeated: the machine may be busy, and a ratio of medians taken
  // side by side is what we want to read. A round trip wakes threads on other cores, whose
  // latency swings from one run to the next: nine repetitions keep one slow stretch from
  // deciding the median.
  return bench::main(argc, argv, rows,
                     {"--benchmark_repetitions=9", "--benchmark_enable_random_interleaving=true",
                      "--benchmark_report_aggregates_only=true"});
}
