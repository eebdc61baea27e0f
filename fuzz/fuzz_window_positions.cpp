// Fuzzes the check and scaling of the game's stored window positions: the input is the record as
// the game writes it to its file (26 bytes), then the screen size and the recorded layout size
// (u16 each, zeros when absent: 640 x 480 and no layout). After the check the three rectangles
// must fit the screen and their minimum sizes, the last word must be untouched and a second check
// must change nothing; scaling alone moves every horizontal edge by one amount and every vertical
// edge by another, never the main window's left or top, and nothing at all when the layout size is
// the screen's.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "machine/vm_blocks.h"
#include "machine/vm_memory.h"
#include "w16/gdi/w16_screen.h"
#include "w16/user/w16_place.h"

#include "fuzz_bytes.h"

namespace {

using Record = std::array<uint8_t, kW16PositionsBytes>;

constexpr int32_t kMinWidth[kW16PositionsCount] = {160, 80, 140};
constexpr int32_t kMinHeight[kW16PositionsCount] = {160, 50, 87};

void window_positions_check(bool ok) {
  if (!ok) std::abort();
}

void install_positions_once() {
  static bool done = false;
  if (done) return;
  done = true;
  vm_reset();
  vm_define_selector(kW16PositionsSelector, kDescData, nullptr, 0, 0x10000);
}

FarPtr record_at(uint32_t byte) {
  return vm_far(kW16PositionsSelector, static_cast<uint16_t>(kW16PositionsOffset + byte));
}

void positions_put(const Record& r) {
  for (uint32_t i = 0; i < r.size(); ++i) vm_write8(record_at(i), r[i]);
}

Record positions_get() {
  Record r{};
  for (uint32_t i = 0; i < r.size(); ++i) r[i] = static_cast<uint8_t>(vm_read8(record_at(i)));
  return r;
}

int32_t positions_word(const Record& r, int32_t rect, int32_t k) {
  const size_t at = static_cast<size_t>(8 * rect + 2 * k);
  return static_cast<int16_t>(r[at] | r[at + 1] << 8);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  install_positions_once();
  FuzzBytes in{data, size};
  Record original{};
  for (uint8_t& b : original) b = static_cast<uint8_t>(in.take(1));
  const int32_t width = 640 + static_cast<int32_t>(in.take(2) % (kW16ScreenMaxWidth - 640 + 1));
  const int32_t height = 480 + static_cast<int32_t>(in.take(2) % (kW16ScreenMaxHeight - 480 + 1));
  const uint32_t layout_w = in.take(2), layout_h = in.take(2);
  // Start-up records a layout size only within the screen's limits.
  w16_layout_screen = layout_w == 0 || layout_h == 0
                          ? W16LayoutScreen{}
                          : W16LayoutScreen{640 + static_cast<int32_t>(layout_w % (kW16ScreenMaxWidth - 640 + 1)),
                                            480 + static_cast<int32_t>(layout_h % (kW16ScreenMaxHeight - 480 + 1))};
  w16_resize_screen(width, height, 0);

  positions_put(original);
  w16_place_reset();
  w16_check_window_positions();
  const Record checked = positions_get();
  for (int32_t i = 0; i < kW16PositionsCount; ++i) {
    const int32_t left = positions_word(checked, i, 0), top = positions_word(checked, i, 1);
    const int32_t right = positions_word(checked, i, 2), bottom = positions_word(checked, i, 3);
    window_positions_check(left >= 0 && top >= 0 && right <= width && bottom <= height);
    window_positions_check(right - left >= kMinWidth[i] && bottom - top >= kMinHeight[i]);
  }
  window_positions_check(checked[24] == original[24] && checked[25] == original[25]);
  w16_check_window_positions();
  window_positions_check(positions_get() == checked);

  positions_put(original);
  w16_scale_window_positions();
  const Record scaled = positions_get();
  window_positions_check(scaled[24] == original[24] && scaled[25] == original[25]);
  if (w16_layout_screen.width == width && w16_layout_screen.height == height)
    window_positions_check(scaled == original);
  window_positions_check(positions_word(scaled, 0, 0) == positions_word(original, 0, 0) &&
                         positions_word(scaled, 0, 1) == positions_word(original, 0, 1));
  int32_t moved[2] = {0, 0};  // the first nonzero move seen horizontally and vertically
  for (int32_t i = 0; i < kW16PositionsCount; ++i) {
    for (int32_t k = 0; k < 4; ++k) {
      // Edges are stored as 16-bit words: compare the moves modulo 2^16.
      const auto d = static_cast<int16_t>(positions_word(scaled, i, k) - positions_word(original, i, k));
      if (d == 0) continue;
      int32_t& first = moved[k % 2];
      if (first == 0) first = d;
      window_positions_check(first == d);
    }
  }
  w16_layout_screen = W16LayoutScreen{};
  return 0;
}
