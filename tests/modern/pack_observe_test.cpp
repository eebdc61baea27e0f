// The provenance observer over the game's own memory: picture reads with padded rows and a full
// slot table, tile overlays moving old tags below, empty fills, clipped and scaled port draws,
// the composite's scaled walk, recolouring that keeps picture tags, and the call stack's rules.
#include <gtest/gtest.h>

#include <vector>

#include "machine/vm_blocks.h"
#include "machine/vm_regs.h"
#include "modern/pack/pack_prov.h"
#include "present/probe.h"
#include "support/game_rules.h"
#include "support/machine_fixture.h"
#include "support/zoom_fake.h"
#include "w16/gdi/w16_tags.h"

namespace {

struct ObsBlock {
  uint16_t selector = 0, handle = 0;
};

class PackObserve : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    rules_.install();
    gg_write16(gg::g_tileScaleNum, 0, 1);
    gg_write16(gg::g_tileScaleDen, 0, 1);
    w16_set_chrome_tagging(1);
    pack_prov_reset();
    args_ = block(64);
  }
  void TearDown() override {
    pack_prov_reset();
    w16_set_chrome_tagging(0);
    MachineTest::TearDown();
  }

  static ObsBlock block(uint32_t size) {
    ObsBlock b;
    b.selector = vm_alloc_block(size, 0, &b.handle);
    EXPECT_NE(b.selector, 0);
    return b;
  }
  // A tile block: width, height, then the pixels.
  static ObsBlock tile(int32_t w, int32_t h, const std::vector<uint8_t>& pixels) {
    ObsBlock b = block(static_cast<uint32_t>(w * h + 4));
    vm_write16(vm_far(b.selector, 0), static_cast<uint32_t>(w));
    vm_write16(vm_far(b.selector, 2), static_cast<uint32_t>(h));
    // Far writes wrap in their segment: a tile past 64 KiB goes on in the block's next selector.
    const auto n = static_cast<uint32_t>(pixels.size());
    const uint32_t first = n < 0xFFFCu ? n : 0xFFFCu;
    vm_write_bytes(vm_far(b.selector, 4), pixels.data(), first);
    if (n > first) vm_write_bytes(vm_far(b.selector + 8u, 0), pixels.data() + first, n - first);
    return b;
  }
  // A port record at offset 0 of its own block over a pixel block.
  static ObsBlock port(int32_t w, int32_t h, int32_t row_bytes, uint16_t pixels_handle, int32_t ox = 0,
                       int32_t oy = 0) {
    ObsBlock b = block(32);
    vm_write16(vm_far(b.selector, 4), static_cast<uint32_t>(ox));
    vm_write16(vm_far(b.selector, 6), static_cast<uint32_t>(oy));
    vm_write16(vm_far(b.selector, 12), static_cast<uint32_t>(w));
    vm_write16(vm_far(b.selector, 14), static_cast<uint32_t>(h));
    vm_write16(vm_far(b.selector, 16), static_cast<uint32_t>(row_bytes));
    vm_write16(vm_far(b.selector, 18), pixels_handle);
    return b;
  }
  static uint32_t* plane(const ObsBlock& b, int32_t n, uint32_t* length = nullptr) {
    uint32_t entries = 0;
    uint32_t* p = w16_chrome_tag_plane(b.selector, n, 0, &entries);
    if (length != nullptr) *length = entries;
    return p;
  }
  static uint32_t* make_plane(const ObsBlock& b, int32_t n) {
    uint32_t entries = 0;
    return w16_chrome_tag_plane(b.selector, n, 1, &entries);
  }
  // One call of a watched function: its arguments as words, an entry and an exit.
  void call(uint16_t hook, const std::vector<uint16_t>& words) {
    for (uint32_t k = 0; k < 16; ++k) vm_write16(vm_far(args_.selector, 2 * k), k < words.size() ? words[k] : 0);
    enter(hook);
    leave(hook);
  }
  void enter(uint16_t hook) { pack_prov_observe(event(hook, 1)); }
  void leave(uint16_t hook) { pack_prov_observe(event(hook, 2)); }
  CallEvent event(uint16_t hook, uint8_t phase) const {
    CallEvent e{};
    e.hook = hook;
    e.phase = phase;
    e.args = vm_far(args_.selector, 0);
    return e;
  }
  static uint16_t far_lo(const ObsBlock&) { return 0; }
  static uint16_t far_hi(const ObsBlock& b) { return b.selector; }

  GameRules rules_;
  ObsBlock args_;
};

