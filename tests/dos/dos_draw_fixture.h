// The DOS data set the text, box and menu tests draw from: the synthetic edition with lettered
// fonts (1: fixed advance 8, eight rows; 2: proportional, height 9; 3: fixed advance 8, seven rows
// and one extra; 4 and 5 as 1 and 2), opened for the test's time; an instance's front page to draw on, and its pixels
// as a 32-bit picture through a fixed palette for the goldens.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "dos/core/dos_engine.h"
#include "dos_engine_fixture.h"
#include "formats/dos/dosfmt_data.h"
#include "formats/dos/dosfmt_files.h"
#include "support/dos_edition.h"

inline DosEdition dos_draw_edition() { return dos_edition_lettered(); }

class DosDrawData {
 public:
  explicit DosDrawData(DosEdition edition = dos_draw_edition()) : source_(std::move(edition)) {
    // Pinned to its own files, so the intake accepts the changed fonts without a word.
    source_.pinned_table = pinned_table_for(&source_.edition, nullptr);
    pinned_install(source_.pinned_table.rows.data(), static_cast<uint32_t>(source_.pinned_table.rows.size()));
    opened_ = dos_data_open();
  }
  ~DosDrawData() { dos_data_close(); }
  DosDrawData(const DosDrawData&) = delete;
  DosDrawData& operator=(const DosDrawData&) = delete;
  int32_t opened() const { return opened_; }
  DosEditionSource& source() { return source_; }

 private:
  DosEditionSource source_;
  int32_t opened_ = -1;
};

// A suite drawing from the data set, opened once for all its tests.
class DosDrawTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { data_ = new DosDrawData; }
  static void TearDownTestSuite() {
    delete data_;
    data_ = nullptr;
  }
  void SetUp() override { ASSERT_EQ(data_->opened(), 0) << dos_data_error_text(); }
  static inline DosDrawData* data_ = nullptr;
};

// An instance with its screens made and shaped as its style says.
class DosDrawEngine : public DosTestEngine {
 public:
  explicit DosDrawEngine(int32_t index) : DosTestEngine(index) {
    dos_frame_ready(get());
    dos_engine_reset_screens(get());
  }
  DosScreen* front() { return dos_front_screen(get()); }
  DosPort* port() { return dos_screen_port(front(), 0); }
};

// Sixteen plain colours, then the scheme colours 16-31 as tints, the rest grey.
inline uint32_t dos_draw_test_rgb(uint8_t index) {
  static constexpr uint32_t kBase[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                         0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                         0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  if (index < 16) return kBase[index];
  if (index < 32) return (kBase[index - 16] >> 1 & 0x7F7F7F) + 0x304050;
  return 0x808080;
}

inline std::vector<uint32_t> dos_draw_test_picture(const DosSurface* s) {
  std::vector<uint32_t> out(static_cast<size_t>(s->width) * static_cast<size_t>(s->height));
  for (int32_t y = 0; y < s->height; ++y)
    for (int32_t x = 0; x < s->width; ++x) out[y * s->width + x] = dos_draw_test_rgb(s->pixels[y * s->pitch + x]);
  return out;
}

// A screen's page for a golden: the 256-colour screen through its own palette, the others through
// the fixed one.
inline std::vector<uint32_t> dos_draw_screen_picture(const DosScreen* screen, int32_t page = 0) {
  const DosSurface* s = &screen->pages[page];
  std::vector<uint32_t> out = dos_draw_test_picture(s);
  if (!screen->vga) return out;
  uint8_t rgb[768];
  dos_palette_to_rgb8(&screen->palette, rgb);
  for (int32_t y = 0; y < s->height; ++y)
    for (int32_t x = 0; x < s->width; ++x) {
      const uint8_t* c = rgb + 3 * s->pixels[y * s->pitch + x];
      out[y * s->width + x] = static_cast<uint32_t>(c[0] << 16 | c[1] << 8 | c[2]);
    }
  return out;
}

// The screen's shown page as 32-bit pixels: the plain colours on a 16-colour 320 x 200 screen, else its palette.
inline std::vector<uint32_t> dos_draw_shown_picture(const DosScreen* s) {
  const int32_t shown = s->vga ? 0 : (s->shown_page > 3 ? 0 : s->shown_page);
  const DosSurface* p = &s->pages[shown];
  std::vector<uint32_t> pixels(static_cast<size_t>(p->width) * p->height);
  for (int32_t y = 0; y < p->height; ++y)
    for (int32_t x = 0; x < p->width; ++x) {
      const uint8_t c = p->pixels[y * p->pitch + x];
      const uint8_t* rgb = &s->palette.rgb[3 * c];
      pixels[y * p->width + x] = !s->vga && !s->double_size ? dos_draw_test_rgb(c)
                                 : uint32_t{static_cast<uint8_t>(rgb[0] * 4)} << 16 |
                                       uint32_t{static_cast<uint8_t>(rgb[1] * 4)} << 8 |
                                       static_cast<uint8_t>(rgb[2] * 4);
    }
  return pixels;
}

inline uint8_t dos_draw_pixel(const DosSurface* s, int32_t x, int32_t y) { return s->pixels[y * s->pitch + x]; }

// How many pixels of the rectangle hold the colour.
inline int32_t dos_draw_count(const DosSurface* s, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t colour) {
  int32_t n = 0;
  for (int32_t r = y; r < y + h; ++r)
    for (int32_t c = x; c < x + w; ++c) n += s->pixels[r * s->pitch + c] == colour ? 1 : 0;
  return n;
}
