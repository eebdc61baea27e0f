// The screen-element catalogue over the game's shape tables in 16-bit memory: rebuilds, the
// following of tile extractions through hooks, drawing from page 2 and the name hash.
#include <gtest/gtest.h>

#include "dos/core/dos_engine.h"
#include "dos/core/seq/dos_elements.h"
#include "dos/core/surface/dos_surface.h"
#include "dos_engine_fixture.h"
#include "dos_input_fixture.h"
#include "formats/dos/dosfmt_data.h"
#include "machine/vm_regs.h"
#include "dos/core/dos_instance.h"
#include "present/probe.h"

namespace {

constexpr uint16_t kElemPicRead = 88, kElemSprites = 110, kElemTile = 165;
constexpr uint32_t kElemArgs = 0x12B00100;  // arguments of the calls the tests make
// The rectangle lies 0x100 bytes past the arguments, so its four words cannot overlap the eight
// argument bytes that hold the pointer to it.
constexpr uint32_t kElemRect = 0x12B00200;

// A table entry is one 16-bit handle, so entry k lies 2 * k bytes past the table's start. Writing
// it does not touch the catalogue; the tests follow it with dos_elem_rebuild.
void dos_elem_put(int32_t kind, int32_t k, uint16_t handle) {
  vm_write16(dos_core_address(kind) + 2 * static_cast<uint32_t>(k), handle);
}

// Phase 1 stands for the entry of the hooked routine and phase 2 for its return. The return
// address ra pairs the two, so calls that are meant to be separate need different values.
void dos_elem_call(DosEngine* e, uint16_t hook, uint8_t phase, uint32_t ra = 0x11110000) {
  CallEvent c = dos_test_call(hook, phase, ra);
  c.args = kElemArgs;
  dos_elements_call(e, &c);
}

// The catalogue is rebuilt at the return of this hook, so the handles must be in the tables before
// the call.
void dos_elem_rebuild(DosEngine* e) { dos_elem_call(e, kElemSprites, 2); }

// The picture number is a word at offset 0, the port a 32-bit value at offset 4. This ties the
// picture to the port, and a later dos_elem_tile from that port is judged by it, so this call has
// to come first.
void dos_elem_pic_read(DosEngine* e, uint16_t picture, uint32_t port) {
  vm_write16(kElemArgs, picture);
  vm_write32(kElemArgs + 4, port);
  dos_elem_call(e, kElemPicRead, 1);
}

// A TileExtract from the port with the rectangle, returning the handle.
void dos_elem_tile(DosEngine* e, uint32_t port, int16_t l, int16_t t, int16_t r, int16_t b, uint16_t handle) {
  // The port and the pointer to the rectangle are 32-bit arguments; the rectangle itself is four
  // signed words in the order left, top, right, bottom. They are written before phase 1, where the
  // extraction becomes pending.
  vm_write32(kElemArgs, port);
  vm_write32(kElemArgs + 4, kElemRect);
  vm_write16(kElemRect, static_cast<uint16_t>(l));
  vm_write16(kElemRect + 2, static_cast<uint16_t>(t));
  vm_write16(kElemRect + 4, static_cast<uint16_t>(r));
  vm_write16(kElemRect + 6, static_cast<uint16_t>(b));
  dos_elem_call(e, kElemTile, 1, 0x22220000);
  // The handle is the routine's result, so it goes into ax between the two phases. Both phases use
  // the same return address, or the second would not find the pending extraction.
  vm_regs.ax = handle;
  dos_elem_call(e, kElemTile, 2, 0x22220000);
  // The registers outlive this helper; clearing ax keeps the handle from looking like the result
  // of a later call.
  vm_regs.ax = 0;
}

// Answers for a left edge of 7 and otherwise returns 0, which passes the extraction on to the next
// hook whose range holds the picture.
int32_t dos_elem_hook_a(uint16_t, int32_t l, int32_t, int32_t, int32_t, DosElement* out) {
  if (l != 7) return 0;
  out->type = 2;
  out->w = out->h = 4;
  return 1;
}
// Takes any rectangle. Its type 3 differs from the type 2 of dos_elem_hook_a, so a test can tell
// which of the two answered.
int32_t dos_elem_hook_b(uint16_t, int32_t, int32_t, int32_t, int32_t, DosElement* out) {
  out->type = 3;
  return 1;
}

class DosElementsTest : public DosInputTest {
 protected:
  void SetUp() override {
    DosInputTest::SetUp();
    // The tables are in the emulated memory and not in e_, so handles put there by one test could
    // reach the next. The 320 words cleared per table go well past entry 170, the highest one the
    // tests fill.
    for (int32_t kind = 0; kind < kDosShapeKinds; ++kind) vm_fill_far(dos_core_address(kind), 0, 2 * 320);
    dos_elements_reset(e_);
  }
  DosTestEngine e_{0};
};

}  // namespace

