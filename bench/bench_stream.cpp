// Cost of the game's resource-file reading path: fgetc over a 1 MiB file through the emulated
// runtime (stream record, 512-byte refills through the handle layer and the emulated DOS, the
// host file served from memory) against the host C library's fread of the same bytes from a
// temporary file, and the host's own getc for scale.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "host/host_files.h"
#include "machine/runtime/rt_io.h"
#include "machine/runtime/rt_stream.h"
#include "machine/vm.h"
#include "machine/vm_frame.h"
#include "w16/kernel/w16_dos.h"
#include "w16/w16_routines.h"

namespace {

constexpr uint32_t kFileBytes = 1u << 20;
constexpr uint32_t kRet = 0x10080123;
constexpr uint16_t kNameAt = 0x8000;
constexpr uint16_t kModeAt = 0x8040;

std::vector<uint8_t>& file_bytes() {
  static std::vector<uint8_t> bytes = [] {
    std::vector<uint8_t> b(kFileBytes);
    uint32_t x = 1;
    for (uint8_t& v : b) v = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 16);
    return b;
  }();
  return bytes;
}

// One read-only file in memory behind the host's file table.
struct MemoryFile {
  bool open = false;
  uint32_t position = 0;
};
MemoryFile g_file;

void install_memory_file() {
  host_file_routines = HostFileRoutines{
      .open = [](const char*, int32_t access, int32_t create, int32_t) -> int32_t {
        if (g_file.open || access != 0 || create) return -1;
        g_file = MemoryFile{true, 0};
        return 0;
      },
      .read = [](int32_t, void* buffer, uint32_t count) -> int32_t {
        const uint32_t n = std::min<uint32_t>(count, kFileBytes - g_file.position);
        std::memcpy(buffer, file_bytes().data() + g_file.position, n);
        g_file.position += n;
        return static_cast<int32_t>(n);
      },
      .seek = [](int32_t, int32_t distance, int32_t origin) -> int32_t {
        const int64_t base = origin == 0 ? 0 : origin == 1 ? g_file.position : kFileBytes;
        if (base + distance < 0) return -1;
        g_file.position = static_cast<uint32_t>(base + distance);
        return static_cast<int32_t>(g_file.position);
      },
      .size = [](int32_t) -> int32_t { return kFileBytes; },
      .close = [](int32_t) -> int32_t {
        g_file.open = false;
        return 0;
      },
      .exists = [](const char*) -> int32_t { return 1; },
  };
}

// The runtime's data as the game's data segment holds it: 20 handles, five standard streams.
void reset_runtime() {
  vm_reset();
  vm_define_selector(kVmDataSelector, kDescData, nullptr, 0, 0x10000);
  vm_write16(vm_far(kVmDataSelector, kRtNfileOffset), kRtHandleCount);
  vm_write16(vm_far(kVmDataSelector, kRtFmodeOffset), kRtFdText);
  vm_write16(vm_far(kVmDataSelector, kRtNotUmaskOffset), 0xFFFF);
  for (uint32_t i = 0; i < kRtHandleCount; ++i) {
    const FarPtr s = rt_stream(i);
    vm_write8(vm_far_add(s, kRtFileFd), i < 5 ? i : 0xFF);
    vm_write16(vm_far_add(s, kRtFileToken), vm_off(s));
  }
  w16_install_routines();  // the emulated DOS under the handle layer
  w16_reset_dos_handles();
  install_memory_file();
  vm_write_bytes(vm_far(kVmDataSelector, kNameAt), "RES.DAT", 8);
  vm_write_bytes(vm_far(kVmDataSelector, kModeAt), "rb", 3);
}

void BM_RuntimeFgetc1MiB(benchmark::State& state) {
  reset_runtime();
  for (auto _ : state) {
    const FarPtr name = vm_far(kVmDataSelector, kNameAt);
    const FarPtr mode = vm_far(kVmDataSelector, kModeAt);
    vm_push_far(mode);
    vm_push_far(name);
    const FarPtr s = rt16::fopen(kRet, name, mode);
    vm_sp_add(8);
    if (s == 0) {
      state.SkipWithError("fopen failed");
      break;
    }
    // Every byte of the file in order, and then the end.
    const uint8_t* want = file_bytes().data();
    uint32_t count = 0;
    bool same = true;
    vm_push_far(s);
    for (uint32_t c; (c = rt16::fgetc(kRet, s)) != 0xFFFF; ++count)
      same = same && count < kFileBytes && c == want[count];
    vm_sp_add(4);
    vm_push_far(s);
    rt16::fclose(kRet, s);
    vm_sp_add(4);
    if (count != kFileBytes || !same) {
      state.SkipWithError("fgetc read other bytes than the file's");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFileBytes);
}
BENCHMARK(BM_RuntimeFgetc1MiB)->Unit(benchmark::kMillisecond);

std::FILE* host_file() {
  static std::FILE* f = [] {
    std::FILE* t = std::tmpfile();
    std::fwrite(file_bytes().data(), 1, kFileBytes, t);
    return t;
  }();
  return f;
}

// The host library reading the same bytes in 512-byte pieces and summing them.
void BM_HostFread1MiB(benchmark::State& state) {
  std::FILE* f = host_file();
  uint8_t buffer[512];
  uint64_t sum = 0;
  for (auto _ : state) {
    std::rewind(f);
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) != 0;)
      for (size_t i = 0; i < n; ++i) sum += buffer[i];
  }
  benchmark::DoNotOptimize(sum);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFileBytes);
}
BENCHMARK(BM_HostFread1MiB)->Unit(benchmark::kMillisecond);

// The host library's byte-at-a-time read, the same access pattern as the game's.
void BM_HostGetc1MiB(benchmark::State& state) {
  std::FILE* f = host_file();
  uint64_t sum = 0;
  for (auto _ : state) {
    std::rewind(f);
    for (int c; (c = std::getc(f)) != EOF;) sum += static_cast<uint32_t>(c);
  }
  benchmark::DoNotOptimize(sum);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFileBytes);
}
BENCHMARK(BM_HostGetc1MiB)->Unit(benchmark::kMillisecond);

}  // namespace
