// The fixture of the city view's and the event animations' tests: the story dialog of the GR dialogs'
// fixture, synthetic pictures 144 and 3333 to 3347 whose pixels tell the picture and the place they
// came from, a city on an island, the wonder tables, and a ProbeListener that notes every tile drawn
// (with the tile's own pixels, read as it is drawn), every copy to a window, picture read, caption and
// cursor. A wait for a key or click is answered with a character as soon as its flush has run.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/game_globals.h"
#include "game/gr/gr_ports.h"
#include "game/scenes/scenes_city_view.h"
#include "game/scenes/scenes_events.h"
#include "machine/runtime/rt_dgroup.h"
#include "shell_dialog_fixture.h"
#include "support/rsc_writer.h"
#include "w16/kernel/w16_clock.h"
#include "w16/user/w16_user_defs.h"

struct ViewRect {
  int32_t left, top, right, bottom;
};

class CityViewTest : public ShellDialogTest {
 protected:
  static constexpr uint16_t kCity = 0, kOwner = 1, kCityX = 12, kCityY = 21;
  static constexpr uint32_t kDrawTileToPortPixels = 0x11A815CE, kDrawTile = 0x11A80CB1, kTileExtract = 0x11A805C7;
  static constexpr uint32_t kCopyPortToWindow = 0x10D00854, kGrPicRead = 0x10B8079D, kSetGameCursor = 0x1098096C;
  static constexpr uint32_t kCaptionText = 0x10D80400, kIsKeyPending = 0x11E802FB, kFlushInputEvents = 0x11F04EA0;
  static constexpr uint32_t kWaitFlushReturn = 0x10380C3D;

  // What a picture's pixel (x, y) holds before GR_PicRead places it (the port holds first + 10 + it).
  static constexpr uint8_t kKeyValue = 161 - 72 - 10;
  // Each picture its own band of colours with a pattern of the place; the explosion's and the
  // founding figures' pixels tell the frame, the citizens' the figure.
  static uint8_t encode(uint16_t picture, int32_t x, int32_t y) {
    if (picture == 144) return static_cast<uint8_t>(1 + x / 90 + 7 * (y / 90));
    if (picture == 3347) return static_cast<uint8_t>(1 + y / 31);
    if (picture == 3339) return static_cast<uint8_t>(1 + x / 56 * 5 + (x + 3 * y) % 4);
    if (picture >= 3340) return static_cast<uint8_t>(1 + (picture - 3340) * 6 + (x + 3 * y) % 6);
    if (picture == 3333) return static_cast<uint8_t>(1 + (x / 4 + y / 4) % 4);
    // Buildings, wonders and houses are smaller figures in key-coloured cells (value 79 is the key 161).
    const bool building = picture == 3335 || picture == 3336, house = picture == 3337, wonder = picture == 3334;
    if (building && ((x - 1) % 80 < 24 || (x - 1) % 80 > 56 || (y - 1) % 80 < 44)) return kKeyValue;
    if (house && ((x % 51) < 14 || (x % 51) > 38 || (y % 51) < 26)) return kKeyValue;
    if (wonder && ((x % 45) < 8 || (y % 60) < 12)) return kKeyValue;
    return static_cast<uint8_t>((picture - 3333) * 10 + (x + 3 * y) % 8);
  }
  // The colour of a pixel value; the view shows the ground's colours for every tile.
  static void colour(uint16_t first, uint32_t c, std::vector<uint8_t>& rgb) {
    uint32_t r = 0, g = 0, b = 0;
    if (first == 168) {
      r = 40 + c * 3, g = 60 + c * 2, b = 200;
    } else if (c < 10) {
      r = 40 + 12 * c, g = 110 + 12 * c, b = 40;
    } else if (c < 20) {
      r = 230, g = 170 + 5 * (c - 10), b = 30;
    } else if (c < 40) {
      r = 150 + 5 * (c - 20), g = 50, b = c < 30 ? 40 : 160;
    } else if (c < 50) {
      r = g = b = 190 + 5 * (c - 40);
    } else {
      r = g = b = 50 + 8 * (c - 50);
    }
    for (uint32_t v : {r, g, b}) rgb.push_back(static_cast<uint8_t>(v));
  }
  static uint16_t first_colour(uint16_t picture) { return picture == 3333 || (picture >= 3334 && picture <= 3338) || picture == 144 ? 72 : 168; }
  static uint8_t port_pixel(uint16_t picture, int32_t x, int32_t y) {
    return static_cast<uint8_t>(first_colour(picture) + 10 + encode(picture, x, y));
  }
  struct Size {
    uint16_t picture, width, height;
  };
  static const std::vector<Size>& sizes() {
    static const std::vector<Size> s = {{144, 630, 360},  {3333, 512, 320}, {3334, 320, 240}, {3335, 480, 320},
                                        {3336, 480, 320}, {3337, 512, 102}, {3338, 308, 52},  {3339, 505, 199},
                                        {3340, 510, 381}, {3341, 510, 381}, {3342, 512, 369}, {3343, 511, 384},
                                        {3344, 511, 357}, {3345, 511, 382}, {3346, 511, 379}, {3347, 76, 122}};
    return s;
  }
  // Three resource files (each within the reader's limit): the view's, and the animations' in two.
  static const std::vector<std::vector<uint8_t>>& picture_files() {
    static const std::vector<std::vector<uint8_t>> all = [] {
      std::vector<MacrscWriterRes> out[3];
      for (const Size& s : sizes()) {
        RscPicture p;
        p.width = s.width;
        p.height = s.height;
        for (uint32_t c = 0; c < 64; ++c) colour(first_colour(s.picture), c, p.rgb);
        for (int32_t y = 0; y < s.height; ++y)
          for (int32_t x = 0; x < s.width; ++x) p.pixels.push_back(encode(s.picture, x, y));
        out[s.picture < 3340 || s.picture == 3347 ? 0 : s.picture < 3344 ? 1 : 2].push_back(
            rsc_picture(static_cast<int16_t>(s.picture), p));
      }
      std::vector<std::vector<uint8_t>> files;
      for (const auto& f : out) files.push_back(macrsc_writer_build(f).bytes);
      return files;
    }();
    return all;
  }

