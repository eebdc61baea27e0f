// The city view's tests: the city screen's fixture (a game world in the machine, the synthetic
// DOS data set with its position-coded city view pictures, one engine instance with every hook
// reported) with the city view's observer recording, ShowCityView's stack frame holding the
// layout grid at frame - 272, and the DOS tables the view reads served by the test.
#pragma once
#include <array>
#include <cstring>

#include "dos/city/dos_city.h"
#include "dos/city/dos_cityview.h"
#include "formats/dos/dosfmt_data.h"
#include "formats/dos/dosfmt_pc98.h"
#include "formats/dos/dosfmt_picture.h"
#include "present/probe_tables.h"
#include "support/dos_edition.h"
#include "tests/dos/dos_city_fixture.h"

inline constexpr uint32_t kViewAtDialog = 0x11B00A3B, kViewAtTitle = 0x11B01068, kViewAtSubtitle = 0x11B010AC,
                          kViewAtShow = 0x11B010FE, kViewAtCapture = 0x11B01EF4, kViewAtDisorder = 0x11B022C4,
                          kViewAtCelebration = 0x11B0261A, kViewAtFoundDialog = 0x11B8150D,
                          kViewAtFoundTitle = 0x11B81698, kViewAtFoundShow = 0x11B816DC,
                          kViewAtSettlers = 0x11B8181D, kViewAtCaller = 0x10D00123;
inline constexpr uint16_t kViewText = 0xF800;  // a text the game draws

// The DOS tables the view reads, as the test sets them; other tables read 0.
struct ViewTables {
  std::array<int16_t, 88> wonder_rects{};
  std::array<int16_t, 9> dir_dx{0, 0, 0, 1, 0, 0, 0, -1, 0}, dir_dy{0, -1, 0, 0, 0, 1, 0, 0, 0};
  std::array<int16_t, 4> anim_dx{0, 20, 40, 60}, anim_dy{0, 3, -3, 6};
};
inline ViewTables& view_tables() {
  static ViewTables t;
  return t;
}
inline uint16_t view_table_word(int32_t table, uint32_t row) {
  const ViewTables& t = view_tables();
  switch (table) {
    case 73: return row < 88 ? static_cast<uint16_t>(t.wonder_rects[row]) : 0;
    case 74: return row < 9 ? static_cast<uint16_t>(t.dir_dx[row]) : 0;
    case 75: return row < 9 ? static_cast<uint16_t>(t.dir_dy[row]) : 0;
    case 76: return row < 4 ? static_cast<uint16_t>(t.anim_dx[row]) : 0;
    case 77: return row < 4 ? static_cast<uint16_t>(t.anim_dy[row]) : 0;
    default: return 0;
  }
}

class DosCityViewTest : public DosCityTest {
 protected:
  // The lettered edition with a sixth font: the view writes its texts in font 6.
  static void SetUpTestSuite() { data_ = new DosDrawData(dos_edition_lettered(6)); }
  void SetUp() override {
    DosCityTest::SetUp();
    view_tables() = ViewTables{};
    // Wonder w's picture: the 16-pixel cell w of its sheet, 15 x 15.
    for (int32_t w = 1; w < 22; ++w) {
      view_tables().wonder_rects[4 * w] = static_cast<int16_t>(16 * w % 320 + 1);
      view_tables().wonder_rects[4 * w + 1] = static_cast<int16_t>(16 * (16 * w / 320) + 1);
      view_tables().wonder_rects[4 * w + 2] = 15;
      view_tables().wonder_rects[4 * w + 3] = 15;
    }
    restart(0);
  }
  void restart(int32_t index) {
    start(index);
    e()->cityview.readers.table_word = view_table_word;
    dos_cityview_set_observer(e(), city_record_step, nullptr);
    city_steps().clear();
  }
  DosCityViewState& view() { return e()->cityview.state; }
  DosSequencePlayer* player() { return &e()->cityview.player; }
  static FarPtr grid_at() { return vm_far(kVmDataSelector, kCityArgs - 6 - 272); }
  static void put_grid(const std::array<int8_t, 228>& grid) {
    for (uint32_t i = 0; i < 228; ++i) vm_write8(vm_far(kVmDataSelector, kCityArgs - 278 + i), static_cast<uint8_t>(grid[i]));
  }
  static std::array<int8_t, 228> open_grid() {
    std::array<int8_t, 228> g;
    g.fill(15);
    return g;
  }
  static void put_text(const char* text) {
    for (uint32_t i = 0;; ++i) {
      vm_write8(vm_far(kVmDataSelector, kViewText + i), static_cast<uint8_t>(text[i]));
      if (text[i] == 0) break;
    }
  }
  // ShowCityView entered for the city and mode, its dialog created, the picture finished.
  void show(uint16_t city, int16_t mode, uint64_t time = 1000, uint16_t handle = 0x500) {
    call(kHookShowCityView, 1, kViewAtCaller, {city, static_cast<uint16_t>(mode)}, time);
    call(kHookGR_DialogOpen, 1, kViewAtDialog, {}, time);
    window(kWinEvDialogCreated, handle, 148, time);
    call(kHookGR_DialogOpen, 2, kViewAtDialog, {}, time);
  }
  void finish_picture(uint64_t time = 1000) { call(kHookCopyPortToWindow, 1, kViewAtShow, {}, time); }
  void leave(uint64_t time) { call(kHookShowCityView, 2, kViewAtCaller, {}, time); }
  uint64_t frame_time(uint32_t frame) { return dos_seq_frame_time(player(), frame); }
  void advance(uint64_t time) { dos_engine_frame(e(), time); }
  std::vector<std::string> names_from(size_t first) const {
    std::vector<std::string> n = step_names();
    return std::vector<std::string>(n.begin() + static_cast<std::ptrdiff_t>(std::min(first, n.size())), n.end());
  }
  const CityStep* find_step(const std::string& name, size_t nth = 0) const {
    for (const CityStep& s : city_steps())
      if (s.name == name && nth-- == 0) return &s;
    return nullptr;
  }
  static const DosPicture* picture(int32_t n) { return dos_data_picture(n); }
  static uint8_t picture_pixel(int32_t n, int32_t x, int32_t y) {
    const DosPicture* p = picture(n);
    return p->pixels[y * p->width + x];
  }
  DosSurface* page1() { return &dos_front_screen(e())->pages[1]; }

  // The PC-98 set open for the rest of the test.
  void load_pc98() {
    static Pc98Edition edition;
    edition = pc98_edition();
    ASSERT_EQ(dos_pc98_load(pc98_edition_read, &edition, nullptr), 1);
    pc98_open_ = true;
  }
  void TearDown() override {
    if (pc98_open_) dos_pc98_close();
    pc98_open_ = false;
    DosCityTest::TearDown();
  }
  // A composed mode -2 view of city 5 that stays, after ShowCityView, as an animation's backdrop;
  // the time after it.
  uint64_t backdrop() {
    world->city(5, 30, 20, 1, 3);
    put_grid(open_grid());
    show(5, -2, 0);
    finish_picture(0);
    for (uint32_t f = 1; f <= 40; ++f) advance(frame_time(f));
    leave(frame_time(41));
    return frame_time(42);
  }
  // ShowCityFoundedAnimation entered for the city with its dialog created.
  void found(uint16_t city, uint16_t handle = 0x600, uint64_t time = 0) {
    call(kHookShowCityFoundedAnimation, 1, kViewAtCaller, {city}, time);
    call(kHookGR_DialogOpen, 1, kViewAtFoundDialog, {}, time);
    window(kWinEvDialogCreated, handle, 148, time);
  }

 private:
  bool pc98_open_ = false;
};
