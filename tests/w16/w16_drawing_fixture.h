// The fixture of the drawing tests (BitBlt, shapes, fonts, text): the graphics fixture with the
// fonts started before the stock objects as the platform starts them, optional fonts-wine files
// as the host's vgasys.fon and as game files, a stand-in window manager that places windows on
// the screen, and helpers that put strings, rectangles and points into 16-bit memory and show
// screen pixels as text rows.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host/host_files.h"
#include "support/fnt_writer.h"
#include "w16/gdi/w16_blt.h"
#include "w16/gdi/w16_draw.h"
#include "w16/gdi/w16_font.h"
#include "w16_graphics_fixture.h"
#include "w16/gdi/w16_text.h"
#include "support/test_files.h"

inline const std::filesystem::path kWineFonts = "/usr/share/wine/fonts";

inline std::vector<uint8_t> read_host_file(const std::filesystem::path& path) { return read_file_bytes(path); }

// Fonts, then the stock objects and DCs that describe them, as the platform starts them.
inline void restart_w16_fonts() {
  w16_font_start();
  w16_gdi_start();
  w16_dc_start();
}

// Makes fonts-wine's vgasys.fon the host's system font file and restarts the fonts; false when it
// is not installed. The caller puts host_file_routines back.
inline bool use_wine_system_font() {
  static std::vector<uint8_t> bytes = read_host_file(kWineFonts / "vgasys.fon");
  if (bytes.empty()) return false;
  host_file_routines.vgasys_font = [](uint32_t* size) -> const uint8_t* {
    *size = static_cast<uint32_t>(bytes.size());
    return bytes.data();
  };
  restart_w16_fonts();
  return true;
}

// The windows of the stand-in window manager: client origin and visible region by handle.
struct TestWindow {
  int32_t x = 0;
  int32_t y = 0;
  W16Region visible{};
};
inline std::map<uint16_t, TestWindow>& test_windows() {
  static std::map<uint16_t, TestWindow> windows;
  return windows;
}

class W16DrawingTest : public W16GraphicsTest {
 protected:
  void SetUp() override {
    W16GraphicsTest::SetUp();
    saved_ops_ = host_file_routines;
    host_file_routines.vgasys_font = host_files_unset_vgasys_font;
    restart_fonts();
    w16_blt_reset();
    test_windows().clear();
    w16_window_routines.window_exists = [](uint16_t w) -> int32_t { return test_windows().count(w) ? 1 : 0; };
    w16_window_routines.client_region = [](uint16_t w, int32_t* x, int32_t* y, W16Region* r) -> int32_t {
      auto it = test_windows().find(w);
      if (it == test_windows().end()) return -1;
      *x = it->second.x;
      *y = it->second.y;
      w16_region_copy(r, &it->second.visible);
      return 0;
    };
  }
  void TearDown() override {
    host_file_routines = saved_ops_;
    w16_font_start();  // frees the font files the test added
    w16_blt_reset();
    test_windows().clear();
    W16GraphicsTest::TearDown();
  }

  static void restart_fonts() { restart_w16_fonts(); }
  static bool use_vgasys() { return use_wine_system_font(); }

  // A window of the stand-in window manager with its client origin and visible rectangles.
  static void add_window(uint16_t window, int32_t x, int32_t y, const std::vector<W16Rect>& visible) {
    TestWindow w;
    w.x = x;
    w.y = y;
    for (const W16Rect& r : visible) w16_region_add_rect(&w.visible, r);
    test_windows()[window] = w;
  }

  static FarPtr far_text(const std::string& text) {
    const FarPtr p = block(static_cast<uint32_t>(text.size()) + 1);
    for (size_t i = 0; i < text.size(); ++i) vm_write8(vm_far_add(p, static_cast<uint32_t>(i)), uint8_t(text[i]));
    return p;
  }
  static FarPtr far_rect(const W16Rect& r) {
    const FarPtr p = block(8);
    w16_write_far_rect(p, r);
    return p;
  }
  static FarPtr far_points(const std::vector<std::pair<int16_t, int16_t>>& points) {
    const FarPtr p = block(static_cast<uint32_t>(4 * points.size()) + 4);
    for (size_t i = 0; i < points.size(); ++i) {
      vm_write16(vm_far_add(p, static_cast<uint32_t>(4 * i)), static_cast<uint16_t>(points[i].first));
      vm_write16(vm_far_add(p, static_cast<uint32_t>(4 * i + 2)), static_cast<uint16_t>(points[i].second));
    }
    return p;
  }

  static uint8_t& screen_at(int32_t x, int32_t y) { return w16_screen_pixels()[y * w16_screen_width() + x]; }
  static uint32_t screen_tag(int32_t x, int32_t y, int32_t plane = 0) {
    const uint32_t* p = plane == 0 ? w16_screen_tags() : w16_screen_tags_plane1();
    return p != nullptr ? p[y * w16_screen_width() + x] : 0;
  }
  // Rows of the screen rectangle: '.' for index 0, '#' for `ink`, '?' for anything else.
  static std::vector<std::string> screen_rows(int32_t left, int32_t top, int32_t width, int32_t height,
                                              uint8_t ink = 255) {
    std::vector<std::string> rows;
    for (int32_t y = top; y < top + height; ++y) {
      std::string row;
      for (int32_t x = left; x < left + width; ++x) {
        const uint8_t v = screen_at(x, y);
        row += v == 0 ? '.' : v == ink ? '#' : '?';
      }
      rows.push_back(row);
    }
    return rows;
  }
  static void clear_screen(uint8_t index = 0) {
    std::memset(w16_screen_pixels(), index, size_t(w16_screen_width()) * size_t(w16_screen_height()));
  }

  // A 4-pixel font of a few glyphs (id 1 when no system font was loaded) for pixel goldens.
  static FntDesc small_spec() {
    FntDesc s;
    s.face = "Small";
    s.pixel_height = 4;
    s.ascent = 3;
    s.first = 32;
    s.last = 126;
    s.default_char = static_cast<uint8_t>('?' - 32);
    s.blank_width = 2;
    s.glyphs = {
        {'A', {3, {".#.", "#.#", "###", "#.#"}}},
        {'B', {2, {"##", "#.", "##", "##"}}},
        {'x', {3, {"...", "#.#", ".#.", "#.#"}}},
        {'&', {2, {"#.", ".#", "#.", ".#"}}},
        {'?', {2, {"##", ".#", "..", "#."}}},
        {'W', {40, {std::string(40, '#'), "", "", std::string(40, '#')}}},
    };
    return s;
  }

  // Adds a font image to the table and returns its index.
  static int32_t add_font(const FntDesc& desc) {
    static std::vector<std::vector<uint8_t>> keep;  // images must outlive the table entries
    keep.push_back(fnt_build(desc));
    EXPECT_EQ(w16_add_font_image(keep.back().data(), static_cast<uint32_t>(keep.back().size()), -1), 1);
    return w16_font_count() - 1;
  }
  // A font object of the face and height, selected into the DC.
  static uint16_t select_font(uint16_t dc, const std::string& face, int16_t height) {
    uint8_t lf[kW16LogFontBytes] = {};
    lf[0] = static_cast<uint8_t>(height);
    lf[1] = static_cast<uint8_t>(static_cast<uint16_t>(height) >> 8);
    std::memcpy(lf + 18, face.c_str(), face.size());
    const FarPtr p = block(kW16LogFontBytes);
    vm_write_bytes(p, lf, sizeof lf);
    const uint16_t font = CreateFontIndirect(p);
    SelectObject(dc, font);
    return font;
  }

 private:
  HostFileRoutines saved_ops_{};
};