TEST_F(DosElementsTest, RebuildFromTheShapeTables) {
  // Two of these four handles get an element: 0x111, and 0x333, which stands in two tables but
  // counts once. That gives the total of 2 checked below.
  dos_elem_put(1, 5, 0x111);
  dos_elem_put(1, 170, 0x222);
  dos_elem_put(0, 8, 0x333);
  dos_elem_put(12, 0, 0x333);
  dos_elem_put(3, 9, 0x444);
  dos_elem_rebuild(e_);
  const DosElement* t = dos_element_find(e_, 0x111);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->type, 1);
  EXPECT_EQ(t->sheet, 1);
  EXPECT_EQ(t->index, 5);
  EXPECT_EQ(t->pinned, 1);
  // Counters are compared with a value read just before, since they may already have been raised.
  // Drawing a handle that has no element returns 0 and adds one to counter 32.
  const uint32_t notes = dos_data_counter(32);
  EXPECT_EQ(dos_draw_element(e_, dos_screen_port(dos_front_screen(e_), 0), 0, 0, 0x222), 0);
  EXPECT_EQ(dos_data_counter(32), notes + 1) << "entry 170 has no element";
  EXPECT_EQ(dos_draw_element(e_, dos_screen_port(dos_front_screen(e_), 0), 0, 0, 0), 0);
  EXPECT_EQ(dos_draw_element(e_, dos_screen_port(dos_front_screen(e_), 0), 0, 0, 0x111), 1)
      << "a missing picture still draws";
  const DosElement* later = dos_element_find(e_, 0x333);
  ASSERT_NE(later, nullptr);
  EXPECT_EQ(later->type, 2) << "the later table wins";
  EXPECT_EQ(later->x, 208);
  EXPECT_EQ(later->y, 100);
  EXPECT_EQ(dos_element_find(e_, 0x444), nullptr) << "road entries 8-15 give none";
  EXPECT_EQ(dos_elements_stat(e_), 2);
  EXPECT_EQ(dos_element_hook_count(e_), 1);
  // The element table's worked cases.
  struct Case {
    int32_t kind, k;
    uint8_t type, sheet;
    uint16_t index;
    int16_t x, y, w, h;
  };
  // Type 1 gives a sheet and an index, type 2 a rectangle, and type 0 leaves all the rest at 0.
  // The index can restart with the sheet: entry 33 of kind 2 is index 1 of sheet 3 and entry 17 of
  // kind 3 is index 1 of sheet 5, while entry 64 of kind 0 keeps index 64 on sheet 10.
  const Case cases[] = {{0, 3, 0, 0, 0, 0, 0, 0, 0},      {0, 64, 1, 10, 64, 0, 0, 0, 0},
                        {2, 33, 1, 3, 1, 0, 0, 0, 0},     {3, 32, 1, 6, 0, 0, 0, 0, 0},
                        {3, 17, 1, 5, 1, 0, 0, 0, 0},     {4, 16, 0, 0, 0, 0, 0, 0, 0},
                        {7, 0, 0, 0, 0, 0, 0, 0, 0},      {10, 7, 2, 0, 0, 180, 70, 18, 10},
                        {10, 41, 2, 0, 0, 180, 100, 18, 10}, {11, 5, 2, 0, 0, 168, 128, 8, 8},
                        {12, 7, 2, 0, 0, 256, 120, 16, 16}, {13, 13, 2, 0, 0, 232, 128, 8, 8}};
  for (const Case& c : cases) {
    DosElement el;
    // The table position is asked for directly, so these cases depend neither on the handles in
    // memory nor on a rebuild.
    dos_element_for_shape(c.kind, c.k, &el);
    EXPECT_EQ(el.type, c.type) << c.kind << "/" << c.k;
    EXPECT_EQ(el.sheet, c.sheet) << c.kind << "/" << c.k;
    EXPECT_EQ(el.index, c.index) << c.kind << "/" << c.k;
    EXPECT_EQ(el.x, c.x) << c.kind << "/" << c.k;
    EXPECT_EQ(el.y, c.y) << c.kind << "/" << c.k;
    EXPECT_EQ(el.w, c.w) << c.kind << "/" << c.k;
    EXPECT_EQ(el.h, c.h) << c.kind << "/" << c.k;
  }
}