constexpr uint16_t kRenderTile = 128;
constexpr uint16_t kPicRead = 88, kReplace = 163, kFill = 164, kOverlay = 166, kComposite = 168, kPortDraw = 169;

std::vector<uint8_t> obs_ramp(int32_t n) {
  std::vector<uint8_t> v(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) v[static_cast<size_t>(i)] = static_cast<uint8_t>(i % 7 + 1);
  return v;
}

TEST_F(PackObserve, PictureReadTagsRowsAndZeroesPadding) {
  const ObsBlock pixels = block(3 * 8);
  std::vector<uint8_t> bytes = obs_ramp(24);
  vm_write_bytes(vm_far(pixels.selector, 0), bytes.data(), 24);
  const ObsBlock p = port(5, 3, 8, pixels.handle);
  vm_regs.ax = 0;
  call(kPicRead, {42, 0x0307, far_lo(p), far_hi(p)});
  const PackProvPicture* pic = pack_prov_picture(0);
  ASSERT_NE(pic, nullptr);
  EXPECT_EQ(pic->id, 42);
  EXPECT_EQ(pic->variant, 7);
  EXPECT_EQ(pic->width, 5);
  EXPECT_EQ(pic->height, 3);
  EXPECT_EQ(pic->pixels[2 * 5 + 4], bytes[2 * 8 + 4]);
  uint32_t length = 0;
  const uint32_t* p0 = plane(pixels, 0, &length);
  ASSERT_NE(p0, nullptr);
  ASSERT_GE(length, 24u);
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 8; ++x)
      EXPECT_EQ(p0[y * 8 + x], x < 5 ? prov_pic_tag(0, x, y) : 0u) << x << "," << y;
  // The same read again finds its slot; a failed read (AX not 0) changes nothing.
  call(kPicRead, {42, 0x0307, far_lo(p), far_hi(p)});
  EXPECT_EQ(pack_prov_counters().slot_count, 1);
  vm_regs.ax = 1;
  call(kPicRead, {43, 0, far_lo(p), far_hi(p)});
  EXPECT_EQ(pack_prov_counters().slot_count, 1);
  EXPECT_EQ(pack_prov_counters().counts[kProvPicturesTagged], 2u);
}

TEST_F(PackObserve, The257thPictureIsNotRecordedAndItsPortKeepsItsTags) {
  const ObsBlock pixels = block(4);
  const ObsBlock p = port(2, 2, 2, pixels.handle);
  vm_regs.ax = 0;
  for (uint16_t id = 0; id < 256; ++id) call(kPicRead, {id, 0, far_lo(p), far_hi(p)});
  EXPECT_EQ(pack_prov_counters().slot_count, 256);
  const uint32_t last = plane(pixels, 0)[3];
  EXPECT_EQ(last, prov_pic_tag(255, 1, 1));
  call(kPicRead, {999, 0, far_lo(p), far_hi(p)});
  EXPECT_EQ(pack_prov_counters().slot_count, 256);
  EXPECT_EQ(pack_prov_counters().counts[kProvPicturesDropped], 1u);
  EXPECT_EQ(plane(pixels, 0)[3], last);
}

TEST_F(PackObserve, OverlayAtOriginCopiesTagsAndMovesOldOnesBelow) {
  std::vector<uint8_t> src(1024, 9);
  for (int32_t i = 1; i < 1024; i += 3) src[static_cast<size_t>(i)] = 5;
  src[1023] = 6;
  const ObsBlock s = tile(32, 32, src), d = tile(32, 32, std::vector<uint8_t>(1024, 1));
  uint32_t* s0 = make_plane(s, 0);
  uint32_t* d0 = make_plane(d, 0);
  for (uint32_t i = 0; i < 1024; ++i) {
    s0[4 + i] = 0x1000 + i;
    d0[4 + i] = 0x2000 + i;
  }
  call(kOverlay, {s.handle, d.handle, 0, 0, 0});
  const uint32_t* a = plane(d, 0);
  const uint32_t* b = plane(d, 1);
  ASSERT_NE(b, nullptr);
  for (uint32_t i = 0; i < 1024; ++i) {
    const bool copied = src[i] != 9;
    EXPECT_EQ(a[4 + i], copied ? 0x1000 + i : 0x2000 + i) << i;
    EXPECT_EQ(b[4 + i], copied ? 0x2000 + i : 0u) << i;
  }
  // Placed at (30, 31) only the overlap of two columns and one row is copied.
  call(kOverlay, {s.handle, d.handle, 30, 31, 0});
  EXPECT_EQ(plane(d, 0)[4 + 31 * 32 + 31], s0[4 + 1]);
}

