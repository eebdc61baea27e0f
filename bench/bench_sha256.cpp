// SHA-256 throughput on a 64 MiB buffer (8 MiB in the short round, bench_round.h), on the SHA
// instructions and on the portable rounds, beside OpenSSL's EVP digest over the same buffer (the
// yardstick; also in pairs with ours, for the ratio) and coreutils' sha256sum hashing the same bytes
// from a file (process start included).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <openssl/evp.h>

#include "bench/bench_round.h"
#include "host/host_sha256.h"
#include "tests/support/test_files.h"

namespace {

const size_t kBytes = bench_round_bytes(size_t{64} << 20, size_t{8} << 20);

const std::vector<uint8_t>& data() {
  static const std::vector<uint8_t> bytes = [] {
    std::vector<uint8_t> v(kBytes);
    std::mt19937_64 rng(1);
    for (size_t i = 0; i < v.size(); i += 8) {
      const uint64_t r = rng();
      for (size_t k = 0; k < 8; ++k) v[i + k] = static_cast<uint8_t>(r >> (8 * k));
    }
    return v;
  }();
  return bytes;
}

void BM_Sha256(benchmark::State& state) {
  const bool accelerated = state.range(0) != 0;
  if (sha256_select_accelerated(accelerated) != accelerated) {
    state.SkipWithError("no SHA instructions on this processor");
    return;
  }
  const auto& bytes = data();
  char hex[65];
  for (auto _ : state) {
    sha256_hex(bytes.data(), bytes.size(), hex);
    benchmark::DoNotOptimize(hex);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBytes));
  state.SetLabel(accelerated ? "SHA instructions" : "portable");
  sha256_select_accelerated(true);
}
BENCHMARK(BM_Sha256)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// OpenSSL's digest of the bytes as hex; false when it fails.
bool evp_hex(EVP_MD_CTX* ctx, const std::vector<uint8_t>& bytes, char hex[65]) {
  uint8_t digest[32];
  unsigned length = 0;
  if (ctx == nullptr || EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) != 1 ||
      EVP_DigestUpdate(ctx, bytes.data(), bytes.size()) != 1 || EVP_DigestFinal_ex(ctx, digest, &length) != 1) {
    return false;
  }
  for (unsigned i = 0; i < 32; ++i) std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
  return true;
}

void BM_Sha256OpenSslEvp(benchmark::State& state) {
  const auto& bytes = data();
  char expected[65];
  sha256_hex(bytes.data(), bytes.size(), expected);
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  for (auto _ : state) {
    char hex[65];
    if (!evp_hex(ctx, bytes, hex)) {
      state.SkipWithError("EVP SHA-256 failed");
      break;
    }
    if (std::string(hex, 64) != expected) {
      state.SkipWithError("EVP SHA-256 disagrees");
      break;
    }
  }
  EVP_MD_CTX_free(ctx);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBytes));
}
BENCHMARK(BM_Sha256OpenSslEvp)->Unit(benchmark::kMillisecond);

// Both digests of the same bytes in every iteration, in turns (ours first, then OpenSSL's first), each
// timed on its own: the two runs apart see the processor's clock and the machine's load change between
// them by more than they differ, while a pair shares them. "ratio" is OpenSSL's time over ours (above 1:
// ours is faster); the iteration's time is the pair's.
void BM_Sha256BesideEvp(benchmark::State& state) {
  const auto& bytes = data();
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  double ours_seconds = 0, evp_seconds = 0;
  bool ours_first = true;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    char ours[65], theirs[65];
    bool evp_ok = true;
    Clock::time_point marks[3];
    marks[0] = Clock::now();
    if (ours_first) {
      sha256_hex(bytes.data(), bytes.size(), ours);
      marks[1] = Clock::now();
      evp_ok = evp_hex(ctx, bytes, theirs);
    } else {
      evp_ok = evp_hex(ctx, bytes, theirs);
      marks[1] = Clock::now();
      sha256_hex(bytes.data(), bytes.size(), ours);
    }
    marks[2] = Clock::now();
    const double first = std::chrono::duration<double>(marks[1] - marks[0]).count();
    const double second = std::chrono::duration<double>(marks[2] - marks[1]).count();
    ours_seconds += ours_first ? first : second;
    evp_seconds += ours_first ? second : first;
    ours_first = !ours_first;
    if (!evp_ok || std::string(ours, 64) != std::string(theirs, 64)) {
      state.SkipWithError("the digests disagree");
      break;
    }
  }
  EVP_MD_CTX_free(ctx);
  if (ours_seconds > 0) state.counters["ratio"] = evp_seconds / ours_seconds;
  state.counters["ours_GBps"] = static_cast<double>(state.iterations()) * kBytes / 1e9 / ours_seconds;
  state.counters["evp_GBps"] = static_cast<double>(state.iterations()) * kBytes / 1e9 / evp_seconds;
}
BENCHMARK(BM_Sha256BesideEvp)->Unit(benchmark::kMillisecond);

void BM_Sha256sumTool(benchmark::State& state) {
  const std::filesystem::path file = test_temp_path("qor_bench_sha256.bin");
  {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data().data()), static_cast<std::streamsize>(kBytes));
  }
  const std::string command = "sha256sum '" + file.string() + "'";
  char expected[65];
  sha256_hex(data().data(), kBytes, expected);
  for (auto _ : state) {
    FILE* pipe = popen(command.c_str(), "r");
    char line[256] = {};
    const bool got = pipe != nullptr && std::fgets(line, sizeof line, pipe) != nullptr;
    if (pipe != nullptr) pclose(pipe);
    if (!got || std::string(line, 64) != expected) {
      state.SkipWithError("sha256sum missing or disagreeing");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBytes));
  std::filesystem::remove(file);
}
BENCHMARK(BM_Sha256sumTool)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