TEST_F(DosElementsTest, SecondRebuildAndHookElements) {
  // The range of pictures includes both ends. Picture 305 therefore lies in the range of both
  // hooks, and the order of registration decides which is asked first.
  ASSERT_EQ(dos_add_element_hook(e_, 300, 310, dos_elem_hook_a), 0);
  ASSERT_EQ(dos_add_element_hook(e_, 300, 310, dos_elem_hook_a), 0);
  ASSERT_EQ(dos_add_element_hook(e_, 305, 305, dos_elem_hook_b), 0);
  EXPECT_EQ(e_->elements.hook_count, 2) << "the same hook twice takes one slot";
  dos_elem_put(1, 5, 0x111);
  dos_elem_rebuild(e_);
  dos_elem_pic_read(e_, 305, 0x30000010);
  dos_elem_tile(e_, 0x30000010, 7, 0, 8, 8, 0x555);
  const DosElement* h = dos_element_find(e_, 0x555);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->type, 2) << "the first hook in registration order answers";
  EXPECT_EQ(h->pinned, 0);
  dos_elem_tile(e_, 0x30000010, 9, 0, 8, 8, 0x556);
  ASSERT_NE(dos_element_find(e_, 0x556), nullptr);
  EXPECT_EQ(dos_element_find(e_, 0x556)->type, 3) << "the next hook when the first declines";
  // A pinned element lives only as long as its handle is in a shape table. The one made by a hook
  // is not pinned, so the rebuild has no table entry to miss and keeps it.
  dos_elem_put(1, 5, 0);
  dos_elem_rebuild(e_);
  EXPECT_EQ(dos_element_find(e_, 0x111), nullptr) << "a stale pinned element goes";
  EXPECT_NE(dos_element_find(e_, 0x555), nullptr) << "a hook-made one stays";
  // A port whose last picture is 137 is never followed: the handle loses its element.
  dos_elem_pic_read(e_, 137, 0x30000010);
  dos_elem_tile(e_, 0x30000010, 7, 0, 8, 8, 0x555);
  EXPECT_EQ(dos_element_find(e_, 0x555), nullptr);
  // Seventeen distinct hooks: the seventeenth refused; a null hook and last < first too.
  for (uint16_t i = 0; i < 14; ++i) EXPECT_EQ(dos_add_element_hook(e_, 1000 + i, 1000 + i, dos_elem_hook_b), 0);
  EXPECT_EQ(dos_add_element_hook(e_, 2000, 2000, dos_elem_hook_b), -1);
  EXPECT_EQ(dos_add_element_hook(e_, 1, 1, nullptr), -1);
  dos_elements_reset(e_);
  EXPECT_EQ(e_->elements.hook_count, 16) << "the hooks stay registered over a reset";
}

TEST_F(DosElementsTest, RecentPicturesAndPendingExtractions) {
  // The seventeenth port, 0x30000010 with picture 416, finds no free place and takes that of
  // 0x30000000.
  for (uint32_t i = 0; i < 17; ++i) dos_elem_pic_read(e_, static_cast<uint16_t>(400 + i), 0x30000000 + i);
  int32_t first_kept = 0;
  for (const DosRecentPicture& r : e_->elements.recent) {
    EXPECT_NE(r.port, 0x30000000u) << "the oldest port replaced";
    if (r.port == 0x30000010) first_kept = r.picture;
  }
  EXPECT_EQ(first_kept, 416);
  dos_elem_pic_read(e_, 999, 0x30000005);
  int32_t same = 0;
  for (const DosRecentPicture& r : e_->elements.recent) same += r.port == 0x30000005 ? 1 : 0;
  EXPECT_EQ(same, 1) << "a known port takes the new picture in place";
  const uint32_t notes = dos_data_counter(15);
  // Each call has its own return address and none returns, so they stack up as nested extractions
  // until the eight places are used.
  for (int32_t i = 0; i < 9; ++i) dos_elem_call(e_, kElemTile, 1, 0x40000000 + i);
  EXPECT_EQ(e_->elements.pending_count, 8);
  EXPECT_EQ(dos_data_counter(15), notes + 1) << "the ninth is not followed";
  // A return matching the fourth drops it and those above; an unknown return does nothing.
  dos_elem_call(e_, kElemTile, 2, 0x50000000);
  EXPECT_EQ(e_->elements.pending_count, 8);
  // 0x40000003 is at index 3. Cutting the stack there leaves indices 0 to 2, since calls nested
  // inside a returned one can no longer return themselves.
  dos_elem_call(e_, kElemTile, 2, 0x40000003);
  EXPECT_EQ(e_->elements.pending_count, 3);
}

