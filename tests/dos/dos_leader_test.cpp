// The leader module: its lookups, the arming over the game's calls, the court and animation in the
// VGA, EGA and PC-98 looks, the end, the claims and the queries. The game's memory, the pictures
// and the DOS tables come from the test's own readers (pictures coded by position); the PC-98 set
// is the synthetic one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <map>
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
#include "formats/dos/dos_pc98.h"
#include "formats/dos/dos_picture.h"
#include "game/game_globals.h"
#include "present/core_events.h"
#include "present/probe.h"
#include "support/dos_edition.h"

namespace {

constexpr uint32_t kArgs = 0x14201000, kFrameVars = 0x13A00200;
constexpr uint32_t kLoadSite = 0x1160225F, kPicSite = 0x11602BB5;
constexpr uint32_t kAttendSite = 0x11603061, kUpperSite = 0x1160317F, kLowerSite = 0x11603246;
constexpr uint16_t kWindow = 0x3A0, kPortBitmap = 0x2C4;

// The pictures by position: the government picture 1 + (x + y) % 50, the background 100 + (x / 8 + y / 8)
// % 20, the leader 150 + (x + 2y) % 40 outside the portrait and inside it 0 but for a band in its
// first ten rows (200 + x % 10).
uint8_t govt_pixel(int32_t x, int32_t y) { return static_cast<uint8_t>(1 + (x + y) % 50); }
uint8_t back_pixel(int32_t x, int32_t y) { return static_cast<uint8_t>(100 + (x / 8 + y / 8) % 20); }
uint8_t leader_pixel(int32_t x, int32_t y) {
  if (x >= 181 && y >= 67) return y < 77 ? static_cast<uint8_t>(200 + x % 10) : 0;
  return static_cast<uint8_t>(150 + (x + 2 * y) % 40);
}

struct TestPicture {
  DosPicture picture{};
  std::vector<uint8_t> pixels;
};

struct LeaderWorld {
  std::map<uint32_t, uint8_t> memory;
  std::map<int32_t, TestPicture> pictures;
  std::map<int32_t, std::vector<int16_t>> words;
  std::map<int32_t, std::vector<uint8_t>> bytes;
  std::vector<int32_t> asked;
  void put16(uint32_t address, int32_t v) {
    memory[address] = static_cast<uint8_t>(v);
    memory[(address & 0xFFFF0000u) | ((address + 1) & 0xFFFFu)] = static_cast<uint8_t>(v >> 8);
  }
};
LeaderWorld* g_world = nullptr;

uint32_t world_read(uint32_t address, void* buffer, int32_t n) {
  uint8_t* out = static_cast<uint8_t*>(buffer);
  for (int32_t i = 0; i < n; ++i) {
    const auto found = g_world->memory.find((address & 0xFFFF0000u) | ((address + i) & 0xFFFFu));
    if (found == g_world->memory.end()) return static_cast<uint32_t>(i);
    out[i] = found->second;
  }
  return static_cast<uint32_t>(n);
}
const DosPicture* world_picture(int32_t n) {
  g_world->asked.push_back(n);
  const auto found = g_world->pictures.find(n);
  return found != g_world->pictures.end() ? &found->second.picture : nullptr;
}
uint16_t world_word(int32_t table, uint32_t element) {
  const auto found = g_world->words.find(table);
  if (found == g_world->words.end() || element >= found->second.size()) return 0;
  return static_cast<uint16_t>(found->second[element]);
}
uint8_t world_byte(int32_t table, uint32_t offset) {
  const auto found = g_world->bytes.find(table);
  return found != g_world->bytes.end() && offset < found->second.size() ? found->second[offset] : 0;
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

class DosLeaderTest : public ::testing::Test {
 protected:
  void SetUp() override { g_world = &w; }
  void TearDown() override {
    if (pc98_open_) dos_pc98_close();
    g_world = nullptr;
  }

  // An instance with the test's readers, nation 2 of tribe 6 (leader picture 4), rank 1.
  DosEngine* make(int32_t index) {
    engine_ = std::make_unique<DosDrawEngine>(index);
    DosEngine* e = engine_->get();
    e->leader.readers = DosLeaderReaders{world_read, world_picture, world_word, world_byte};
    dos_leader_reset(e);
    dos_leader_set_observer(e, record_report, &reports);
    w.bytes[83] = {0, 1, 2, 3, 4, 5, 4, 7, 8, 9, 10, 11, 12, 13, 0, 1};
    w.bytes[78] = {0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7};
    w.words[84] = {0, 80, 160, 240};
    w.words[79] = std::vector<int16_t>(28, 0);
    w.words[80] = std::vector<int16_t>(28, 0);
    for (int32_t p = 0; p < 14; ++p) {
      w.words[79][2 * p] = 200;  // face x 200 - 20 - 90 = 90
      w.words[79][2 * p + 1] = 20;
      w.words[80][2 * p] = 120;  // face y 120 - 16 - 64 = 40
      w.words[80][2 * p + 1] = 16;
    }
    w.words[81] = std::vector<int16_t>(56, 0);
    w.words[82] = std::vector<int16_t>(56, 0);
    for (int32_t o = 0; o < 56; o += 2) {
      w.words[81][o] = static_cast<int16_t>(o);  // x = slot + o - 80 m + 160
      w.words[82][o] = 80;                       // y = 25 m + 80 - 66
    }
    nation(2, 6, 1);
    put_pictures(5, 44, 109, 74, 134, true);
    return e;
  }
  void nation(int32_t n, int32_t tribe, int32_t rank) {
    w.put16(gg::g_playerQorId.base() + 2 * n, tribe);
    w.put16(gg::g_qorRank.base() + 2 * n, rank);
  }
  static TestPicture coded(int32_t width, int32_t height, uint8_t (*pixel)(int32_t, int32_t)) {
    TestPicture t;
    t.pixels.resize(static_cast<size_t>(width * height));
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) t.pixels[y * width + x] = pixel(x, y);
    t.picture.width = static_cast<int16_t>(width);
    t.picture.height = static_cast<int16_t>(height);
    return t;
  }
  static TestPicture palette(uint8_t seed, int32_t first, int32_t last, bool flag) {
    TestPicture t;
    t.picture.has_palette = flag ? 1 : 0;
    t.picture.palette_first = static_cast<uint8_t>(first);
    t.picture.palette_last = static_cast<uint8_t>(last);
    for (int32_t i = 0; i < 768; ++i) t.picture.palette[i] = static_cast<uint8_t>((i + seed) % 64);
    return t;
  }
  void put_pictures(int32_t back, int32_t govt, int32_t back_pal, int32_t leader, int32_t leader_pal, bool flag) {
    w.pictures[back] = coded(320, 200, back_pixel);
    w.pictures[govt] = coded(320, 200, govt_pixel);
    w.pictures[leader] = coded(320, 200, leader_pixel);
    w.pictures[back_pal] = palette(3, 10, 70, flag);
    w.pictures[leader_pal] = palette(40, 0, 255, true);
    for (auto& [n, t] : w.pictures) t.picture.pixels = t.pixels.empty() ? nullptr : t.pixels.data();
  }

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
    w.put16(kArgs, nation_arg);
    const CallEvent load = call(138, kLoadSite);
    dos_leader_call(e, &load);
    w.put16(kArgs, 400 + style);
    const CallEvent pic = call(88, kPicSite);
    dos_leader_call(e, &pic);
    w.put16(0x1378002E, kPortBitmap);
    const CallEvent left = call(88, kPicSite, 2);
    dos_leader_call(e, &left);
  }
  void show(DosEngine* e) {
    const WindowEvent shown = window(kWinEvShown, kWindow);
    dos_leader_message(e, &shown);
  }
  // DrawLeaderAnimationFrame's call of CopyPortToWindow with its frame words.
  void frame(DosEngine* e, uint32_t site, int32_t upper, int32_t lower, int32_t attendant) {
    w.put16(kArgs + 8, kFrameVars & 0xFFFF);
    w.put16(kArgs + 10, kFrameVars >> 16);
    w.put16(kFrameVars + 28, upper);
    w.put16(kFrameVars + 30, lower);
    w.put16(kFrameVars + 32, attendant);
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

  LeaderWorld w;
  Reports reports;
  std::unique_ptr<DosDrawEngine> engine_;
  bool pc98_open_ = false;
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
  const WindowEvent created = window(kWinEvDialogCreated, kWindow, 142);
  dos_leader_message(e, &created);
  EXPECT_EQ(dos_leader_window(e), kWindow);
  w.put16(kArgs, 2);
  const CallEvent elsewhere = call(138, 0x11602260);
  dos_leader_call(e, &elsewhere);
  EXPECT_EQ(dos_leader_busy(e), 0) << "another call site";
  w.put16(kArgs, 8);
  nation(8, 1, 1);  // readable past the nations, still refused
  const CallEvent load = call(138, kLoadSite);
  dos_leader_call(e, &load);
  EXPECT_EQ(dos_leader_busy(e), 0) << "nation out of range";
  w.put16(kArgs, 3);  // nation 3 has no tribe in memory
  dos_leader_call(e, &load);
  EXPECT_EQ(dos_leader_busy(e), 0) << "unreadable tribe";
  w.put16(kArgs, 2);
  dos_leader_call(e, &load);
  ASSERT_EQ(dos_leader_busy(e), 1);
  const DosLeaderCourt& c = e->leader.court;
  EXPECT_EQ((std::vector<int32_t>{c.nation, c.tribe, c.picture, c.style, c.rank}),
            (std::vector<int32_t>{2, 6, 4, -1, 1}));
  w.put16(kArgs, 407);
  const CallEvent pic = call(88, kPicSite);
  dos_leader_call(e, &pic);
  EXPECT_EQ(c.style, -1) << "no court picture";
  w.put16(kArgs, 404);
  const CallEvent other_pic = call(88, 0x11602BB6);
  dos_leader_call(e, &other_pic);
  EXPECT_EQ(c.style, -1) << "another site";
  dos_leader_call(e, &pic);
  EXPECT_EQ(c.style, 4);
  const CallEvent left = call(88, kPicSite, 2);
  dos_leader_call(e, &left);
  EXPECT_EQ(e->leader.port_bitmap, 0) << "the port's word unreadable";
  w.put16(0x1378002E, kPortBitmap);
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
    int32_t drawn = 0;
    for (int32_t i = 0; i < 4; ++i) {
      const int32_t x = 80 * i + 5, m = (2 + i) & 3;
      const uint8_t want = govt_pixel(m * 80 + 1 + 5, 101 + 86);
      if (page(s, 1, x, 120) == want) ++drawn;
      else EXPECT_EQ(page(s, 1, x, 120), back_pixel(x, 120)) << k.rank << " " << i;
    }
    EXPECT_EQ(drawn, k.attendants) << k.rank;
    EXPECT_EQ(page(s, 1, 90 + 3, 2), 200 + (181 + 3) % 10) << "the portrait's band at (90, 0)";
    EXPECT_EQ(page(s, 0, 93, 2), page(s, 1, 93, 2)) << "page 0 a copy of page 1";
  }
  // Leader picture 3 in 256 colours stays KING03.
  DosEngine* three = make(0);
  nation(2, 3, 1);
  put_pictures(5, 44, 109, 73, 133, true);
  arm(three);
  show(three);
  EXPECT_EQ(dos_leader_showing(three), 1);
  EXPECT_EQ(std::find(w.asked.begin(), w.asked.end(), 85), w.asked.end());
  // The background palette's range of the merged palette: entries 10-63 from it, 64-70 from the
  // leader's; outside the range the back screen's.
  DosEngine* e = make(0);
  arm(e);
  show(e);
  const DosPalette& front = dos_front_screen(e)->palette;
  const DosPalette& back = dos_back_screen(e)->palette;
  EXPECT_EQ(front.rgb[30], (30 + 3) % 64);
  EXPECT_EQ(front.rgb[3 * 64], (3 * 64 + 40) % 64);
  EXPECT_EQ(front.rgb[3 * 71], back.rgb[3 * 71]);
  EXPECT_EQ(front.rgb[3 * 9 + 2], back.rgb[3 * 9 + 2]);
  // The flag byte clear: the back screen's palette alone.
  DosEngine* f = make(0);
  w.pictures[109].picture.has_palette = 0;
  arm(f);
  show(f);
  EXPECT_EQ(std::memcmp(dos_front_screen(f)->palette.rgb, dos_back_screen(f)->palette.rgb, 768), 0);
}

