// PNG decode and encode speed against libpng, and the writer's compressor against zlib's
// level 1, on a picture like the game's: flat areas, gradients and a band of noise.
#include <benchmark/benchmark.h>
#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

#include "formats/png_read.h"
#include "formats/png_write.h"
#include "host/host_api.h"

namespace {

// Times both readers on the same files and both writers on the same pixels, so each result has a
// direct counterpart to divide by. Every input starts from picture(), which is repacked as RGBA
// bytes for libpng, encoded to a file for the readers or filtered into rows for the compressors,
// all before the timed loops. Decoders report pixels per second. Encoders and compressors report
// uncompressed bytes per second plus a file size or ratio, since speed alone would hide weaker
// compression.
constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 400;

std::vector<uint32_t> picture() {
  std::vector<uint32_t> p(static_cast<size_t>(kWidth) * kHeight);
  // The fixed seed gives the same picture on each call, so benchmarks that build their own copy
  // stay comparable.
  uint32_t s = 1;
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      uint32_t v;
      if (y < 160) {
        // Squares of 40 pixels: x = 40, y = 0 gives 1 % 2 and takes 0x2050A0, while its left
        // neighbour takes 0x80C040.
        v = (x / 40 + y / 40) % 2 ? 0x2050A0u : 0x80C040u;
      } else if (y < 320) {
        // Each channel stays within a byte: x = 639 gives red 254, and y, here 160 to 319, gives
        // green 102 to 203.
        v = static_cast<uint32_t>(x * 255 / kWidth) << 16 | static_cast<uint32_t>(y * 255 / kHeight) << 8 | 0x30u;
      } else {
        s = s * 1103515245u + 12345u;
        // The low bits of such a generator repeat with short periods, so the colour is taken from
        // bit 8 upwards.
        v = (s >> 8) & 0xFFFFFFu;
      }
      p[static_cast<size_t>(y) * kWidth + x] = 0xFF000000u | v;
    }
  }
  return p;
}

// The same picture as RGBA bytes, libpng's layout.
std::vector<uint8_t> rgba_bytes(const std::vector<uint32_t>& p) {
  std::vector<uint8_t> out;
  out.reserve(p.size() * 4);
  for (uint32_t v : p) {
    // 0xFF2050A0 becomes the bytes 20 50 A0 FF.
    out.insert(out.end(), {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v),
                           static_cast<uint8_t>(v >> 24)});
  }
  return out;
}

std::vector<uint8_t> libpng_encode(const std::vector<uint8_t>& rgba, bool fast) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kWidth;
  image.height = kHeight;
  image.format = PNG_FORMAT_RGBA;
  if (fast) image.flags |= PNG_IMAGE_FLAG_FAST;
  png_alloc_size_t size = 0;
  // With no buffer this call only reports the size needed; the second call fills a vector of that
  // size. Stride 0 tells libpng that the rows are packed without padding.
  png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr);
  std::vector<uint8_t> out(size);
  png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr);
  out.resize(size);
  return out;
}

std::vector<uint8_t> qor_encode(const std::vector<uint32_t>& p) {
  uint64_t size = 0;
  uint8_t* file = png_encode(p.data(), kWidth, kHeight, true, &size);
  // The encoder's buffer has to go back through host_free, so its bytes are copied out first.
  std::vector<uint8_t> out(file, file + size);
  host_free(file);
  return out;
}

// Decodes of the same files by both readers: one written by libpng (its usual filters and
// zlib level 6), one by this system's writer.
void decode_qor(benchmark::State& state, bool libpng_file) {
  const auto p = picture();
  const auto file = libpng_file ? libpng_encode(rgba_bytes(p), false) : qor_encode(p);
  for (auto _ : state) {
    PngImage image;
    png_read(file.data(), file.size(), &image, nullptr, 0, 1u << 24);
    benchmark::DoNotOptimize(image.pixels);
    // Released inside the loop, so the cost counts in the decode time and memory does not grow
    // with the iterations.
    png_free(&image);
  }
  // One iteration is 0.256 megapixels; the flag multiplies by the iterations and divides by the
  // time, so 1 ms per decode shows as 256.
  state.counters["MPix/s"] = benchmark::Counter(static_cast<double>(kWidth) * kHeight * 1e-6,
                                                benchmark::Counter::kIsIterationInvariantRate);
}