TEST_F(DosElementsTest, PartsDrawTheOutsideTransparent) {
  dos_frame_ready(e_);
  DosSurface* page2 = &dos_back_screen(e_)->pages[2];
  // The source values run from 1 to 200 and so cannot be mistaken for the target's background of
  // 0xEE, which is 238.
  for (int32_t i = 0; i < page2->width * page2->height; ++i) page2->pixels[i] = static_cast<uint8_t>(1 + i % 200);
  DosSurface* target = &dos_front_screen(e_)->pages[0];
  std::memset(target->pixels, 0xEE, static_cast<size_t>(target->width * target->height));
  DosElement el{};
  el.type = 2;
  // The page is 320 wide, so of the 16 columns from 312 only eight lie inside. The other eight
  // must leave the target as it was.
  el.x = 312;
  el.y = 0;
  el.w = 16;
  el.h = 2;
  dos_element_set(e_, 0x77, &el, 0);
  ASSERT_EQ(dos_draw_element(e_, dos_screen_port(dos_front_screen(e_), 0), 10, 5, 0x77), 1);
  for (int32_t j = 0; j < 16; ++j) {
    const uint8_t want = j < 8 ? page2->pixels[312 + j] : 0xEE;
    EXPECT_EQ(target->pixels[5 * target->pitch + 10 + j], want) << j;
  }
  // A rectangle from game data far larger than the source draws its inside only.
  el.x = -5;
  el.y = -5;
  el.w = 30000;
  el.h = 30000;
  dos_element_set(e_, 0x78, &el, 0);
  ASSERT_EQ(dos_draw_element(e_, dos_screen_port(dos_front_screen(e_), 0), 0, 0, 0x78), 1);
  EXPECT_EQ(target->pixels[5 * target->pitch + 5], page2->pixels[0]);
  EXPECT_EQ(target->pixels[0], 0xEE);
  // 30000 by 30000 would be 900 million pixels, so the rectangle has to be cut to the page before
  // the scratch buffer is sized.
  EXPECT_LE(e_->elements.scratch_size, page2->width * page2->height);
}

TEST(DosElements, NameHashAndStorage) {
  EXPECT_EQ(dos_name_hash("abc", 0), 0xEF04C1BFu);
  EXPECT_EQ(dos_name_hash("", 0), 0x4B95BE80u);
  // A null name is accepted and hashes like an empty one.
  EXPECT_EQ(dos_name_hash(nullptr, 0), 0x4B95BE80u);
  EXPECT_NE(dos_name_hash("abc", 1), dos_name_hash("abc", 0x100));
  DosTestEngine e(1);
  dos_elements_reset(e);
  DosElement el{};
  el.type = 1;
  // Handles start at 1 and fill the entries in order, so handle h sits in entry h - 1. The handle
  // 5000 used below must lie above kDosElementEntries to be new.
  for (int32_t h = 1; h <= kDosElementEntries; ++h) dos_element_set(e, static_cast<uint16_t>(h), &el, 0);
  EXPECT_EQ(e->elements.entries[0].id, 1) << "entry 0 is taken first";
  const uint32_t notes = dos_data_counter(9);
  dos_element_set(e, 5000, &el, 0);
  EXPECT_EQ(dos_data_counter(9), notes + 1);
  EXPECT_EQ(dos_element_find(e, 5000), nullptr);
  // A null element removes the handle. Handle 7 was in entry 6, which makes that the one free
  // place for 5000, and the table is full again afterwards.
  dos_element_set(e, 7, nullptr, 0);
  dos_element_set(e, 5000, &el, 1);
  EXPECT_EQ(e->elements.entries[6].id, 5000) << "a freed entry is reused first";
  EXPECT_EQ(dos_elements_stat(e), kDosElementEntries);
}

