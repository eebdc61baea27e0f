// Fuzzes the startup art over a pack's startup section. The first byte chooses which file of a complete
// section of the pack writer the rest of the input replaces: 0..16 a startup image (by image number), 17..20
// a font picture, 21..24 a font's cells text. The pack is loaded and the art prepared on one thread to its end:
// ready with every picture in place, or failed with a message and nothing kept; then released. The pack is
// kept small under a small picture budget, so that a file declaring a huge size is refused, not decoded.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/host_pool.h"
#include "modern/chrome/mtext.h"
#include "modern/pack/pack_reader.h"
#include "modern/screens/modern_startup_art.h"
#include "support/modern_pack_writer.h"

namespace {

void fuzz_art_check(bool ok) {
  if (!ok) std::abort();
}

const ModernPackStartup& fuzz_art_section() {
  static const ModernPackStartup section = [] {
    ModernPackStartup s = modern_pack_startup();
    // Smaller pictures still: each input prepares the whole art.
    for (auto& im : s.images) {
      if (im.role == "intro-panorama") continue;
      im.file.bytes = modern_pack_png_solid(8, 5, im.role.rfind("birth", 0) == 0 ? 0xFF909090u : 0xFF406080u);
    }
    return s;
  }();
  return section;
}

const std::filesystem::path& fuzz_art_folder() {
  static const std::filesystem::path dir = [] {
    char name[] = "/tmp/qor_fuzz_startup_art_XXXXXX";
    fuzz_art_check(mkdtemp(name) != nullptr);
    parallel_set_cap(1);
    pack_set_budget(uint64_t{64} << 20);
    return std::filesystem::path(name);
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::filesystem::path& dir = fuzz_art_folder();
  ModernPackStartup section = fuzz_art_section();
  const std::vector<uint8_t> bytes(data + 1, data + size);
  const int32_t which = data[0] % 25;
  if (which < kArtImageCount) {
    section.images[static_cast<size_t>(which)].file.bytes = bytes;
  } else if (which < kArtImageCount + 4) {
    section.fonts[static_cast<size_t>(which - kArtImageCount)].picture.bytes = bytes;
  } else {
    section.fonts[static_cast<size_t>(which - kArtImageCount - 4)].cells.bytes = bytes;
  }
  std::filesystem::remove_all(dir);
  ModernPackWriter w;
  w.add_startup(section).write_folder(dir);
  const char* message = nullptr;
  fuzz_art_check(pack_load(dir.string().c_str(), &message) == 0);

  int32_t r = 0;
  while (r == 0) r = art_prepare_step();
  const StartupArt& a = startup_art;
  if (r == 1) {
    for (int32_t n = 0; n <= kArtBriefingFrame; ++n)
      fuzz_art_check(a.pictures[n].width == 1280 && a.pictures[n].height == 800 && a.pictures[n].pixels != nullptr);
    for (const int32_t n : {kArtDifficulty, kArtPortraits})
      fuzz_art_check(a.pictures[n].width > 0 && a.pictures[n].height > 0 && a.pictures[n].pixels != nullptr);
    fuzz_art_check(a.strip != nullptr && a.view != nullptr && a.tint != nullptr && a.dimmed != nullptr &&
                   a.backdrop != nullptr && a.dissolve != nullptr && art_prep.jobs == nullptr);
    for (int32_t n = 0; n < 4; ++n) fuzz_art_check(mtext_startup_atlas(n)->glyphs != nullptr);
  } else {
    fuzz_art_check(r == -1 && a.message[0] != 0 && a.strip == nullptr && a.pictures[0].pixels == nullptr &&
                   mtext_startup_atlas(0)->glyphs == nullptr && art_prep.jobs == nullptr);
  }
  art_release();
  fuzz_art_check(a.readiness == 0 && a.phase == 0 && a.pictures[kArtDifficulty].pixels == nullptr);
  pack_unload();
  return 0;
}