TEST_F(DosLeaderTest, AMissingPictureLeavesTheModuleIdle) {
  DosEngine* e = make(0);
  w.pictures.erase(134);
  arm(e);
  show(e);
  EXPECT_EQ(dos_leader_showing(e), 0);
  EXPECT_TRUE(reports.names.empty());
  DosEngine* f = make(0);
  w.pictures[5] = coded(160, 200, back_pixel);
  w.pictures[5].picture.pixels = w.pictures[5].pixels.data();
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
  EXPECT_EQ(page(s, 0, 4 + 3, 64 + 5), govt_pixel(190 + 3, 51 + 5));
  EXPECT_EQ(e->leader.last_frame, 1);
  // The same frame again, or frame 3, draws nothing.
  std::memset(s->pages[0].pixels, 0, 320 * 200);
  frame(e, kAttendSite, -1, -1, 1);
  frame(e, kAttendSite, -1, -1, 3);
  EXPECT_EQ(page(s, 0, 4 + 3, 64 + 5), 0);
  EXPECT_EQ(e->leader.last_frame, 1);
  // Face frame 8 (cell 10) upper at the origin (90, 40) 2 rows up; 11 (cell 15) lower 18 rows down.
  frame(e, kUpperSite, 8, 11, 0);
  EXPECT_EQ(page(s, 0, 90 + 7, 38 + 4), leader_pixel(1 + 7, 101 + 4));
  EXPECT_EQ(page(s, 0, 90 + 7, 58 + 4), 0) << "only the upper strip at this site";
  EXPECT_EQ(e->leader.last_frame, 1) << "the attendant word is not read here";
  frame(e, kLowerSite, 8, 11, 0);
  EXPECT_EQ(page(s, 0, 90 + 7, 58 + 4), leader_pixel(1 + 7, 171 + 4));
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
  // Style 3 takes attendant row 6: x = 0 + 52 - 160 + 160.
  DosEngine* f = make(0);
  put_pictures(11, 50, 115, 74, 134, true);
  arm(f, 2, 3);
  show(f);
  frame(f, kAttendSite, -1, -1, 0);
  EXPECT_EQ(page(dos_front_screen(f), 0, 52 + 3, 64 + 5), govt_pixel(161 + 3, 51 + 5));
}

