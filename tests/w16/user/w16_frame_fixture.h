// The fixture of the frame, skin and desktop painting tests: the window-manager fixture with
// fonts-wine's vgasys.fon as the system font when it is installed, chrome tagging on, the screen
// filled with a marker index, and pictures of screen areas as text: one letter per pixel colour
// and one per chrome element, repeated rows folded into a count. Goldens live in golden/ beside
// this file; QOR_WRITE_GOLDEN=1 in the environment rewrites them instead of comparing.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "w16/user/w16_desktop.h"
#include "w16/user/w16_frame_paint.h"
#include "w16/user/w16_skin.h"
#include "w16/user/w16_visrgn.h"
#include "w16/w16_drawing_fixture.h"
#include "w16_user_fixture.h"

inline constexpr uint8_t kMarker = 0x33;  // what the screen holds where nothing was painted
inline constexpr uint8_t kIndexBlack = 0;
inline constexpr uint8_t kIndexNavy = 4;
inline constexpr uint8_t kIndexLightGrey = 7;
inline constexpr uint8_t kIndexDarkGrey = 248;
inline constexpr uint8_t kIndexWhite = 255;

// Colour letters: K black, N navy, L light grey, D dark grey, W white, '.' the marker.
inline char colour_letter(uint8_t index) {
  switch (index) {
    case kIndexBlack: return 'K';
    case kIndexNavy: return 'N';
    case kIndexLightGrey: return 'L';
    case kIndexDarkGrey: return 'D';
    case kIndexWhite: return 'W';
    case kMarker: return '.';
    default: return '?';
  }
}

// Element letters by element number (1 desktop ... 31 icontitle.inactive); '#' a glyph pixel,
// '+' a colour tag, '.' untagged.
inline char tag_letter(uint32_t tag) {
  static const char kLetters[] = " dFfCcsSnNxXrRmMvuUwWthlLiITzoAa";
  const uint32_t kind = w16_tag_kind(tag);
  if (tag == 0) return '.';
  if (kind == kW16TagKindGlyph) return '#';
  if (kind == kW16TagKindColour) return '+';
  const uint32_t element = tag >> 23 & 0x3F;
  return element < sizeof kLetters - 1 ? kLetters[element] : '?';
}

// Tests of text in the system font skip without it.
#define SKIP_WITHOUT_SYSTEM_FONT() \
  if (!has_system_font_) GTEST_SKIP() << "fonts-wine's vgasys.fon is not installed"

class W16FrameTest : public W16UserTest {
 protected:
  void SetUp() override {
    W16UserTest::SetUp();
    saved_files_ = host_file_routines;
    has_system_font_ = use_wine_system_font();
    set_skin(0);
    w16_frame_state_reset();
    w16_set_chrome_tagging(1);
    ASSERT_NE(register_class({.name = "Frame"}), 0);
    fill_screen(kMarker);
  }
  void TearDown() override {
    set_skin(0);
    w16_frame_state_reset();
    w16_menu_overlays = W16MenuOverlays{};
    host_file_routines = saved_files_;
    restart_w16_fonts();
    W16UserTest::TearDown();
  }

  // Turns the skin on or off at once: the screen layout's request, then applying it.
  static void set_skin(int32_t on) {
    w16_set_skin(on);
    w16_apply_skin();
  }

  static void fill_screen(uint8_t index) {
    std::memset(w16_screen_pixels(), index, size_t(w16_screen_width()) * size_t(w16_screen_height()));
    if (w16_screen_tags() != nullptr) {
      std::memset(w16_screen_tags(), 0, size_t(w16_screen_width()) * 4 * size_t(w16_screen_height()));
    }
  }
  static uint8_t pixel(int32_t x, int32_t y) { return w16_screen_pixels()[y * w16_screen_width() + x]; }
  static uint32_t tag(int32_t x, int32_t y) {
    const uint32_t* t = w16_screen_tags();
    return t != nullptr ? t[y * w16_screen_width() + x] : 0;
  }
  static uint32_t element_at(int32_t x, int32_t y) {
    const uint32_t t = tag(x, y);
    return w16_tag_kind(t) == kW16TagKindChrome ? (t >> 23 & 0x3F) : 0;
  }

  // A window of the class "Frame", shown, then the screen set back to the marker.
  W16Window* make_window(uint32_t style, int16_t x, int16_t y, int16_t width, int16_t height,
                         const std::string& title = "") {
    const uint16_t h = create("Frame", title, style | kWsVisible, x, y, width, height);
    EXPECT_NE(h, 0);
    fill_screen(kMarker);
    return w16_window_record(h);
  }

  // Rows of colour letters of the rectangle.
  static std::vector<std::string> colour_rows(const W16Rect& r) {
    std::vector<std::string> rows;
    for (int32_t y = r.top; y < r.bottom; ++y) {
      std::string row;
      for (int32_t x = r.left; x < r.right; ++x) row += colour_letter(pixel(x, y));
      rows.push_back(row);
    }
    return rows;
  }
  static std::vector<std::string> tag_rows(const W16Rect& r) {
    std::vector<std::string> rows;
    for (int32_t y = r.top; y < r.bottom; ++y) {
      std::string row;
      for (int32_t x = r.left; x < r.right; ++x) row += tag_letter(tag(x, y));
      rows.push_back(row);
    }
    return rows;
  }

  // Both pictures, each row prefixed with how often it repeats.
  static std::string picture(const W16Rect& r) {
    std::ostringstream out;
    const auto fold = [&](const std::vector<std::string>& rows) {
      for (size_t i = 0; i < rows.size();) {
        size_t n = 1;
        while (i + n < rows.size() && rows[i + n] == rows[i]) ++n;
        out << n << ' ' << rows[i] << '\n';
        i += n;
      }
    };
    out << "pixels\n";
    fold(colour_rows(r));
    out << "tags\n";
    fold(tag_rows(r));
    return out.str();
  }

  static void expect_golden(const std::string& name, const std::string& actual) {
    const std::filesystem::path path = std::filesystem::path(QOR_SOURCE_DIR) / "tests/w16/user/golden" / name;
    if (std::getenv("QOR_WRITE_GOLDEN") != nullptr) {
      std::ofstream(path, std::ios::binary) << actual;
      return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good()) << "missing golden file " << name;
    std::ostringstream s;
    s << in.rdbuf();
    std::string expected = s.str();
    std::erase(expected, '\r');
    std::istringstream a(actual), e(expected);
    std::string la, le;
    for (int32_t line = 1;; ++line) {
      const bool more_a = static_cast<bool>(std::getline(a, la));
      const bool more_e = static_cast<bool>(std::getline(e, le));
      if (!more_a && !more_e) break;
      ASSERT_EQ(more_a, more_e) << name << " line " << line;
      ASSERT_EQ(la, le) << name << " line " << line;
    }
  }

  bool has_system_font_ = false;

 private:
  HostFileRoutines saved_files_{};
};