TEST(DosElements, ScreenModulesHooks) {
  // The first rectangle is the one a hook is asked about, the second the one it should report. A
  // type of 0 means that the hook must decline, and source is compared for type 3 alone.
  struct Case {
    DosElementHook hook;
    uint16_t picture;
    int32_t l, t, r, b;
    uint8_t type;
    uint16_t source;
    int16_t x, y, w, h;
  };
  // The rectangles must match exactly: moving the report's 538 to 539, or the palace's top from 2
  // to 3, turns an answer into a refusal.
  const Case cases[] = {
      {dos_element_hook_reports, 400, 538, 161, 591, 257, 2, 0, 160, 140, 40, 60},
      {dos_element_hook_reports, 406, 853, 161, 906, 257, 2, 0, 280, 140, 40, 60},
      {dos_element_hook_reports, 400, 539, 161, 592, 257, 0, 0, 0, 0, 0, 0},
      {dos_element_hook_leader_faces, 503, 240, 107, 425, 320, 3, 73, 181, 67, 139, 133},
      {dos_element_hook_leader_faces, 500, 79, 1, 158, 31, 3, 70, 61, 1, 59, 20},
      {dos_element_hook_leader_faces, 500, 79, 31, 158, 71, 3, 70, 61, 21, 59, 29},
      {dos_element_hook_leader_faces, 500, 237, 82, 316, 112, 0, 0, 0, 0, 0, 0},  // k = 8 is no face
      {dos_element_hook_leader_faces, 514, 240, 107, 425, 320, 0, 0, 0, 0, 0, 0},
      {dos_element_hook_leader_govts, 402, 664, 120, 702, 160, 3, 48, 190, 76, 28, 24},
      {dos_element_hook_leader_govts, 407, 664, 120, 702, 160, 0, 0, 0, 0, 0, 0},
      {dos_element_hook_palace, 4457, 0, 2, 84, 160, 3, 21, 0, 1, 52, 99},
      {dos_element_hook_palace, 4462, 85, 2, 124, 160, 3, 23, 53, 101, 24, 99},
      {dos_element_hook_palace, 4460, 211, 2, 256, 160, 3, 22, 292, 1, 27, 99},
      {dos_element_hook_palace, 4457, 165, 2, 220, 160, 3, 21, 160, 101, 35, 99},
      {dos_element_hook_palace, 4457, 165, 3, 220, 160, 0, 0, 0, 0, 0, 0},
      {dos_element_hook_spaceship, 5581, 0, 0, 24, 24, 0, 0, 0, 0, 0, 0},  // no SPACE_PARTS without the data
  };
  for (const Case& c : cases) {
    DosElement e{};
    const int32_t got = c.hook(c.picture, c.l, c.t, c.r, c.b, &e);
    EXPECT_EQ(got != 0, c.type != 0) << c.picture << " at " << c.l << "," << c.t;
    // After a refusal there is no element to compare, so the remaining checks would say nothing.
    if (!got) continue;
    EXPECT_EQ(e.type, c.type) << c.picture;
    EXPECT_EQ(c.type == 3 ? e.picture : 0, c.source) << c.picture;
    EXPECT_EQ(e.x, c.x) << c.picture << " at " << c.l;
    EXPECT_EQ(e.y, c.y) << c.picture << " at " << c.l;
    EXPECT_EQ(e.w, c.w) << c.picture;
    EXPECT_EQ(e.h, c.h) << c.picture;
  }
  // The engine's reset registers them once, the reports before the leader's governments.
  DosTestEngine engine(0);
  dos_engine_reset(engine);
  // The second reset must not add anything, because a hook with the same range keeps its slot. The
  // order matters since the first hook to answer wins.
  dos_engine_reset(engine);
  const DosElements& el = engine->elements;
  ASSERT_EQ(el.hook_count, 5);
  EXPECT_EQ(el.hooks[0].hook, dos_element_hook_reports);
  EXPECT_EQ(el.hooks[1].hook, dos_element_hook_palace);
  EXPECT_EQ(el.hooks[2].hook, dos_element_hook_leader_faces);
  EXPECT_EQ(el.hooks[3].hook, dos_element_hook_leader_govts);
  EXPECT_EQ(el.hooks[4].hook, dos_element_hook_spaceship);
}
