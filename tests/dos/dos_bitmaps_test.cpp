// The bitmap cache's entries: the unit conversions, getting entries through providers or as
// plain entries, their lives through window and bitmap events (the bitmap swap of a port's
// conversion), the providers' table, the reset, callbacks that call the cache again, and the top
// replica window on the VGA and PC-98 front screens.
#include <gtest/gtest.h>

#include "dos_bitmaps_fixture.h"
#include "present/probe_tables.h"
#include "w16/gdi/w16_bitmap.h"
#include "w16/gdi/w16_dc.h"
#include "w16/gdi/w16_gdi.h"

namespace {

bool dos_bm_same(const Rect& a, const Rect& b) { return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1; }

}  // namespace

TEST(DosBitmapUnits, ConversionsRoundAsTheDosScreenDoes) {
  const int32_t sizes[][2] = {{0, 1}, {1, 1}, {2, 2}, {16, 10}, {320, 200}, {512, 320}, {-40, 1}};
  for (const auto& s : sizes) EXPECT_EQ(dos_size_to_dos(s[0]), s[1]) << s[0];
  struct Case {
    int32_t units, l, t, r, b;
    Rect want;
  };
  const Case rects[] = {
      {1, 1, 1, 17, 17, {1, 1, 11, 11}},
      {3, -3, -3, 5, 5, {-2, -2, 3, 3}},
      {1, 0, 0, 512, 320, {0, 0, 320, 200}},
      {2, -3, 4, 5, 9, {-3, 4, 5, 9}},
  };
  for (const Case& c : rects) {
    Rect out{};
    EXPECT_TRUE(dos_bm_same(*dos_rect_to_dos(&out, c.units, c.l, c.t, c.r, c.b), c.want)) << c.units << " " << c.l;
  }
  // Host to DOS floors (also below 0); DOS to host takes the first host coordinate of the pixel.
  const int32_t coords[][4] = {{1, 16, 10, 25}, {1, -1, -1, -2}, {1, 511, 319, 510}, {3, -3, -2, -4}, {2, 7, 7, 7}};
  for (const auto& c : coords) {
    EXPECT_EQ(dos_coord_to_dos(c[0], c[1]), c[2]) << c[0] << " " << c[1];
    EXPECT_EQ(dos_coord_from_dos(c[0], c[2] + (c[0] == 1 && c[1] == 16 ? 6 : 0)), c[3]) << c[0] << " " << c[2];
  }
  int32_t w = 0, h = 0;
  dos_bitmap_dos_size(3, 5, 0, &w, &h);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 1);
  dos_bitmap_dos_size(2, 0, 9, &w, &h);
  EXPECT_EQ(w, 1);
  EXPECT_EQ(h, 9);
}

TEST_F(DosBitmapsTest, ProvidersClaimInSlotOrderAndAnEntryIsMadeOnce) {
  DosBmProvider &refuser = prov[0], &claimer = prov[1];
  refuser.claim_answer = 0;
  claimer.claim = DosBitmapClaim{1, 40, 30, 0};
  ASSERT_EQ(add("city", &refuser), 0);
  ASSERT_EQ(add("report", &claimer), 0);
  bitmap_event(kCoreBitmapCreated, 0x51, 64, 48);
  DosBitmapEntry* entry = get(1, 0x51);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(refuser.take(), std::vector<std::string>{"claim 1:81:0 64x48"});
  EXPECT_EQ(claimer.take(), std::vector<std::string>{"claim 1:81:0 64x48"});
  EXPECT_EQ(entry->provider, 2);
  EXPECT_EQ(dos_bitmap_data(e_, entry), &claimer);
  EXPECT_EQ(entry->own.width, 40);
  EXPECT_EQ(entry->own.height, 30);
  EXPECT_EQ(entry->own.screen_colours, 1) << "variant 0 follows the default screen's colours";
  EXPECT_EQ(get(1, 0x51), entry);
  EXPECT_TRUE(refuser.log.empty() && claimer.log.empty()) << "the second get asks no provider";

  // A negative answer ends the search: no later provider, no plain entry.
  refuser.claim_answer = -1;
  const uint16_t dlg = dialog(130, 64, 80, 512, 320);
  EXPECT_EQ(get(2, dlg), nullptr);
  EXPECT_EQ(refuser.take().size(), 1u);
  EXPECT_TRUE(claimer.log.empty());
  EXPECT_EQ(live(), 1);
}