TEST_F(PackObserve, FillTagsItsRectangleAndNothingWhenEmpty) {
  const ObsBlock t = tile(8, 4, std::vector<uint8_t>(32, 3));
  call(kFill, {t.handle, 5, 0, 5, 4, 77});
  EXPECT_EQ(plane(t, 0), nullptr);
  call(kFill, {t.handle, 6, 1, 2, 3, 77});
  EXPECT_EQ(plane(t, 0), nullptr);
  call(kFill, {t.handle, 2, 1, 4, 3, 77});
  const uint32_t* p = plane(t, 0);
  ASSERT_NE(p, nullptr);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 8; ++x)
      EXPECT_EQ(p[4 + y * 8 + x], x >= 2 && x < 4 && y >= 1 && y < 3 ? prov_material_tag(77) : 0u);
}

// A 256 x 256 tile fills its block past 64 KiB: far positions wrap inside the first segment.
TEST_F(PackObserve, TilePositionsWrapInsideTheirSegment) {
  const ObsBlock t = tile(256, 256, std::vector<uint8_t>(65536, 2));
  call(kFill, {t.handle, 252, 255, 256, 256, 9});
  EXPECT_EQ(pack_prov_counters().counts[kProvBadEvents], 0u);
  EXPECT_EQ(pack_prov_counters().counts[kProvFills], 1u);
  uint32_t length = 0;
  const uint32_t* p = plane(t, 0, &length);
  ASSERT_NE(p, nullptr);
  ASSERT_GE(length, 65540u);
  // Pixels 65532..65535 live at offsets 65536..65539, which wrap to 0..3.
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(p[i], prov_material_tag(9)) << i;
  for (uint32_t i = 65536; i < 65540; ++i) EXPECT_EQ(p[i], 0u) << i;
  EXPECT_EQ(p[4 + 255 * 256 + 251], 0u);
}

TEST_F(PackObserve, PortDrawClipsNegativeColumnsAndScales) {
  std::vector<uint8_t> px = obs_ramp(1024);
  const ObsBlock t = tile(32, 32, px);
  uint32_t* t0 = make_plane(t, 0);
  for (uint32_t i = 0; i < 1024; ++i) t0[4 + i] = 0x3000 + i;
  const ObsBlock pixels = block(64 * 40);
  const ObsBlock p = port(64, 40, 64, pixels.handle);
  call(kPortDraw, {t.handle, far_lo(p), far_hi(p), static_cast<uint16_t>(-8), 2, 255});
  const uint32_t* d = plane(pixels, 0);
  ASSERT_NE(d, nullptr);
  for (int32_t x = 0; x < 26; ++x) EXPECT_EQ(d[2 * 64 + x], x < 24 ? 0x3000u + 0 * 32 + x + 8 : 0u) << x;
  EXPECT_EQ(d[33 * 64 + 23], 0x3000u + 31 * 32 + 31);
  // At 1/2 every other source row and column lands, from the first.
  gg_write16(gg::g_tileScaleDen, 0, 2);
  const ObsBlock small = block(64 * 40);
  const ObsBlock q = port(64, 40, 64, small.handle, 3, 1);
  call(kPortDraw, {t.handle, far_lo(q), far_hi(q), 0, 0, 255});
  const uint32_t* e = plane(small, 0);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e[1 * 64 + 3], 0x3000u + 1 * 32 + 1);
  EXPECT_EQ(e[1 * 64 + 4], 0x3000u + 1 * 32 + 3);
  EXPECT_EQ(e[16 * 64 + 3 + 15], 0x3000u + 31 * 32 + 31);
  EXPECT_EQ(e[17 * 64 + 3], 0u);
}

