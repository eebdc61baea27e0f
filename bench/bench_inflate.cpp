// Inflate and CRC-32 against zlib: MB/s of output for whole-buffer inflate (zlib's
// `uncompress` and raw `inflate`), streamed inflate through a flush routine in 1 MiB input
// pieces, and GB/s of CRC-32. The corpora are made in memory, so runs are comparable: 32 MiB each, 4 MiB in
// the short round (bench_round.h), which still streams the barely compressible one in several pieces.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <vector>

#include "bench/bench_round.h"
#include "formats/inflate.h"
#include "support/inflate_corpus.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Corpus {
  Bytes data, zlib_stream, raw;  // raw: the zlib stream without its header and trailer
};

const Corpus& corpus(int kind) {
  static Corpus corpora[3];
  Corpus& c = corpora[kind];
  if (c.data.empty()) {
    c.data = inflate_corpus(kind, bench_round_bytes(32 << 20, 4 << 20));
    uLongf n = compressBound(c.data.size());
    c.zlib_stream.resize(n);
    compress2(c.zlib_stream.data(), &n, c.data.data(), c.data.size(), 6);
    c.zlib_stream.resize(n);
    c.raw.assign(c.zlib_stream.begin() + 2, c.zlib_stream.end() - 4);
  }
  return c;
}

void BM_InflateBuffer(benchmark::State& state) {
  const Corpus& c = corpus(static_cast<int>(state.range(0)));
  Bytes out(c.data.size());
  for (auto _ : state) {
    uint64_t used = 0;
    if (inflate_buffer64(c.raw.data(), c.raw.size(), out.data(), out.size(), &used) != 0) state.SkipWithError("inflate");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.data.size()));
}

void BM_ZlibUncompress(benchmark::State& state) {
  const Corpus& c = corpus(static_cast<int>(state.range(0)));
  Bytes out(c.data.size());
  for (auto _ : state) {
    uLongf n = out.size();
    if (uncompress(out.data(), &n, c.zlib_stream.data(), c.zlib_stream.size()) != Z_OK) state.SkipWithError("zlib");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.data.size()));
}

void BM_ZlibRawInflate(benchmark::State& state) {
  const Corpus& c = corpus(static_cast<int>(state.range(0)));
  Bytes out(c.data.size());
  for (auto _ : state) {
    z_stream z{};
    inflateInit2(&z, -15);
    z.next_in = const_cast<Bytef*>(c.raw.data());
    z.avail_in = static_cast<uInt>(c.raw.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    if (inflate(&z, Z_FINISH) != Z_STREAM_END) state.SkipWithError("zlib");
    inflateEnd(&z);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.data.size()));
}

constexpr size_t kPiece = 1 << 20;

struct Feed {
  const Bytes* in;
  size_t pos;
  uint64_t sink_total;
  uint32_t sink_crc;
};

int32_t feed_refill(void* ctx, const uint8_t** p, uint64_t* n) {
  Feed* f = static_cast<Feed*>(ctx);
  if (f->pos >= f->in->size()) return 1;
  *p = f->in->data() + f->pos;
  *n = std::min(kPiece, f->in->size() - f->pos);
  f->pos += *n;
  return 0;
}

int32_t feed_flush(void* ctx, const uint8_t* bytes, uint64_t n) {
  Feed* f = static_cast<Feed*>(ctx);
  f->sink_total += n;
  benchmark::DoNotOptimize(bytes);
  return 0;
}

void BM_InflateStream(benchmark::State& state) {
  const Corpus& c = corpus(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    Feed f{&c.raw, 0, 0, 0};
    uint64_t used = 0;
    if (inflate_stream(feed_refill, &f, feed_flush, &f, nullptr, c.data.size(), &used) != 0) state.SkipWithError("inflate");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.data.size()));
}

// zlib's streaming counterpart: 1 MiB of input at a time, output through a 64 KiB buffer.
void BM_ZlibStream(benchmark::State& state) {
  const Corpus& c = corpus(static_cast<int>(state.range(0)));
  Bytes window(65536);
  for (auto _ : state) {
    z_stream z{};
    inflateInit2(&z, -15);
    size_t pos = 0;
    int r = Z_OK;
    while (r == Z_OK) {
      if (z.avail_in == 0 && pos < c.raw.size()) {
        z.next_in = const_cast<Bytef*>(c.raw.data() + pos);
        z.avail_in = static_cast<uInt>(std::min(kPiece, c.raw.size() - pos));
        pos += z.avail_in;
      }
      z.next_out = window.data();
      z.avail_out = static_cast<uInt>(window.size());
      r = inflate(&z, Z_NO_FLUSH);
      benchmark::DoNotOptimize(window.data());
    }
    if (r != Z_STREAM_END) state.SkipWithError("zlib");
    inflateEnd(&z);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.data.size()));
}

void BM_Crc32(benchmark::State& state) {
  const Bytes data = inflate_corpus(2, 1 << 20);
  uint32_t crc = 0;
  for (auto _ : state) benchmark::DoNotOptimize(crc = crc32_update(crc, data.data(), data.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}

// The table method, which the processor's carry-less multiply replaces where it exists.
void BM_Crc32Tables(benchmark::State& state) {
  const Bytes data = inflate_corpus(2, 1 << 20);
  crc32_select_accelerated(false);
  uint32_t crc = 0;
  for (auto _ : state) benchmark::DoNotOptimize(crc = crc32_update(crc, data.data(), data.size()));
  crc32_select_accelerated(true);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}

void BM_ZlibCrc32(benchmark::State& state) {
  const Bytes data = inflate_corpus(2, 1 << 20);
  uLong crc = 0;
  for (auto _ : state) benchmark::DoNotOptimize(crc = crc32(crc, data.data(), static_cast<uInt>(data.size())));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}

// Argument: 0 text, 1 picture-like, 2 barely compressible.
BENCHMARK(BM_InflateBuffer)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibUncompress)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibRawInflate)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InflateStream)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibStream)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Crc32);
BENCHMARK(BM_Crc32Tables);
BENCHMARK(BM_ZlibCrc32);

}  // namespace