TEST_F(DosBitmapsTest, ClaimedSizesScalesAndVariants) {
  DosBmProvider& p = prov[0];
  ASSERT_EQ(add("pmap", &p, 0xFF), 0);
  struct Case {
    uint8_t units, scale;
    int32_t width, height, scale_out;
  };
  // The surface-scale flag doubles a units-1 surface only.
  const Case cases[] = {{1, 2, 200, 100, 2}, {2, 2, 100, 50, 1}, {3, 2, 100, 50, 1}, {1, 0, 100, 50, 1}};
  uint16_t handle = 0x60;
  for (const Case& c : cases) {
    p.claim = DosBitmapClaim{c.units, 100, 50, c.scale};
    DosBitmapEntry* entry = get(2, ++handle);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->own.width, c.width) << int{c.units} << "/" << int{c.scale};
    EXPECT_EQ(entry->own.height, c.height);
    EXPECT_EQ(dos_surface_scale(&entry->own), c.scale_out);
    EXPECT_EQ(entry->port_scale, c.units == 2 ? 2 : 1);
    EXPECT_EQ(entry->drawn_generation, entry->own.generation);
    DosPort port{};
    EXPECT_EQ(dos_bitmap_port(&port, entry)->scale, c.units == 2 || c.scale_out == 2 ? 2 : 1);
  }
  p.take();
  // Variants 0 to 7 have mask bits; above 7 nobody is asked (256 used to alias variant 0).
  p.claim = DosBitmapClaim{1, 8, 8, 0};
  DosBitmapEntry* v0 = get(2, 0x70, 0);
  DosBitmapEntry* v7 = get(2, 0x70, 7);
  ASSERT_NE(v0, nullptr);
  ASSERT_NE(v7, nullptr);
  EXPECT_EQ(dos_bitmap_variant(e_, v7), 7u);
  EXPECT_EQ(v7->own.screen_colours, 0);
  p.take();
  const int32_t before = live();
  for (uint32_t v : {8u, 32u, 256u, 0x10000u}) EXPECT_EQ(get(2, 0x70, v), nullptr) << v;
  EXPECT_TRUE(p.log.empty());
  EXPECT_EQ(live(), before);
  EXPECT_EQ(find(2, 0x70, 256), nullptr);
}

TEST_F(DosBitmapsTest, PlainEntriesForFollowedDialogsAndCopiedBitmaps) {
  const uint16_t followed = dialog(130, 64, 80, 512, 320);
  DosBitmapEntry* entry = get(2, followed);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->provider, 0);
  EXPECT_EQ(entry->units, 1);
  EXPECT_EQ(entry->own.width, 320);
  EXPECT_EQ(entry->own.height, 200);
  EXPECT_TRUE(host_rect_empty(&entry->own.dirty)) << "a plain window entry starts clean";
  for (uint16_t t : {145, 150, 0}) EXPECT_EQ(get(2, dialog(t, 0, 0, 100, 100)), nullptr) << t;
  EXPECT_EQ(get(2, 0x7777), nullptr) << "no window, no size";
  // Bitmaps get a plain entry only when asked to create one, and only with a known size.
  bitmap_event(kCoreBitmapCreated, 0x41, 33, 17);
  EXPECT_EQ(get(1, 0x41), nullptr);
  DosBitmapEntry* bitmap = get(1, 0x41, 0, 1);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->own.width, 21);
  EXPECT_EQ(bitmap->own.height, 11);
  EXPECT_EQ(get(1, 0x41, 1, 1), nullptr) << "plain entries are variant 0";
  bitmap_event(kCoreBitmapCreated, 0x42, 0xFFFF, 4);  // a width below 1 is no size
  EXPECT_EQ(get(1, 0x42, 0, 1), nullptr);
}