  void SetUp() override {
    ShellDialogTest::SetUp();
    vm_write_bytes(gg_addr(gg::g_szQrPcResType), "QrPc", 5);
    reopen_files(picture_files());
    gg_write32(gg::g_pScreenPort, 0, gg_addr(gg::g_screenPort));
    for (uint32_t f : {1u, 5u, 8u}) gg_write16(gg::g_qorFonts, f, font_);
    vm_write16(vm_far_add(gg_addr(gg::g_screenPort), 16), 1);
    world().island({"000", "000", "000"}, kCityX - 1, kCityY - 1);
    world().human(kOwner);
    world().city(kCity, kCityX, kCityY, kOwner, 6);
    name("HoWoX");
    gg_write16(gg::g_qorTechCount, kOwner, 20);
    for (uint32_t w = 0; w < 22; ++w) gg_write16(gg::g_wonderCities, w, 0xFFFF);
    // The view's rectangles as the game data holds them (inclusive; entry 1's right above 300).
    for (uint16_t w = 1; w < 22; ++w) {
      const int16_t left = static_cast<int16_t>(w == 1 ? 280 : w == 3 ? 5 : 12 * w), top = w == 15 ? 60 : 10;
      view_rect(w, left, top, static_cast<int16_t>(left + 29), static_cast<int16_t>(top + 34 + w));
      sheet_rect(w, static_cast<int16_t>((w % 7) * 45), static_cast<int16_t>((w / 7) * 60),
                 static_cast<int16_t>((w % 7) * 45 + 39), static_cast<int16_t>((w / 7) * 60 + 49));
    }
    const int16_t xs[4] = {0, 60, 120, 180}, ys[4] = {0, 4, 8, 12};
    for (uint32_t i = 0; i < 4; ++i) {
      gg_write16(gg::g_cityAnimFigureXOffsets, i, static_cast<uint16_t>(xs[i]));
      gg_write16(gg::g_cityAnimFigureYOffsets, i, static_cast<uint16_t>(ys[i]));
    }
    vm_write_bytes(gg_addr(gg::g_strYearEraNegative), " BC", 4);
    vm_write_bytes(gg_addr(gg::g_strYearEraPositive), " AD", 4);
    vm_write_bytes(gg_addr(gg::g_strFoundedCaptionMiddle), " founded ", 10);
    vm_write_bytes(gg_addr(gg::g_strFoundedCaptionEnd), ".", 2);
    gg_write16(gg::g_gameYear, 0, static_cast<uint16_t>(-3000));
    vm_write8(gg_addr(gg::g_messageText), 0);
    ASSERT_EQ(probe_add_listener(ProbeListener{nullptr, &CityViewTest::on_call, this}), 0);
  }

