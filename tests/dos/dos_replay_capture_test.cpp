// The screen replay's capture: the bracket rule, the item stack and its losses, the elements of
// sprites and icons, text boxes and truncations, scale records, point checks, the refusals, the
// rules it registers and the "replay" line.
#include <gtest/gtest.h>

#include <string>

#include "dos_replay_fixture.h"
#include "present/probe_tables.h"

namespace {

constexpr uint16_t kFillRect = 204;
constexpr uint16_t kTextAtPort = 97;
constexpr uint16_t kMapSprite = 190;
constexpr uint16_t kIcon = 26;
constexpr uint16_t kTextInRect = 70;
constexpr uint16_t kTextBoxDraw = 45;
// Unlike the other codes here it has no cache rule; the reset test checks that.
constexpr uint16_t kFlushSquare = 206;

}  // namespace

// Feeds logical points straight to the bracket routine, without an engine. With no dialog, (200,
// 7) is still bracket 0 while (199, 7) is bracket 1, both with the point unchanged. In bracket 2
// the map scroll is taken off: 100 - 3 = 97 and 24 - 4 = 20. The dialog flag forces bracket 3,
// where 10 becomes 16; with the city flag as well, the point comes out as in bracket 2 but is
// marked scaled.
TEST(DosReplayRules, BracketsAndUnitsAsPureRoutines) {
  struct Case {
    int16_t x, y;
    int32_t dialog, city;
    int32_t bracket;
    int16_t hx, hy;
    uint8_t scaled;
  };
  // Map scroll (3, 4) throughout.
  const Case cases[] = {
      {250, 5, 0, 0, 0, 250, 5, 0}, {250, 20, 0, 0, 2, 100 - 3, 24 - 4, 0}, {-3, 50, 0, 0, 0, -3, 50, 0},
      {200, 7, 0, 0, 0, 200, 7, 0}, {199, 7, 0, 0, 1, 199, 7, 0},           {10, 20, 1, 0, 3, 16, 32, 0},
      {-3, 20, 1, 0, 3, -4, 32, 0}, {250, 20, 1, 1, 3, 97, 20, 1},
  };
  for (const Case& c : cases) {
    int16_t hx = 0;
    int16_t hy = 0;
    // Starts at 9, a value no case expects, so a routine that forgets to write the flag fails.
    uint8_t scaled = 9;
    EXPECT_EQ(dos_replay_bracket(c.x, c.y, c.dialog, c.city, 3, 4, &hx, &hy, &scaled), c.bracket) << c.x << "," << c.y;
    EXPECT_EQ(hx, c.hx) << c.x << "," << c.y;
    EXPECT_EQ(hy, c.hy) << c.x << "," << c.y;
    EXPECT_EQ(scaled, c.scaled) << c.x << "," << c.y;
  }
  // Host to DOS is times 5 / 8, rounded to nearest with halves going up: 100 gives 62.5 and so 63,
  // -4 gives -2.5 and so -2.
  const int32_t host[][2] = {{100, 63}, {16, 10}, {17, 11}, {0, 0}, {-4, -2}, {-1, -1}, {-2, -1}, {-5, -3}, {7, 4}};
  for (const auto& h : host) EXPECT_EQ(dos_host_to_dos(h[0]), h[1]) << h[0];
  // The way back is times 8 / 5 with the fraction cut: -3 gives -4.8 and so -4. In the last case
  // only the low word, 5, is scaled.
  EXPECT_EQ(dos_logical_to_host(10), 16);
  EXPECT_EQ(dos_logical_to_host(-3), -4) << "toward zero";
  EXPECT_EQ(dos_logical_to_host(0x10000 + 5), 8) << "taken as 16 bits";
}

