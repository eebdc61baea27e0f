// The palace's tests: the city screen's fixture (a game world in the machine, the synthetic DOS data
// set with its palace pictures and tables coded by position, one instance reset) with the palace's
// step reports recorded, the call's result in AX served by the test, the PC-98 set opened on demand,
// and helpers for sections and for the palace's probes.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "dos/city/dos_city.h"
#include "dos/city/dos_palace.h"
#include "dos/draw/dos_pc98_set.h"
#include "formats/dos/dosfmt_pc98.h"
#include "formats/dos/dosfmt_picture.h"
#include "present/probe_tables.h"
#include "tests/dos/dos_city_fixture.h"

inline constexpr uint32_t kPalAtArrival = 0x11D806BB, kPalAtFirstView = 0x11580054, kPalAtReveal = 0x115808A5,
                          kPalAtOpening = 0x1158004A, kPalAtWaitSection = 0x11580266,
                          kPalAtWaitVariant = 0x11580838, kPalAtLabel = 0x1158016A, kPalAtPrompt = 0x115800A2,
                          kPalAtViewDialog = 0x115809B9, kPalAtViewPort = 0x11580A2C;

inline uint32_t& palace_ax() {
  static uint32_t ax = 0;
  return ax;
}
inline uint32_t palace_test_ax() { return palace_ax(); }

// Sections 1-7 not built, the brushes and backdrop 0, all variants 0; then the given levels.
inline DosPalaceSections palace_sections(std::initializer_list<std::pair<int32_t, int32_t>> levels = {},
                                         std::initializer_list<std::pair<int32_t, int32_t>> variants = {}) {
  DosPalaceSections s{};
  for (int32_t i = 0; i < 12; ++i) s.level[i] = i >= 9 ? 0 : -1;
  for (const auto& [n, v] : levels) s.level[n] = static_cast<int16_t>(v);
  for (const auto& [n, v] : variants) s.variant[n] = static_cast<int16_t>(v);
  return s;
}

// A page for a golden: the VGA look's 256 colours each of its own tint (its palette comes from the
// pictures' chunks), the 16-colour looks through the drawing tests' fixed colours.
inline std::vector<uint32_t> palace_picture(const DosScreen* screen, int32_t n) {
  const DosSurface* s = &screen->pages[n];
  std::vector<uint32_t> out = dos_draw_test_picture(s);
  if (!screen->vga) return out;
  for (int32_t y = 0; y < s->height; ++y)
    for (int32_t x = 0; x < s->width; ++x) {
      const uint32_t i = s->pixels[y * s->pitch + x];
      out[y * s->width + x] = i == 0 ? 0 : ((i * 67) & 255) << 16 | ((i * 151 + 40) & 255) << 8 | ((i * 29 + 90) & 255);
    }
  return out;
}

class DosPalaceTest : public DosCityTest {
 protected:
  void SetUp() override {
    DosCityTest::SetUp();
    begin(0);
  }
  void TearDown() override {
    if (pc98_open_) dos_pc98_close();
    pc98_open_ = false;
    DosCityTest::TearDown();
  }
  void begin(int32_t index) {
    if (index == 2 && !pc98_open_) {
      edition_ = pc98_edition();
      ASSERT_EQ(dos_pc98_load(pc98_edition_read, &edition_, nullptr), 1);
      pc98_open_ = true;
    }
    start(index);
    e()->palace_source.ax = palace_test_ax;
    dos_palace_set_observer(e(), city_record_step, nullptr);
    city_steps().clear();
  }
  void sections(const DosPalaceSections& s) {
    std::array<int16_t, 12> levels{}, variants{};
    for (int32_t i = 0; i < 12; ++i) levels[i] = s.level[i], variants[i] = s.variant[i];
    world->palace(levels, variants);
  }
  DosScreen* front() { return dos_front_screen(e()); }
  DosSurface* page(int32_t n) { return &front()->pages[n]; }
  uint8_t pixel(int32_t n, int32_t x, int32_t y) { return dos_surface_get_pixel(page(n), x, y); }
  // The pixel a picture of the palace kind gives at a source point, as the screen shows it.
  uint8_t shown(int32_t kind, int32_t sx, int32_t sy, int32_t parity) {
    const uint8_t v = dos_palace_picture_pixel(kind, sx, sy);
    if (front()->vga) return v;
    if (kind >= 9 && kind <= 14) {
      const uint8_t pair = dos_palace_ega_pair(v);
      return static_cast<uint8_t>((sx + sy + parity) % 2 == 0 ? pair >> 4 : pair & 15);
    }
    return static_cast<uint8_t>(v & 15);
  }
  // Pixels of page n that differ from the picture's rectangle drawn at (x, y), colour 0 clear.
  int32_t piece_misses(int32_t n, int32_t kind, const DosPieceRect& r, int32_t x, int32_t y, int32_t parity = 0) {
    int32_t misses = 0, drawn = 0;
    for (int32_t i = 0; i < r.h; ++i)
      for (int32_t k = 0; k < r.w; ++k) {
        if (x + k < 0 || x + k >= 320 || y + i < 0 || y + i >= 200) continue;
        if (dos_palace_picture_pixel(kind, r.x + k, r.y + i) == 0) continue;
        drawn += 1;
        misses += pixel(n, x + k, y + i) != shown(kind, r.x + k, r.y + i, parity) ? 1 : 0;
      }
    return drawn == 0 ? -1 : misses;
  }
  const DosPalaceVisit& pv() { return e()->palace.visit; }
  std::vector<std::string> marks() const {
    std::vector<std::string> out;
    for (const CityStep& s : city_steps()) out.push_back(s.mark);
    return out;
  }
  const CityStep* step_named(const std::string& name) const {
    for (const CityStep& s : city_steps())
      if (s.name == name) return &s;
    return nullptr;
  }
  // The improvement up to the wait for the section: started, the opening text, the first view with
  // its window 0x400 and port bitmap 0x2C4, the prompt.
  void to_section_wait(uint64_t time = 1000) {
    call(kHookRunPalaceImprovement, 1, 0x10000020, {}, time);
    call(kHookShowTextDialog, 1, kPalAtOpening, {}, time);
    window(kWinEvDialogCreated, 0x3F0, 136, time);
    call(kHookShowTextDialog, 2, kPalAtOpening, {}, time);
    call(kHookOpenPalaceView, 1, kPalAtFirstView, {}, time);
    call(kHookGR_DialogOpen, 1, kPalAtViewDialog, {}, time);
    window(kWinEvDialogCreated, 0x400, 148, time);
    call(kHookGR_DialogOpen, 2, kPalAtViewDialog, {}, time);
    vm_write16(gg::g_palacePort.base() + 26, 0x2C4);
    call(kHookGR_PortOpen, 2, kPalAtViewPort, {}, time);
    call(kHookOpenPalaceView, 2, kPalAtFirstView, {}, time);
    call(kHookDrawCenteredShadowedScreenText, 1, kPalAtPrompt, {}, time);
    call(kHookWaitForKeyOrClick, 1, kPalAtWaitSection, {}, time);
  }
  void key_exit(uint32_t at, uint32_t key, uint64_t time = 2000) {
    world->click(0, 0, 0);
    palace_ax() = key;
    call(kHookWaitForKeyOrClick, 2, at, {}, time);
  }
  void click_exit(uint32_t at, int16_t x, int16_t y, uint64_t time = 2000) {
    world->click(1, x, y);
    palace_ax() = 0;
    call(kHookWaitForKeyOrClick, 2, at, {}, time);
  }

  Pc98Edition edition_;
  bool pc98_open_ = false;
};
