// Fuzzes the font readers with arbitrary files: the input serves as the host's vgasys.fon, as a
// font file the game adds and as a bare FNT image. Every font that is taken must answer every
// character's glyph and draw a run of all of them, clipped and with tags, without reading
// outside the input or writing outside the small target.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "host/host_files.h"
#include "host/host_platform.h"
#include "w16/gdi/w16_font.h"
#include "w16/gdi/w16_gdi.h"
#include "w16/gdi/w16_tags.h"
#include "w16/gdi/w16_text.h"

namespace {

const uint8_t* g_fon_data = nullptr;
uint32_t g_fon_size = 0;

const uint8_t* input_as_vgasys(uint32_t* size) {
  *size = g_fon_size;
  return g_fon_data;
}

void quiet(const char*) {}

constexpr int32_t kFonWidth = 64;
constexpr int32_t kHeight = 40;

// A run of every character, half off the left edge, opaque, with tag planes.
void draw_every_character(int32_t font) {
  static uint8_t pixels[kFonWidth * kHeight];
  W16TagBlock tags{};
  tags.entries = kFonWidth * kHeight;
  W16DrawTarget t{};
  t.pixels = pixels;
  t.width = kFonWidth;
  t.height = kHeight;
  t.pitch = kFonWidth;
  t.tags = &tags;
  t.tag_pitch = kFonWidth;
  w16_region_set_rect(&t.clip, W16Rect{0, 0, kFonWidth, kHeight});
  w16_region_add_rect(&t.clip, W16Rect{5, 30, 20, 40});
  uint8_t chars[256];
  for (int32_t i = 0; i < 256; ++i) chars[i] = static_cast<uint8_t>(i);
  W16Rect drawn{};
  int32_t flag = 0;
  w16_draw_glyphs(&t, font, -8, -3, chars, 256, 1, 1, 2, nullptr, &drawn, &flag);
  const W16Rect clip{3, 3, 60, 20};
  w16_draw_glyphs(&t, font, 0, 10, chars + 200, 56, 0, 3, 4, &clip, &drawn, &flag);
  w16_free_tag_planes(&tags);
}

// The pixels a run may draw across every font it takes (a few milliseconds of drawing): a file
// that lists one large font many times would otherwise spend most of the run redrawing it.
constexpr uint64_t kDrawBudgetPixels = uint64_t{1} << 21;

void exercise_table() {
  uint8_t record[kW16LogFontBytes];
  uint64_t budget = kDrawBudgetPixels;
  for (int32_t i = -2; i < w16_font_count(); ++i) {
    const W16Font* f = w16_font_record(i);
    if (f == nullptr) continue;
    uint64_t width = 0;
    for (int32_t c = 0; c < 256; ++c) width += static_cast<uint32_t>(w16_glyph_entry(f, w16_map_char(f, uint8_t(c))).width);
    // Both runs draw every glyph once at most; a font past the budget is only looked up.
    const uint64_t pixels = width * static_cast<uint64_t>(f->pixel_height < 0 ? 0 : f->pixel_height);
    if (pixels > budget) continue;
    budget -= pixels;
    w16_fill_logfont(i, record);
    w16_fill_textmetric(i, record);
    record[kW16LogFontBytes - 1] = 0;
    w16_match_font(record);
    draw_every_character(i);
  }
  for (int32_t id = 0; id < 64; ++id) {
    int32_t width = 0, height = 0, ascent = 0;
    uint16_t resource = 0;
    w16_font_glyph(static_cast<uint8_t>(id), 'A', &width, &height, &ascent, &resource);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  host_platform().debug_output = &quiet;
  g_fon_data = data;
  g_fon_size = static_cast<uint32_t>(size);
  host_file_routines.vgasys_font = &input_as_vgasys;
  w16_font_start();
  w16_add_ne_fonts(data, g_fon_size, 0);
  w16_add_font_image(data, g_fon_size, 1);
  exercise_table();
  host_file_routines = HostFileRoutines{};
  w16_font_start();  // nothing may keep pointing into this input
  return 0;
}