TEST_F(DosReplayTest, BracketsOfTheCapturedCallsAndTheirCounts) {
  target(1, 64, 48);
  replay_screen();
  args({0, 0, 30, 40, 5, 5, 3});  // FillRectLogical (30, 40): bracket 1
  drawn_call(kFillRect, 0x100);
  args({0, 0, 250, 5, 5, 5, 3});  // bracket 0: not accepted, not counted
  drawn_call(kFillRect, 0x101);
  args({5, 10, 20, 0});  // an improvement icon: bracket 4, its device context from the current port
  // This call passes no device context, so the far pointer to the port and the context inside it
  // must be in place before the call is made.
  put_far(vm_far(0x1420, 0x17CC), kRpGraf);
  vm_write16(kRpGraf + 24, kRpDc);
  drawn_call(kIcon, 0x102);
  args({static_cast<int32_t>(kRpText & 0xFFFF), 0x1420, 3, 4, 15});  // a text at port x y: bracket 5
  text("A");
  drawn_call(kTextAtPort, 0x103);
  args({static_cast<int32_t>(kRpText & 0xFFFF), 0x1420, static_cast<int32_t>(kRpRect & 0xFFFF), 0x1420, 2, 15});
  drawn_call(kTextInRect, 0x104);  // a text in a rectangle: bracket 5
  args({9, 1});
  drawn_call(kTextBoxDraw, 0x105);  // a text box: bracket 5
  // Frames counts captured calls, accepted or not: the bracket 0 call is among these six although
  // no bracket counter shows it.
  EXPECT_EQ(counters().frames, 6u);
  EXPECT_EQ(counters().brackets[0], 0u);
  EXPECT_EQ(counters().brackets[1], 1u);
  EXPECT_EQ(counters().brackets[4], 1u);
  EXPECT_EQ(counters().brackets[5], 3u);
  EXPECT_EQ(replay()->count, 0);
}

TEST_F(DosReplayTest, TheStackLosesTheThirtyThirdAndTheCallsAboveAnExit) {
  // The point lies in bracket 0, and each call gets its own call site, by which its exit finds it
  // again.
  args({0, 0, 250, 5, 1, 1, 1});
  for (uint32_t i = 0; i < 33; ++i) probe(kFillRect, 1, 0x100 + i);
  EXPECT_EQ(replay()->count, 32);
  EXPECT_EQ(counters().lost, 1u);
  EXPECT_EQ(counters().frames, 32u);
  probe(kFillRect, 2, 0x100 + 32);
  EXPECT_EQ(replay()->count, 32) << "the lost call's exit finds nothing";
  EXPECT_EQ(counters().lost, 1u);
  // An exit searches down the stack by call site and drops whatever lies above its match. Items 28
  // to 31 go; 28 ended properly, so only 29, 30 and 31 add to the one already lost, which makes 4.
  probe(kFillRect, 2, 0x100 + 28);
  EXPECT_EQ(replay()->count, 28) << "it and the three newer ones go";
  EXPECT_EQ(counters().lost, 4u);
  // The top item now has this very call site but was entered with the other code, so both have to
  // match.
  probe(kHookDrawScreenText, 2, 0x100 + 27);
  EXPECT_EQ(replay()->count, 28) << "another probe code is another call";
}

TEST_F(DosReplayTest, SpritesAndIconsTakeTheirElements) {
  // Each table entry holds a value that names its own index, so the element found tells which slot
  // was read.
  for (uint32_t n = 0; n < 42; ++n) put16(gg::g_improvementIcons, static_cast<uint16_t>(0x2000 + n), n);
  put16(gg::g_mapSprites, 0x3319, 319);
  struct Case {
    uint16_t hook;
    int32_t number;
    uint16_t extra;
  };
  // Icon numbers 1 to 21 read entries 0 to 20 and numbers 25 to 45 read entries 21 to 41, so the
  // offset is 1 in the first run and 4 in the second. The gap 22 to 24 and numbers outside both
  // runs give 0. Map sprites use their number as the index, with 319 the last one accepted.
  const Case cases[] = {{kIcon, 1, 0x2000}, {kIcon, 21, 0x2014},       {kIcon, 22, 0},       {kIcon, 23, 0},
                        {kIcon, 24, 0},     {kIcon, 25, 0x2015},       {kIcon, 45, 0x2029},  {kIcon, 46, 0},
                        {kIcon, 0, 0},      {kMapSprite, 319, 0x3319}, {kMapSprite, 320, 0}, {kMapSprite, -1, 0}};
  for (const Case& c : cases) {
    args({c.number, 5, 6});
    probe(c.hook, 1, 0x200);
    ASSERT_EQ(replay()->count, 1);
    EXPECT_EQ(replay()->items[0].extra, c.extra) << c.hook << " " << c.number;
    // The first of three arguments is kept last: args() lists them in call order, the item holds
    // them reversed.
    EXPECT_EQ(replay()->items[0].a[2], c.number) << c.hook << " " << c.number;
    // Pops the item again, so that the next case finds its own at index 0.
    probe(c.hook, 2, 0x200);
  }
}

