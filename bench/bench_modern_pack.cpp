// The Modern pack reader's cost over the readers beneath it: a 64-picture ZIP pack loaded and
// every picture decoded, as a ratio to opening the ZIP and reading and decoding each entry with
// zipf_read and png_read; and halving a picture, as a ratio to copying its pixels.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/png_read.h"
#include "formats/zip_file.h"
#include "host/host_api.h"
#include "modern/pack/pack_reader.h"
#include "support/modern_pack_writer.h"
#include "support/test_files.h"

namespace {

constexpr int32_t kPictures = 64;
constexpr int32_t kSide = 128;

double ns_each(const benchmark::State& state, std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
         static_cast<double>(state.iterations());
}

const std::filesystem::path& pack_zip() {
  static const std::filesystem::path file = [] {
    ModernPackWriter w;
    std::string manifest = R"({"assets":[)";
    for (int32_t i = 0; i < kPictures; ++i) {
      const std::string name = std::string("art/p").append(std::to_string(i)).append(".png");
      if (i) manifest += ',';
      manifest.append(R"({"pic":)").append(std::to_string(i)).append(R"(,"file":")").append(name).append("\"}");
      std::vector<uint32_t> px(static_cast<size_t>(kSide) * kSide);
      for (size_t k = 0; k < px.size(); ++k) px[k] = 0xFF000000u | static_cast<uint32_t>((k * 2654435761u) >> 8 & 0xFFFFFF) * (k % 7 == 0);
      w.add(name, modern_pack_png(kSide, kSide, px));
    }
    w.set_manifest(manifest + "]}");
    const std::filesystem::path f = test_temp_path("qor_bench_modern_pack.zip");
    w.write_zip(f);
    return f;
  }();
  return file;
}

void read_entries_directly() {
  ZipFile zip{};
  char msg[200];
  const std::u16string wide = pack_zip().u16string();
  if (zipf_open(&zip, wide.c_str(), msg, sizeof msg) != 0) return;
  for (uint64_t i = 0; i < zip.count; ++i) {
    uint8_t* bytes = nullptr;
    uint64_t size = 0;
    if (zipf_read(&zip, i, kZipfReadCeilingBytes, &bytes, &size, msg, sizeof msg) != 0) continue;
    PngImage image{};
    if (std::strstr(zip.entries[i].name, ".png") != nullptr &&
        png_read(bytes, size, &image, msg, sizeof msg, kPackDefaultBudget / 4) == 0)
      png_free(&image);
    host_free(bytes);
  }
  zipf_close(&zip);
}

void BM_PackLoadAndDecodeWhole(benchmark::State& state) {
  const std::string path = pack_zip().string();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    const char* message = nullptr;
    if (pack_load(path.c_str(), &message) != 0) state.SkipWithError(message);
    PackImage im{};
    for (int32_t n = 0; n < kPictures; ++n) benchmark::DoNotOptimize(pack_image(n, &im));
    pack_unload();
  }
  const double pack_ns = ns_each(state, start);
  const auto reference = std::chrono::steady_clock::now();
  for (int64_t i = 0; i < state.iterations(); ++i) read_entries_directly();
  state.counters["x_zipf_read_png_read"] = pack_ns / ns_each(state, reference);
}
BENCHMARK(BM_PackLoadAndDecodeWhole)->Unit(benchmark::kMillisecond);

void BM_PackHalve(benchmark::State& state) {
  constexpr int32_t kW = 1024, kH = 1024;
  std::vector<uint32_t> in(static_cast<size_t>(kW) * kH), out(in.size() / 4), copy(in.size());
  // Like a pack's art: opaque, with a soft-edged transparent border around it.
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) {
      const int32_t edge = std::min(std::min(x, kW - 1 - x), std::min(y, kH - 1 - y));
      const uint32_t alpha = edge >= 64 ? 255u : static_cast<uint32_t>(edge * 4);
      in[static_cast<size_t>(y) * kW + x] = alpha << 24 | (static_cast<uint32_t>(x * 2654435761u + y) & 0xFFFFFF);
    }
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    pack_halve(in.data(), kW, kH, out.data());
    benchmark::DoNotOptimize(out.data());
  }
  const double halve_ns = ns_each(state, start);
  const auto reference = std::chrono::steady_clock::now();
  for (int64_t i = 0; i < state.iterations(); ++i) {
    std::memcpy(copy.data(), in.data(), in.size() * 4);
    benchmark::DoNotOptimize(copy.data());
  }
  state.counters["x_memcpy"] = halve_ns / ns_each(state, reference);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kW * kH * 4);
}
BENCHMARK(BM_PackHalve)->Unit(benchmark::kMicrosecond);

}  // namespace