TEST_F(DosBitmapsTest, WindowEventsFollowTheWindows) {
  DosBmProvider& p = prov[0];
  p.claim = DosBitmapClaim{3, 10, 10, 0};
  ASSERT_EQ(add("city", &p, 3), 0);
  const uint16_t hwnd = window(0, 0, 100, 60);
  DosBitmapEntry* v0 = get(2, hwnd, 0);
  ASSERT_NE(v0, nullptr);
  ASSERT_NE(get(2, hwnd, 1), nullptr);
  p.take();
  // Moved without a size change: the entry is untouched.
  const int32_t generation = v0->own.generation;
  window_event(kWinEvMoved, hwnd, 0);
  EXPECT_EQ(find(2, hwnd), v0);
  EXPECT_EQ(v0->own.generation, generation);
  // Sized: both variants follow the window's current size.
  MoveWindow(hwnd, 0, 0, 41, 60, 0);
  window_event(kWinEvMoved, hwnd, 1);
  EXPECT_EQ(p.take(), (std::vector<std::string>{"resized " + std::to_string(hwnd) + " 41x60",
                                                "resized " + std::to_string(hwnd) + " 41x60"}));
  EXPECT_EQ(v0->own.width, 21);
  EXPECT_EQ(v0->own.height, 30);
  EXPECT_EQ(v0->host_width, 41);
  // Created anew (a reused handle) or destroyed: the entries go, with the released callback.
  window_event(kWinEvCreated, hwnd);
  EXPECT_EQ(find(2, hwnd, 0), nullptr);
  EXPECT_EQ(find(2, hwnd, 1), nullptr);
  EXPECT_EQ(p.take().size(), 2u);
  p.claim_answer = 0;
  const uint16_t dlg = dialog(142, 0, 0, 80, 80);
  ASSERT_NE(get(2, dlg), nullptr);
  window_event(kWinEvDestroyed, dlg);
  EXPECT_EQ(find(2, dlg), nullptr);
  EXPECT_EQ(get(2, dlg), nullptr) << "its dialog template is forgotten";
  EXPECT_EQ(live(), 0);
}

TEST_F(DosBitmapsTest, TablesFullOfEntriesAndProviders) {
  for (uint16_t h = 1; h <= 257; ++h) bitmap_event(kCoreBitmapCreated, h, 4, 4);
  for (uint16_t h = 1; h <= 256; ++h) ASSERT_NE(get(1, h, 0, 1), nullptr) << h;
  EXPECT_EQ(note(kBmNoteShadowFull), 0u);
  EXPECT_EQ(get(1, 257, 0, 1), nullptr);
  EXPECT_EQ(note(kBmNoteShadowFull), 1u);
  // A freed slot is taken again.
  bitmap_event(kCoreBitmapDeleted, 9);
  EXPECT_NE(get(1, 257, 0, 1), nullptr);

  DosBmProvider& p = prov[0];
  const char* names[] = {"city", "cityview", "palace", "report", "setup", "space", "replay", "aplay", "pmap", "lexo"};
  for (const char* n : names) ASSERT_EQ(add(n, &p), 0) << n;
  EXPECT_EQ(add("cityview", &p, 3), 0) << "a known name re-registers in its slot";
  EXPECT_EQ(cache()->providers[1].desc.variant_mask, 3);
  EXPECT_EQ(add("leader", &p), -1);
  EXPECT_EQ(note(kBmNoteMacroFull), 1u);
  // Names compare on 15 characters.
  EXPECT_EQ(dos_bitmaps_remove_provider(e_, "lexo"), 0);
  EXPECT_EQ(add("a_long_provider_name", &p), 0);
  EXPECT_EQ(dos_bitmaps_provider_slot(e_, "a_long_provider_other", 0), 9);
  EXPECT_EQ(dos_bitmaps_remove_provider(e_, "nobody"), -1);
}

class DosBitmapsSwapTest : public DosBitmapsTest {
 protected:
  // A GrPort at offset `port` of the test memory whose device context and bitmap are given, and
  // the argument block at `args` that points to it.
  static uint32_t port_call(uint16_t args, uint16_t port, uint16_t dc, uint16_t bitmap) {
    vm_write32(kBmMemory + args, kBmMemory + port);
    vm_write16(kBmMemory + port + 24, dc);
    vm_write16(kBmMemory + port + 26, bitmap);
    return kBmMemory + args;
  }
};

