// The 68000 readers and the resource-file merger against their yardsticks: RNC unpacking in MB/s
// of output beside the landed inflate on the same data compressed by zlib, a 320 x 200 5-plane ILBM decode beside a
// memcpy of its pixels, and macrsc_merge of 8,192 references in about 1.5 MB beside a memcpy of
// 1.5 MB, with its worst case: thousands of additions dropped one by one.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include <zlib.h>

#include "formats/amiga_rsc.h"
#include "formats/inflate.h"
#include "formats/macrsc.h"
#include "bench/bench_round.h"
#include "host/host_api.h"
// The test-side packer and writers make the inputs.
#include "support/amiga_writer.h"
#include "support/macrsc_writer.h"
#include "support/rnc_packer.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes corpus(int kind, size_t n) {
  std::mt19937 rng(77 + kind);
  static const char* const words[] = {"the ", "river ", "city ", "of ", "gold ", "and ", "a ", "settler ", "road\n"};
  Bytes b;
  while (b.size() < n) {
    if (kind == 0) {
      const char* w = words[rng() % 9];
      b.insert(b.end(), w, w + std::strlen(w));
    } else {  // picture-like: runs of a few colours, repeats of earlier rows
      if (b.size() > 1280 && rng() % 3 == 0) {
        for (size_t i = 0; i < 320 && b.size() < n; ++i) b.push_back(b[b.size() - 320]);
      } else {
        b.insert(b.end(), 1 + rng() % 30, static_cast<uint8_t>(rng() % 32));
      }
    }
  }
  b.resize(n);
  return b;
}

// 4 MiB, in 255 of the packer's chunks; 1 MiB in the short round (bench_round.h), in 86.
const size_t kCorpusBytes = bench_round_bytes(4 << 20, 1 << 20);

void BM_RncUnpack(benchmark::State& state) {
  const Bytes data = corpus(static_cast<int>(state.range(0)), kCorpusBytes);
  const Bytes packed = rnc_pack(data);
  for (auto _ : state) {
    AmigaBuffer out;
    if (amiga_rsc_unpack_rnc(packed.data(), packed.size(), &out) != 0) state.SkipWithError("unpack failed");
    benchmark::DoNotOptimize(out.data);
    amiga_rsc_free_buffer(&out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
  state.counters["ratio"] = static_cast<double>(packed.size()) / static_cast<double>(data.size());
}
BENCHMARK(BM_RncUnpack)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_InflateSameData(benchmark::State& state) {
  const Bytes data = corpus(static_cast<int>(state.range(0)), kCorpusBytes);
  uLongf n = compressBound(static_cast<uLong>(data.size()));
  Bytes z(n);
  compress2(z.data(), &n, data.data(), static_cast<uLong>(data.size()), 6);
  Bytes out(data.size());
  for (auto _ : state) {
    uint64_t used = 0;
    if (inflate_buffer64(z.data() + 2, n - 6, out.data(), out.size(), &used) != kInflateOk) state.SkipWithError("inflate failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
  state.counters["ratio"] = static_cast<double>(n) / static_cast<double>(data.size());
}
BENCHMARK(BM_InflateSameData)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

Bytes ilbm_320x200() {
  IlbmWriter w;
  w.width = 320;
  w.height = 200;
  w.planes = 5;
  for (int i = 0; i < 32; ++i) w.cmap.insert(w.cmap.end(), {static_cast<uint8_t>(i * 8), 0x80, static_cast<uint8_t>(255 - i * 8)});
  w.pixels = corpus(1, 64000);
  return ilbm_build(w);
}

void BM_IlbmDecode320x200(benchmark::State& state) {
  const Bytes file = ilbm_320x200();
  for (auto _ : state) {
    M68Picture p;
    if (amiga_rsc_picture_ilbm(file.data(), file.size(), &p) != 0) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(p.pixels);
    amiga_rsc_free_picture(&p);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 64000));
}
BENCHMARK(BM_IlbmDecode320x200)->Unit(benchmark::kMicrosecond);

void BM_MemcpyBytes(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  Bytes a(n, 1), b(n);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), n);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n));
}
BENCHMARK(BM_MemcpyBytes)->Arg(64000)->Arg(1500000)->Unit(benchmark::kMicrosecond);

struct MergeInput {
  Bytes base, adds;
  MacResourceFile b{}, a{};
};

// 4,096 base references replaced by 4,096 additions: 8,192 references, about 1.4 MB written.
MergeInput& replacing_input() {
  static MergeInput m = [] {
    MergeInput in;
    std::vector<MacrscWriterRes> base, adds;
    for (int i = 0; i < 4096; ++i) {
      base.push_back(macrsc_writer_res("QrPc", static_cast<int16_t>(i), std::string(300, 'b'), i % 4 ? "" : "n"));
      adds.push_back(macrsc_writer_res("QrPc", static_cast<int16_t>(i), std::string(340, 'a')));
    }
    in.base = macrsc_writer_build(base).bytes;
    in.adds = macrsc_writer_build(adds).bytes;
    macrsc_parse(in.base.data(), in.base.size(), &in.b);
    macrsc_parse(in.adds.data(), in.adds.size(), &in.a);
    return in;
  }();
  return m;
}

// One 1.4 MB base resource and 8,191 additions of 100 bytes: all but the first few hundred dropped.
MergeInput& dropping_input() {
  static MergeInput m = [] {
    MergeInput in;
    std::vector<MacrscWriterRes> base = {macrsc_writer_res("BIGR", 1, std::string(1400000, 'b'))}, adds;
    for (int i = 0; i < 8191; ++i) adds.push_back(macrsc_writer_res("ADDS", static_cast<int16_t>(i), std::string(100, 'a')));
    in.base = macrsc_writer_build(base).bytes;
    in.adds = macrsc_writer_build(adds).bytes;
    macrsc_parse(in.base.data(), in.base.size(), &in.b);
    macrsc_parse(in.adds.data(), in.adds.size(), &in.a);
    return in;
  }();
  return m;
}

void run_merge(benchmark::State& state, MergeInput& in) {
  int32_t written = 0;
  uint32_t length = 0;
  for (auto _ : state) {
    uint8_t* image = nullptr;
    written = macrsc_merge(&in.b, &in.a, nullptr, &image, &length);
    benchmark::DoNotOptimize(image);
    host_free(image);
  }
  state.counters["written"] = written;
  state.counters["bytes"] = length;
}

void BM_MacrscMerge8192(benchmark::State& state) { run_merge(state, replacing_input()); }
BENCHMARK(BM_MacrscMerge8192)->Unit(benchmark::kMicrosecond);

void BM_MacrscMergeDropping(benchmark::State& state) { run_merge(state, dropping_input()); }
BENCHMARK(BM_MacrscMergeDropping)->Unit(benchmark::kMicrosecond);

}  // namespace