TEST_F(PackObserve, CompositeScaledThreeHalvesWritesRowsOf48) {
  std::vector<uint8_t> px(32 * 2, 4);
  const ObsBlock s = tile(32, 2, px);
  uint32_t* s0 = make_plane(s, 0);
  for (uint32_t i = 0; i < 64; ++i) s0[4 + i] = 0x4000 + i;
  const ObsBlock buffer = block(48 * 4);
  gg_write16(gg::g_tileScaleNum, 0, 3);
  gg_write16(gg::g_tileScaleDen, 0, 2);
  call(kComposite, {0, s.selector, 0, buffer.selector, 255, 1, 1});
  const uint32_t* d = plane(buffer, 0);
  ASSERT_NE(d, nullptr);
  // Two source rows give three destination rows of 48, each column landing once or twice.
  std::vector<int32_t> landed(32, 0);
  for (int32_t x = 0; x < 48; ++x) ++landed[static_cast<size_t>(d[x] - 0x4000)];
  for (int32_t c = 0; c < 32; ++c) EXPECT_EQ(landed[static_cast<size_t>(c)], c % 2 == 0 ? 2 : 1) << c;
  EXPECT_EQ(d[48], 0x4000u);  // the first source row twice
  EXPECT_EQ(d[2 * 48 + 47], 0x4000u + 63);
  // Unscaled with pad, an odd width gives rows one wider; pixels are no longer forced.
  const ObsBlock odd = tile(3, 2, {4, 4, 4, 4, 4, 4});
  uint32_t* o0 = make_plane(odd, 0);
  for (uint32_t i = 0; i < 6; ++i) o0[4 + i] = 0x5000 + i;
  const ObsBlock rows = block(16);
  call(kComposite, {0, odd.selector, 0, rows.selector, 255, 0, 1});
  const uint32_t* r = plane(rows, 0);
  ASSERT_NE(r, nullptr);
  const uint32_t want[8] = {0x5000, 0x5001, 0x5002, 0, 0x5003, 0x5004, 0x5005, 0};
  for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(r[i], want[i]) << i;
  // Without tags on either side nothing is made.
  const ObsBlock bare = tile(32, 2, px), other = block(48 * 4);
  call(kComposite, {0, bare.selector, 0, other.selector, 255, 1, 1});
  EXPECT_EQ(plane(other, 0), nullptr);
}

TEST_F(PackObserve, RecolouringKeepsPictureTagsThatResolveOneStep) {
  const uint8_t picture[4] = {12, 12, 30, 30};
  ASSERT_EQ(pack_prov_set_picture(2, 5, 0, 4, 1, picture), 1);
  const ObsBlock t = tile(4, 1, {40, 40, 40, 30});
  uint32_t* p0 = make_plane(t, 0);
  p0[4] = prov_pic_tag(2, 0, 0);
  p0[5] = prov_pic_tag(2, 1, 0);
  call(kReplace, {t.handle, 12, 40});
  EXPECT_EQ(p0[4], prov_pic_tag(2, 0, 0));
  EXPECT_EQ(p0[6], prov_material_tag(40));
  EXPECT_EQ(p0[7], 0u);
  int32_t how = 0;
  EXPECT_EQ(pack_prov_resolve(p0[5], 40, &how), 1);
  EXPECT_EQ(how, 1);
}

TEST_F(PackObserve, StackMatchesNewestEntryAndDropsTheOldest) {
  const ObsBlock t = tile(2, 1, {1, 1});
  for (uint16_t k = 0; k < 16; ++k) vm_write16(vm_far(args_.selector, 2 * k), 0);
  vm_write16(vm_far(args_.selector, 0), t.handle);
  vm_write16(vm_far(args_.selector, 6), 2);  // right
  vm_write16(vm_far(args_.selector, 8), 1);  // bottom
  vm_write16(vm_far(args_.selector, 10), 8);
  const int32_t before = pack_prov_observe_depth();
  enter(kFill);
  for (int32_t i = 0; i < 16; ++i) enter(kOverlay);
  EXPECT_EQ(pack_prov_observe_depth(), 16);
  leave(kFill);  // pushed out by the sixteen after it
  EXPECT_EQ(plane(t, 0), nullptr);
  leave(kOverlay);
  EXPECT_EQ(pack_prov_observe_depth(), 15);
  enter(kFill);
  leave(kFill);
  EXPECT_EQ(pack_prov_observe_depth(), 15);
  ASSERT_NE(plane(t, 0), nullptr);
  EXPECT_EQ(plane(t, 0)[4], prov_material_tag(8));
  // An exit drops the records above its own, so the fill entered last never finds its exit.
  enter(kFill);
  leave(kOverlay);
  EXPECT_EQ(pack_prov_observe_depth(), 14);
  leave(kFill);
  EXPECT_EQ(pack_prov_observe_depth(), 14);
  // Tagging off ignores events.
  while (pack_prov_observe_depth() > before) leave(kOverlay);
  w16_set_chrome_tagging(0);
  enter(kFill);
  EXPECT_EQ(pack_prov_observe_depth(), before);
}

