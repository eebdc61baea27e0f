// The leader module: its lookups, the arming over the game's calls, the court and animation in the
// VGA, EGA and PC-98 looks, the end, the claims and the queries. The game's memory is a small game
// world of the support's in the machine, read through the module's own reader; the pictures and
// the marked tables come from the synthetic DOS data set (pictures coded by position), the PC-98
// sheets from the synthetic PC-98 set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "dos/core/dos_engine.h"
#include "dos/core/dos_screen_stack.h"
#include "dos/dos_module_parts.h"
#include "dos/draw/dos_bitmaps.h"
#include "dos/draw/dos_fade.h"
#include "dos/draw/dos_sheet.h"
#include "dos/draw/dos_pc98_set.h"
#include "dos/leader/dos_leader.h"
#include "dos/leader/dos_leader_module.h"
#include "dos_draw_fixture.h"
#include "dos_golden.h"
#include "formats/dos/dosfmt_pc98.h"
#include "formats/dos/dosfmt_picture.h"
#include "game/game_globals.h"
#include "machine/vm.h"
#include "present/core_events.h"
#include "present/core_read.h"
#include "present/probe.h"
#include "support/dos_edition.h"
#include "support/game_world.h"
#include "support/machine_fixture.h"

namespace {

// The call's arguments and DrawLeaderAnimationFrame's frame, both in free room of the data segment.
constexpr uint32_t kArgs = 0x1420F000, kFrameVars = 0x1420F100;
constexpr uint32_t kLoadSite = 0x1160225F, kPicSite = 0x11602BB5;
constexpr uint32_t kAttendSite = 0x11603061, kUpperSite = 0x1160317F, kLowerSite = 0x11603246;
constexpr uint32_t kPortBitmapWord = gg::g_leaderPort.base() + 26;  // the leader port's bitmap handle (1378:002E)
constexpr uint16_t kWindow = 0x3A0, kPortBitmap = 0x2C4;

// The world's bytes through the core reader, short at the first failing address a read would cross.
std::set<uint32_t> g_leader_failing;
uint32_t leader_failing_read(uint32_t address, void* buffer, int32_t n) {
  int32_t k = 0;
  while (k < n && g_leader_failing.count((address & 0xFFFF0000u) | ((address + k) & 0xFFFFu)) == 0) ++k;
  return k > 0 ? core_read_block(address, buffer, static_cast<uint32_t>(k)) : 0;
}

// The data set's pictures, but one number missing and one whose picture is 160 wide.
int32_t g_leader_missing = -1, g_leader_narrow = -1;
const DosPicture* leader_changed_picture(int32_t n) {
  static DosPicture narrow;
  if (n == g_leader_missing) return nullptr;
  const DosPicture* p = dos_data_picture(n);
  if (n != g_leader_narrow || p == nullptr) return p;
  narrow = *p;
  narrow.width = 160;
  return &narrow;
}

struct Reports {
  std::vector<std::string> names, marks;
  std::vector<int32_t> details;
};
void record_report(void* data, const DosStepReport* r) {
  Reports* reports = static_cast<Reports*>(data);
  reports->names.push_back(r->name);
  reports->marks.push_back(r->mark);
  reports->details.push_back(r->value);
}

// KING04.PAL's colour block, as dos_pal_build makes it for its file number.
uint8_t king04_level(int32_t i) { return static_cast<uint8_t>((i * 5 + kDosKingPaletteFile + 4) % 64); }

class DosLeaderTest : public MachineTest {
 protected:
  static void SetUpTestSuite() { data_ = new DosDrawData; }
  static void TearDownTestSuite() {
    delete data_;
    data_ = nullptr;
  }
  void SetUp() override {
    MachineTest::SetUp();
    ASSERT_EQ(data_->opened(), 0) << dos_data_error_text();
    world_ = std::make_unique<GameWorld>();
    g_leader_failing.clear();
    g_leader_missing = g_leader_narrow = -1;
  }
  void TearDown() override {
    if (pc98_open_) dos_pc98_close();
    engines_.clear();
    world_.reset();
    MachineTest::TearDown();
  }

  // An instance with its default readers, nation 2 of tribe 6 (leader picture 4 by LEADER_PORTRAIT), rank 1.
  DosEngine* make(int32_t index) {
    engines_.push_back(std::make_unique<DosDrawEngine>(index));
    DosEngine* e = engines_.back()->get();
    dos_leader_reset(e);
    dos_leader_set_observer(e, record_report, &reports);
    nation(2, 6, 1);
    return e;
  }
  static void nation(int32_t n, int32_t tribe, int32_t rank) {
    vm_write16(gg::g_playerQorId.base() + 2 * n, static_cast<uint16_t>(tribe));
    vm_write16(gg::g_qorRank.base() + 2 * n, static_cast<uint16_t>(rank));
  }
  static void put16(uint32_t address, int32_t v) { vm_write16(address, static_cast<uint16_t>(v)); }

