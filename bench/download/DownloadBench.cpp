// The download side measured side by side, each ratio in one run:
//  - 20 files of 8 MiB and 2,000 files of 4 KiB from nginx on loopback (the bench's own file
//    server when nginx is not installed; the rows name which): the download queue on the real
//    clock, as the game runs it, with the frame budget of the demo's build settings and with
//    the one-file-a-frame pacing, against `curl --parallel --parallel-max 4` over the same URLs
//    in the same iteration; the longest frame step spent finalising files against the budget;
//    and the client's peak resident memory, measured in a fresh process for each run;
//  - the comparison of two 100,000-entry manifests against a short Python script.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/BenchRows.h"
#include "engine/core/Engine.h"
#include "engine/core/FrameLoop.h"
#include "shell/core/CoroutineReplacer.h"
#include "shell/crypto/Md5Util.h"
#include "shell/download/AssetsDownloader.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using shell::ManifestConfig;

// The demo's build settings give the queue this budget (demo/build-settings.json).
constexpr int kBudgetMs = 4;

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

// Starts a program; its pid. With `stdoutFd`, its output comes through a pipe.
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

std::string readAll(int fd) {
  std::string out;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) out.append(buffer, std::size_t(n));
  ::close(fd);
  return out;
}

// The exit status (-1 when killed); `peakKiB`, when given, receives the child's peak resident size.
int waitExit(pid_t pid, long* peakKiB = nullptr) {
  int status = 0;
  struct rusage usage {};
  ::wait4(pid, &status, 0, &usage);
  if (peakKiB) *peakKiB = usage.ru_maxrss;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool listening(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(std::uint16_t(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return ok;
}

int freePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(fd);
  return ntohs(address.sin_port);
}

std::string findNginx() {
  for (const char* p : {"/usr/sbin/nginx", "/usr/local/sbin/nginx", "/usr/bin/nginx"})
    if (::access(p, X_OK) == 0) return p;
  return {};
}

// The files of a folder over HTTP on loopback under /res/, started here and stopped by its pid:
// nginx with a small static configuration when it is installed, the bench's own file server
// otherwise (it reads each whole file per request, so curl is slower against it than against
// nginx, and the ratio flatters the queue).
class FileServer {
 public:
  explicit FileServer(const fs::path& dir) {
    const std::string nginx = findNginx();
    if (!nginx.empty()) {
      startNginx(nginx, dir);
    } else {
      int out = -1;
      pid_ = spawn({BENCH_FILE_SERVER, dir.string()}, &out);
      std::string line;
      char c;
      while (::read(out, &c, 1) == 1 && c != '\n') line += c;
      ::close(out);
      port_ = std::atoi(line.c_str());
      if (port_ <= 0) throw std::runtime_error("the file server did not start");
    }
  }
  ~FileServer() {
    ::kill(pid_, SIGTERM);
    waitExit(pid_);
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/res"; }
  const char* name() const { return nginx_ ? "nginx" : "the bench server"; }

 private:
  void startNginx(const std::string& nginx, const fs::path& dir) {
    nginx_ = true;
    const fs::path prefix = dir.parent_path() / "nginx";
    fs::create_directories(prefix / "tmp");
    port_ = freePort();
    const std::string p = prefix.string();
    std::ofstream(prefix / "nginx.conf")
        << (::getuid() == 0 ? "user root;\n" : "") << "daemon off;\nworker_processes 2;\npid " << p
        << "/nginx.pid;\nerror_log " << p << "/error.log;\nevents { worker_connections 1024; }\nhttp {\n"
        << "  access_log off;\n  sendfile on;\n  keepalive_requests 100000;\n"
        << "  client_body_temp_path " << p << "/tmp;\n  proxy_temp_path " << p << "/tmp;\n"
        << "  fastcgi_temp_path " << p << "/tmp;\n  uwsgi_temp_path " << p << "/tmp;\n  scgi_temp_path " << p
        << "/tmp;\n  server {\n    listen 127.0.0.1:" << port_ << ";\n    location /res/ { alias " << dir.string()
        << "/; }\n  }\n}\n";
    pid_ = spawn({nginx, "-p", p, "-e", p + "/error.log", "-c", p + "/nginx.conf"});
    for (int i = 0; i < 200 && !listening(port_); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    if (!listening(port_)) throw std::runtime_error("nginx did not start (" + p + "/error.log)");
  }

  pid_t pid_ = -1;
  int port_ = 0;
  bool nginx_ = false;
};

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
  double longestFrameMs = 0;  // the longest frame step spent finalising files
  double peakMiB = 0;         // the process's peak resident size above its size at the start
  char problem[512] = {};
};

// One task on a fresh engine whose frames run on the real clock (60 a second, as the game runs),
// in a process of its own, so that its peak resident size is its own and nothing an earlier
// run left resident hides it.
QueueRun runQueue(const std::string& base, const std::vector<ManifestConfig>& entries, const fs::path& dataDir,
                  int budgetMs) {
  fs::create_directories(dataDir);
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::close(fds[0]);
    QueueRun run;
    const long before = bench::statusKiB("VmRSS:");
    {
      engine::Engine engine;
      engine.app().setPaths({dataDir.string(), dataDir.string(), dataDir.string()});
      std::string firstProblem;
      engine.log().addSink([&](engine::LogType type, std::string_view message, std::string_view) {
        if (type != engine::LogType::Info && firstProblem.empty()) firstProblem = std::string(message);
      });
      engine::FrameLoop loop(engine, engine::ClockKind::Real);
      // In the game the boot's requests made the request poller long before any download
      // task, so it polls ahead of the queue in every frame.
      shell::CoroutineReplacer::Instance()->Touch();
      auto* downloader = engine.createObject("downloader")->addComponent<shell::AssetsDownloader>();
      downloader->SetDownLoads("bench", "10000", base, entries);
      downloader->setFrameBudgetMs(budgetMs);
      bool done = false, failed = false;
      const auto start = Clock::now();
      downloader->StarDownLoad([&] { done = true; }, {}, [&] { failed = true; });
      while (!done && !failed) {
        loop.runFrame();
        ++run.frames;
      }
      run.seconds = secondsSince(start);
      run.longestFrameMs = downloader->longestFinalisationMs();
      if (failed) std::snprintf(run.problem, sizeof run.problem, "the download failed: %s", firstProblem.c_str());
    }
    run.peakMiB = double(bench::statusKiB("VmHWM:") - before) / 1024;
    [[maybe_unused]] auto written = ::write(fds[1], &run, sizeof run);
    ::_exit(0);
  }
  ::close(fds[1]);
  QueueRun run;
  const std::string bytes = readAll(fds[0]);
  waitExit(pid);
  if (bytes.size() != sizeof run) throw std::runtime_error("the download process ended without a result");
  std::memcpy(&run, bytes.data(), sizeof run);
  if (run.problem[0]) throw std::runtime_error(run.problem);
  return run;
}

struct CurlRun {
  double seconds = 0;
  double peakMiB = 0;
};

CurlRun runCurl(const std::string& base, const std::vector<ManifestConfig>& entries, const fs::path& outDir) {
  fs::create_directories(outDir);
  std::vector<std::string> args = {"curl", "--silent", "--show-error", "--no-progress-meter", "--fail",
                                   "--parallel", "--parallel-max", "4"};
  for (const auto& e : entries) {
    args.push_back("-o");
    args.push_back((outDir / e.path).string());
    args.push_back(base + "/" + e.path);
  }
  CurlRun run;
  long peakKiB = 0;
  const auto start = Clock::now();
  if (waitExit(spawn(args), &peakKiB) != 0) throw std::runtime_error("curl failed");
  run.seconds = secondsSince(start);
  run.peakMiB = double(peakKiB) / 1024;
  return run;
}

// The queue and curl over the same files in each iteration, alternating which goes first.
void measureAgainstCurl(benchmark::State& state, int count, std::size_t size, bool checkMd5, int budgetMs) {
  Scratch scratch;
  auto entries = makeFiles(scratch.path, count, size);
  if (!checkMd5)
    for (auto& e : entries) e.md5.clear();
  FileServer server(scratch.path / "served");
  state.SetLabel(server.name());
  double ours = 0, theirs = 0, longestFrameMs = 0, peakMiB = 0, curlPeakMiB = 0;
  int runs = 0, frames = 0;
  for (auto _ : state) {
    const fs::path out = scratch.path / ("run" + std::to_string(runs));
    try {
      auto ourRun = [&] {
        const QueueRun run = runQueue(server.base(), entries, out / "queue", budgetMs);
        ours += run.seconds;
        frames += run.frames;
        longestFrameMs = std::max(longestFrameMs, run.longestFrameMs);
        peakMiB = std::max(peakMiB, run.peakMiB);
      };
      auto curlRun = [&] {
        const CurlRun run = runCurl(server.base(), entries, out / "curl");
        theirs += run.seconds;
        curlPeakMiB = std::max(curlPeakMiB, run.peakMiB);
      };
      if (runs % 2 == 0) {
        ourRun();
        curlRun();
      } else {
        curlRun();
        ourRun();
      }
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
      return;
    }
    if (fs::file_size(out / "queue" / entries.back().path) != size) {
      state.SkipWithError("a stored file has the wrong size");
      return;
    }
    fs::remove_all(out);
    ++runs;
  }
  state.counters["queue_ms"] = ours / runs * 1000;
  state.counters["curl_ms"] = theirs / runs * 1000;
  state.counters["queue_over_curl"] = ours / theirs;
  state.counters["frames"] = double(frames) / runs;
  state.counters["longest_frame_ms"] = longestFrameMs;
  state.counters["queue_peak_MiB"] = peakMiB;  // above the process's resident size at the start
  state.counters["curl_peak_MiB"] = curlPeakMiB;
}

void BM_Download20x8MiB(benchmark::State& state) {
  measureAgainstCurl(state, 20, 8u << 20, state.range(0) != 0, int(state.range(1)));
}
BENCHMARK(BM_Download20x8MiB)
    ->ArgNames({"md5", "budget"})
    ->Args({1, kBudgetMs})
    ->Args({1, 0})
    ->Args({0, kBudgetMs})
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_Download2000x4KiB(benchmark::State& state) {
  measureAgainstCurl(state, 2000, 4096, true, int(state.range(0)));
}
BENCHMARK(BM_Download2000x4KiB)
    ->ArgName("budget")
    ->Arg(kBudgetMs)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// Two thousand frames at least, 33 s at 60 fps: one iteration.
BENCHMARK(BM_Download2000x4KiB)->ArgName("budget")->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// --- rows ---

std::string serverName() { return findNginx().empty() ? "the bench server" : "nginx"; }

// The queue's time against curl's, from one benchmark's counters.
bench::RowSpec againstCurl(std::string row, std::string benchmarkName, std::string run, std::optional<double> goal) {
  return bench::counterRatio(row, benchmarkName, run, "queue_ms", "curl_ms", "ms",
                             "curl --parallel-max 4, " + serverName(), goal);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string budget = std::to_string(kBudgetMs);
  const std::string big = "BM_Download20x8MiB/md5:1/budget:" + budget + "/iterations:4/real_time";
  const std::string bigPaced = "BM_Download20x8MiB/md5:1/budget:0/iterations:4/real_time";
  const std::string bigNoMd5 = "BM_Download20x8MiB/md5:0/budget:" + budget + "/iterations:4/real_time";
  const std::string small = "BM_Download2000x4KiB/budget:" + budget + "/iterations:2/real_time";
  const std::string smallPaced = "BM_Download2000x4KiB/budget:0/iterations:1/real_time";
  std::vector<bench::RowSpec> rows = {
      againstCurl("download/20x8MiB-md5", "BM_Download20x8MiB/md5:1/budget:" + budget, big, 1.2),
      againstCurl("download/2000x4KiB", "BM_Download2000x4KiB/budget:" + budget, small, 5.0),
      againstCurl("download/20x8MiB-md5-one-a-frame", "BM_Download20x8MiB/md5:1/budget:0", bigPaced, std::nullopt),
      againstCurl("download/20x8MiB-no-md5", "BM_Download20x8MiB/md5:0/budget:" + budget, bigNoMd5, std::nullopt),
      againstCurl("download/2000x4KiB-one-a-frame", "BM_Download2000x4KiB/budget:0", smallPaced, std::nullopt),
  };
  // The longest frame step spent finalising, in the budgeted runs, against the budget plus 1 ms.
  bench::RowSpec frameWork;
  frameWork.name = "download/frame-work";
  frameWork.benchmarks = {"BM_Download20x8MiB/md5:1/budget:" + budget, "BM_Download2000x4KiB/budget:" + budget};
  frameWork.make = [big, small](const bench::SecondsReporter& r) -> std::optional<bench::Row> {
    auto a = r.counter(big, "longest_frame_ms"), b = r.counter(small, "longest_frame_ms");
    if (!a && !b) return std::nullopt;
    return bench::Row{"download/frame-work", std::max(a.value_or(0), b.value_or(0)), kBudgetMs + 1.0, "ms",
                      "the frame budget + 1 ms", 1.0};
  };
  rows.push_back(frameWork);
  // The client's peak resident size during the 8 MiB downloads, beside curl's (reported only).
  bench::RowSpec memory;
  memory.name = "download/peak-memory";
  memory.benchmarks = {"BM_Download20x8MiB/md5:1/budget:" + budget};
  memory.make = [big](const bench::SecondsReporter& r) -> std::optional<bench::Row> {
    auto ours = r.counter(big, "queue_peak_MiB"), curl = r.counter(big, "curl_peak_MiB");
    if (!ours || !curl) return std::nullopt;
    return bench::Row{"download/peak-memory", *ours, *curl, "MiB", "curl's peak resident size, " + serverName(),
                      std::nullopt};
  };
  rows.push_back(memory);
  return bench::main(argc, argv, rows);
}