void decode_libpng(benchmark::State& state, bool libpng_file) {
  const auto p = picture();
  const auto file = libpng_file ? libpng_encode(rgba_bytes(p), false) : qor_encode(p);
  // One buffer of 1,024,000 bytes serves all iterations, so its allocation is not timed.
  std::vector<uint8_t> out(static_cast<size_t>(kWidth) * kHeight * 4);
  for (auto _ : state) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    png_image_begin_read_from_memory(&image, file.data(), file.size());
    // Must stand between the two calls: begin_read sets the format from the file's header, and
    // finish_read converts to the format it finds here.
    image.format = PNG_FORMAT_BGRA;  // this system's pixel order in memory
    png_image_finish_read(&image, nullptr, out.data(), 0, nullptr);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["MPix/s"] = benchmark::Counter(static_cast<double>(kWidth) * kHeight * 1e-6,
                                                benchmark::Counter::kIsIterationInvariantRate);
}

void BM_PngDecodeQor_LibpngFile(benchmark::State& s) { decode_qor(s, true); }
void BM_PngDecodeLibpng_LibpngFile(benchmark::State& s) { decode_libpng(s, true); }
void BM_PngDecodeQor_QorFile(benchmark::State& s) { decode_qor(s, false); }
void BM_PngDecodeLibpng_QorFile(benchmark::State& s) { decode_libpng(s, false); }
BENCHMARK(BM_PngDecodeQor_LibpngFile);
BENCHMARK(BM_PngDecodeLibpng_LibpngFile);
BENCHMARK(BM_PngDecodeQor_QorFile);
BENCHMARK(BM_PngDecodeLibpng_QorFile);

void BM_PngEncodeQor(benchmark::State& state) {
  const auto p = picture();
  size_t size = 0;
  for (auto _ : state) {
    uint64_t n = 0;
    uint8_t* file = png_encode(p.data(), kWidth, kHeight, true, &n);
    benchmark::DoNotOptimize(file);
    host_free(file);
    size = n;
  }
  // Counts the 1,024,000 bytes of pixels going in, not the file's bytes, so the rates of both
  // encoders compare directly.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight * 4);
  state.counters["file_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_PngEncodeQor);

void BM_PngEncodeLibpngFast(benchmark::State& state) {
  const auto rgba = rgba_bytes(picture());
  size_t size = 0;
  // An iteration covers all of libpng_encode: the size query, the vector's allocation and the
  // write.
  for (auto _ : state) size = libpng_encode(rgba, true).size();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight * 4);
  state.counters["file_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_PngEncodeLibpngFast);

// The compressors alone on the writer's Sub-filtered rows.
std::vector<uint8_t> sub_rows() {
  const auto p = picture();
  std::vector<uint8_t> raw;
  for (int32_t y = 0; y < kHeight; ++y) {
    // Filter type 1 is Sub in PNG. Each row restarts with left at 0, as its first pixel has no
    // neighbour.
    raw.push_back(1);
    uint32_t left = 0;
    for (int32_t x = 0; x < kWidth; ++x) {
      uint32_t v = p[static_cast<size_t>(y) * kWidth + x];
      // The cast keeps the low byte, so differences wrap modulo 256. Going from 0xFF80C040 to
      // 0xFF2050A0 gives A0 90 60 00, and a repeated pixel gives four zeros.
      for (int shift : {16, 8, 0, 24}) raw.push_back(static_cast<uint8_t>((v >> shift) - (left >> shift)));
      left = v;
    }
  }
  return raw;
}

void BM_DeflateFixed(benchmark::State& state) {
  const auto raw = sub_rows();
  uint64_t n = 0;
  for (auto _ : state) {
    uint8_t* z = deflate_fixed(raw.data(), raw.size(), &n);
    benchmark::DoNotOptimize(z);
    host_free(z);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * raw.size()));
  // Input over output: 2 means the data shrank to half.
  state.counters["ratio"] = static_cast<double>(raw.size()) / static_cast<double>(n);
}
BENCHMARK(BM_DeflateFixed);

void BM_ZlibCompressLevel1(benchmark::State& state) {
  const auto raw = sub_rows();
  std::vector<uint8_t> out(compressBound(raw.size()));
  uLongf n = 0;
  for (auto _ : state) {
    // compress2 reads n as the buffer's capacity and overwrites it with the compressed size, so it
    // is reset before each call.
    n = out.size();
    compress2(out.data(), &n, raw.data(), raw.size(), 1);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * raw.size()));
  state.counters["ratio"] = static_cast<double>(raw.size()) / static_cast<double>(n);
}
BENCHMARK(BM_ZlibCompressLevel1);

}  // namespace
