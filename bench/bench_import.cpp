// The import of a Windows edition into GameData (collect, write the archive, read it back, move it
// in place) against a plain `cp -r` of the same files on the same disk. The edition is synthetic:
// qor.exe of its pinned size, five resource files and the sounds, QOR64_BENCH_IMPORT_MB megabytes
// in all (default 24, so a plain bench run stays short; 300 for the measure that matters), built
// under QOR64_BENCH_DIR or the temporary folder.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "startup/intake/intake.h"
#include "support/pattern_file.h"
#include "startup/settings_values.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kExeBytes = 832512;

uint64_t edition_bytes() {
  const char* mb = std::getenv("QOR64_BENCH_IMPORT_MB");
  const uint64_t value = mb != nullptr ? std::strtoull(mb, nullptr, 10) : 0;
  return (value != 0 ? value : 24) * 1000000;
}

// The test support's incompressible pattern, its first two bytes an executable's mark.
void write_pattern(const fs::path& path, uint64_t size, uint32_t seed) {
  write_pattern_file(path, size, seed);
  if (size >= 2) {
    std::fstream(path, std::ios::binary | std::ios::in | std::ios::out).write("MZ", 2);
  }
}

// A WAV whose data chunk fills size bytes.
void write_wav(const fs::path& path, uint64_t size, uint32_t seed) {
  write_pattern(path, size, seed);
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  auto le32 = [](uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
  };
  const uint32_t data = static_cast<uint32_t>(size - 44);
  const std::string header = "RIFF" + le32(static_cast<uint32_t>(size - 8)) + "WAVEfmt " + le32(16) +
                             std::string("\x01\x00\x01\x00", 4) + le32(11025) + le32(11025) +
                             std::string("\x01\x00\x08\x00", 4) + "data" + le32(data);
  file.write(header.data(), static_cast<std::streamsize>(header.size()));
}

struct Edition {
  fs::path root, source, program;
  Edition() {
    root = test_temp_path("qor64-bench-import", "QOR64_BENCH_DIR");
    fs::remove_all(root);
    source = root / "edition";
    program = root / "prog";
    fs::create_directories(source);
    fs::create_directories(program);
    const uint64_t total = edition_bytes();
    write_pattern(source / "qor.exe", kExeBytes, 1);
    // Five sixths of the rest in the resource files, a sixth in the 23 sounds the import takes.
    const uint64_t rest = total > kExeBytes ? total - kExeBytes : 0;
    for (uint32_t n = 0; n < 5; ++n)
      write_pattern(source / ("qordata" + std::to_string(n) + ".rsc"), rest / 6, 10 + n);
    write_pattern(source / "qorfonts.fon", 60000, 20);
    for (int32_t slot = 0; slot < 24; ++slot) {
      const std::string name = settings_sfx_name(slot);
      if (name != "s_nuke.wav") write_wav(source / name, rest / 6 / 23 + 64, 30 + static_cast<uint32_t>(slot));
    }
  }
  ~Edition() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  static std::u16string wide(const fs::path& path) { return path.u16string(); }
};

void BM_ImportWindowsEdition(benchmark::State& state) {
  Edition edition;
  const std::u16string program = Edition::wide(edition.program);
  const std::u16string source = Edition::wide(edition.source);
  uint64_t bytes = 0;
  for (const auto& entry : fs::directory_iterator(edition.source)) bytes += entry.file_size();
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(edition.program / "GameData");
    state.ResumeTiming();
    char16_t out[260];
    int32_t copied = 0;
    char msg[1200];
    if (intake_import(program.c_str(), 0, source.c_str(), out, &copied, msg, sizeof msg) != 0 || copied != 1) {
      state.SkipWithError(msg);
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ImportWindowsEdition)->Unit(benchmark::kMillisecond)->UseRealTime();

// cp -r alone leaves the bytes in the page cache; with sync they reach the disk, as the import's
// flush and its writing-through move make them.
void BM_CopyTreeWithCp(benchmark::State& state) {
  const bool synced = state.range(0) != 0;
  Edition edition;
  uint64_t bytes = 0;
  for (const auto& entry : fs::directory_iterator(edition.source)) bytes += entry.file_size();
  const std::string command = "cp -r '" + edition.source.string() + "' '" + (edition.root / "copy").string() + "'" +
                              (synced ? " && sync" : "");
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(edition.root / "copy");
    state.ResumeTiming();
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("cp failed");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.SetLabel(synced ? "cp -r && sync" : "cp -r");
}
BENCHMARK(BM_CopyTreeWithCp)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
