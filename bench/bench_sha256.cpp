// SHA-256 throughput on a 64 MiB buffer, on the SHA instructions and on the portable rounds,
// beside OpenSSL's EVP digest over the same buffer (the yardstick) and coreutils' sha256sum
// hashing the same bytes from a file (process start included).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <openssl/evp.h>

#include "host/host_sha256.h"

namespace {

constexpr size_t kBytes = size_t{64} << 20;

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

void BM_Sha256OpenSslEvp(benchmark::State& state) {
  const auto& bytes = data();
  char expected[65];
  sha256_hex(bytes.data(), bytes.size(), expected);
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  for (auto _ : state) {
    uint8_t digest[32];
    unsigned length = 0;
    if (ctx == nullptr || EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) != 1 ||
        EVP_DigestUpdate(ctx, bytes.data(), bytes.size()) != 1 || EVP_DigestFinal_ex(ctx, digest, &length) != 1) {
      state.SkipWithError("EVP SHA-256 failed");
      break;
    }
    char hex[65];
    for (unsigned i = 0; i < 32; ++i) std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    if (std::string(hex, 64) != expected) {
      state.SkipWithError("EVP SHA-256 disagrees");
      break;
    }
  }
  EVP_MD_CTX_free(ctx);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBytes));
}
BENCHMARK(BM_Sha256OpenSslEvp)->Unit(benchmark::kMillisecond);

void BM_Sha256sumTool(benchmark::State& state) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "qor_bench_sha256.bin";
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
