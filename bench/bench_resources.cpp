// Cost of the resource manager and the RLL code against host yardsticks; each game benchmark
// reports x_host, its time over the yardstick's for the same number of runs. GetResource of a
// 4 KB string list (a walk of 200 entries, one seek and one read through the emulated DOS) from a
// data folder on disk and from the data ZIP, against macrsc_find_ref on a parsed image with a copy
// of the bytes; OpenResFile of a file of 3,000 resources (with DisposeResourceMgr), against
// macrsc_parse; RLLEncode and RLLDecode of a 107,194-byte save-like image and of random bytes,
// against memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "formats/formats_routines.h"
#include "formats/macrsc.h"
#include "game/game_globals.h"
#include "game/world/world_resources.h"
#include "game/world/world_rll.h"
#include "host/host_api.h"
#include "host/host_files.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm.h"
#include "support/macrsc_writer.h"
#include "support/zip_writer.h"
#include "w16/kernel/w16_dos.h"
#include "w16/w16_imports.h"
#include "w16/w16_routines.h"
#include "support/test_files.h"

namespace bench_resources {

constexpr uint32_t kReturn = 0x10080123;
constexpr uint16_t kCodeAt = 0x8000;
constexpr uint32_t kSaveBytes = 107194;

// game: the seconds the game's runs took, all of them.
template <class Fn>
void report_ratio(benchmark::State& state, double game, Fn yardstick) {
  const auto n = static_cast<uint64_t>(state.iterations());
  const auto t = std::chrono::steady_clock::now();
  for (uint64_t i = 0; i < n; ++i) yardstick();
  const double host = std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
  state.counters["x_host"] = host > 0 ? game / host : 0;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The machine with the manager's globals: the data segment, the image readers' weights, the five
// names, and w16 over the host's own file services.
void reset_machine() {
  vm_reset();
  vm_define_selector(kVmDataSelector, kDescData, nullptr, 0, 0x10000);
  for (uint32_t k = 0; k < 4; ++k) gg_write32(gg::g_powersOf256, k, 1u << (8 * k));
  vm_write_bytes(gg_addr(gg::g_resFileNames, 0), "qordata0.rsc", 13);
  w16_install_routines();
  w16_reset_dos_handles();
}

std::vector<uint8_t> resource_file(uint32_t count, uint32_t list_bytes) {
  std::vector<MacrscWriterRes> res;
  for (uint32_t i = 0; i < count; ++i)
    res.push_back(macrsc_writer_res(i % 3 ? "QTXT" : "STR#", static_cast<int16_t>(i), std::string(list_bytes, 'x'),
                                    i % 2 ? "name" + std::to_string(i) : ""));
  return macrsc_writer_build(res).bytes;
}

std::filesystem::path write_folder(const std::vector<uint8_t>& file) {
  const std::filesystem::path dir = test_temp_path("qor_bench_resources");
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "QORDATA0.RSC", std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  return dir;
}

uint16_t fetch(int16_t id) {
  const FarPtr code = vm_far(kVmDataSelector, kCodeAt);
  return static_cast<uint16_t>(rt_call_caller_pops(GetResource, kReturn, code, static_cast<uint16_t>(id)));
}

// GetResource of id 199 (the list of the first of 200 entries walked), then its release.
void fetch_loop(benchmark::State& state, bool zip) {
  const std::vector<uint8_t> file = resource_file(300, 4096);
  reset_machine();
  host_files_install_routines();
  formats_install_routines();
  ZipWriterImage image;
  if (zip) {
    image = zip_writer_build({zip_writer_stored("qor.exe", {'M', 'Z'}), zip_writer_stored("QORDATA0.RSC", file)});
    host_set_data_zip(image.bytes.data(), static_cast<uint32_t>(image.bytes.size()));
  } else {
    host_set_data_folder(write_folder(file).u16string().c_str());
  }
  vm_write_bytes(vm_far(kVmDataSelector, kCodeAt), "STR#", 4);
  if (rt_call_caller_pops(OpenResFile, kReturn, gg_addr(gg::g_resFileNames, 0)) != 0) state.SkipWithError("no file");
  MacResourceFile parsed{};
  macrsc_parse(file.data(), file.size(), &parsed);
  MacResourceRef key{};
  std::memcpy(key.type, "STR#", 4);
  std::vector<uint8_t> copy(4096);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    const uint16_t h = fetch(0);
    rt_call_caller_pops(ReleaseResource, kReturn, h);
  }
  report_ratio(state, seconds_since(start), [&] {
    const int32_t i = macrsc_find_ref(&parsed, &key, 0);
    std::memcpy(copy.data(), parsed.refs[i].data, parsed.refs[i].size);
    benchmark::DoNotOptimize(copy.data());
  });
  macrsc_free(&parsed);
  rt_call_caller_pops(DisposeResourceMgr, kReturn);
  host_set_data_zip(nullptr, 0);
  host_set_data_folder(nullptr);
}

void BM_GetResourceOnDisk(benchmark::State& state) { fetch_loop(state, false); }
BENCHMARK(BM_GetResourceOnDisk)->Unit(benchmark::kMicrosecond);
void BM_GetResourceInZip(benchmark::State& state) { fetch_loop(state, true); }
BENCHMARK(BM_GetResourceInZip)->Unit(benchmark::kMicrosecond);

void BM_OpenResFile3000(benchmark::State& state) {
  const std::vector<uint8_t> file = resource_file(3000, 8);
  reset_machine();
  host_files_install_routines();
  host_set_data_folder(write_folder(file).u16string().c_str());
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    gg_write16(gg::g_hResFileListHead, 0, 0);
    gg_write16(gg::g_hResTypeListHead, 0, 0);
    gg_write16(gg::g_numResTypes, 0, 0);
    gg_write8(gg::g_numResFiles, 0, 0);
    rt_call_caller_pops(OpenResFile, kReturn, gg_addr(gg::g_resFileNames, 0));
    rt_call_caller_pops(DisposeResourceMgr, kReturn);
  }
  report_ratio(state, seconds_since(start), [&] {
    MacResourceFile parsed{};
    macrsc_parse(file.data(), file.size(), &parsed);
    benchmark::DoNotOptimize(parsed.count);
    macrsc_free(&parsed);
  });
  host_set_data_folder(nullptr);
}
BENCHMARK(BM_OpenResFile3000)->Unit(benchmark::kMillisecond);