TEST_F(DosBitmapsSwapTest, ABitmapSwappedDuringAConversionKeepsItsEntries) {
  DosBmProvider& p = prov[0];
  ASSERT_EQ(add("replay", &p, 3), 0);
  const uint16_t dc = CreateCompatibleDC(0);
  const uint16_t first = CreateBitmap(64, 32, 1, 8, 0), second = CreateBitmap(64, 32, 1, 8, 0);
  ASSERT_NE(SelectObject(dc, first), 0);
  bitmap_event(kCoreBitmapCreated, first, 64, 32);
  DosBitmapEntry* v0 = get(1, first, 0);
  DosBitmapEntry* v1 = get(1, first, 1);
  ASSERT_TRUE(v0 && v1);
  call(kHookGR_PortDataToBitmap, 1, 0x10B80101, port_call(0x10, 0x100, dc, first));
  EXPECT_EQ(cache()->conversion_count, 1);
  // The game makes a new bitmap for the port and deletes the old one.
  ASSERT_NE(SelectObject(dc, second), 0);
  bitmap_event(kCoreBitmapCreated, second, 64, 32);
  bitmap_event(kCoreBitmapDeleted, first);
  EXPECT_EQ(find(1, first, 0), nullptr);
  EXPECT_EQ(find(1, second, 0), v0);
  EXPECT_EQ(find(1, second, 1), v1);
  EXPECT_EQ(v0->handle, second);
  EXPECT_EQ(cache()->conversions[0].bitmap, 0);
  call(kHookGR_PortDataToBitmap, 2, 0x10B80101);
  EXPECT_EQ(cache()->conversion_count, 0);
  EXPECT_EQ(p.take().size(), 2u) << "two claims, nothing released";

  // Four conversions fill the stack; a fifth is not recorded and its swap drops the entries.
  ASSERT_NE(SelectObject(dc, first), 0);
  bitmap_event(kCoreBitmapCreated, first, 64, 32);
  ASSERT_NE(get(1, first), nullptr);
  for (uint32_t i = 0; i < 4; ++i) call(kHookGR_PortDataToBitmap, 1, 0x10B80200 + i, port_call(0x20, 0x200, 0, 0));
  call(kHookGR_PortDataToBitmap, 1, 0x10B80300, port_call(0x30, 0x300, dc, first));
  EXPECT_EQ(note(kBmNoteBracketDeep), 1u);
  EXPECT_EQ(cache()->conversion_count, 4);
  ASSERT_NE(SelectObject(dc, second), 0);
  bitmap_event(kCoreBitmapDeleted, first);
  EXPECT_EQ(find(1, first), nullptr);
  EXPECT_EQ(find(1, second), v0) << "the earlier entry of the new handle stays";
  EXPECT_NE(std::find(p.log.begin(), p.log.end(), "released " + std::to_string(first)), p.log.end());
  // An exit pops its own record and everything above it; an unknown exit changes nothing.
  call(kHookGR_PortDataToBitmap, 2, 0x10B80999);
  EXPECT_EQ(cache()->conversion_count, 4);
  call(kHookGR_PortDataToBitmap, 2, 0x10B80201);
  EXPECT_EQ(cache()->conversion_count, 1);
  // An argument that cannot be read records a port of nothing.
  call(kHookGR_PortDataToBitmap, 1, 0x10B80400, 0xDEAD0000);
  EXPECT_EQ(cache()->conversion_count, 2);
  EXPECT_EQ(cache()->conversions[1].dc, 0);
  DeleteDC(dc);
}