TEST_F(DosReplayTest, TextBoxesAreKeptByTheIdTheGameReturns) {
  // Text and rectangle are laid out before the entry, while the id exists only in AX at the exit,
  // so AX is set between the two probes.
  auto setup = [&](uint16_t id, const std::string& t, uint32_t place = 0x300) {
    args({static_cast<int32_t>(kRpText & 0xFFFF), 0x1420, static_cast<int32_t>(kRpRect & 0xFFFF), 0x1420});
    text(t);
    rect(1, 2, 30, 40);
    probe(43, 1, place);
    dos_rp_fakes().ax = id;
    probe(43, 2, place);
  };
  setup(0, "none");
  for (const DosReplayTextBox& b : replay()->boxes) EXPECT_EQ(b.serial, 0u) << "AX 0 stores nothing";
  setup(7, "first");
  setup(7, "again");
  ASSERT_NE(dos_replay_text_box(e_, 7), nullptr);
  EXPECT_STREQ(dos_replay_text_box(e_, 7)->text, "again");
  EXPECT_EQ(dos_replay_text_box(e_, 7)->rect[2], 30);
  int32_t used = 0;
  // A serial of 0 marks a free slot, so this counts the stored boxes.
  for (const DosReplayTextBox& b : replay()->boxes) used += b.serial != 0;
  EXPECT_EQ(used, 1) << "the same id replaces";
  // Seven more ids beside id 7 fill the eight slots, so the box stored next has to push one out.
  for (uint16_t id = 10; id < 17; ++id) setup(id, "box " + std::to_string(id));
  setup(20, "ninth");
  EXPECT_EQ(dos_replay_text_box(e_, 7), nullptr) << "the one stored longest ago made room";
  EXPECT_STREQ(dos_replay_text_box(e_, 20)->text, "ninth");
  EXPECT_NE(dos_replay_text_box(e_, 10), nullptr);
  // A close frees its id at its exit, and only a close whose entry was seen.
  args({12});
  // An exit without its entry is ignored. The entry alone frees nothing either, since the box is
  // still the game's until the call returns; the matching exit then frees it and empties the list
  // of pending closes.
  probe(44, 2, 0x400);
  EXPECT_NE(dos_replay_text_box(e_, 12), nullptr);
  probe(44, 1, 0x400);
  EXPECT_NE(dos_replay_text_box(e_, 12), nullptr);
  probe(44, 2, 0x400);
  EXPECT_EQ(dos_replay_text_box(e_, 12), nullptr);
  EXPECT_EQ(replay()->close_count, 0);
}

TEST_F(DosReplayTest, ATruncationGoesToTheFirstTextCallOfItsAddressOnly) {
  const uint32_t full = text("A long name");
  args({static_cast<int32_t>(full & 0xFFFF), 0x1420, 40});
  // The untruncated text has to be kept from this call, because the game shortens the string in
  // place and a later reader of the address would see only the short form.
  probe(194, 1, 0x500);
  probe(194, 2, 0x500);
  text("A lo.");  // what the game left at the address
  args({static_cast<int32_t>(full & 0xFFFF), 0x1420, 3, 4, 15});
  probe(kTextAtPort, 1, 0x501);
  ASSERT_EQ(replay()->count, 1);
  EXPECT_STREQ(replay()->items[0].text, "A long name");
  EXPECT_EQ(replay()->items[0].truncation, 40);
  probe(kTextAtPort, 2, 0x501);
  // The record was used up by the call before, so this one reads memory as it stands, and -1 says
  // no truncation belongs to it.
  probe(kTextAtPort, 1, 0x502);
  EXPECT_STREQ(replay()->items[0].text, "A lo.");
  EXPECT_EQ(replay()->items[0].truncation, -1);
  probe(kTextAtPort, 2, 0x502);
  // Another address does not take it.
  args({static_cast<int32_t>(full & 0xFFFF), 0x1420, 40});
  // Leaves a fresh record waiting for its address. The next text call starts 16 bytes further on
  // and must not pick it up.
  probe(194, 1, 0x503);
  args({static_cast<int32_t>((full + 0x10) & 0xFFFF), 0x1420, 3, 4, 15});
  probe(kTextAtPort, 1, 0x504);
  EXPECT_EQ(replay()->items[0].truncation, -1);
}

