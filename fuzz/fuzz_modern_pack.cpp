// Fuzzes the Modern pack reader. The first byte chooses the form: even, the rest is manifest.json
// of a folder pack that also holds a few pictures the manifest may name; odd, the rest is a ZIP
// pack. Each input is loaded, every file of the table is asked for whole and halved, every
// animation's frames at a few times, the glyph lookups are asked for a few pixels of a few fonts
// (the pack's cells files and font-file entries through a stand-in rasteriser), the startup fonts
// are built into text atlases and drawn with, the loader is stepped once (its thread started and
// stopped), and the pack unloaded. A load fails with a sentence or succeeds with whole records.
// Before the load the same bytes are read as a text atlas's JSON over a picture of our own, and
// decoded as UTF-8, code page 1252 and Mac OS Roman text.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/host_api.h"
#include "modern/chrome/mtext.h"
#include "modern/pack/pack_glyphs.h"
#include "modern/pack/pack_reader.h"
#include "support/fnt_writer.h"
#include "w16/gdi/w16_font.h"
#include "support/modern_pack_writer.h"

namespace {

void modern_pack_check(bool ok) {
  if (!ok) std::abort();
}

// 'A' and 'W' as blocks, the space as an advance, a glyph of partial coverage.
const ModernPackTextAtlas& text_atlas() {
  static const ModernPackTextAtlas atlas =
      modern_pack_text_atlas(24, 9, 7, {{'A', 5, 8, 0, 1, 6}, {'W', 9, 8, -1, 0, 9}, {' ', 0, 0, 0, 0, 3}, {'i', 2, 7, 0, 2, 3, 90}});
  return atlas;
}

const std::filesystem::path& folder() {
  static const std::filesystem::path dir = [] {
    char name[] = "/tmp/qor_fuzz_modern_pack_XXXXXX";
    modern_pack_check(mkdtemp(name) != nullptr);
    ModernPackWriter w;
    w.write_manifest = false;
    w.add_png("a.png", 3, 5, 0x80FF8040u).add_png("b.png", 1, 1, 0xFFFFFFFFu).add_png("t/sheet.png", 16, 16, 0xFF00FF00u);
    w.add("bad.png", {0x89, 'P', 'N', 'G'}).add("c.json", {'{', '}'}).add("f.ttf", {1, 2, 3});
    const std::string cells = R"({"glyphs":[{"char":65,"x":0,"y":0,"w":3,"h":5,"cw":9,"own":1},{"char":66,"x":2,"y":4,"w":9,"h":9}]})";
    w.add("g.json", std::vector<uint8_t>(cells.begin(), cells.end()));
    w.add_text_atlas("ta.png", "ta.json", text_atlas());
    w.write_folder(name);
    pack_set_budget(uint64_t{64} << 20);
    // A font of 8 pixels in w16's table, so that the slots the glyph lookups read are filled.
    static std::vector<uint8_t> font;
    FntDesc d;
    d.glyphs = {{65, FntGlyph{6, {"#....#"}}}};
    font = fon_build({fnt_build(d)}, {7});
    modern_pack_check(w16_add_ne_fonts(font.data(), static_cast<uint32_t>(font.size()), -1) >= 1);
    pack_set_glyph_rasterizer(
        [](void*, const uint8_t*, uint64_t, const char*, int32_t, uint8_t c, int32_t w, int32_t h, int32_t, uint8_t* out) {
          modern_pack_check(w >= 1 && h >= 1 && w <= 4096 && h <= 4096);
          for (int32_t i = 0; i < w * h; ++i) out[i] = static_cast<uint8_t>(i * 7);
          return c == 66 ? -1 : 0;
        },
        nullptr);
    return std::filesystem::path(name);
  }();
  return dir;
}

uint32_t* text_canvas() {
  static uint32_t* canvas = static_cast<uint32_t*>(host_calloc(uint64_t{kMtextCanvasWidth} * kMtextCanvasHeight * 4));
  return canvas;
}

// Lays out and draws a few runs, near the canvas's edges too; a loaded atlas keeps its glyphs sorted.
void text_draw(const TextAtlas* atlas) {
  for (int32_t i = 1; i < atlas->glyph_count; ++i)
    modern_pack_check(atlas->glyphs[i - 1].code <= atlas->glyphs[i].code);
  static const uint32_t run[] = {'A', ' ', 'W', 'i', 10, 'W', 13, 'A', 'A', ' ', ' ', 'W', 0x20AC, 'i'};
  for (const Rect box : {Rect{0, 0, 40, 30}, Rect{1270, 790, 1300, 900}, Rect{-20, -5, 9, 9}, Rect{5, 5, 5, 5}})
    for (const int32_t flags : {0, 16, 32, 37, 38, 1 | 16}) {
      TextLine lines[kMtextMaxLines];
      const int32_t n = mtext_break_lines(atlas, run, sizeof run / 4, box.x1 - box.x0, flags, lines);
      modern_pack_check(n >= 1 && n <= kMtextMaxLines);
      for (int32_t l = 0; l < n; ++l)
        modern_pack_check(lines[l].start <= lines[l].end && lines[l].end <= sizeof run / 4);
      Rect clip{0, 0, kMtextCanvasWidth, kMtextCanvasHeight};
      mtext_draw(text_canvas(), &clip, atlas, box, run, sizeof run / 4, 0x808080, flags);
    }
}

void text_atlases(const uint8_t* data, size_t size) {
  const ModernPackTextAtlas& a = text_atlas();
  TextAtlas atlas{};
  if (mtext_atlas_load(&atlas, a.pixels.data(), a.width, a.height, reinterpret_cast<const char*>(data), size) == 0)
    text_draw(&atlas);
  mtext_atlas_free(&atlas);
  static uint32_t codes[512];
  const uint64_t cap = sizeof codes / 4;
  modern_pack_check(mtext_from_cp1252(data, size, codes, cap) == (size < cap ? size : cap));
  modern_pack_check(mtext_from_mac_roman(data, size, codes, cap) == (size < cap ? size : cap));
  const std::string text(reinterpret_cast<const char*>(data), size);
  modern_pack_check(mtext_from_utf8(text.c_str(), codes, cap) <= cap);
}

void startup_fonts(const PackState* s) {
  for (int32_t i = 0; i < s->startup_font_count; ++i) {
    PackImage im{};
    uint8_t* bytes = nullptr;
    uint64_t length = 0;
    if (pack_image(s->startup_fonts[i].file, &im) != 0) continue;
    if (pack_file_read(s->startup_fonts[i].cells, &bytes, &length) != 0) continue;
    TextAtlas atlas{};
    if (mtext_atlas_load(&atlas, im.pixels, im.width, im.height, reinterpret_cast<const char*>(bytes), length) == 0)
      text_draw(&atlas);
    mtext_atlas_free(&atlas);
    host_free(bytes);
  }
}

// The ZIP as a file with no name in any folder, so that no run leaves a scratch file behind.
int zip_descriptor() {
  static const int fd = memfd_create("qor_fuzz_modern_pack", 0);
  modern_pack_check(fd >= 0);
  return fd;
}

void exercise(const PackFrames& f, int32_t fallback) {
  for (int64_t t : {int64_t{0}, int64_t{1}, int64_t{99}, int64_t{4294967295}, int64_t{-7}}) {
    const int32_t image = pack_frame_image(&f, fallback, t, 3);
    modern_pack_check(f.count <= 0 || image == f.images[0] || f.count > 1);
    int32_t next = 0, weight = 0;
    const int32_t frame = pack_frame_pair(&f, t, 3, &next, &weight);
    modern_pack_check(frame >= 0 && (f.count < 2 || (frame < f.count && next >= 0 && next < f.count)));
    modern_pack_check(weight >= 0 && weight <= 256);
  }
}

void glyph_lookups(const PackState* s) {
  pack_glyph_font_slots();
  pack_glyph_preload(s);
  for (const uint32_t slot : {0u, 1u, 5u, 63u})
    for (const uint32_t c : {0u, 65u, 66u, 255u}) {
      const uint32_t tag = 0x60000000u | slot << 19 | c << 11;
      modern_pack_check(pack_glyph_cell_own(s, tag) == 0 || pack_glyph_cell_own(s, tag) == 1);
      for (const double x : {-1.0, 0.0, 2.5, 8.99, 1e9})
        for (const double f : {0.1, 1.0, 3.0}) {
          uint32_t colour = 0;
          const int32_t r = pack_glyph_pixel(s, tag, x, x / 2, f, &colour);
          modern_pack_check(r == 0 || r == 1);
        }
    }
  pack_glyph_free();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::filesystem::path& dir = folder();
  text_atlases(data + 1, size - 1);
  std::string path;
  if ((data[0] & 1) == 0) {
    std::ofstream(dir / "manifest.json", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    path = dir.string();
  } else {
    const int fd = zip_descriptor();
    modern_pack_check(ftruncate(fd, 0) == 0);
    modern_pack_check(pwrite(fd, data + 1, size - 1, 0) == static_cast<ssize_t>(size - 1));
    path = "/proc/self/fd/" + std::to_string(fd);
  }
  const char* message = nullptr;
  if (pack_load(path.c_str(), &message) != 0) {
    modern_pack_check(message != nullptr && message[0] != 0 && pack_is_loaded() == 0);
    return 0;
  }
  const PackState* s = pack_get();
  modern_pack_check(s != nullptr && message[0] == 0);
  for (int32_t i = 0; i < s->asset_count; ++i) {
    modern_pack_check(s->assets[i].pic >= 0 && s->assets[i].pic < s->bucket_count);
    exercise(s->assets[i].frames, s->assets[i].image);
  }
  for (int32_t i = 0; i < s->terrain_anim_count; ++i) exercise(s->terrain_anims[i].frames, s->terrain_sheet);
  const int32_t files = s->manifest_files;
  for (int32_t n = 0; n < files && n < 64; ++n) {
    PackImage im{};
    if (pack_image(n, &im) == 0) modern_pack_check(im.pixels != nullptr && im.width > 0 && im.height > 0);
    if (pack_image_scaled(n, 1 + n % 3, &im) == 0) modern_pack_check(im.pixels != nullptr);
    pack_image_ready(n, 2);
    uint8_t* bytes = nullptr;
    uint64_t length = 0;
    if (pack_file_read(n, &bytes, &length) == 0) host_free(bytes);
  }
  glyph_lookups(s);
  startup_fonts(s);
  pack_loader_step();
  pack_unload();
  modern_pack_check(pack_is_loaded() == 0);
  return 0;
}