// Runs of a saved game's kind (map rows, empty tables) between short literals, or random bytes.
std::vector<uint8_t> image_bytes(bool random) {
  std::vector<uint8_t> b;
  uint32_t x = 7;
  auto next = [&] { return x = x * 1103515245u + 12345u; };
  while (b.size() < kSaveBytes) {
    const uint8_t v = static_cast<uint8_t>(next() >> 16);
    const uint32_t n = random ? 1 : (next() >> 16) % 4 == 0 ? (next() >> 16) % 200 + 3 : 1;
    b.insert(b.end(), n, v);
  }
  b.resize(kSaveBytes);
  return b;
}

void rll_loop(benchmark::State& state, bool random, bool decode) {
  reset_machine();
  const std::vector<uint8_t> input = image_bytes(random);
  const uint32_t room = kSaveBytes + (kSaveBytes + 126) / 127 + 5;
  const FarPtr buffer = GlobalLock(GlobalAlloc(0x42, room));
  const FarPtr length = vm_far(kVmDataSelector, kCodeAt);
  auto load = [&] {
    for (uint32_t i = 0; i < kSaveBytes; ++i) vm_write8(vm_huge_add(buffer, i), input[i]);
    vm_write32(length, kSaveBytes);
  };
  load();
  rt_call_caller_pops(RLLEncode, kReturn, buffer, length);
  const uint32_t encoded = vm_read32(length);
  std::vector<uint8_t> packed(encoded);
  for (uint32_t i = 0; i < encoded; ++i) packed[i] = static_cast<uint8_t>(vm_read8(vm_huge_add(buffer, i)));
  std::vector<uint8_t> out(room);
  double game = 0;  // the calls alone, without the reloads between them
  for (auto _ : state) {
    state.PauseTiming();
    if (decode) {
      for (uint32_t i = 0; i < encoded; ++i) vm_write8(vm_huge_add(buffer, i), packed[i]);
      vm_write32(length, kSaveBytes);
    } else {
      load();
    }
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    if (decode) rt_call_caller_pops(RLLDecode, kReturn, buffer, encoded, length);
    else rt_call_caller_pops(RLLEncode, kReturn, buffer, length);
    game += seconds_since(start);
  }
  report_ratio(state, game, [&] {
    std::memcpy(out.data(), input.data(), kSaveBytes);
    benchmark::DoNotOptimize(out.data());
  });
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSaveBytes);
}

void BM_RllEncodeSave(benchmark::State& state) { rll_loop(state, false, false); }
BENCHMARK(BM_RllEncodeSave)->Unit(benchmark::kMillisecond);
void BM_RllDecodeSave(benchmark::State& state) { rll_loop(state, false, true); }
BENCHMARK(BM_RllDecodeSave)->Unit(benchmark::kMillisecond);
void BM_RllEncodeRandom(benchmark::State& state) { rll_loop(state, true, false); }
BENCHMARK(BM_RllEncodeRandom)->Unit(benchmark::kMillisecond);
void BM_RllDecodeRandom(benchmark::State& state) { rll_loop(state, true, true); }
BENCHMARK(BM_RllDecodeRandom)->Unit(benchmark::kMillisecond);

}  // namespace bench_resources