TEST_F(DosBitmapsTest, RemovingAProviderEndsEveryOverlayAndFreesItsEntries) {
  DosBmProvider &city = prov[0], &other = prov[1];
  ASSERT_EQ(add("city", &city), 0);
  ASSERT_EQ(add("space", &other), 0);
  const uint16_t a = window(0, 0, 50, 50), b = window(0, 0, 60, 60);
  ASSERT_NE(get(2, a), nullptr);
  const DosProbeRule rules[] = {{5, 0, kDosRuleMark, 0, nullptr, nullptr, nullptr, nullptr}};
  const DosProbeRule other_rules[] = {{6, 0, kDosRuleMark, 0, nullptr, nullptr, nullptr, nullptr}};
  ASSERT_EQ(dos_bitmaps_set_rules(e_, "city", rules, 1), 0);
  ASSERT_EQ(dos_bitmaps_set_rules(e_, "space", other_rules, 1), 0);
  city.claim_answer = 0;
  ASSERT_NE(get(2, b), nullptr) << "claimed by the other provider";
  city.claim_answer = 1;
  call(5, 1, 0x100);
  call(6, 1, 0x200);
  ASSERT_EQ(dos_bitmaps_overlay_count(e_, 3), 2);
  city.take();
  EXPECT_EQ(dos_bitmaps_remove_provider(e_, "city"), 0);
  EXPECT_EQ(dos_bitmaps_overlay_count(e_, 0), 0);
  EXPECT_EQ(note(kBmNoteDetached), 2u);
  EXPECT_EQ(city.take(), std::vector<std::string>{"released " + std::to_string(a)});
  EXPECT_EQ(find(2, a), nullptr);
  EXPECT_NE(find(2, b), nullptr);
  ASSERT_EQ(cache()->rule_count, 1);
  EXPECT_EQ(cache()->rules[0].rule.code, 6);
  call(5, 1, 0x100);
  EXPECT_EQ(dos_bitmaps_overlay_count(e_, 0), 0) << "its rules went with it";
  EXPECT_EQ(dos_bitmaps_provider_slot(e_, "city", 0), -1);
}

TEST_F(DosBitmapsTest, AResetKeepsProvidersAndRules) {
  DosBmProvider& p = prov[0];
  ASSERT_EQ(add("report", &p), 0);
  const DosProbeRule rule{5, 0, kDosRuleMark, 0, nullptr, nullptr, nullptr, nullptr};
  ASSERT_EQ(dos_bitmaps_set_rules(e_, "report", &rule, 1), 0);
  const uint16_t hwnd = window(0, 0, 50, 50);
  ASSERT_NE(get(2, hwnd), nullptr);
  bitmap_event(kCoreBitmapCreated, 0x33, 8, 8);
  call(5, 1, 0x100);
  dos_bitmaps_set_top(e_, hwnd);
  cache()->unexplained[0] = 4;
  p.take();
  dos_bitmaps_reset(e_);
  EXPECT_EQ(p.take(), std::vector<std::string>{"released " + std::to_string(hwnd)});
  EXPECT_EQ(live(), 0);
  EXPECT_EQ(dos_bitmaps_overlay_count(e_, 0), 0);
  EXPECT_EQ(cache()->call_count, 0);
  EXPECT_EQ(cache()->serial, 0u);
  EXPECT_EQ(cache()->top_handle, 0);
  EXPECT_EQ(dos_bitmaps_stat(e_, 0), 0);
  EXPECT_EQ(cache()->bitmap_width[0x33], 0) << "the bitmap sizes are forgotten";
  ASSERT_NE(get(2, hwnd), nullptr);
  EXPECT_EQ(p.take().size(), 1u) << "answered by the same provider";
  call(5, 1, 0x100);
  EXPECT_EQ(dos_bitmaps_overlay_count(e_, 0), 1) << "the rule stays";
  EXPECT_EQ(cache()->overlays[0].serial, 1u);
  // A rule that no longer passes the check stays with call-site index -1 and a note.
  const DosProbeRule sited{6, DosBmProbes::known_site, kDosRuleMark, 0, nullptr, nullptr, nullptr, nullptr};
  ASSERT_EQ(dos_bitmaps_set_rules(e_, "report", &sited, 1), 0);
  EXPECT_EQ(cache()->rules[0].site_index, 7);
  DosBmProbes::exit_less = 6;
  dos_bitmaps_reset(e_);
  EXPECT_EQ(cache()->rule_count, 1);
  EXPECT_EQ(cache()->rules[0].site_index, -1);
  EXPECT_EQ(note(kBmNoteMacroConfig), 1u);
}