  static CallEvent call(uint16_t hook, uint32_t site, uint8_t phase = 1) {
    CallEvent ev = dos_test_call(hook, phase, site, -1, 5000);
    ev.args = kArgs;
    return ev;
  }
  static WindowEvent window(uint16_t kind, uint16_t handle, uint16_t template_id = 0) {
    WindowEvent ev{};
    ev.kind = kind;
    ev.handle = handle;
    ev.virtual_us = 7000;
    ev.create.template_id = template_id;
    return ev;
  }
  // The game's way into a shown audience: the dialog, LoadLeaderScreen, the court picture, the show.
  void arm(DosEngine* e, int32_t nation_arg = 2, int32_t style = 0) {
    const WindowEvent created = window(kWinEvDialogCreated, kWindow, 142);
    dos_leader_message(e, &created);
    put16(kArgs, nation_arg);
    const CallEvent load = call(138, kLoadSite);
    dos_leader_call(e, &load);
    put16(kArgs, 400 + style);
    const CallEvent pic = call(88, kPicSite);
    dos_leader_call(e, &pic);
    put16(kPortBitmapWord, kPortBitmap);
    const CallEvent left = call(88, kPicSite, 2);
    dos_leader_call(e, &left);
  }
  void show(DosEngine* e) {
    const WindowEvent shown = window(kWinEvShown, kWindow);
    dos_leader_message(e, &shown);
  }
  // DrawLeaderAnimationFrame's call of CopyPortToWindow: the far pointer to its frame at argument
  // bytes 8 and 10, its upper, lower and attendant frame words 28, 30 and 32 bytes in.
  void frame(DosEngine* e, uint32_t site, int32_t upper, int32_t lower, int32_t attendant) {
    put16(kArgs + 8, kFrameVars & 0xFFFF);
    put16(kArgs + 10, kFrameVars >> 16);
    put16(kFrameVars + 28, upper);
    put16(kFrameVars + 30, lower);
    put16(kFrameVars + 32, attendant);
    const CallEvent ev = call(93, site);
    dos_leader_call(e, &ev);
  }
  void load_pc98() {
    static Pc98Edition edition;
    edition = pc98_edition();
    ASSERT_EQ(dos_pc98_load(pc98_edition_read, &edition, nullptr), 1);
    pc98_open_ = true;
  }
  static uint8_t page(DosScreen* s, int32_t n, int32_t x, int32_t y) {
    const DosSurface& p = s->pages[n];
    return p.pixels[y * p.pitch + x];
  }

