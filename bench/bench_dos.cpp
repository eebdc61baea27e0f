// The DOS data readers on the synthetic editions: opening the DOS data set and loading the PC-98
// set against SHA-256 alone over the same bytes (the floor every opening pays); a 320 x 200 PIC
// decode against giflib decoding the same picture as a GIF; a PC-98 plane against the landed
// inflate producing the same 32,000 bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "formats/dos/dosfmt_data.h"
#include "formats/dos/dosfmt_pc98.h"
#include "formats/dos/dosfmt_picture.h"
#include "formats/inflate.h"
#include "formats/png_write.h"
#include "host/host_api.h"
#include "host/host_sha256.h"
#include "support/dos_edition.h"

#if QOR_HAVE_GIF
#include <gif_lib.h>
#endif

namespace {

void BM_DosDataOpen(benchmark::State& state) {
  DosEditionSource source(dos_edition());
  for (auto _ : state) benchmark::DoNotOptimize(dos_data_open());
  dos_data_close();
}
BENCHMARK(BM_DosDataOpen)->Unit(benchmark::kMillisecond);

void BM_DosPc98Load(benchmark::State& state) {
  Pc98Edition edition = pc98_edition();
  PinnedTable table = pinned_table_for(nullptr, &edition);
  pinned_install(table.rows.data(), static_cast<uint32_t>(table.rows.size()));
  for (auto _ : state) benchmark::DoNotOptimize(dos_pc98_load(pc98_edition_read, &edition, nullptr));
  dos_pc98_close();
  pinned_install(nullptr, 0);
}
BENCHMARK(BM_DosPc98Load)->Unit(benchmark::kMillisecond);

void BM_Sha256OfBothEditions(benchmark::State& state) {
  std::vector<const Bytes*> files;
  for (const auto& [name, bytes] : dos_edition().files) files.push_back(&bytes);
  for (const auto& [name, bytes] : pc98_edition().files) files.push_back(&bytes);
  uint64_t total = 0;
  for (const Bytes* f : files) total += f->size();
  char hex[65];
  for (auto _ : state) {
    for (const Bytes* f : files) sha256_hex(f->data(), f->size(), hex);
    benchmark::DoNotOptimize(hex);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * total));
}
BENCHMARK(BM_Sha256OfBothEditions)->Unit(benchmark::kMillisecond);

Bytes bench_pixels() {
  Bytes p(64000);
  for (uint32_t y = 0; y < 200; ++y) {
    for (uint32_t x = 0; x < 320; ++x) p[y * 320 + x] = static_cast<uint8_t>((x / 7 + y / 5 + (x * y) / 97) & 0xFF);
  }
  return p;
}

void BM_DosPicDecode320x200(benchmark::State& state) {
  PicSpec spec;
  spec.width = 320;
  spec.height = 200;
  spec.pixels = bench_pixels();
  const Bytes file = dos_pic_build(spec);
  std::vector<uint8_t> buffer(kDosPictureBufferSize);
  DosPicture pic;
  for (auto _ : state) benchmark::DoNotOptimize(dos_pic_decode(file.data(), file.size(), &pic, buffer.data()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 64000));
}
BENCHMARK(BM_DosPicDecode320x200);

#if QOR_HAVE_GIF
struct GifBuffer {
  Bytes bytes;
  size_t at = 0;
};

int gif_write(GifFileType* gif, const GifByteType* data, int n) {
  auto* b = static_cast<GifBuffer*>(gif->UserData);
  b->bytes.insert(b->bytes.end(), data, data + n);
  return n;
}

int gif_read(GifFileType* gif, GifByteType* data, int n) {
  auto* b = static_cast<GifBuffer*>(gif->UserData);
  const size_t take = std::min<size_t>(n, b->bytes.size() - b->at);
  std::memcpy(data, b->bytes.data() + b->at, take);
  b->at += take;
  return static_cast<int>(take);
}

Bytes gif_of(const Bytes& pixels) {
  GifBuffer out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, gif_write, &error);
  GifColorType colours[256];
  for (int i = 0; i < 256; ++i) colours[i] = {static_cast<GifByteType>(i), static_cast<GifByteType>(i), 0};
  ColorMapObject* map = GifMakeMapObject(256, colours);
  EGifPutScreenDesc(gif, 320, 200, 8, 0, map);
  EGifPutImageDesc(gif, 0, 0, 320, 200, false, nullptr);
  for (int y = 0; y < 200; ++y) EGifPutLine(gif, const_cast<GifPixelType*>(pixels.data() + y * 320), 320);
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out.bytes;
}

void BM_GiflibDecode320x200(benchmark::State& state) {
  GifBuffer in;
  in.bytes = gif_of(bench_pixels());
  for (auto _ : state) {
    in.at = 0;
    int error = 0;
    GifFileType* gif = DGifOpen(&in, gif_read, &error);
    DGifSlurp(gif);
    benchmark::DoNotOptimize(gif->SavedImages[0].RasterBits[0]);
    DGifCloseFile(gif, &error);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 64000));
}
BENCHMARK(BM_GiflibDecode320x200);
#endif

Bytes bench_plane() {
  const Bytes pixels = pc98_pattern(3);
  Bytes plane(kPc98PlaneBytes, 0);
  for (uint32_t i = 0; i < kPc98Pixels; ++i) {
    if (pixels[i] & 1) plane[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
  }
  return plane;
}

void BM_Pc98Plane(benchmark::State& state) {
  const Bytes code = pc98_plane_encode(bench_plane());
  Bytes out(kPc98PlaneBytes);
  uint64_t stop = 0;
  for (auto _ : state) benchmark::DoNotOptimize(dos_pc98_plane_decode(code.data(), code.size(), 0, out.data(), &stop));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPc98PlaneBytes));
}
BENCHMARK(BM_Pc98Plane);

void BM_InflateOfThePlane(benchmark::State& state) {
  const Bytes plane = bench_plane();
  uint64_t n = 0;
  uint8_t* z = deflate_fixed(plane.data(), plane.size(), &n);
  Bytes out(kPc98PlaneBytes);
  uint64_t used = 0;
  for (auto _ : state) benchmark::DoNotOptimize(inflate_buffer64(z + 2, n - 2, out.data(), out.size(), &used));
  host_free(z);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPc98PlaneBytes));
}
BENCHMARK(BM_InflateOfThePlane);

}  // namespace