TEST_F(DosBitmapsTest, CallbacksThatCallTheCacheInsideResetRemovalAndRekey) {
  DosBmProvider &greedy = prov[0], &other = prov[1];
  other.claim = DosBitmapClaim{1, 4, 4, 0};
  ASSERT_EQ(add("city", &greedy), 0);
  ASSERT_EQ(add("space", &other), 0);
  std::vector<uint16_t> windows;
  for (int32_t i = 0; i < 6; ++i) windows.push_back(window(0, 0, 20, 20));
  for (uint16_t w : windows) ASSERT_NE(get(2, w), nullptr);
  // Each release frees the next entry and asks for a new one.
  int32_t asked = 0;
  greedy.on_released = [&](DosBitmapEntry* entry) {
    for (uint16_t w : windows)
      if (w != entry->handle) {
        dos_bitmap_free(e_, find(2, w));
        break;
      }
    dos_bitmap_free(e_, entry);  // freeing itself again is harmless
    if (get(2, windows[0]) != nullptr) ++asked;
  };
  dos_bitmaps_reset(e_);
  EXPECT_EQ(live(), 0) << "nothing is made while the reset frees";
  EXPECT_EQ(asked, 0);
  // In a removal the other providers still answer; the removed one is asked no more.
  for (uint16_t w : windows) ASSERT_NE(get(2, w), nullptr);
  greedy.claim_answer = 1;
  greedy.take();
  EXPECT_EQ(dos_bitmaps_remove_provider(e_, "city"), 0);
  EXPECT_GT(asked, 0);
  EXPECT_EQ(live(), 1);
  ASSERT_NE(find(2, windows[0]), nullptr);
  EXPECT_EQ(find(2, windows[0])->provider, 2);
  EXPECT_EQ(std::count_if(greedy.log.begin(), greedy.log.end(),
                          [](const std::string& s) { return s.rfind("claim", 0) == 0; }),
            0);
  // A rekey whose released callback frees the entry being moved moves nothing.
  DosBmProvider& mover = prov[2];
  ASSERT_EQ(add("replay", &mover), 0);
  bitmap_event(kCoreBitmapCreated, 0x21, 8, 8);
  bitmap_event(kCoreBitmapCreated, 0x22, 8, 8);
  ASSERT_NE(get(1, 0x21), nullptr);
  ASSERT_NE(get(1, 0x22), nullptr);
  mover.on_released = [&](DosBitmapEntry* entry) {
    if (entry->handle == 0x22) dos_bitmap_free(e_, find(1, 0x21));
  };
  dos_bitmaps_rekey(e_, 1, 0x21, 0x22);
  EXPECT_EQ(find(1, 0x21), nullptr);
  EXPECT_EQ(find(1, 0x22), nullptr);
  EXPECT_EQ(live(), 1);
}