  Reports reports;
  std::unique_ptr<GameWorld> world_;
  std::vector<std::unique_ptr<DosDrawEngine>> engines_;
  bool pc98_open_ = false;
  static inline DosDrawData* data_ = nullptr;
};

TEST(DosLeaderLookups, RectanglesPicturesAndIndexes) {
  struct Face {
    uint32_t v;
    int32_t lower, ok;
    DosPieceRect rect;
  };
  const Face faces[] = {{0, 0, 1, {1, 1, 59, 20}},      {7, 1, 1, {121, 71, 59, 29}}, {8, 0, 1, {1, 101, 59, 20}},
                        {11, 1, 1, {1, 171, 59, 29}},   {13, 0, 1, {121, 151, 59, 20}}, {14, 0, 0, {}}};
  for (const Face& f : faces) {
    DosPieceRect r{-9, -9, -9, -9};
    EXPECT_EQ(dos_leader_face_rect(f.v, f.lower, &r), f.ok) << f.v;
    if (f.ok) EXPECT_EQ((std::vector<int32_t>{r.x, r.y, r.w, r.h}), (std::vector<int32_t>{f.rect.x, f.rect.y, f.rect.w, f.rect.h})) << f.v;
    else EXPECT_EQ(r.x, -9) << "nothing written";
  }
  const int32_t cells[15] = {0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 15, 16, 17, -1};
  for (uint32_t v = 0; v < 15; ++v) EXPECT_EQ(dos_leader_picture_index(v), cells[v]) << v;
  DosPieceRect a{};
  ASSERT_EQ(dos_leader_attendant_rect(3, 2, &a), 1);
  EXPECT_EQ((std::vector<int32_t>{a.x, a.y, a.w, a.h}), (std::vector<int32_t>{219, 76, 28, 24}));
  EXPECT_EQ(dos_leader_attendant_rect(4, 0, &a), 0);
  EXPECT_EQ(dos_leader_attendant_rect(0, 3, &a), 0);
  const int32_t govt[7][3] = {{44, 5, 109}, {46, 7, 111}, {48, 9, 113}, {50, 11, 115},
                              {45, 6, 110}, {47, 8, 112}, {49, 10, 114}};
  for (uint32_t s = 0; s < 7; ++s) {
    int32_t g = 0, b = 0, p = 0;
    ASSERT_EQ(dos_leader_govt_pictures(s, &g, &b, &p), 1);
    EXPECT_EQ((std::vector<int32_t>{g, b, p}), (std::vector<int32_t>{govt[s][0], govt[s][1], govt[s][2]})) << s;
  }
  EXPECT_EQ(dos_leader_govt_pictures(7, nullptr, nullptr, nullptr), 0);
  int32_t picture = 0, pal = 0;
  ASSERT_EQ(dos_leader_picture_ids(3, &picture, &pal), 1);
  EXPECT_EQ(picture, 73);
  EXPECT_EQ(pal, 133);
  EXPECT_EQ(dos_leader_picture_ids(14, &picture, &pal), 0);
  DosPieceRect portrait{};
  dos_leader_portrait_rect(&portrait);
  EXPECT_EQ((std::vector<int32_t>{portrait.x, portrait.y, portrait.w, portrait.h}),
            (std::vector<int32_t>{181, 67, 139, 133}));
  int16_t x = 0, y = 0;
  dos_leader_face_offset(-32000, 1000, 100, 200, &x, &y);
  EXPECT_EQ(x, static_cast<int16_t>(-32000 - 1000 - 90)) << "16-bit arithmetic";
  EXPECT_EQ(y, -164);
  // The derived values of a court: attendants by rank, variants, attendant rows by style.
  const int32_t ranks[][2] = {{0, 0}, {1, 1}, {7, 4}, {8, 4}, {-1, 0}, {-7, 0}};
  for (const auto& r : ranks) EXPECT_EQ(dos_leader_attendants(r[0]), r[1]) << r[0];
  EXPECT_EQ(dos_leader_variant(3, 2), 1);
  const int32_t rows[8] = {0, 1, 2, 6, 3, 4, 5, -1};
  for (int32_t s = 0; s < 8; ++s) EXPECT_EQ(dos_leader_style_row(s), rows[s]) << s;
}

TEST_F(DosLeaderTest, ArmingFollowsTheGamesCallsFromItsOwnSitesOnly) {
  DosEngine* e = make(0);
  e->leader.readers.read = leader_failing_read;
  const WindowEvent created = window(kWinEvDialogCreated, kWindow, 142);
  dos_leader_message(e, &created);
  EXPECT_EQ(dos_leader_window(e), kWindow);
  put16(kArgs, 2);
  const CallEvent elsewhere = call(138, 0x11602260);
  dos_leader_call(e, &elsewhere);
  EXPECT_EQ(dos_leader_busy(e), 0) << "another call site";
  put16(kArgs, 8);  // the word past the nations is readable, still refused
  const CallEvent load = call(138, kLoadSite);
  dos_leader_call(e, &load);
  EXPECT_EQ(dos_leader_busy(e), 0) << "nation out of range";
  put16(kArgs, 3);
  nation(3, 4, 1);
  g_leader_failing = {gg::g_playerQorId.base() + 7};
  dos_leader_call(e, &load);
  EXPECT_EQ(dos_leader_busy(e), 0) << "unreadable tribe";
  g_leader_failing = {gg::g_qorRank.base() + 6};
  dos_leader_call(e, &load);
  EXPECT_EQ(dos_leader_busy(e), 0) << "unreadable rank";
  g_leader_failing = {kArgs + 1};
  dos_leader_call(e, &load);
  EXPECT_EQ(dos_leader_busy(e), 0) << "unreadable nation";
  g_leader_failing.clear();
  put16(kArgs, 2);
  dos_leader_call(e, &load);
  ASSERT_EQ(dos_leader_busy(e), 1);
  const DosLeaderCourt& c = e->leader.court;
  EXPECT_EQ((std::vector<int32_t>{c.nation, c.tribe, c.picture, c.style, c.rank}),
            (std::vector<int32_t>{2, 6, 4, -1, 1}));
  put16(kArgs, 407);
  const CallEvent pic = call(88, kPicSite);
  dos_leader_call(e, &pic);
  EXPECT_EQ(c.style, -1) << "no court picture";
  put16(kArgs, 404);
  const CallEvent other_pic = call(88, 0x11602BB6);
  dos_leader_call(e, &other_pic);
  EXPECT_EQ(c.style, -1) << "another site";
  dos_leader_call(e, &pic);
  EXPECT_EQ(c.style, 4);
  const CallEvent left = call(88, kPicSite, 2);
  put16(kPortBitmapWord, kPortBitmap);
  g_leader_failing = {kPortBitmapWord};
  dos_leader_call(e, &left);
  EXPECT_EQ(e->leader.port_bitmap, 0) << "the port's word unreadable";
  g_leader_failing.clear();
  dos_leader_call(e, &left);
  EXPECT_EQ(e->leader.port_bitmap, kPortBitmap);

  // MenuZ drops the pending replica; the later show does nothing.
  const CallEvent menu = call(230, 0x10000000);
  dos_leader_call(e, &menu);
  EXPECT_EQ(dos_leader_busy(e), 0);
  show(e);
  EXPECT_EQ(dos_leader_showing(e), 0);
  // Shown before the court style was seen: no replica, back to idle.
  dos_leader_call(e, &load);
  show(e);
  EXPECT_EQ(dos_leader_showing(e), 0);
  EXPECT_EQ(dos_leader_busy(e), 0);
  EXPECT_TRUE(reports.names.empty());
}

TEST_F(DosLeaderTest, ShowAndEndTakeAndGiveBackTheReplicaFlags) {
  DosEngine* e = make(0);
  dos_set_replica_active(e, 19, 0);
  dos_set_replica_active(e, 100, 1);
  arm(e);
  show(e);
  ASSERT_EQ(dos_leader_showing(e), 1);
  EXPECT_EQ(dos_replica_active(e, 19), 1);
  EXPECT_EQ(dos_replica_active(e, 100), 1);
  EXPECT_EQ(dos_leader_replica_window(e), kWindow);
  ASSERT_EQ(reports.names, (std::vector<std::string>{"leader"}));
  EXPECT_EQ(reports.marks[0], "O6:1D2B");
  EXPECT_EQ(reports.details[0], 2) << "the nation";
  // A new leader dialog while showing ends the shown one first.
  const WindowEvent again = window(kWinEvDialogCreated, 0x3B0, 142);
  dos_leader_message(e, &again);
  EXPECT_EQ(dos_leader_showing(e), 0);
  EXPECT_EQ(dos_leader_window(e), 0x3B0);
  EXPECT_EQ(dos_replica_active(e, 19), 0);
  EXPECT_EQ(dos_replica_active(e, 100), 1);
  EXPECT_EQ(dos_return_fade_kind(e), 1);
  ASSERT_EQ(reports.names, (std::vector<std::string>{"leader", "leader_end"}));
  EXPECT_EQ(reports.marks[1], "O6:16B9");
  EXPECT_EQ(reports.details[1], 1) << "the fade kind";
  const DosLeaderCourt& c = e->leader.court;
  EXPECT_EQ((std::vector<int32_t>{c.nation, c.tribe, c.picture, c.style, c.rank}), (std::vector<int32_t>(5, 0)));
  EXPECT_EQ(e->leader.last_frame, -1);
  // Destroyed while idle: cleared, nothing reported.
  const WindowEvent gone = window(kWinEvDestroyed, 0x3B0);
  dos_leader_message(e, &gone);
  EXPECT_EQ(dos_leader_window(e), 0);
  EXPECT_EQ(reports.names.size(), 2u);
}

TEST_F(DosLeaderTest, TheCourtOnVgaWithItsAttendantsPortraitAndPalette) {
  struct Case {
    int32_t rank, attendants;
  };
  for (const Case& k : {Case{0, 0}, Case{7, 4}, Case{8, 4}, Case{-1, 0}}) {
    DosEngine* e = make(0);
    nation(2, 6, k.rank);
    arm(e);
    show(e);
    ASSERT_EQ(dos_leader_showing(e), 1) << k.rank;
    DosScreen* s = dos_front_screen(e);
    // Style 0: GOVT0A's figure of variant (2 + i) & 3 at LEADER_SLOT_X[i], 34 over BACK0A.
    int32_t drawn = 0;
    for (int32_t i = 0; i < 4; ++i) {
      const int32_t x = 80 * i + 5, m = (2 + i) & 3;
      if (page(s, 1, x, 120) == dos_govt_pixel(0, m * 80 + 1 + 5, 101 + 86)) ++drawn;
      else EXPECT_EQ(page(s, 1, x, 120), dos_back_pixel(0, x, 120)) << k.rank << " " << i;
    }
    EXPECT_EQ(drawn, k.attendants) << k.rank;
    // KING04's portrait at (90, 0): its band, and a transparent square over what lies below.
    EXPECT_EQ(page(s, 1, 90 + 3, 2), dos_king_pixel(4, 181 + 3, 67 + 2)) << "the portrait's band";
    EXPECT_EQ(page(s, 1, 90 + 11, 20), dos_king_pixel(4, 181 + 11, 67 + 20)) << "a square of the portrait";
    ASSERT_EQ(dos_king_pixel(4, 181 + 19, 67 + 20), 0);
    EXPECT_EQ(page(s, 1, 90 + 19, 20), dos_back_pixel(0, 90 + 19, 20)) << "the backdrop through the portrait";
    EXPECT_EQ(page(s, 0, 93, 2), page(s, 1, 93, 2)) << "page 0 a copy of page 1";
  }
  // Leader picture 3 in 256 colours stays KING03.
  DosEngine* three = make(0);
  nation(2, 3, 1);
  arm(three);
  show(three);
  ASSERT_EQ(dos_leader_showing(three), 1);
  EXPECT_EQ(page(dos_front_screen(three), 1, 93, 2), dos_king_pixel(3, 184, 69));
  // The background palette's flag set: its range (colours 0-191 of BACK1A.PAL, style 1) of the merged
  // palette, in which KING04.PAL gives colours 64-143; past the range the back screen's.
  DosEngine* e = make(0);
  arm(e, 2, 1);
  show(e);
  ASSERT_EQ(dos_leader_showing(e), 1);
  ASSERT_EQ(dos_back_palette_last(2), 191);
  const DosPalette& front = dos_front_screen(e)->palette;
  const DosPalette& back = dos_back_screen(e)->palette;
  for (int32_t i : {0, 3 * 30 + 1, 3 * 63 + 2, 3 * 144, 3 * 191 + 2}) EXPECT_EQ(front.rgb[i], dos_back_palette_level(2, i)) << i;
  for (int32_t i : {3 * 64, 3 * 100 + 1, 3 * 143 + 2}) EXPECT_EQ(front.rgb[i], king04_level(i)) << i;
  EXPECT_EQ(std::memcmp(front.rgb + 3 * 192, back.rgb + 3 * 192, 3 * 64), 0);
  EXPECT_NE(std::memcmp(front.rgb, back.rgb, 3 * 192), 0);
  // The flag clear (BACK0M.PAL, style 4): the back screen's palette alone, colour 0 too (the record's
  // range fields are 0 and 0 there).
  ASSERT_EQ(dos_back_palette_last(1), -1);
  DosEngine* f = make(0);
  uint8_t* first = dos_back_screen(f)->palette.rgb;
  first[0] = 11, first[1] = 22, first[2] = 33;
  arm(f, 2, 4);
  show(f);
  ASSERT_EQ(dos_leader_showing(f), 1);
  EXPECT_EQ(std::memcmp(dos_front_screen(f)->palette.rgb, dos_back_screen(f)->palette.rgb, 768), 0);
}

TEST_F(DosLeaderTest, AMissingPictureLeavesTheModuleIdle) {
  DosEngine* e = make(0);
  e->leader.readers.picture = leader_changed_picture;
  g_leader_missing = kDosKingPaletteFile + 4;
  arm(e);
  show(e);
  EXPECT_EQ(dos_leader_showing(e), 0);
  EXPECT_TRUE(reports.names.empty());
  DosEngine* f = make(0);
  f->leader.readers.picture = leader_changed_picture;
  g_leader_missing = -1;
  g_leader_narrow = kDosBackFile;
  arm(f);
  show(f);
  EXPECT_EQ(dos_leader_showing(f), 0) << "a background not 320 wide";
}

TEST_F(DosLeaderTest, AnimationFramesFromTheThreeCallSites) {
  DosEngine* e = make(0);
  arm(e);
  show(e);
  DosScreen* s = dos_front_screen(e);
  // Attendant frame 1 of variant 2 (slot 0): x = 0 + 4 - 160 + 160, y = 50 + 80 - 66.
  frame(e, kAttendSite, -1, -1, 1);
  EXPECT_EQ(page(s, 0, 4 + 3, 64 + 5), dos_govt_pixel(0, 190 + 3, 51 + 5));
  EXPECT_EQ(e->leader.last_frame, 1);
  // The same frame again, or frame 3, draws nothing.
  std::memset(s->pages[0].pixels, 0, 320 * 200);
  frame(e, kAttendSite, -1, -1, 1);
  frame(e, kAttendSite, -1, -1, 3);
  EXPECT_EQ(page(s, 0, 4 + 3, 64 + 5), 0);
  EXPECT_EQ(e->leader.last_frame, 1);
  // Face frame 8 (cell 10) upper at the origin (90, 40) 2 rows up; 11 (cell 15) lower 18 rows down.
  frame(e, kUpperSite, 8, 11, 0);
  EXPECT_EQ(page(s, 0, 90 + 7, 38 + 4), dos_king_pixel(4, 1 + 7, 101 + 4));
  EXPECT_EQ(page(s, 0, 90 + 7, 58 + 4), 0) << "only the upper strip at this site";
  EXPECT_EQ(e->leader.last_frame, 1) << "the attendant word is not read here";
  frame(e, kLowerSite, 8, 11, 0);
  EXPECT_EQ(page(s, 0, 90 + 7, 58 + 4), dos_king_pixel(4, 1 + 7, 171 + 4));
  std::memset(s->pages[0].pixels, 0, 320 * 200);
  frame(e, kUpperSite, 14, 14, 0);
  frame(e, 0x11603062, 8, 8, 2);
  for (int32_t i = 0; i < 320 * 200; ++i) ASSERT_EQ(s->pages[0].pixels[i], 0) << "frame 14 or another site";
  // Without attendants the last frame stays.
  DosEngine* none = make(0);
  nation(2, 6, 0);
  arm(none);
  show(none);
  frame(none, kAttendSite, -1, -1, 2);
  EXPECT_EQ(none->leader.last_frame, -1);
  // Style 3 (GOVT3A, the seventh) takes attendant row 6: x = 0 + 52 - 160 + 160.
  DosEngine* f = make(0);
  arm(f, 2, 3);
  show(f);
  frame(f, kAttendSite, -1, -1, 0);
  EXPECT_EQ(page(dos_front_screen(f), 0, 52 + 3, 64 + 5), dos_govt_pixel(6, 161 + 3, 51 + 5));
}

TEST_F(DosLeaderTest, TheEgaLookTakesKinkPicturesAndTheColourPairs) {
  DosEngine* e = make(1);
  nation(2, 3, 1);  // tribe 3: leader picture 3
  arm(e);
  show(e);
  ASSERT_EQ(dos_leader_showing(e), 1);
  DosScreen* s = dos_front_screen(e);
  // Leader 3 from KINK03, not KING03, while the lookup still names picture 73.
  EXPECT_EQ(page(s, 1, 93, 2), dos_kink_pixel(3, 184, 69));
  EXPECT_NE(page(s, 1, 93, 2), dos_king_pixel(3, 184, 69) & 15);
  int32_t picture = 0;
  dos_leader_picture_ids(3, &picture, nullptr);
  EXPECT_EQ(picture, 73);
  // BACK0A's colour 100 at (0, 0): the even pair 9; at (1, 0) the odd pair 0, written in the backdrop.
  ASSERT_EQ(dos_back_ega_pair(100) & 15, 0);
  EXPECT_EQ(page(s, 1, 0, 0), 9);
  EXPECT_EQ(page(s, 1, 1, 0), 0) << "a pair of 0 written in the backdrop";
  // The figure of variant 2 at (0, 34): page (5, 120) is its square (166, 187), odd, whose pair 0
  // leaves the backdrop (colour 115 on an odd square: 7); (6, 120) is even and takes the high colour.
  ASSERT_EQ(dos_back_pixel(0, 5, 120), 115);
  EXPECT_EQ(page(s, 1, 5, 120), dos_back_ega_pair(115) & 15) << "an odd square shows the backdrop";
  EXPECT_EQ(page(s, 1, 5, 120), 7);
  EXPECT_EQ(page(s, 1, 6, 120), dos_govt_ega_pair(dos_govt_pixel(0, 167, 187)) >> 4);
  EXPECT_EQ(page(s, 1, 6, 120), 5);
  // Leader 0 from KINK00.
  DosEngine* zero = make(1);
  nation(2, 0, 1);
  arm(zero);
  show(zero);
  ASSERT_EQ(dos_leader_showing(zero), 1);
  EXPECT_EQ(page(dos_front_screen(zero), 1, 93, 2), dos_kink_pixel(0, 184, 69));
  EXPECT_NE(dos_kink_pixel(0, 184, 69), dos_king_pixel(0, 184, 69) & 15);
  // KING04 without pairs in 16 colours: its colours' low four bits.
  DosEngine* four = make(1);
  arm(four);
  show(four);
  ASSERT_EQ(dos_leader_showing(four), 1);
  ASSERT_EQ(dos_king_pixel(4, 185, 69), 209);
  EXPECT_EQ(page(dos_front_screen(four), 1, 94, 2), 209 & 15);
  // The flag byte set (BACK0A.PAL): still the back screen's palette.
  ASSERT_EQ(dos_back_palette_last(0), 255);
  EXPECT_EQ(std::memcmp(s->palette.rgb, dos_back_screen(e)->palette.rgb, 768), 0) << "the back screen's palette";
}

TEST_F(DosLeaderTest, ThePc98CourtFollowsTheLeadersSeries) {
  load_pc98();
  DosEngine* e = make(2);
  nation(2, 10, 7);  // tribe 10: slot 14 whatever its picture
  arm(e);
  show(e);
  ASSERT_EQ(dos_leader_showing(e), 1);
  EXPECT_EQ(e->leader.pc98_slot, 14);
  EXPECT_EQ(e->leader.pc98_series, 7);
  EXPECT_EQ(dos_leader_palette_shift(e), 12);
  DosScreen* s = dos_front_screen(e);
  for (int32_t c = 0; c < 48; ++c) ASSERT_EQ(s->palette.rgb[48 + c], s->palette.rgb[c]) << c;
  // Series 7: BACK3M.PIC behind the court (its last rows hold no figure), not its A picture.
  const Pc98Picture* backdrop = dos_pc98_picture("BACK3M.PIC");
  const Pc98Picture* other = dos_pc98_picture("BACK3A.PIC");
  ASSERT_NE(backdrop, nullptr);
  ASSERT_NE(other, nullptr);
  const uint8_t* row = s->pages[1].pixels + 390 * s->pages[1].pitch;
  EXPECT_TRUE(std::equal(row, row + 640, backdrop->pixels + 390 * 640));
  EXPECT_FALSE(std::equal(row, row + 640, other->pixels + 390 * 640));
  // The still figures: court frame 12 + variant at (2 slot x, 69), the leader at (180, 12).
  uint32_t size = 0;
  DosSpriteSheet court{}, face{}, leader{};
  const uint8_t* data = dos_pc98_file("GOVT3M.SPC", &size);
  ASSERT_EQ(dos_pc98_sheet_parse(data, size, &court), 0);
  data = dos_pc98_file("KING14A.SPC", &size);
  ASSERT_EQ(dos_pc98_sheet_parse(data, size, &face), 0);
  auto matches = [&](const DosSpriteSheet* sheet, int32_t n, int32_t page_n, int32_t x, int32_t y) {
    std::vector<uint8_t> buffer(16 * 16, 0);
    dos_pc98_draw_frame(sheet, n, buffer.data(), 16, 16, 16, 0, 0);
    int32_t seen = 0;
    for (int32_t r = 0; r < 16; ++r)
      for (int32_t k = 0; k < 16; ++k) {
        if (buffer[r * 16 + k] == 0) continue;
        if (page(s, page_n, x + k, y + r) != buffer[r * 16 + k]) return false;
        ++seen;
      }
    return seen > 0;
  };
  for (int32_t i = 0; i < 4; ++i) EXPECT_TRUE(matches(&court, 12 + ((2 + i) & 3), 1, 160 * i, 69)) << i;
  data = dos_pc98_file("KING14.SPC", &size);
  ASSERT_EQ(dos_pc98_sheet_parse(data, size, &leader), 0);
  EXPECT_TRUE(matches(&leader, 0, 1, 180, 12));
  // Animation: frame c + 3m at (2 slot x + dx, dy + 69), series 7 variant 2 (44, 18).
  frame(e, kAttendSite, -1, -1, 2);
  EXPECT_TRUE(matches(&court, 2 + 6, 0, 44, 18 + 69));
  // The face of slot 14 at (288, 112): upper 4 rows up, lower 22 rows down.
  frame(e, kUpperSite, 5, 6, -1);
  frame(e, kLowerSite, 5, 6, -1);
  EXPECT_TRUE(matches(&face, 10, 0, 288, 108));
  EXPECT_TRUE(matches(&face, 13, 0, 288, 134));
  // The end: kind 0 at the PC-98 mark.
  const WindowEvent gone = window(kWinEvDestroyed, kWindow);
  dos_leader_message(e, &gone);
  EXPECT_EQ(dos_return_fade_kind(e), 0);
  ASSERT_EQ(reports.marks.size(), 2u);
  EXPECT_EQ(reports.marks[1], "OVL08 1000:18CE");
  EXPECT_EQ(reports.details[1], 0);
  EXPECT_EQ(dos_leader_palette_shift(e), 0);
}

TEST_F(DosLeaderTest, Pc98SlotThreeAndACourtNoLongerComposed) {
  load_pc98();
  DosEngine* e = make(2);
  nation(2, 3, 1);  // tribe 3: picture 3, slot 3 with slot 0's sheets and face (0, 0), series 0
  arm(e);
  EXPECT_EQ(dos_leader_palette_shift(e), 0) << "armed";
  show(e);
  ASSERT_EQ(dos_leader_showing(e), 1);
  EXPECT_EQ(e->leader.pc98_series, 0);
  DosScreen* s = dos_front_screen(e);
  uint32_t size = 0;
  DosSpriteSheet face{};
  const uint8_t* data = dos_pc98_file("KING00A.SPC", &size);
  ASSERT_EQ(dos_pc98_sheet_parse(data, size, &face), 0);
  std::memset(s->pages[0].pixels, 0, 640 * 400);
  frame(e, kLowerSite, -1, 0, -1);
  std::vector<uint8_t> buffer(16 * 16, 0);
  dos_pc98_draw_frame(&face, 1, buffer.data(), 16, 16, 16, 0, 0);
  int32_t seen = 0;
  for (int32_t r = 0; r < 16; ++r)
    for (int32_t k = 0; k < 16; ++k) {
      if (buffer[r * 16 + k] == 0) continue;
      EXPECT_EQ(page(s, 0, k, 36 + r), buffer[r * 16 + k]);
      ++seen;
    }
  EXPECT_GT(seen, 0);
  // The court changed under the scene: nothing drawn.
  std::memset(s->pages[0].pixels, 0, 640 * 400);
  e->leader.court.picture = 5;
  frame(e, kLowerSite, -1, 0, -1);
  frame(e, kAttendSite, -1, -1, 0);
  for (int32_t i = 0; i < 640 * 400; ++i) ASSERT_EQ(s->pages[0].pixels[i], 0);
}

// A colour of its own for every index, so that the 256-colour court reads without its palette.
std::vector<uint32_t> leader_false_colours(const DosSurface* s) {
  std::vector<uint32_t> out(static_cast<size_t>(s->width) * static_cast<size_t>(s->height));
  for (int32_t i = 0; i < s->width * s->height; ++i) {
    const uint32_t c = s->pixels[i];
    out[i] = c == 0 ? 0 : ((c * 53) & 255) << 16 | ((c * 97 + 64) & 255) << 8 | ((c * 151 + 128) & 255);
  }
  return out;
}

// The still court with four attendants on page 1, and page 0 after one animation step (attendant
// frame 1, the upper face 8 and the lower face 11), in each look.
TEST_F(DosLeaderTest, GoldenCourtsAndAnAnimationFrame) {
  const char* const names[3] = {"vga", "ega", "pc98"};
  load_pc98();
  for (int32_t index = 0; index < 3; ++index) {
    DosEngine* e = make(index);
    nation(2, 6, 7);
    arm(e);
    show(e);
    ASSERT_EQ(dos_leader_showing(e), 1) << index;
    frame(e, kAttendSite, -1, -1, 1);
    frame(e, kUpperSite, 8, 11, -1);
    frame(e, kLowerSite, 8, 11, -1);
    DosScreen* s = dos_front_screen(e);
    for (int32_t n : {1, 0}) {
      const DosSurface* p = &s->pages[n];
      const std::vector<uint32_t> pixels = index == 0 ? leader_false_colours(p) : dos_draw_test_picture(p);
      dos_expect_golden(pixels.data(), p->width, p->height,
                        std::string("leader_") + (n == 1 ? "court_" : "frame_") + names[index] + ".png");
    }
  }
}

TEST_F(DosLeaderTest, ClaimsAndQueries) {
  DosEngine* e = make(0);
  DosBitmapClaim claim{};
  EXPECT_EQ(dos_leader_provider(e, 2, kWindow, 640, 480, 0, &claim), 0) << "idle";
  const WindowEvent created = window(kWinEvDialogCreated, kWindow, 142);
  dos_leader_message(e, &created);
  EXPECT_EQ(dos_leader_provider(e, 2, kWindow, 640, 480, 0, &claim), 0) << "the window known, but idle";
  put16(kArgs, 2);
  const CallEvent load = call(138, kLoadSite);
  dos_leader_call(e, &load);
  put16(kPortBitmapWord, kPortBitmap);
  EXPECT_EQ(dos_leader_provider(e, 1, kPortBitmap, 100, 50, 0, &claim), 0) << "the port's bitmap not yet known";
  ASSERT_EQ(dos_leader_provider(e, 2, kWindow, 641, 480, 0, &claim), 1);
  EXPECT_EQ((std::vector<int32_t>{claim.units, claim.width, claim.height}), (std::vector<int32_t>{1, 401, 300}));
  EXPECT_EQ(dos_leader_provider(e, 2, kWindow, 641, 480, 1, &claim), 0) << "a variant";
  EXPECT_EQ(dos_leader_provider(e, 2, 0, 641, 480, 0, &claim), 0);
  const CallEvent left = call(88, kPicSite, 2);
  dos_leader_call(e, &left);
  ASSERT_EQ(dos_leader_provider(e, 1, kPortBitmap, 0, 50, 0, &claim), 1);
  EXPECT_EQ((std::vector<int32_t>{claim.units, claim.width, claim.height}), (std::vector<int32_t>{2, 1, 50}));
  // The port's word now names another bitmap: claimed, and it becomes the port bitmap.
  put16(kPortBitmapWord, 0x2D0);
  ASSERT_EQ(dos_leader_provider(e, 1, 0x2D0, 8, 8, 0, &claim), 1);
  EXPECT_EQ(e->leader.port_bitmap, 0x2D0);
  EXPECT_EQ(dos_leader_provider(e, 1, 0x2E0, 8, 8, 0, &claim), 0);
  EXPECT_EQ(dos_leader_provider(e, 3, kWindow, 8, 8, 0, &claim), 0) << "another kind";
  DosBitmapEntry mine{}, other{};
  mine.provider_data = dos_leader_provider_data(e);
  EXPECT_EQ(dos_is_leader_bitmap(e, &mine), 1);
  EXPECT_EQ(dos_is_leader_bitmap(e, &other), 0);
  EXPECT_EQ(dos_is_leader_bitmap(e, nullptr), 0);

  int16_t x = 0, y = 0;
  EXPECT_EQ(dos_leader_slot_pos(e, 0, &x, &y), 0);
  EXPECT_EQ(dos_leader_slot_pos(e, 0x3B0, &x, &y), 0);
  ASSERT_EQ(dos_leader_slot_pos(e, kWindow, &x, &y), 1);
  EXPECT_EQ(x, 36);
  EXPECT_EQ(y, 139);

  // The game's audience globals, whatever the module's phase: tribe 6 has LEADER_FONT code 0, kind
  // 8; tribe 2 code 2, kind 3.
  DosEngine* idle = make(1);
  idle->leader.readers.read = leader_failing_read;
  int32_t kind = 0;
  put16(gg::g_leaderMood.base(), 2);
  put16(gg::g_leaderQor.base(), 2);
  for (uint32_t unreadable : {gg::g_leaderMood.base(), gg::g_leaderQor.base() + 1, gg::g_playerQorId.base() + 4}) {
    g_leader_failing = {unreadable};
    EXPECT_EQ(dos_leader_current(idle, &kind), 0) << std::hex << unreadable;
  }
  g_leader_failing.clear();
  ASSERT_EQ(dos_leader_current(idle, &kind), 1);
  EXPECT_EQ(kind, 8);
  EXPECT_EQ(dos_leader_showing(idle), 0);
  nation(2, 2, 1);
  ASSERT_EQ(dos_leader_current(idle, nullptr), 1);
  ASSERT_EQ(dos_leader_current(idle, &kind), 1);
  EXPECT_EQ(kind, 3);
  const int32_t bad[][3] = {{-1, 2, 2}, {0, 8, 2}, {0, 2, 16}};
  for (const auto& b : bad) {
    put16(gg::g_leaderMood.base(), b[0]);
    put16(gg::g_leaderQor.base(), b[1]);
    nation(2, b[2], 1);
    EXPECT_EQ(dos_leader_current(idle, &kind), 0) << b[0] << " " << b[1] << " " << b[2];
  }
}

}  // namespace

