// The game connection side by side:
//   cutting a stream of 100-byte frames into messages, against memcpy of the same bytes;
//   round trips of small messages to the development game server over loopback, the game
//   client (send, I/O thread, main-thread queue drained at fixed steps) against a minimal
//   blocking client.
// Prints the ratios after the runs.

#include <benchmark/benchmark.h>

#include <asio.hpp>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "devserver/GameService.h"
#include "engine/core/Engine.h"
#include "shell/net/FrameCutter.h"
#include "shell/net/GameClient.h"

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
void cutAndDispatch(benchmark::State& state) {
  engine::Engine engine;
  auto* client = shell::GameClient::Instance();
  std::size_t messages = 0;
  client->SetCallbacks(nullptr, nullptr, [&](std::uint32_t, std::uint32_t, std::uint32_t, Bytes) { ++messages; });
  const Bytes stream = frameStream();
  shell::FrameCutter cutter;
  for (auto _ : state) {
    for (std::size_t at = 0; at < stream.size(); at += kRead)
      cutter.OnReceive(stream.data() + at, std::min(kRead, stream.size() - at),
                       [&](std::span<const std::uint8_t> f) { client->DispatchProto(f); });
    // The whole stream is queued before this single drain, so up to 10,000 messages wait at once.
    // Draining inside the iteration keeps its cost in the timing and lets the count below come out
    // exact.
    client->RunQueuedActions();
  }
  if (messages != kFrames * std::size_t(state.iterations())) state.SkipWithError("messages were lost");
  state.SetBytesProcessed(std::int64_t(state.iterations() * stream.size()));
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
                       [&](std::uint32_t, std::uint32_t, std::uint32_t, Bytes) { ++received; });
  const double step = engine.time().fixedDeltaTime;  // every frame runs exactly one fixed step
  engine.step(step, step);
  client->SendConnect();
  // Allows at least five seconds of 1 ms waits. The steps are needed too, since the client's
  // queued callbacks run inside them and set the flag.
  for (int i = 0; i < 5000 && !connected; ++i) {
    engine.step(step, step);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (!connected) {
    state.SkipWithError("the game client did not connect");
    return;
  }
  for (auto _ : state) {
    // Taken before sending, so a quick reply can't be missed: with 7 received, the loop ends at 8.
    // Only one message is in flight at a time, and the wait doesn't sleep, which would add to the
    // measured time.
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

// Seconds per iteration of every finished run, by name.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> seconds;
  void ReportRuns(const std::vector<Run>& reports) override {
    // Aggregates and failed runs are left out, so a failed benchmark yields no ratio. With
    // repetitions, the last run under a name wins.
    for (const auto& r : reports)
      if (r.run_type == Run::RT_Iteration && r.iterations > 0 && !r.error_occurred)
        seconds[r.benchmark_name()] = r.real_accumulated_time / double(r.iterations);
    ConsoleReporter::ReportRuns(reports);
  }
};

void printRatio(const RatioReporter& rep, const char* label, const std::string& ours, const std::string& base) {
  const auto a = rep.seconds.find(ours), b = rep.seconds.find(base);
  // Either side may be missing, through a benchmark filter or a failed run; the line is then
  // omitted.
  if (a == rep.seconds.end() || b == rep.seconds.end()) return;
  std::printf("  %-44s %6.2fx the time of %s\n", label, a->second / b->second, base.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("cut_frames/100B", cutFrames)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("memcpy/100B", memcpyBytes)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("cut_and_dispatch/100B", cutAndDispatch)->Unit(benchmark::kMicrosecond);
  // Wall time is needed because much of a round trip is spent in other threads, which this
  // thread's CPU time leaves out. It also adds "/real_time" to the run's name, hence the longer
  // names in the lookup below.
  benchmark::RegisterBenchmark("round_trip/game_client", roundTripGameClient)->Unit(benchmark::kMicrosecond)->UseRealTime();
  benchmark::RegisterBenchmark("round_trip/blocking", roundTripBlocking)->Unit(benchmark::kMicrosecond)->UseRealTime();

  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf("\nRatios (time of the first against the second, lower is faster):\n");
  printRatio(reporter, "cutting 100-byte frames", "cut_frames/100B", "memcpy/100B");
  printRatio(reporter, "cutting and queueing for the main thread", "cut_and_dispatch/100B", "memcpy/100B");
  printRatio(reporter, "a round trip through the game client", "round_trip/game_client/real_time",
             "round_trip/blocking/real_time");
  benchmark::Shutdown();
  return 0;
}