  static void name(const char* text) {
    vm_write_bytes(gg_addr(gg::g_cityNames, kCity), text, static_cast<uint32_t>(std::string(text).size() + 1));
  }
  static void view_rect(uint16_t w, int16_t l, int16_t t, int16_t r, int16_t b) { rect_at(gg_addr(gg::g_wonderViewRects, w), l, t, r, b); }
  static void sheet_rect(uint16_t w, int16_t l, int16_t t, int16_t r, int16_t b) { rect_at(gg_addr(gg::g_wonderSheetRects, w), l, t, r, b); }
  static void rect_at(FarPtr p, int16_t l, int16_t t, int16_t r, int16_t b) {
    const int16_t v[4] = {l, t, r, b};
    for (uint32_t i = 0; i < 4; ++i) vm_write16(vm_far_add(p, 2 * i), static_cast<uint16_t>(v[i]));
  }
  static void improvements(uint32_t bits) { city_record(kCity).set_improvements(bits); }
  static void give_advance(uint16_t nation, uint16_t advance) {
    const uint32_t word = nation * 5u + advance / 16u;
    gg_write16(gg::g_qorKnownAdvances, word, gg_read16(gg::g_qorKnownAdvances, word) | 1u << (advance % 16));
  }
  static uint32_t seed() { return vm_read32(vm_far(kVmDataSelector, kRtRandSeedOffset)); }
  // rand calls that take the seed from `before` to `after` (at most `limit`; -1 when not reached).
  static int32_t draws_between(uint32_t before, uint32_t after, int32_t limit = 5000) {
    for (int32_t n = 0; n <= limit; ++n) {
      if (before == after) return n;
      before = before * 0x015A4E35u + 1u;
    }
    return -1;
  }

  // One tile drawn: the tile, where, and its size and first pixel as it was drawn.
  struct Drawn {
    uint32_t callee;
    uint16_t tile;
    FarPtr port;
    int16_t x, y;
    uint16_t key, width, height;
    uint8_t first;
    uint64_t us;
  };
  struct Copy {
    FarPtr port, window;
    int16_t left, top, right, bottom;
    uint64_t us;
  };
  struct Caption {
    std::string text;
    int16_t x, y;
    uint16_t colour, font;
  };
  static uint16_t arg16(const CallEvent& e, uint32_t offset) { return static_cast<uint16_t>(vm_read16(vm_far(kVmDataSelector, e.args + offset))); }
  static FarPtr arg32(const CallEvent& e, uint32_t offset) { return vm_read32(vm_far(kVmDataSelector, e.args + offset)); }
  static int16_t word_at(FarPtr p, uint32_t i) { return static_cast<int16_t>(vm_read16(vm_far_add(p, 2 * i))); }

