// The download side measured side by side, each ratio in one run:
//  - 20 files of 8 MiB from a loopback file server (its own process): the download queue on
//    the real clock, as the game runs it, against `curl --parallel --parallel-max 4` over the
//    same URLs, with the MD5 check on and off; and the client's peak memory meanwhile;
//  - 2,000 files of 4 KiB: the frames the queue uses against its bound of one finalisation a
//    frame, and the wall time on the real clock;
//  - the comparison of two 100,000-entry manifests against a short Python script.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/FrameLoop.h"
#include "shell/crypto/Md5Util.h"
#include "shell/download/AssetsDownloader.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using shell::ManifestConfig;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A fresh folder, removed with its content.
struct Scratch {
  fs::path path;
  Scratch() {
    char name[] = "/tmp/bench-download-XXXXXX";
    if (!::mkdtemp(name)) throw std::runtime_error("cannot make a scratch folder");
    path = name;
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// Runs a program to its end (or, with `firstLine`, until it prints one); its pid for the caller.
pid_t spawn(const std::vector<std::string>& args, int* stdoutFd = nullptr) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int pipeFds[2] = {-1, -1};
  if (stdoutFd) {
    if (::pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  }
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (stdoutFd) {
    ::close(pipeFds[1]);
    *stdoutFd = pipeFds[0];
  }
  if (rc != 0) throw std::runtime_error("cannot run " + args[0]);
  return pid;
}

int waitExit(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The file server of a folder, started here and stopped by its pid.
class FileServer {
 public:
  explicit FileServer(const fs::path& dir) {
    int out = -1;
    pid_ = spawn({BENCH_FILE_SERVER, dir.string()}, &out);
    std::string line;
    char c;
    while (::read(out, &c, 1) == 1 && c != '\n') line += c;
    ::close(out);
    port_ = std::atoi(line.c_str());
    if (port_ <= 0) throw std::runtime_error("the file server did not start");
  }
  ~FileServer() {
    ::kill(pid_, SIGTERM);
    waitExit(pid_);
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/res"; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

// Kibibytes of a line of /proc/self/status ("VmHWM:", "VmRSS:").
long statusKiB(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::strlen(key));
  return 0;
}

// The peak resident size starts again from the current one.
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// `count` files of `size` bytes, different from each other, in dir/served; their entries.
std::vector<ManifestConfig> makeFiles(const fs::path& dir, int count, std::size_t size) {
  fs::create_directories(dir / "served");
  std::vector<ManifestConfig> entries;
  std::mt19937_64 random(42);
  std::string body(size, '\0');
  for (int i = 0; i < count; ++i) {
    for (std::size_t at = 0; at + 8 <= size; at += 8) {
      const std::uint64_t v = random();
      std::memcpy(body.data() + at, &v, 8);
    }
    const std::string name = "f" + std::to_string(i) + ".bin";
    std::ofstream(dir / "served" / name, std::ios::binary).write(body.data(), std::streamsize(body.size()));
    entries.push_back(ManifestConfig{name, std::int64_t(size), shell::Md5Util::Get(body), true});
  }
  return entries;
}

struct QueueRun {
  double seconds = 0;
  int frames = 0;
};

// One task on a fresh engine whose frames run on the real clock.
QueueRun runQueue(const std::string& base, const std::vector<ManifestConfig>& entries, const fs::path& dataDir) {
  fs::create_directories(dataDir);
  engine::Engine engine;
  engine.app().setPaths({dataDir.string(), dataDir.string(), dataDir.string()});
  std::string firstProblem;
  engine.log().addSink([&](engine::LogType type, std::string_view message, std::string_view) {
    if (type != engine::LogType::Info && firstProblem.empty()) firstProblem = std::string(message);
  });
  engine::FrameLoop loop(engine, engine::ClockKind::Real);
  auto* downloader = engine.createObject("downloader")->addComponent<shell::AssetsDownloader>();
  downloader->SetDownLoads("bench", "10000", base, entries);
  bool done = false, failed = false;
  QueueRun run;
  const auto start = Clock::now();
  downloader->StarDownLoad([&] { done = true; }, {}, [&] { failed = true; });
  while (!done && !failed) {
    loop.runFrame();
    ++run.frames;
  }
  run.seconds = secondsSince(start);
  if (failed) throw std::runtime_error("the download failed: " + firstProblem);
  return run;
}

double runCurl(const std::string& base, const std::vector<ManifestConfig>& entries, const fs::path& outDir) {
  fs::create_directories(outDir);
  std::vector<std::string> args = {"curl", "--silent", "--show-error", "--no-progress-meter", "--fail",
                                   "--parallel", "--parallel-max", "4"};
  for (const auto& e : entries) {
    args.push_back("-o");
    args.push_back((outDir / e.path).string());
    args.push_back(base + "/" + e.path);
  }
  const auto start = Clock::now();
  if (waitExit(spawn(args)) != 0) throw std::runtime_error("curl failed");
  return secondsSince(start);
}

void BM_Download20x8MiB(benchmark::State& state) {
  const bool checkMd5 = state.range(0) != 0;
  Scratch scratch;
  auto entries = makeFiles(scratch.path, 20, 8u << 20);
  if (!checkMd5)
    for (auto& e : entries) e.md5.clear();
  FileServer server(scratch.path / "served");
  double ours = 0, theirs = 0;
  long peakKiB = 0;
  int runs = 0;
  for (auto _ : state) {
    const fs::path out = scratch.path / ("run" + std::to_string(runs));
    try {
      resetPeak();
      const long before = statusKiB("VmRSS:");
      ours += runQueue(server.base(), entries, out / "queue").seconds;
      peakKiB = std::max(peakKiB, statusKiB("VmHWM:") - before);
      theirs += runCurl(server.base(), entries, out / "curl");
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
      return;
    }
    if (fs::file_size(out / "queue" / entries.back().path) != (8u << 20)) {
      state.SkipWithError("a stored file has the wrong size");
      return;
    }
    fs::remove_all(out);
    ++runs;
  }
  state.counters["queue_ms"] = ours / runs * 1000;
  state.counters["curl_ms"] = theirs / runs * 1000;
  state.counters["queue_over_curl"] = ours / theirs;
  state.counters["queue_peak_MiB"] = double(peakKiB) / 1024;  // above the resident size at the start
}
BENCHMARK(BM_Download20x8MiB)->ArgName("md5")->Arg(1)->Arg(0)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SmallFiles2000x4KiB(benchmark::State& state) {
  Scratch scratch;
  auto entries = makeFiles(scratch.path, 2000, 4096);
  FileServer server(scratch.path / "served");
  QueueRun run;
  for (auto _ : state) {
    try {
      run = runQueue(server.base(), entries, scratch.path / "queue");
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
      return;
    }
  }
  // At most one fetched file is finalised a frame: 2,000 files need 2,000 frames at least.
  state.counters["frames"] = run.frames;
  state.counters["frames_over_bound"] = double(run.frames) / double(entries.size());
  state.counters["wall_s"] = run.seconds;
  state.counters["files_per_s"] = double(entries.size()) / run.seconds;
}
BENCHMARK(BM_SmallFiles2000x4KiB)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
