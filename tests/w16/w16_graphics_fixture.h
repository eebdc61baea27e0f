// The fixture of the graphics tests: a machine with the static-colour table, the screen, the
// stock objects and the DC pool started as the platform starts them, a recorder on the host's
// end-of-frame hook, and a fresh recorder in the controller's place (present_). TearDown puts
// the screen back to a pristine 640 x 480 so that tests of other areas in the same run see a
// fresh one.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/host_frame.h"
#include "support/machine_fixture.h"
#include "support/present_recorder.h"
#include "support/static_colours.h"
#include "w16/w16_adapters.h"
#include "w16/gdi/w16_bitmap.h"
#include "w16/kernel/w16_clock.h"
#include "w16/gdi/w16_dc.h"
#include "w16/gdi/w16_gdi.h"
#include "w16/gdi/w16_palette.h"
#include "w16/gdi/w16_screen.h"
#include "w16/gdi/w16_tags.h"

struct RecordedFrame {
  int32_t width;
  int32_t height;
  Rect damage;
};

inline std::vector<RecordedFrame>& recorded_frames() {
  static std::vector<RecordedFrame> frames;
  return frames;
}

inline void record_frame(const uint8_t*, int32_t width, int32_t height, const uint8_t*, int32_t left, int32_t top,
                         int32_t right, int32_t bottom) {
  recorded_frames().push_back(RecordedFrame{width, height, Rect{left, top, right, bottom}});
}

inline bool same_rect(const Rect& a, const Rect& b) { return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1; }
inline bool same_rect(const W16Rect& a, const W16Rect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class W16GraphicsTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    ASSERT_EQ(define_static_colours_segment(), 0);
    recorded_frames().clear();
    host_frame_routines.frame_done = &record_frame;
    w16_clock_reset(0);
    w16_set_desktop_colour(0);
    w16_palette_start();
    w16_gdi_start();
    w16_dc_start();
  }
  void TearDown() override {
    w16_set_chrome_tagging(0);
    w16_window_routines = W16WindowRoutines{};
    w16_font_routines = W16FontRoutines{};
    host_frame_routines = HostFrameRoutines{};
    present_.reentry_flag = 0;
    w16_set_desktop_colour(0);
    w16_palette_start();
    w16_dc_start();
    w16_gdi_start();
    MachineTest::TearDown();
  }

  // Hands out the first frame (always due) so that later flushes follow the interval.
  static void present_first_frame() {
    w16_flush_screen(0);
    recorded_frames().clear();
  }

  // A zeroed global block of n bytes and its far address.
  static FarPtr block(uint32_t n) {
    const uint16_t sel = vm_alloc_block(n, 0, nullptr);
    EXPECT_NE(sel, 0);
    return vm_far(sel, 0);
  }

  // Bytes written at a far address (huge: the copy may cross tiles).
  static void put_bytes(FarPtr at, const std::vector<uint8_t>& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) vm_write8(vm_huge_add(at, static_cast<uint32_t>(i)), bytes[i]);
  }
  static std::vector<uint8_t> get_bytes(FarPtr at, uint32_t n) {
    std::vector<uint8_t> out(n);
    for (uint32_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(vm_read8(vm_huge_add(at, i)));
    return out;
  }

  // A LOGPALETTE (version, count, then red, green, blue, flags per entry) in a fresh block.
  static FarPtr logpalette(const std::vector<std::array<uint8_t, 4>>& entries, uint16_t count_override = 0) {
    const FarPtr p = block(4 + 4 * static_cast<uint32_t>(entries.size()) + 4);
    vm_write16(p, 0x300);
    vm_write16(vm_far_add(p, 2), count_override != 0 ? count_override : static_cast<uint16_t>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
      for (uint32_t c = 0; c < 4; ++c) vm_write8(vm_far_add(p, 4 + 4 * static_cast<uint32_t>(i) + c), entries[i][c]);
    }
    return p;
  }

  static size_t log_lines(const HostDouble& host, const std::string& text) {
    size_t n = 0;
    for (const std::string& line : host.debug_outputs) n += line.find(text) != std::string::npos;
    return n;
  }

  uint32_t delivered(uint32_t event) const { return present_.delivered[event]; }

  PresentRecorder present_;
};
