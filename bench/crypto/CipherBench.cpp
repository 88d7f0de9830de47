// Stream cipher throughput side by side: our RC4 against OpenSSL's, and RCX and ThreeRCX
// against our RC4. Prints the ratios after the runs.

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "shell/crypto/RC4.h"
#include "shell/crypto/RCX.h"
#include "shell/crypto/ThreeRCX.h"

using namespace Pellory::RcxCrypto;

namespace {

constexpr std::size_t kMiB = 1 << 20;
const std::string kPass = "bench password of some length";

// The fill is fixed, so each run works on the same bytes. The product alone repeats every 256
// bytes; the shifted index adds one every 512 bytes to vary the blocks. Byte 0 is 0, while byte
// 512 is 67072 mod 256, which is 0, plus 1.
Bytes data(std::size_t n) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = std::uint8_t(i * 131 + (i >> 9));
  return b;
}

void setBytes(benchmark::State& state, std::size_t n) {
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(n));
}

// The cipher object is built before the loop, so only Apply is timed. Source and destination are
// the same buffer, and each iteration takes the previous one's output as its input.
void ourRc4(benchmark::State& state, std::size_t n) {
  Bytes buf = data(n);
  const RC4 rc4(kPass);
  for (auto _ : state) {
    RC4::Apply(rc4.keybox(), buf.data(), buf.data(), n);
    benchmark::DoNotOptimize(buf.data());
  }
  setBytes(state, n);
}

// Null until main fetches it, and still null if the legacy provider does not load. openSslRc4 is
// registered only when this is set, so it can use the pointer unchecked.
EVP_CIPHER* g_openSslRc4 = nullptr;

void openSslRc4(benchmark::State& state, std::size_t n) {
  Bytes buf = data(n);
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  const unsigned int keyLen = unsigned(kPass.size());
  for (auto _ : state) {
    // The password has 29 bytes, more than RC4's default key of 16, so the length has to be in
    // place before the key is read. The first init sets cipher and length, the second gives the
    // key and keeps that cipher. Doing both in the loop restarts the keystream each iteration, and
    // puts the key setup in the measured time.
    OSSL_PARAM params[] = {OSSL_PARAM_construct_uint("keylen", const_cast<unsigned int*>(&keyLen)),
                           OSSL_PARAM_construct_end()};
    EVP_EncryptInit_ex2(ctx, g_openSslRc4, nullptr, nullptr, params);
    EVP_EncryptInit_ex2(ctx, nullptr, reinterpret_cast<const unsigned char*>(kPass.data()), nullptr, nullptr);
    int outLen = 0;
    // EVP lengths are int: feed the buffer in slices.
    for (std::size_t off = 0; off < n; off += 16 * kMiB) {
      // 64 MiB goes through as four slices of 16 MiB, 1 MiB as a single short one. The context
      // carries the keystream from one slice to the next, so slicing does not change the result.
      const int len = int(std::min(n - off, 16 * kMiB));
      EVP_EncryptUpdate(ctx, buf.data() + off, &outLen, buf.data() + off, len);
    }
    benchmark::DoNotOptimize(buf.data());
  }
  EVP_CIPHER_CTX_free(ctx);
  setBytes(state, n);
}

void rcx(benchmark::State& state, std::size_t n) {
  Bytes buf = data(n);
  const RCX cipher(kPass);
  for (auto _ : state) {
    RCX::Apply(cipher.keybox(), buf.data(), buf.data(), n, OrderType::Asc);
    benchmark::DoNotOptimize(buf.data());
  }
  setBytes(state, n);
}

// Encrypt is timed as a whole, including whatever it does to hand back a result, while the input
// stays unchanged. The other loops work in place.
void threeRcx(benchmark::State& state, std::size_t n) {
  const Bytes buf = data(n);
  const ThreeRCX cipher(kPass);
  for (auto _ : state) benchmark::DoNotOptimize(cipher.Encrypt(buf));
  setBytes(state, n);
}

// Seconds per iteration of every finished run, by name.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> seconds;
  void ReportRuns(const std::vector<Run>& reports) override {
    // Aggregates are passed over, and a run without iterations would divide by zero. Repetitions
    // share a name, so the last one stays.
    for (const auto& r : reports)
      if (r.run_type == Run::RT_Iteration && r.iterations > 0)
        seconds[r.benchmark_name()] = r.real_accumulated_time / double(r.iterations);
    ConsoleReporter::ReportRuns(reports);
  }
};

// A name may be absent because a filter left it out or OpenSSL's RC4 was not registered; then no
// line is printed. Times of 0.012 s and 0.010 s print as 1.20x.
void printRatio(const RatioReporter& rep, const std::string& label, const std::string& ours, const std::string& base,
                const char* goal) {
  const auto a = rep.seconds.find(ours), b = rep.seconds.find(base);
  if (a == rep.seconds.end() || b == rep.seconds.end()) return;
  std::printf("  %-34s %6.2fx the time of %s%s\n", label.c_str(), a->second / b->second, base.c_str(), goal);
}

}  // namespace

int main(int argc, char** argv) {
  // OpenSSL 3 keeps RC4 in its legacy provider.
  OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
  // Loading any provider explicitly turns off the automatic loading of the default one, so it has
  // to be asked for as well.
  OSSL_PROVIDER* deflt = OSSL_PROVIDER_load(nullptr, "default");
  if (legacy) g_openSslRc4 = EVP_CIPHER_fetch(nullptr, "RC4", nullptr);

  for (int mib : {1, 64}) {
    // These suffixes are part of the keys looked up after the runs: a size changed here must
    // change in the ratio loop too.
    const std::string size = "/" + std::to_string(mib) + "MiB";
    const std::size_t n = std::size_t(mib) * kMiB;
    benchmark::RegisterBenchmark(("rc4_ours" + size).c_str(), ourRc4, n)->Unit(benchmark::kMillisecond);
    if (g_openSslRc4)
      benchmark::RegisterBenchmark(("rc4_openssl" + size).c_str(), openSslRc4, n)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("rcx" + size).c_str(), rcx, n)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("three_rcx" + size).c_str(), threeRcx, n)->Unit(benchmark::kMillisecond);
  }

  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf("\nRatios (time of the first against the second, lower is faster):\n");
  if (!g_openSslRc4) std::printf("  OpenSSL's RC4 is unavailable (legacy provider not loaded): no comparison\n");
  for (const char* size : {"/1MiB", "/64MiB"}) {
    const std::string s = size;
    printRatio(reporter, "our RC4" + s, "rc4_ours" + s, "rc4_openssl" + s, "  (goal: within 1.2x)");
    printRatio(reporter, "RCX" + s, "rcx" + s, "rc4_ours" + s, "");
    printRatio(reporter, "ThreeRCX" + s, "three_rcx" + s, "rc4_ours" + s, "");
  }
  benchmark::Shutdown();
  // The fetched cipher comes from the legacy provider, so it is released before that is unloaded.
  if (g_openSslRc4) EVP_CIPHER_free(g_openSslRc4);
  if (legacy) OSSL_PROVIDER_unload(legacy);
  if (deflt) OSSL_PROVIDER_unload(deflt);
  return 0;
}
