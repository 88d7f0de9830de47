// Stream cipher throughput side by side: our RC4 against OpenSSL's (goal: within 1.2x), and RCX
// and ThreeRCX against our RC4 (no goal: their format is fixed by stored files, and each RCX byte
// waits on the one before). The rows at the end give the time of the first over the second.

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "shell/crypto/RC4.h"
#include "shell/crypto/RCX.h"
#include "shell/crypto/ThreeRCX.h"
#include "support/BenchRows.h"

using namespace Pellory::RcxCrypto;

namespace {

constexpr std::size_t kMiB = 1 << 20;
const std::string kPass = "bench password of some length";

// The pattern is the same on each run, and the shifted term keeps it from repeating every 256
// bytes: byte 0 is 0, while byte 512 is 1, since 512 * 131 is a multiple of 256 and 512 >> 9 adds
// 1.
Bytes data(std::size_t n) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = std::uint8_t(i * 131 + (i >> 9));
  return b;
}

// Call it after the timing loop, when the iteration count is final; the library turns the total
// into a rate.
void setBytes(benchmark::State& state, std::size_t n) {
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(n));
}

// Works in place, so each iteration takes the previous one's output as input. The cipher object is
// built before the loop, whereas openSslRc4 sets its key inside it.
void ourRc4(benchmark::State& state, std::size_t n) {
  Bytes buf = data(n);
  const RC4 rc4(kPass);
  for (auto _ : state) {
    RC4::Apply(rc4.keybox(), buf.data(), buf.data(), n);
    benchmark::DoNotOptimize(buf.data());
  }
  setBytes(state, n);
}

// Stays null when the legacy provider or its RC4 can't be had; main then registers neither the
// benchmark nor the row that need it.
EVP_CIPHER* g_openSslRc4 = nullptr;

void openSslRc4(benchmark::State& state, std::size_t n) {
  Bytes buf = data(n);
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  const unsigned int keyLen = unsigned(kPass.size());
  for (auto _ : state) {
    // OpenSSL's RC4 takes a 16-byte key unless told otherwise, and the password has 29 characters,
    // so without this the rest would be ignored.
    OSSL_PARAM params[] = {OSSL_PARAM_construct_uint("keylen", const_cast<unsigned int*>(&keyLen)),
                           OSSL_PARAM_construct_end()};
    // Two calls, because the key length has to be set before the key is read. Setting the key
    // again restarts the keystream in each iteration.
    EVP_EncryptInit_ex2(ctx, g_openSslRc4, nullptr, nullptr, params);
    EVP_EncryptInit_ex2(ctx, nullptr, reinterpret_cast<const unsigned char*>(kPass.data()), nullptr, nullptr);
    int outLen = 0;
    // EVP lengths are int: feed the buffer in slices.
    for (std::size_t off = 0; off < n; off += 16 * kMiB) {
      // 64 MiB takes four calls and 1 MiB a single one; the context carries the keystream on from
      // slice to slice.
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

void threeRcx(benchmark::State& state, std::size_t n) {
  const Bytes buf = data(n);
  const ThreeRCX cipher(kPass);
  // The input stays unchanged here, and the time includes producing the returned result.
  for (auto _ : state) benchmark::DoNotOptimize(cipher.Encrypt(buf));
  setBytes(state, n);
}

}  // namespace

int main(int argc, char** argv) {
  // OpenSSL 3 keeps RC4 in its legacy provider.
  OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
  // Loading a provider explicitly turns off OpenSSL's automatic fallback to the default one, so
  // it's loaded by hand too.
  OSSL_PROVIDER* deflt = OSSL_PROVIDER_load(nullptr, "default");
  if (legacy) g_openSslRc4 = EVP_CIPHER_fetch(nullptr, "RC4", nullptr);
  if (!g_openSslRc4) std::printf("OpenSSL's RC4 is unavailable (legacy provider not loaded): no RC4 rows\n");

  std::vector<bench::RowSpec> rows;
  for (int mib : {1, 64}) {
    const std::string size = std::to_string(mib) + "MiB";
    const std::size_t n = std::size_t(mib) * kMiB;
    // The rows below find their timings by these names, such as "rc4_ours/1MiB", so change both
    // together.
    benchmark::RegisterBenchmark(("rc4_ours/" + size).c_str(), ourRc4, n)->Unit(benchmark::kMillisecond);
    if (g_openSslRc4)
      benchmark::RegisterBenchmark(("rc4_openssl/" + size).c_str(), openSslRc4, n)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("rcx/" + size).c_str(), rcx, n)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("three_rcx/" + size).c_str(), threeRcx, n)->Unit(benchmark::kMillisecond);
    if (g_openSslRc4)
      rows.push_back(bench::timeRatio("crypto/rc4-" + size, "rc4_ours/" + size, "rc4_openssl/" + size, "OpenSSL RC4", 1.2));
    rows.push_back(bench::timeRatio("crypto/rcx-" + size, "rcx/" + size, "rc4_ours/" + size, "our RC4", std::nullopt));
    rows.push_back(
        bench::timeRatio("crypto/three-rcx-" + size, "three_rcx/" + size, "rc4_ours/" + size, "our RC4", std::nullopt));
  }

  const int status = bench::main(argc, argv, rows);
  // Freed after the last benchmark has run and before the provider that supplied it is unloaded.
  if (g_openSslRc4) EVP_CIPHER_free(g_openSslRc4);
  if (legacy) OSSL_PROVIDER_unload(legacy);
  if (deflt) OSSL_PROVIDER_unload(deflt);
  return status;
}