TEST_F(DosBitmapsTest, TopReplicaFullScreenAndAtItsDosPosition) {
  DosSurface* page = &dos_front_screen(e_)->pages[0];
  // 512 x 320: full screen at (0, 0), drawn straight onto page 0.
  const uint16_t full = dialog(130, 64, 80, 512, 320);
  DosBitmapEntry* entry = get(2, full);
  ASSERT_NE(entry, nullptr);
  paint(entry, [](int32_t x, int32_t y) { return (x + 3 * y) & 0xFF; });
  dos_bitmaps_set_top(e_, full);
  EXPECT_EQ(cache()->top_entry, entry);
  EXPECT_EQ(entry->full_screen, 1);
  EXPECT_EQ(dos_bitmap_surface(e_, entry), page);
  EXPECT_EQ(page->pixels[17 * 320 + 5], (5 + 51) & 0xFF);
  EXPECT_EQ(note(kBmNoteOffPage), 0u);
  page->pixels[0] = 201;  // drawn on the page while shown
  dos_bitmaps_set_top(e_, 0);
  EXPECT_EQ(cache()->top_entry, nullptr);
  EXPECT_EQ(dos_bitmap_surface(e_, entry), &entry->own);
  EXPECT_EQ(entry->own.pixels[0], 201) << "hiding keeps what the page showed";

  // A smaller dialog at host (96, 96): 32 x 16 into the centred 512 x 320 area, DOS (20, 10).
  const uint16_t small = dialog(143, 96, 96, 160, 80);
  DosBitmapEntry* box = get(2, small);
  ASSERT_NE(box, nullptr);
  paint(box, [](int32_t, int32_t) { return 9; });
  dos_bitmaps_set_top(e_, small);
  EXPECT_EQ(box->x, 20);
  EXPECT_EQ(box->y, 10);
  EXPECT_EQ(box->full_screen, 0);
  EXPECT_EQ(page->pixels[10 * 320 + 20], 9);
  EXPECT_EQ(page->pixels[(10 + 49) * 320 + 20 + 99], 9);
  EXPECT_NE(page->pixels[10 * 320 + 19], 9);
  // Only the dirty part is synced after an event.
  page->pixels[30 * 320 + 70] = 55;
  dos_surface_set_pixel(&box->own, 5, 5, 77);
  dos_surface_dirty(&box->own, 5, 5, 6, 6);
  window_event(kWinEvFocus, small);
  EXPECT_EQ(page->pixels[15 * 320 + 25], 77);
  EXPECT_EQ(page->pixels[30 * 320 + 70], 55);
  // Leaving the top copies the page back over the window's area.
  dos_bitmaps_set_top(e_, 0);
  EXPECT_EQ(dos_surface_get_pixel(&box->own, 50, 20), 55);
  EXPECT_EQ(box->drawn_generation, box->own.generation);
  EXPECT_EQ(note(kBmNoteOffPage), 0u);

  // Off the page: counted and shown clipped.
  const uint16_t off = dialog(144, 0, 0, 160, 80);
  dos_bitmaps_set_top(e_, off);  // named before its entry exists: shown when it is made
  DosBitmapEntry* clipped = get(2, off);
  ASSERT_NE(clipped, nullptr);
  EXPECT_EQ(cache()->top_entry, clipped);
  EXPECT_EQ(clipped->x, -40);
  EXPECT_EQ(clipped->y, -50);
  EXPECT_EQ(note(kBmNoteOffPage), 1u);
  // Destroyed: forgotten, nothing drawn back.
  window_event(kWinEvDestroyed, off);
  EXPECT_EQ(cache()->top_entry, nullptr);
  EXPECT_EQ(cache()->top_handle, 0);
}

TEST_F(DosBitmapsTest, TopReplicaOnThePc98FrontPage) {
  DosTestEngine pc98(2);
  use(pc98);
  DosSurface* page = &dos_front_screen(e_)->pages[0];
  ASSERT_EQ(page->width, 640);
  const uint16_t small = dialog(146, 96, 96, 160, 80);
  DosBitmapEntry* box = get(2, small);
  ASSERT_NE(box, nullptr);
  paint(box, [](int32_t x, int32_t y) { return 1 + (x + y) % 7; });
  dos_bitmaps_set_top(e_, small);
  for (int32_t y : {0, 13, 49})
    for (int32_t x : {0, 31, 99}) {
      const uint8_t want = static_cast<uint8_t>(1 + (x + y) % 7);
      const int32_t px = 2 * (20 + x), py = 2 * (10 + y);
      EXPECT_EQ(page->pixels[py * 640 + px], want);
      EXPECT_EQ(page->pixels[(py + 1) * 640 + px + 1], want);
    }
  // A resize while shown is hidden, resized and shown again.
  MoveWindow(small, 96, 96, 80, 40, 0);
  window_event(kWinEvMoved, small, 1);
  EXPECT_EQ(cache()->top_entry, box);
  EXPECT_EQ(box->own.width, 50);
  // The full-screen entry draws straight onto the 640 x 400 page.
  const uint16_t full = dialog(147, 64, 80, 512, 320);
  DosBitmapEntry* whole = get(2, full);
  dos_bitmaps_set_top(e_, full);
  ASSERT_EQ(cache()->top_entry, whole);
  EXPECT_EQ(dos_bitmap_surface(e_, whole), page);
  DosPort port{};
  EXPECT_EQ(dos_bitmap_port(&port, whole)->scale, 2);
  dos_bitmaps_set_top(e_, 0);
  use(engine);
}