TEST_F(DosReplayTest, ScaleRecordsGoToTheNewestCallTheEighthOverwritten) {
  args({10});
  probe(210, 1, 0x600);
  EXPECT_EQ(replay()->count, 0) << "no call: nothing";
  args({0, 0, 250, 5, 1, 1, 1});
  probe(kFillRect, 1, 0x601);
  args({10});
  probe(210, 1, 0x602);
  // Stays a reference to the open item, so the later checks see the records added by the loop.
  const DosReplayItem& item = replay()->items[0];
  ASSERT_EQ(item.scale_count, 1);
  EXPECT_EQ(item.scales[0].logical, 10);
  EXPECT_EQ(item.scales[0].scaled, 16);
  EXPECT_EQ(item.scales[0].is_y, 1);
  // With the first record this makes nine for eight slots. Slots 0 to 6 keep 10, 5, 10, 15, 20, 25
  // and 30; slot 7 takes 35 and is then overwritten by 40, so the newest value survives and 35 is
  // gone.
  for (int32_t v = 1; v <= 8; ++v) {
    args({v * 5});
    probe(209, 1, 0x603);
  }
  EXPECT_EQ(item.scale_count, 8);
  EXPECT_EQ(item.scales[7].logical, 40);
  EXPECT_EQ(item.scales[7].is_y, 0);
  EXPECT_EQ(item.scales[6].logical, 30);
}

TEST_F(DosReplayTest, PointChecksCountKindAndPointMismatches) {
  struct Case {
    uint16_t ax;
    int16_t px, py;
    uint32_t kinds, kind_mismatch, point_mismatch;
  };
  // FillRectLogical at (50, 60): bracket 1, the game's point expected unchanged.
  const Case cases[] = {{1, 50, 60, 1, 0, 0}, {2, 50, 60, 2, 1, 0}, {1, 50, 61, 3, 1, 1}};
  for (const Case& c : cases) {
    args({0, 0, 50, 60, 1, 1, 1});
    probe(kFillRect, 1, 0x700);
    // The check receives far pointers to x and y, not values. The game writes its result through
    // them, so the words are filled in after the entry and compared at the exit.
    args({static_cast<int32_t>(kRpPoint & 0xFFFF), 0x1420, static_cast<int32_t>((kRpPoint + 2) & 0xFFFF), 0x1420});
    probe(231, 1, 0x701);
    vm_write16(kRpPoint, static_cast<uint16_t>(c.px));
    vm_write16(kRpPoint + 2, static_cast<uint16_t>(c.py));
    dos_rp_fakes().ax = c.ax;
    probe(231, 2, 0x702);
    // The exit above came from a different call site, so the count is still one short of this
    // case's total.
    EXPECT_EQ(counters().kind_checks[1], c.kinds - 1) << "another call site is not the check's";
    probe(231, 2, 0x701);
    EXPECT_EQ(counters().kind_checks[1], c.kinds);
    EXPECT_EQ(counters().kind_mismatch, c.kind_mismatch);
    EXPECT_EQ(counters().point_mismatch, c.point_mismatch);
    probe(231, 2, 0x701);
    EXPECT_EQ(counters().kind_checks[1], c.kinds) << "checked once";
    args({0, 0, 50, 60, 1, 1, 1});
    probe(kFillRect, 2, 0x700);
  }
  // A function that does not map its point is not checked.
  args({static_cast<int32_t>(kRpText & 0xFFFF), 0x1420, 3, 4, 15});
  probe(kTextAtPort, 1, 0x703);
  probe(231, 1, 0x704);
  probe(231, 2, 0x704);
  // Still 3, the three cases above: the check inside the text call added nothing to either
  // counter.
  EXPECT_EQ(counters().kind_checks[1] + counters().kind_checks[0], 3u);
}