// A road square: the plain mask is painted from a world without the square's improvements, pixels
// that differ from it keep their picture tags as references, all others take the record's tags.
TEST_F(PackObserve, RenderedTileGetsItsRecordPlainMaskAndReferences) {
  ZoomFake zoom;
  zoom.install_world();
  const int32_t sx = 12, sy = 7;
  zoom.map_bytes[static_cast<size_t>(sy * 320 + sx)] = 3;
  zoom.terrain_by_colour[3] = 2;
  zoom.map_bytes[static_cast<size_t>((sy + 100) * 320 + sx + 80)] = 9;  // a known road
  zoom_routines.zoom_world_terrain_key = [](const WorldSnapshot* s, int32_t x, int32_t y) -> uint32_t {
    return 0x100u + s->map_byte(s, x + 80, y + 100);
  };
  zoom_routines.zoom_square_quarters = [](uint32_t, int32_t, uint8_t* out) {
    for (int32_t i = 0; i < 1024; ++i) out[i] = 20;
  };
  std::vector<uint8_t> px(1024, 20);
  for (int32_t x = 0; x < 32; ++x) px[static_cast<size_t>(16 * 32 + x)] = 21;  // the road's row
  const ObsBlock t = tile(32, 32, px);
  uint32_t* p0 = make_plane(t, 0);
  const uint8_t road[4] = {21, 21, 21, 21};
  ASSERT_EQ(pack_prov_set_picture(0, 1, 0, 4, 1, road), 1);
  p0[4 + 16 * 32 + 3] = prov_pic_tag(0, 1, 0);  // a road pixel from a picture
  p0[4 + 5] = prov_pic_tag(0, 2, 0);            // a plain pixel with a stale picture tag
  const uint32_t stamps = pack_prov_stamps();
  call(kRenderTile, {t.handle, 0x1234, 0x0001, sx, sy});
  const uint32_t id = pack_prov_find(0x00011234u, 2);
  ASSERT_NE(id, 0u);
  const PackProvRecord* r = pack_prov_record(id);
  EXPECT_EQ(r->mask_flag, 1);
  EXPECT_EQ(r->value, 0x100u);  // the road hidden from the plain picture's world
  EXPECT_EQ(r->mask[16 * 32 + 3], 0);
  EXPECT_EQ(r->mask[5], 1);
  ASSERT_EQ(r->element_count, 1);
  EXPECT_EQ(r->elements[0].offset_x, 3);
  EXPECT_EQ(r->elements[0].offset_y, 16);
  EXPECT_EQ(r->elements[0].x, 1 - 3);
  EXPECT_EQ(r->elements[0].y, 0 - 16);
  EXPECT_EQ(p0[4 + 16 * 32 + 3], prov_pic_tag(0, 1, 0));
  EXPECT_EQ(p0[4 + 5], prov_tile_tag(id, 5, 0));
  EXPECT_EQ(p0[4 + 16 * 32 + 4], prov_tile_tag(id, 4, 16));
  EXPECT_EQ(p0[4 + 1023], prov_tile_tag(id, 31, 31));
  EXPECT_GT(pack_prov_stamps(), stamps);
  // Drawn again unchanged, nothing a tag names changed.
  const uint32_t again = pack_prov_stamps();
  call(kRenderTile, {t.handle, 0x1234, 0x0001, sx, sy});
  EXPECT_EQ(pack_prov_stamps(), again);
  EXPECT_EQ(pack_prov_record(id)->element_count, 1);
  // A tile larger than 32 x 32 is a failed event.
  const ObsBlock big = tile(33, 1, std::vector<uint8_t>(33, 1));
  const uint32_t bad = pack_prov_counters().counts[kProvBadEvents];
  call(kRenderTile, {big.handle, 1, 0, sx, sy});
  EXPECT_EQ(pack_prov_counters().counts[kProvBadEvents], bad + 1);
}

}  // namespace