TEST_F(DosLeaderTest, TheEgaLookTakesKinkPicturesAndTheColourPairs) {
  DosEngine* e = make(1);
  nation(2, 3, 1);  // tribe 3: leader picture 3
  w.pictures[85] = coded(320, 200, leader_pixel);
  w.pictures[85].picture.pixels = w.pictures[85].pixels.data();
  put_pictures(5, 44, 109, 73, 133, true);
  // The government picture's pairs: colour c gives (c & 15, 0) for even and odd squares.
  TestPicture& govt = w.pictures[44];
  govt.picture.ega_map_seen = 1;
  govt.picture.ega_first = 0;
  govt.picture.ega_last = 63;
  govt.picture.ega_count = 64;
  for (int32_t c = 0; c < 64; ++c) govt.picture.ega_map[c] = static_cast<uint8_t>((c & 15) << 4);
  TestPicture& back = w.pictures[5];
  back.picture.ega_map_seen = 1;
  back.picture.ega_first = 100;
  back.picture.ega_last = 119;
  back.picture.ega_count = 20;
  for (int32_t c = 0; c < 20; ++c) back.picture.ega_map[c] = static_cast<uint8_t>(0x90 | (c & 7));
  arm(e);
  show(e);
  ASSERT_EQ(dos_leader_showing(e), 1);
  EXPECT_NE(std::find(w.asked.begin(), w.asked.end(), 85), w.asked.end());
  EXPECT_EQ(std::find(w.asked.begin(), w.asked.end(), 73), w.asked.end());
  DosScreen* s = dos_front_screen(e);
  // The background: colour 100 at (0, 0) odd pair 0 written as 0, even (1, 0) pair 9.
  EXPECT_EQ(page(s, 1, 1, 0), 0) << "a pair of 0 written in the backdrop";
  EXPECT_EQ(page(s, 1, 0, 0), 9);
  // The figure of variant 2 at (0, 34): page (5, 120) is its square (166, 187), odd, whose pair 0
  // leaves the backdrop (colour 115, odd: 7); (6, 120) is even and takes the high colour 5.
  EXPECT_EQ(page(s, 1, 5, 120), 7) << "an odd square shows the backdrop";
  EXPECT_EQ(page(s, 1, 6, 120), govt_pixel(167, 187) & 15);
  EXPECT_EQ(page(s, 1, 6, 120), 5);
  EXPECT_EQ(std::memcmp(s->palette.rgb, dos_back_screen(e)->palette.rgb, 768), 0) << "the back screen's palette";
  int32_t picture = 0;
  dos_leader_picture_ids(3, &picture, nullptr);
  EXPECT_EQ(picture, 73);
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
  // The still figures: court frame 12 + variant at (2 slot x, 69), the leader at (180, 12).
  uint32_t size = 0;
  DosSpriteSheet court{}, face{};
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
  w.put16(kArgs, 2);
  const CallEvent load = call(138, kLoadSite);
  dos_leader_call(e, &load);
  w.put16(0x1378002E, kPortBitmap);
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
  w.put16(0x1378002E, 0x2D0);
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

  // The game's audience globals, whatever the module's phase: tribe 6 code 6 gives kind 14,
  // tribe 2 code 2 kind 3.
  DosEngine* idle = make(1);
  int32_t kind = 0;
  EXPECT_EQ(dos_leader_current(idle, &kind), 0) << "nothing readable";
  w.put16(gg::g_leaderMood.base(), 2);
  w.put16(gg::g_leaderQor.base(), 2);
  ASSERT_EQ(dos_leader_current(idle, &kind), 1);
  EXPECT_EQ(kind, 14);
  nation(2, 2, 1);
  ASSERT_EQ(dos_leader_current(idle, nullptr), 1);
  ASSERT_EQ(dos_leader_current(idle, &kind), 1);
  EXPECT_EQ(kind, 3);
  const int32_t bad[][3] = {{-1, 2, 2}, {0, 8, 2}, {0, 2, 16}};
  for (const auto& b : bad) {
    w.put16(gg::g_leaderMood.base(), b[0]);
    w.put16(gg::g_leaderQor.base(), b[1]);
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