namespace {

// The reset hands the data set's LEADER_FONT to the dialog classifier, none while it is closed.
TEST(DosLeaderReset, TheLeaderCodesFromTableSeventyEight) {
  {
    DosDrawEngine closed(0);
    dos_leader_reset(closed.get());
    EXPECT_EQ(closed->corewatch.leader_codes, nullptr);
  }
  DosDrawData data;
  ASSERT_EQ(data.opened(), 0);
  DosDrawEngine e(1);
  dos_leader_reset(e.get());
  uint32_t size = 0;
  const uint8_t* table = dos_data_table(78, &size);
  ASSERT_NE(table, nullptr);
  ASSERT_GE(size, 16u);
  EXPECT_EQ(e->corewatch.leader_codes, table);
  EXPECT_EQ(e->leader.last_frame, -1);
  EXPECT_NE(e->leader.readers.read, nullptr) << "the default readers";
  // The default table readers answer the data set's marked tables.
  const DosLeaderReaders& r = e->leader.readers;
  EXPECT_EQ(r.table_byte(83, 6), 4);
  EXPECT_EQ(r.table_byte(83, 14), 0);
  EXPECT_EQ(r.table_byte(78, 5), 2);
  EXPECT_EQ(r.table_word(79, 26), 200);
  EXPECT_EQ(r.table_word(80, 27), 16);
  EXPECT_EQ(r.table_word(81, 52), 52);
  EXPECT_EQ(r.table_word(82, 53), 0);
  EXPECT_EQ(r.table_word(84, 3), 240);
}

}  // namespace
