// The report module's test fixtures: a game world, the synthetic DOS data set, one engine
// instance with a recording step observer, the report opened through the game's own calls, and a
// port bitmap of the cache held by the module.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dos/draw/dos_bitmaps.h"
#include "dos/reports/dos_report.h"
#include "dos/reports/dos_reports.h"
#include "formats/dos/dosfmt_picture.h"
#include "present/probe_tables.h"
#include "support/dos_modules_double.h"
#include "tests/dos/dos_city_fixture.h"

namespace {

constexpr uint32_t kRepAtKind = 0x10100000, kRepAtFrame = 0x10180010, kRepAtDialog = 0x10180058;

// A 160 x 60 picture whose pixel (x, y) is (x + 2y) % 32, with an EGA map of pairs for colours 0-19.
struct RepPicture {
  DosPicture picture{};
  std::vector<uint8_t> pixels = std::vector<uint8_t>(160 * 60);
  RepPicture() {
    for (int32_t y = 0; y < 60; ++y)
      for (int32_t x = 0; x < 160; ++x) pixels[y * 160 + x] = static_cast<uint8_t>((x + 2 * y) % 32);
    picture.width = 160;
    picture.height = 60;
    picture.pixels = pixels.data();
    picture.ega_map_seen = 1;
    picture.ega_first = 0;
    picture.ega_last = 19;
    for (int32_t c = 0; c < 20; ++c) picture.ega_map[c] = static_cast<uint8_t>((c % 16) << 4 | (15 - c % 16));
  }
};
RepPicture* rep_picture = nullptr;
std::vector<int32_t> rep_pictures_asked;
inline const DosPicture* rep_test_picture(int32_t n) {
  rep_pictures_asked.push_back(n);
  return &rep_picture->picture;
}

class DosReportModule : public DosCityTest {
 protected:
  void SetUp() override {
    DosCityTest::SetUp();
    observe();
  }
  void restart(int32_t index) {
    start(index);
    observe();
  }
  void observe() { dos_report_set_observer(e(), city_record_step, nullptr); }
  DosReportState& st() { return e()->report.state; }

  // The kind's function entered, the report frame opened with the colour, its dialog created.
  void open_report(uint16_t hook, uint16_t colour = 2, uint16_t handle = 0x500, uint64_t time = 1000) {
    call(hook, 1, kRepAtKind, {}, time);
    call(kHookOpenReportScreenWithHeader, 1, kRepAtFrame, {0, 0, colour}, time);
    call(71, 1, kRepAtDialog, {}, time);
    window(kWinEvDialogCreated, handle, 148, time);
    call(71, 2, kRepAtDialog, {}, time);
  }
  const DosBitmapProvider* provider() {
    const int32_t slot = dos_bitmaps_provider_slot(e(), "report", 0);
    return slot < 0 ? nullptr : &e()->bitmaps.providers[slot];
  }
  // A bitmap-cache entry of the module's, at DOS size w x h.
  using Entry = DosTestBitmapEntry;
  std::vector<CityStep> steps_named(const char* name) const {
    std::vector<CityStep> out;
    for (const CityStep& s : city_steps())
      if (s.name == name) out.push_back(s);
    return out;
  }
};
constexpr uint16_t kRowsPortBitmap = 0x777;

// A shown report whose port (record at kCityPort1, bitmap kRowsPortBitmap) is a 320 x 200 entry of
// the cache held by the module.
class DosReportRows : public DosReportModule {
 protected:
  DosBitmapEntry* open_with_port(uint16_t hook) {
    open_report(hook);
    port = port_record(kCityPort1, kRowsPortBitmap);
    call(91, 1, 0x1018010D, {lo(port), hi(port)});
    call(91, 2, 0x1018010D);
    const int32_t slot = dos_bitmaps_provider_slot(e(), "report", 0);
    return dos_bitmap_create(e(), kDosBitmapKindBitmap, kRowsPortBitmap, 0, 1, 320, 200, 512, 320,
                             static_cast<uint8_t>(slot + 1), &e()->report.port_marker);
  }
  void tile(uint32_t at, uint16_t shape, int16_t x) {
    call(167, 1, at, {shape, lo(port), hi(port), static_cast<uint16_t>(x)});
  }
  // The text as a game string in DGROUP at FB00.
  static uint32_t game_string(const char* text) {
    const uint32_t at = vm_far(kVmDataSelector, 0xFB00);
    for (size_t i = 0; i <= std::strlen(text); ++i) vm_write8(at + static_cast<uint32_t>(i), static_cast<uint8_t>(text[i]));
    return at;
  }
  static void city_size(uint16_t city, uint8_t size) { vm_write8(gg::g_cities.base() + 28 * city + 7, size); }
  uint32_t port = 0;
};


}  // namespace