TEST_F(DosReplayTest, RefusalsEachOnItsFixture) {
  // One refusal: the counter that must rise, the change that provokes it on an otherwise drawable
  // call, and the hook to send, a fill unless stated.
  struct Case {
    const char* what;
    uint32_t DosReplayCounters::*counter;
    std::function<void(DosBitmapEntry*)> arrange;
    uint16_t hook = kFillRect;
  };
  const Case cases[] = {
      {"scripted top", &DosReplayCounters::scripted, [](DosBitmapEntry*) { dos_rp_fakes().top.screen_class = 1; }},
      {"scripted below", &DosReplayCounters::scripted, [](DosBitmapEntry*) { dos_rp_fakes().scripted = 1; }},
      {"city tiles", &DosReplayCounters::city,
       [](DosBitmapEntry*) {
         // Both values are needed for this refusal. A dialog port without the tile mode is no city
         // refusal, as the halved units case further down shows with its no_shadow count.
         put_far(gg::g_currentDialogPort.base(), 0x14200010);
         put16(gg::g_cityTileDrawMode, 1);
       }},
      {"city bitmap", &DosReplayCounters::city, [this](DosBitmapEntry* t) { t->provider_data = &e_->city.window_marker; }},
      {"city view bitmap", &DosReplayCounters::city, [this](DosBitmapEntry* t) { t->provider_data = &e_->cityview.marker; }},
      {"leader", &DosReplayCounters::leader, [this](DosBitmapEntry* t) { t->provider_data = dos_leader_provider_data(e_); }},
      {"lexo", &DosReplayCounters::lexo, [this](DosBitmapEntry* t) { t->provider_data = const_cast<void*>(dos_lexo_provider_data(e_)); }},
      {"news", &DosReplayCounters::news, [this](DosBitmapEntry*) { e_->news.state.state = kDosNewsDiscovery; }},
      {"newspaper", &DosReplayCounters::news, [this](DosBitmapEntry*) { e_->news.state.state = kDosNewsPaper; }},
      {"cabinet", &DosReplayCounters::news, [this](DosBitmapEntry*) { e_->news.state.state = kDosNewsCabinet; }},
      {"no graf", &DosReplayCounters::no_shadow, [](DosBitmapEntry*) { put_far(gg::g_graf.base(), 0); }},
      {"unknown dc", &DosReplayCounters::no_shadow, [](DosBitmapEntry*) { dos_rp_fakes().dcs.clear(); }},
      {"no entry", &DosReplayCounters::no_shadow, [this](DosBitmapEntry* t) { dos_bitmap_free(e_, t); }},
      {"scaled on halved units", &DosReplayCounters::no_shadow,
       [](DosBitmapEntry* t) {
         t->units = 3;
         put_far(gg::g_currentDialogPort.base(), 0x14200010);
       }},
      {"no scene", &DosReplayCounters::no_scene, [](DosBitmapEntry*) { dos_rp_fakes().replica = 0; }},
      {"font none", &DosReplayCounters::font_none, [](DosBitmapEntry*) { dos_rp_fakes().text_font = 0; }, kHookDrawScreenText},
  };
  for (const Case& c : cases) {
    // Restores the game state and the counters, so that one case's change cannot leak into the
    // next.
    arrange_game();
    DosBitmapEntry* t = target(1, 64, 48);
    replay_screen();
    // Runs last of the preparations, because it damages or frees what the lines above have just
    // set up, the target entry included.
    c.arrange(t);
    if (c.hook == kHookDrawScreenText) {
      text("A");
      args({static_cast<int32_t>(kRpText & 0xFFFF), 0x1420, 30, 40, 15});
    } else {
      args({0, 0, 30, 40, 5, 5, 3});
    }
    probe(c.hook, 1, 0x800);
    ASSERT_EQ(replay()->count, 1) << c.what;
    EXPECT_EQ(replay()->items[0].open, 0) << c.what;
    EXPECT_EQ(counters().*c.counter, 1u) << c.what;
    uint32_t all[kDosReplayCounterCount];
    // Views the counters as a flat array of 32-bit values, which holds only while the struct
    // contains nothing else and kDosReplayCounterCount matches its size.
    std::memcpy(all, &counters(), sizeof all);
    uint32_t sum = 0;
    for (uint32_t v : all) sum += v;
    // One for frames and one for the refusal. The point (30, 40) would be bracket 1, so this also
    // proves that a refused call never reaches its bracket counter.
    EXPECT_EQ(sum, 2u) << c.what << ": frames and the refusal only";
    EXPECT_EQ(dos_bitmaps_overlay_count(e_, 0), 0) << c.what;
    // The exit of an unopened item must not be taken for a muted drawing.
    probe(c.hook, 2, 0x800);
    EXPECT_EQ(counters().muted, 0u) << c.what;
  }
  // FlushSquareToWindow is captured for the checks inside it, never opened nor counted.
  arrange_game();
  target(1, 64, 48);
  replay_screen();
  args({30, 40});
  probe(kFlushSquare, 1, 0x801);
  EXPECT_EQ(replay()->count, 1);
  EXPECT_EQ(replay()->items[0].open, 0);
  EXPECT_EQ(counters().frames, 1u);
  EXPECT_EQ(dos_bitmaps_overlay_count(e_, 0), 0);
}

