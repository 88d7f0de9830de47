// What checking the signature of a 100,000-entry manifest adds to the hot update's manifest
// check, in one run: the worker's work without a key (read the remote and the local manifest,
// compare them) against the same with the signature checked alongside, as a build with
// "contentPublicKey" does it, and the check alone (SHA-256 of the text, one RSA verification).
// The goal: the signature adds under 5 ms to the check, which the row gives as the ratio of the
// signed check to the unsigned one that 5 ms more would make.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "shell/crypto/RSAHelper.h"
#include "shell/download/HotUpdate.h"
#include "shell/download/ManifestSignature.h"
#include "shell/records/ManifestConfig.h"
#include "support/BenchRows.h"

namespace {

using Clock = std::chrono::steady_clock;
using shell::ManifestConfig;
using shell::ManifestList;

// The shape of a game's manifest: bundle paths named by a digest, sizes, MD5s, half of the
// entries needed before the game starts; `changed` alters every tenth MD5.
std::string manifestText(int count, bool changed) {
  ManifestList list;
  list.assetsList.emplace();
  for (int i = 0; i < count; ++i) {
    char digest[33];
    std::snprintf(digest, sizeof digest, "%08x%08x%08x%08x", i * 2654435761u, i ^ 0x5bd1e995u, i * 40503u, ~i);
    std::string md5(digest);
    if (changed && i % 10 == 0) md5[0] = md5[0] == 'a' ? 'b' : 'a';
    list.assetsList->push_back(ManifestConfig{"AssetBundles/" + std::string(digest) + ".ab", 1000 + i, md5, i % 2 == 0});
  }
  return list.ToJson();
}

const std::vector<std::string> kDependFiles = {"AssetBundles/dep.all", "AssetBundles/AssetBundles",
                                               "AssetBundles/AssetBundles.manifest"};

// The manifest check's worker: with a signature, checked on its own thread meanwhile. The
// number of files to fetch, or -1 when the signature is refused.
long check(const std::string& remote, const std::string& local, const std::string* signature,
           const std::string& publicKey) {
  std::future<engine::Status> verdict;
  if (signature) verdict = shell::manifestsig::VerifyInBackground(*signature, remote, "1.0.1", publicKey);
  auto remoteList = shell::hotupdate::ReadRemoteManifest(remote);
  if (verdict.valid() && !verdict.get()) return -1;
  if (!remoteList) return -2;
  auto localList = shell::hotupdate::ReadLocalManifest(local);
  auto plan = shell::hotupdate::CompareManifests(localList, std::move(*remoteList), std::nullopt, kDependFiles);
  return static_cast<long>(plan.finalUpdateList.size() + plan.laterUpdateList.size());
}

double seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void BM_ManifestSignature100k(benchmark::State& state) {
  const auto keys = shell::RSAHelper::GenerateKeyPair(2048);
  const std::string remote = manifestText(100000, true), local = manifestText(100000, false);
  const std::string signature = shell::manifestsig::Sign(remote, "1.0.1", keys.privateKeyXml);
  if (check(remote, local, &signature, keys.publicKeyXml) != 10000 || check(remote, local, nullptr, {}) != 10000) {
    state.SkipWithError("the check does not find the 10,000 changed entries");
    return;
  }
  // Per run, in seconds; medians are reported, since the machine's other work adds noise of a
  // few milliseconds to single runs.
  std::vector<double> plain, verified, added, alone;
  int runs = 0;
  for (auto _ : state) {
    const auto timed = [](std::vector<double>& times, auto&& work) {
      const auto start = Clock::now();
      benchmark::DoNotOptimize(work());
      times.push_back(seconds(start));
    };
    const auto withSignature = [&] { return check(remote, local, &signature, keys.publicKeyXml); };
    const auto withoutSignature = [&] { return check(remote, local, nullptr, {}); };
    // Alternate which goes first, so neither always meets a warmer heap.
    const bool signedFirst = runs % 2 == 1;
    if (signedFirst) timed(verified, withSignature);
    timed(plain, withoutSignature);
    if (!signedFirst) timed(verified, withSignature);
    timed(alone, [&] { return shell::manifestsig::Verify(signature, remote, "1.0.1", keys.publicKeyXml).ok(); });
    added.push_back(verified.back() - plain.back());
    ++runs;
  }
  state.counters["text_MiB"] = double(remote.size()) / (1024.0 * 1024.0);
  state.counters["unsigned_check_ms"] = median(plain) * 1000;
  state.counters["signed_check_ms"] = median(verified) * 1000;
  state.counters["added_ms"] = median(added) * 1000;  // of the paired differences
  state.counters["signature_alone_ms"] = median(alone) * 1000;
}
BENCHMARK(BM_ManifestSignature100k)->Iterations(30)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  const std::string run = "BM_ManifestSignature100k/iterations:30/real_time";
  bench::RowSpec row{"boot/signed-check-100k", {"BM_ManifestSignature100k"},
                     [=](const bench::SecondsReporter& rep) -> std::optional<bench::Row> {
                       auto plain = rep.counter(run, "unsigned_check_ms"), signed_ = rep.counter(run, "signed_check_ms");
                       auto added = rep.counter(run, "added_ms"), alone = rep.counter(run, "signature_alone_ms");
                       if (!plain || !signed_ || !added || !alone || *plain <= 0) return std::nullopt;
                       std::printf("  the signature adds %.1f ms (median of paired runs; goal: under 5 ms), %.1f ms alone\n",
                                   *added, *alone);
                       return bench::Row{"boot/signed-check-100k", *signed_, *plain, "ms", "the check unsigned (+5 ms)",
                                         (*plain + 5) / *plain};
                     }};
  return bench::main(argc, argv, {row});
}
