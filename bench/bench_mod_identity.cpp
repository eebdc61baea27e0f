// The identity of a Modern pack (the SHA-256 of its manifest and of every file the manifest
// names), read from a folder and from a stored ZIP of it, against `sha256sum` over the same
// files. The pack is synthetic: 300 files of QOR64_BENCH_PACK_MB megabytes in all (default 200; 20
// in the short round, bench_round.h), built at run time under QOR64_BENCH_DIR or the temporary
// folder and removed afterwards.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_round.h"
#include "host/host_api.h"
#include "options/mod_engine.h"
#include "startup/intake/intake.h"
#include "startup/intake/intake_mods.h"
#include "startup/startup_system.h"
#include "support/pattern_file.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 300;

uint64_t pack_bytes() {
  const char* mb = std::getenv("QOR64_BENCH_PACK_MB");
  const uint64_t value = mb != nullptr ? std::strtoull(mb, nullptr, 10) : 0;
  return (value != 0 ? value : bench_short_round() ? 20 : 200) * 1000000;
}

std::string file_name(int n) {
  char name[32];
  std::snprintf(name, sizeof name, "art/sheet%03d.png", n);
  return name;
}

struct Pack {
  fs::path root, folder, zip;
  uint64_t bytes = 0;
  Pack() {
    root = test_temp_path("qor64-bench-pack", "QOR64_BENCH_DIR");
    fs::remove_all(root);
    folder = root / "pack";
    zip = root / "pack.zip";
    fs::create_directories(folder / "art");
    // Sizes from a half to one and a half times the mean, so the pieces do not line up.
    const uint64_t mean = pack_bytes() / kFiles;
    std::string manifest = "{\"format\": \"qor64-modern-pack\", \"files\": [";
    for (int n = 0; n < kFiles; ++n) {
      const uint64_t size = mean / 2 + (mean * static_cast<uint64_t>((n * 37) % 100)) / 100;
      write_pattern_file(folder / file_name(n), size, static_cast<uint32_t>(n));
      bytes += size;
      manifest += (n ? ", \"" : "\"") + file_name(n) + "\"";
    }
    manifest += "]}";
    std::ofstream(folder / "manifest.json", std::ios::binary) << manifest;
    bytes += manifest.size();
    write_zip();
  }
  ~Pack() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  // A stored ZIP of the folder, written by the import's own archive writer.
  void write_zip() const {
    ImportZipWriter writer{};
    writer.file = startup_system().create_file(zip.u16string().c_str());
    writer.copy_buffer = static_cast<uint8_t*>(host_calloc(kImportCopyBufferBytes));
    intake_zip_add(&writer, "manifest.json", nullptr, 0, (folder / "manifest.json").u16string().c_str());
    for (int n = 0; n < kFiles; ++n)
      intake_zip_add(&writer, file_name(n).c_str(), nullptr, 0, (folder / file_name(n)).u16string().c_str());
    intake_zip_finish(&writer);
    startup_system().close_file(writer.file);
    host_free(writer.copy_buffer);
    host_free(writer.directory);
  }
};

Pack& pack() {
  static Pack p;
  return p;
}

void identity_of(benchmark::State& state, const fs::path& path) {
  options_install_routines();
  const std::u16string wide = path.u16string();
  for (auto _ : state) {
    ModIdentity identity;
    mod_identity_init(&identity);
    char msg[600];
    if (intake_read_mod(wide.c_str(), &identity, msg, sizeof msg) != 0 || identity.count != kFiles + 1) {
      state.SkipWithError(msg);
      break;
    }
    mod_identity_free(&identity);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * pack().bytes));
}

void BM_PackIdentityFolder(benchmark::State& state) { identity_of(state, pack().folder); }
BENCHMARK(BM_PackIdentityFolder)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PackIdentityZip(benchmark::State& state) { identity_of(state, pack().zip); }
BENCHMARK(BM_PackIdentityZip)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Sha256sumOfTheFiles(benchmark::State& state) {
  const std::string command = "cd '" + pack().folder.string() + "' && find . -type f -exec sha256sum {} + >/dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("sha256sum failed");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * pack().bytes));
}
BENCHMARK(BM_Sha256sumOfTheFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