TEST_F(DosReplayTest, ResetRegistersSixteenRulesAndKeepsTheSettings) {
  int32_t replay_rules = 0;
  bool flush = false;
  for (int32_t i = 0; i < cache()->rule_count; ++i) {
    // Every rule in the cache is counted, whatever its code, so 16 also means that nobody else has
    // registered one here.
    replay_rules += 1;
    flush = flush || cache()->rules[i].rule.code == kFlushSquare;
    EXPECT_EQ(cache()->rules[i].rule.flags, kDosRuleFollow | kDosRuleDefer);
    EXPECT_EQ(cache()->rules[i].rule.variants, 1);
  }
  EXPECT_EQ(replay_rules, 16);
  EXPECT_FALSE(flush);
  auto filter = [](DosReplayDraw*, DosBitmapEntry*, void*) -> int32_t { return 1; };
  int32_t datum = 0;
  dos_replay_set_provider(e_, filter, &datum);
  // Any nonzero setting is stored as 1, which the last check of this test reads back after the
  // reset.
  dos_replay_set_enabled(e_, 5);
  args({0, 0, 250, 5, 1, 1, 1});
  // Left without an exit on purpose, so that the reset has an open item and a frame count to
  // clear.
  probe(kFillRect, 1, 0x900);
  ASSERT_EQ(dos_replay_reset(e_), 0);
  EXPECT_EQ(replay()->count, 0);
  EXPECT_EQ(counters().frames, 0u);
  EXPECT_EQ(cache()->rule_count, 16) << "registered again in place of the earlier ones";
  void* data = nullptr;
  EXPECT_EQ(dos_replay_provider(e_, &data), static_cast<DosReplayFilterFn>(filter));
  EXPECT_EQ(data, &datum);
  EXPECT_EQ(replay()->fine, 1);
}

TEST_F(DosReplayTest, TheReplayLineOfAFreshInstance) {
  DosTestEngine fresh{1};
  dos_frame_ready(fresh);
  dos_engine_reset_screens(fresh);
  std::string expected = "replay";
  // The order is part of the format: the whole line is compared, so a counter added, renamed or
  // moved has to be changed here too.
  for (const char* name :
       {"frames",          "brackets0",    "brackets1",    "brackets2",     "brackets3",      "brackets_scaled",
        "brackets_device", "draws",        "nothing",      "muted",         "scripted",       "no_shadow",
        "no_scene",        "city",         "leader",       "lexo",          "news",           "kind_checks0",
        "kind_checks1",    "kind_checks2", "kind_checks3", "kind_mismatch", "point_mismatch", "preimages",
        "truncations",     "text_boxes",   "font_none",    "lost",          "s3_deferred",    "prov_handles",
        "prov_sheets"})
    expected += std::string(" ") + name + " 0";
  const char* line = dos_replay_stats(fresh);
  EXPECT_EQ(std::string(line), expected);
  EXPECT_LT(expected.size(), 1024u);
  // Counted values appear in their place.
  args({0, 0, 250, 5, 1, 1, 1});
  // None of these calls exits, so 32 fill the stack and the last two are lost.
  for (uint32_t i = 0; i < 34; ++i) probe(kFillRect, 1, 0x100 + i);
  const std::string counted = dos_replay_stats(e_);
  // The neighbouring names are part of the search text, which ties each number to its place in the
  // line.
  EXPECT_NE(counted.find("replay frames 32 brackets0 0"), std::string::npos) << counted;
  EXPECT_NE(counted.find(" font_none 0 lost 2 s3_deferred"), std::string::npos) << counted;
}
