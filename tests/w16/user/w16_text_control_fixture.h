// The fixture of the edit and list box tests: the frame fixture with a made-up system font in
// which every character is 4 pixels wide and 8 high ('I' inks its two left columns, 'W' is 8
// wide), a borderless parent window at the screen's corner whose procedure logs every message,
// and helpers that read the parent's WM_COMMAND notifications.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fnt_writer.h"
#include "w16/user/w16_control.h"
#include "w16/user/w16_queue.h"
#include "w16_frame_fixture.h"

inline constexpr uint16_t kWmCommandMsg = 0x0111;
inline constexpr uint16_t kVkShiftKey = 0x10;
inline constexpr int32_t kGlyphWidth = 4;
inline constexpr int32_t kGlyphHeight = 8;

struct Notification {
  uint16_t id;
  uint16_t control;
  uint16_t code;
  bool operator==(const Notification&) const = default;
};

class W16TextControlTest : public W16FrameTest {
 protected:
  void SetUp() override {
    W16FrameTest::SetUp();
    static const std::vector<uint8_t> fon = fon_build({fnt_build(font_desc())});
    host_file_routines.vgasys_font = [](uint32_t* size) -> const uint8_t* {
      *size = static_cast<uint32_t>(fon.size());
      return fon.data();
    };
    restart_w16_fonts();
    w16_controls_reset();
    parent_ = create("Frame", "", kWsPopup | kWsVisible, 0, 0, 600, 400);
    ASSERT_NE(parent_, 0);
    fill_screen(kMarker);
    clear_log();
  }
  void TearDown() override {
    w16_queue.key_state[kVkShiftKey] = 0;
    w16_controls_reset();
    W16FrameTest::TearDown();
  }

  static FntDesc font_desc() {
    FntDesc d;
    d.face = "Plain";
    d.pixel_height = kGlyphHeight;
    d.ascent = 7;
    d.first = 32;
    d.last = 255;
    d.default_char = 0;
    d.blank_width = kGlyphWidth;
    d.average_width = kGlyphWidth;
    d.glyphs = {
        {'I', {4, std::vector<std::string>(8, "##..")}},
        {'W', {8, {}}},
    };
    return d;
  }

  // A visible child of the parent with the id 7.
  uint16_t make(const std::string& class_name, uint32_t style, int16_t x, int16_t y, int16_t width, int16_t height,
                const std::string& text = "") {
    const uint16_t h = create(class_name, text, kWsChild | kWsVisible | style, x, y, width, height, parent_, 7);
    EXPECT_NE(h, 0);
    return h;
  }

  static uint32_t send(uint16_t window, uint16_t msg, uint16_t wparam = 0, uint32_t lparam = 0) {
    return SendMessage(window, msg, wparam, lparam);
  }
  static uint32_t point(int32_t x, int32_t y) {
    return static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16 | static_cast<uint16_t>(x);
  }
  static void set_shift(bool down) { w16_queue.key_state[kVkShiftKey] = down ? 0x80 : 0; }

  // The WM_COMMAND messages the parent received, in order.
  std::vector<Notification> notifications() const {
    std::vector<Notification> out;
    for (const LoggedMessage& m : user_doubles().log) {
      if (m.window == parent_ && m.msg == kWmCommandMsg) {
        out.push_back({m.wparam, static_cast<uint16_t>(m.lparam), static_cast<uint16_t>(m.lparam >> 16)});
      }
    }
    return out;
  }
  std::vector<uint16_t> codes() const {
    std::vector<uint16_t> out;
    for (const Notification& n : notifications()) out.push_back(n.code);
    return out;
  }

  std::string window_text(uint16_t window) const {
    const W16Window* w = w16_window_record(window);
    return w != nullptr && w->text != nullptr ? w->text : "";
  }

  uint16_t parent_ = 0;
};