  static void on_call(void* context, const CallEvent& e) {
    auto* self = static_cast<CityViewTest*>(context);
    self->hooks_.push_back(static_cast<uint32_t>(e.hook) << 8 | e.phase);
    if (e.site >= 0 && e.phase == 1) self->sites_.push_back(e.site);
    if (e.phase == 1 && (e.callee == kDrawTileToPortPixels || e.callee == kDrawTile)) {
      Drawn d{e.callee, arg16(e, 0), arg32(e, 2), static_cast<int16_t>(arg16(e, 6)), static_cast<int16_t>(arg16(e, 8)),
              arg16(e, 10), 0, 0, 0, e.virtual_us};
      if (d.tile != 0) {
        const FarPtr t = GlobalLock(d.tile);
        d.width = static_cast<uint16_t>(vm_read16(t));
        d.height = static_cast<uint16_t>(vm_read16(vm_far_add(t, 2)));
        d.first = static_cast<uint8_t>(vm_read8(vm_far_add(t, 4)));
        GlobalUnlock(d.tile);
      }
      self->drawn_.push_back(d);
    }
    if (e.phase == 1 && e.callee == kCopyPortToWindow) {
      const FarPtr r = arg32(e, 12);
      self->copies_.push_back(Copy{arg32(e, 0), arg32(e, 4), word_at(r, 0), word_at(r, 1), word_at(r, 2), word_at(r, 3), e.virtual_us});
    }
    if (e.phase == 1 && e.callee == kGrPicRead) self->pictures_read_.push_back(arg16(e, 0));
    if (e.phase == 1 && e.callee == kSetGameCursor) self->cursors_.push_back(arg16(e, 0));
    if (e.phase == 1 && e.callee == kIsKeyPending) {
      self->key_tests_.push_back(e.virtual_us);
      if (static_cast<int32_t>(self->key_tests_.size()) == self->stall_at_ + 1) w16_advance_clock(1000000);
    }
    if (e.phase == 1 && e.callee == kTileExtract) {
      const FarPtr r = arg32(e, 4);
      self->cuts_.push_back({word_at(r, 0), word_at(r, 1), word_at(r, 2), word_at(r, 3)});
    }
    if (e.phase == 1 && e.callee == kCaptionText) {
      const uint16_t font = static_cast<uint16_t>(vm_read16(vm_far_add(gg_read32(gg::g_pScreenPort), 16)));
      self->captions_.push_back(Caption{read_text(arg32(e, 0)), static_cast<int16_t>(arg16(e, 4)),
                                        static_cast<int16_t>(arg16(e, 6)), arg16(e, 8), font});
    }
    if (e.phase == 2 && e.callee == kFlushInputEvents) {
      ++self->flushes_;
      if (e.return_address == kWaitFlushReturn) {
        const FarPtr dialog = gg_read32(gg::g_currentDialogPort);
        w16_queue_post(dialog != 0 ? static_cast<uint16_t>(vm_read16(dialog)) : 0, kWmChar, 'x', 0, 0, 0);
      }
      if (self->key_after_flush_ == self->flushes_) gg_set_word(gg::g_keyQueueCount, 1);
    }
  }

  void forget() {
    hooks_.clear();
    sites_.clear();
    drawn_.clear();
    copies_.clear();
    pictures_read_.clear();
    cursors_.clear();
    key_tests_.clear();
    cuts_.clear();
    captions_.clear();
    flushes_ = 0;
  }
  // The tiles drawn with the view's key, by the table that holds them: "road 3", "house 7", ...
  static std::string tile_name(uint16_t tile) {
    struct Table {
      const GameGlobal* g;
      const char* name;
      uint32_t count;
    };
    for (const Table& t : {Table{&gg::g_cityViewRoadTiles, "road", 16}, Table{&gg::g_cityViewHouseTiles, "house", 20},
                           Table{&gg::g_cityViewBuildingTiles, "building", 23}, Table{&gg::g_cityViewWonderTiles, "wonder", 22}})
      for (uint32_t i = 0; i < t.count; ++i)
        if (tile != 0 && gg_read16(*t.g, i) == tile) return std::string(t.name) + " " + std::to_string(i);
    return "?";
  }
  // ShowCityView as its callers call it.
  void show(int16_t mode) {
    forget();
    call_(ShowCityView, VM_FN(ShowCityView), w(kCity), w(mode));
  }
  // Closes a view left open in mode -2.
  void close_view() {
    call_(GR_PortClose, VM_FN(GR_PortClose), Dword{gg_addr(gg::g_cityViewPort)});
    call_(GR_DialogClose, VM_FN(GR_DialogClose), Dword{gg_read32(gg::g_cityViewDialog)});
    gg_write32(gg::g_cityViewDialog, 0, 0);
  }
  static uint32_t ticks(uint64_t us) { return static_cast<uint32_t>(us / 1000 * 60 / 1000); }

  std::vector<uint32_t> hooks_;  // hook << 8 | phase, every watched event
  std::vector<int16_t> sites_;   // the watched call sites entered
  std::vector<Drawn> drawn_;
  std::vector<Copy> copies_;
  std::vector<uint16_t> pictures_read_, cursors_;
  std::vector<uint64_t> key_tests_;
  std::vector<std::vector<int16_t>> cuts_;
  std::vector<Caption> captions_;
  int32_t flushes_ = 0, key_after_flush_ = -1;
  int32_t stall_at_ = -1;  // the frame after whose input test the clock jumps a second
};
