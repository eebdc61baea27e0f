// The multiplexer over the program's three instances: start-up's masks, selects and their pending
// damage and pointer, the current pointer during broadcasts, the saved-game picker's copies, and
// the shown instance's answers for empty record slots and through the "dos" record.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dos/core/dos_engine.h"
#include "dos/core/dos_instance.h"
#include "dos/core/dos_mux.h"
#include "dos/core/dos_ops.h"
#include "dos/dos_routines.h"
#include "dos/menus/dos_menu_stats.h"
#include "dos/play/dos_play_overlays.h"

namespace {

std::vector<int32_t> dos_mux_seen;  // the current index each instance's entry saw
Surface dos_mux_surface_fake{};
// At 0, with_damage still writes its rectangle but hands back no surface, which is how a test
// plays an engine that has nothing to show yet.
int32_t dos_mux_give_surface = 1;

// One fake of the entries for the three instances: a frame notes its instance and the current one.
struct DosMuxFake {
  static void frame(DosEngine* e, uint64_t) {
    // The tens digit is the instance whose entry runs and the units digit the instance that is
    // current at that moment. Instance 2 running as the current one notes 22; if the pointer had
    // stayed on instance 0 it would note 20.
    dos_mux_seen.push_back(e->style->index * 10 + dos_mux_current_ops()->engine->style->index);
  }
  // The damage {1, 2, 3, 4} cannot be mistaken for the full 640 by 480 surface, so a test can tell
  // whether the engine's rectangle came through or was replaced by the multiplexer's.
  static Surface* with_damage(DosEngine*, Rect* d) {
    if (d) *d = Rect{1, 2, 3, 4};
    return dos_mux_give_surface ? &dos_mux_surface_fake : nullptr;
  }
  // The fake reports an unchanged pointer, so a 1 that a caller reads through the multiplexer can
  // come only from the pending flag.
  static int32_t pointer(DosEngine*, PointerImage*, int32_t* changed) {
    if (changed) *changed = 0;
    return 1;
  }
  // Value initialisation leaves the remaining slots null. EmptySlotsAnswerZero depends on that for
  // birth_running and in_game.
  static DosEntries entries() {
    DosEntries r{};
    r.frame = frame;
    r.reset = [](DosEngine*) {};
    r.surface_with_damage = with_damage;
    r.pointer_image = pointer;
    return r;
  }
};

// Points the three instances at one shared fake table for the length of a test. Because they share
// fake_, a slot assigned inside a test takes effect for all three at once, and an answer can
// differ between instances only through the engine passed in.
class DosMuxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_ = DosMuxFake::entries();
    for (int32_t i = 0; i < kDosInstances; ++i) {
      // The instances outlive the test, so their real tables are remembered here and put back in
      // TearDown.
      saved_[i] = dos_instance(i)->entries;
      dos_instance(i)->entries = &fake_;
    }
    dos_mux_init();
    dos_mux_seen.clear();
    dos_mux_surface_fake.width = 640;
    dos_mux_surface_fake.height = 480;
    dos_mux_give_surface = 1;
  }
  void TearDown() override {
    // The real tables must return before the fixture goes away; otherwise the instances would keep
    // pointing into a destroyed fake_.
    for (int32_t i = 0; i < kDosInstances; ++i) dos_instance(i)->entries = saved_[i];
    dos_mux_init();
  }
  DosEntries fake_{};
  // Borrowed pointers to the instances' own tables; nothing here frees them.
  const DosEntries* saved_[kDosInstances];
};

}  // namespace

TEST_F(DosMuxTest, StartUpMasks) {
  struct Case {
    uint32_t mask;
    int32_t index;
    uint32_t enabled;
    int32_t shown;
  };
  // Bit i of the mask enables instance i, and instance 0 is enabled whatever the mask says: 6
  // becomes 7 and 0 becomes 1. An index that is not enabled (1 under mask 5) or out of range (7 or
  // -1) falls back to instance 0.
  const Case cases[] = {{0, 0, 1, 0}, {6, 2, 7, 2}, {1, 1, 1, 0}, {5, 1, 5, 0}, {3, 7, 3, 0}, {3, -1, 3, 0}};
  for (const Case& c : cases) {
    dos_mux_set_engines(c.mask, c.index);
    EXPECT_EQ(dos_mux_enabled_mask(), c.enabled) << c.mask;
    EXPECT_EQ(dos_mux_shown_index(), c.shown) << c.mask << " " << c.index;
    // Start-up moves the current index together with the shown one, unlike a later select.
    EXPECT_EQ(dos_mux_current_index(), c.shown);
    EXPECT_EQ(dos_mux_shown_ops(), dos_engine_ops(c.shown));
    EXPECT_EQ(dos_mux_current_ops()->engine, dos_instance(c.shown));
  }
}

TEST_F(DosMuxTest, SelectAndItsPendingDamageAndPointer) {
  dos_mux_set_engines(5, 0);
  // Mask 5 enables instances 0 and 2. Instance 0 is refused because it is already shown, 1 because
  // it is disabled, and 3 and -1 because they are out of range. A refused select must leave both
  // pending flags clear, or the next frame would be redrawn for nothing.
  for (int32_t refused : {0, 1, 3, -1}) {
    EXPECT_EQ(dos_mux_select(refused), 0) << refused;
    EXPECT_EQ(dos_mux()->damage_pending, 0);
    EXPECT_EQ(dos_mux()->pointer_pending, 0);
  }
  EXPECT_EQ(dos_mux_select(2), 1);
  EXPECT_EQ(dos_mux_shown_index(), 2);
  EXPECT_EQ(dos_mux_current_index(), 0) << "the current instance follows only set_current";
  Rect d{};
  dos_mux_give_surface = 0;
  EXPECT_EQ(dos_mux_surface_with_damage(&d), nullptr);
  EXPECT_EQ(dos_mux()->damage_pending, 1) << "no surface: the full damage waits";
  dos_mux_give_surface = 1;
  // The first call that gets a surface uses up the flag: the fake's {1, 2, 3, 4} is replaced by
  // the surface's whole area, 0 to 640 and 0 to 480.
  dos_mux_surface_with_damage(&d);
  EXPECT_EQ(d.x0, 0);
  EXPECT_EQ(d.x1, 640);
  EXPECT_EQ(d.y1, 480);
  dos_mux_surface_with_damage(&d);
  EXPECT_EQ(d.x0, 1) << "only once";
  int32_t changed = 0;
  // The pointer has a pending flag of its own. It survived the surface calls above and is used up
  // by this first pointer call.
  dos_mux_pointer_image(nullptr, &changed);
  EXPECT_EQ(changed, 1);
  dos_mux_pointer_image(nullptr, &changed);
  EXPECT_EQ(changed, 0);
  dos_mux_set_current(1);
  EXPECT_EQ(dos_mux_current_index(), 0) << "a disabled instance is never current";
  dos_mux_set_current(2);
  EXPECT_EQ(dos_mux_current_index(), 2);
}

TEST_F(DosMuxTest, BroadcastsMoveTheCurrentPointer) {
  dos_mux_set_engines(5, 0);
  dos_mux_frame(100);
  // Instance 0 runs while 0 is current and notes 0; instance 2 runs while 2 is current and notes
  // 22. Bit 1 of mask 5 is clear, so nothing is noted for instance 1.
  EXPECT_EQ(dos_mux_seen, (std::vector<int32_t>{0, 22})) << "instance 2 sees its own table, 1 is skipped";
  EXPECT_EQ(dos_mux_current_ops(), dos_engine_ops(0)) << "and back on the current index";
  dos_mux_set_current(2);
  dos_mux_seen.clear();
  // The order of the broadcast does not depend on the current index: with 2 current, instance 0
  // still runs first, and the pointer then returns to 2 rather than 0.
  dos_mux_frame(200);
  EXPECT_EQ(dos_mux_seen, (std::vector<int32_t>{0, 22}));
  EXPECT_EQ(dos_mux_current_ops(), dos_engine_ops(2));
  // A reset clears both pending flags.
  dos_mux_select(2);
  EXPECT_EQ(dos_mux()->pointer_pending, 1);
  // Going back to instance 0 is an accepted select as well, so the flags are still set when the
  // reset has to clear them.
  dos_mux_select(0);
  dos_mux_reset();
  EXPECT_EQ(dos_mux()->damage_pending, 0);
  EXPECT_EQ(dos_mux()->pointer_pending, 0);
}

TEST_F(DosMuxTest, SavesInputCopiesOnlyOnExactlyOne) {
  dos_mux_set_engines(7, 1);
  // Every picker shows a load list on its first slot; only the shown one's name comes back.
  for (int32_t i = 0; i < kDosInstances; ++i) {
    DosSavesState& s = dos_instance(i)->saves;
    s.mode = 1;
    s.menu.item_count = 10;
    s.menu.selected = 0;
    // Ten bytes are the nine characters of the name and its terminator.
    std::memcpy(s.slots[0].name, i == 1 ? "SHOWN.SAV" : "OTHER.SAV", 10);
  }
  struct Case {
    uint8_t op;
    uint8_t shown_has_name;
    int32_t answer;
  };
  // The three answers: 0 when the command chooses nothing, -1 when it chooses a slot with an empty
  // name, and 1 when a name was copied out. Only 1 may write to the caller's buffer.
  for (const Case& k : {Case{1, 1, 0}, Case{3, 0, -1}, Case{3, 1, 1}}) {
    // Op 3 closes the pickers, so they are opened again for each case.
    for (int32_t i = 0; i < kDosInstances; ++i) dos_instance(i)->saves.showing = 1;
    if (!k.shown_has_name) dos_instance(1)->saves.slots[0].name[0] = 0;
    else std::memcpy(dos_instance(1)->saves.slots[0].name, "SHOWN.SAV", 10);
    // A sentinel text, so that a write made along with an answer of 0 or -1 would be noticed.
    char out[13] = "untouched";
    DosPickerCommand command{};
    command.op = k.op;
    EXPECT_EQ(dos_mux_saves_input(&command, out), k.answer) << int(k.op);
    EXPECT_STREQ(out, k.answer == 1 ? "SHOWN.SAV" : "untouched") << int(k.op);
    // Instance 0 is not the shown one, yet its picker closes on op 3 too. Feeding only the shown
    // picker would leave the others open.
    EXPECT_EQ(dos_instance(0)->saves.showing, k.op == 3 ? 0 : 1) << "every instance is fed";
  }
  // The picker state lives in the instances and would otherwise leak into later tests.
  for (int32_t i = 0; i < kDosInstances; ++i) dos_saves_reset(dos_instance(i));
}

TEST_F(DosMuxTest, TheZoomBoxAndInvalidationsReachEveryEnabledInstance) {
  dos_mux_set_engines(5, 2);
  Rect before[kDosInstances];
  // Taken before the calls, so that disabled instance 1 can be compared byte for byte afterwards.
  for (int32_t i = 0; i < kDosInstances; ++i) before[i] = dos_instance(i)->frame.host_pending;
  dos_mux_set_zoom(1, 10, 12, 40, 30);
  Rect r{600, 400, 620, 410};
  dos_mux_invalidate_rect(&r);
  for (int32_t i = 0; i < kDosInstances; ++i) {
    const bool enabled = i != 1;
    const DosSmallMap* m = dos_aplay_small_map_record(dos_instance(i));
    EXPECT_EQ(m->zoom_on, enabled ? 1 : 0) << i;
    EXPECT_EQ(m->zoom_right, enabled ? 40 : 0) << i;
    const Rect& p = dos_instance(i)->frame.host_pending;
    // The pending rectangle has to contain the invalidated one but may be larger, because damage
    // that was waiting already can be joined with it.
    const bool holds = p.x0 <= 600 && p.y0 <= 400 && p.x1 >= 620 && p.y1 >= 410;
    EXPECT_EQ(holds, enabled) << i;
    if (!enabled) EXPECT_EQ(std::memcmp(&p, &before[i], sizeof p), 0);
  }
  EXPECT_EQ(dos_mux_current_index(), 2) << "an operation's broadcast leaves the current pointer";
  // Switches the zoom box off again, which also keeps it from leaking into the tests that follow.
  dos_mux_set_zoom(0, 0, 0, 0, 0);
  EXPECT_EQ(dos_aplay_small_map_record(dos_instance(0))->zoom_on, 0);
}

TEST_F(DosMuxTest, EmptySlotsAnswerZero) {
  dos_mux_set_engines(1, 0);
  // Both slots are null in the fake table, so the multiplexer has to answer 0 without calling
  // through them.
  EXPECT_EQ(dos_mux_birth_running(), 0);
  EXPECT_EQ(dos_mux_in_game(), 0);
  // The instances already point at fake_, so the new slot is seen without another dos_mux_init.
  fake_.birth_running = [](DosEngine*) { return int32_t{1}; };
  fake_.in_game = [](DosEngine*) { return int32_t{1}; };
  EXPECT_EQ(dos_mux_birth_running(), 1);
  EXPECT_EQ(dos_mux_in_game(), 1);
}

// The "dos" record's slots are the multiplexer's answers, each from its own entry of the shown instance.
TEST_F(DosMuxTest, RecordSlotsAnswerFromTheirOwnEntries) {
  dos_mux_set_engines(7, 2);
  fake_.available = [](DosEngine*, const char** reason) {
    if (reason) *reason = "no files";
    return int32_t{0};
  };
  // The offsets 10 and 20 tell the slots apart: with instance 2 shown the answers are 12 and 22,
  // so a crossed slot or a wrong instance gives a different number.
  fake_.follows_core_frames = [](DosEngine* e) { return e->style->index + 10; };
  fake_.screen_kind = [](DosEngine* e) { return static_cast<uint8_t>(e->style->index + 20); };
  // The two flags are given opposite values and exchanged further down, so a record slot wired to
  // the wrong entry fails in one of the two rounds.
  fake_.birth_running = [](DosEngine*) { return int32_t{1}; };
  fake_.in_game = [](DosEngine*) { return int32_t{0}; };
  const PresentationOps* r = dos_mux_presentation();
  const char* reason = nullptr;
  EXPECT_EQ(r->available(r->context, &reason), 0);
  EXPECT_STREQ(reason, "no files");
  EXPECT_EQ(r->follows_core_frames(r->context), 12);
  EXPECT_EQ(r->screen_kind(r->context), 22);
  EXPECT_EQ(r->keep_native_aspect(r->context), 1) << "the Birth keeps the native aspect";
  EXPECT_EQ(r->in_gameplay(r->context), 0);
  fake_.birth_running = [](DosEngine*) { return int32_t{0}; };
  fake_.in_game = [](DosEngine*) { return int32_t{1}; };
  EXPECT_EQ(r->keep_native_aspect(r->context), 0);
  EXPECT_EQ(r->in_gameplay(r->context), 1);
  r->frame(r->context, 100);
  EXPECT_EQ(dos_mux_seen, (std::vector<int32_t>{0, 11, 22}));
  Rect d{};
  EXPECT_EQ(r->surface_with_damage(r->context, &d), &dos_mux_surface_fake);
  // Start-up leaves no full damage pending, so the engine's own rectangle {1, 2, 3, 4} arrives
  // unchanged.
  EXPECT_EQ(d.x0, 1);
  EXPECT_EQ(d.y1, 4);
  // The input and the saved-game screen the controller asks of the record are the shown instance's:
  // its picker (which takes picker commands, so no saves_event) and its held frame.
  EXPECT_EQ(r->saves_event, nullptr);
  EXPECT_EQ(r->translate_input, nullptr) << "the instances' input goes through the controller's handlers";
  // What the controller asks of the record instead of naming the DOS look: it follows the game while
  // another style is shown, draws the birth sequence at full rate, its instances are styles of their own,
  // its picture over the game is the game's screen drawn again, and it magnifies popups on its whole screen.
  EXPECT_EQ(r->listens_when_hidden, 1);
  EXPECT_EQ(r->draws_birth_sequence, 1);
  EXPECT_EQ(r->shows_dos_instances, 1);
  EXPECT_EQ(r->redraws_game_screen, 1);
  EXPECT_EQ(r->own_popup_screen, kScreenDosWhole);
  EXPECT_EQ(r->shows_game_windows, 0);
  EXPECT_EQ(r->scene_in_window, 0);
  dos_instance(2)->watch.frame_held = 1;
  EXPECT_EQ(r->holds_input(r->context), 1);
  dos_instance(2)->watch.frame_held = 0;
  dos_instance(1)->watch.frame_held = 1;
  EXPECT_EQ(r->holds_input(r->context), 0) << "an instance not shown holds nothing";
  dos_instance(1)->watch.frame_held = 0;
  dos_instance(1)->saves.mode = 2;
  EXPECT_EQ(r->saves_open(r->context, 2), 0) << "the shown instance's saved-game state decides";
  dos_saves_reset(dos_instance(1));
}

TEST(DosMuxInstall, RoutinesReachTheMultiplexer) {
  // The table of routines is a global. It is copied here and put back at the end, because
  // installing overwrites it for the whole program.
  const DosRoutines saved = dos_routines;
  dos_install_routines();
  dos_routines.dos_mux_set_engines(6, 2);
  EXPECT_EQ(dos_routines.mux_enabled_mask(), 7);
  EXPECT_EQ(dos_routines.mux_shown_index(), 2);
  EXPECT_EQ(dos_routines.presentation(), dos_mux_presentation());
  EXPECT_STREQ(dos_routines.presentation()->name, "dos");
  EXPECT_EQ(dos_routines.shown_ops(), dos_engine_ops(2));
  // The EGA choice reaches instance 0 and leaves instance 2 as it was.
  dos_routines.dos_set_ega_style(1);
  EXPECT_EQ(dos_instance(0)->ega_style, 1);
  EXPECT_EQ(dos_instance(2)->ega_style, 0);
  dos_routines.dos_set_ega_style(0);
  // Mask 6 became 7, so instance 1 is enabled and may be made current although it is not the shown
  // one.
  dos_routines.mux_set_current(1);
  EXPECT_EQ(dos_routines.mux_current_index(), 1);
  EXPECT_EQ(dos_routines.bitmaps_overlay_count(), 0);
  // Refused because 2 is already shown; the select of 0 after it is a real change and is accepted.
  EXPECT_EQ(dos_routines.mux_select(2), 0);
  EXPECT_EQ(dos_routines.mux_select(0), 1);
  dos_routines = saved;
  dos_mux_init();
}

// The presentation diagnostics' two DOS lines are the shown instance's statistics texts, whole and switching with it.
TEST(DosMuxInstall, TheStatisticsTextsAreTheShownInstances) {
  const DosRoutines saved = dos_routines;
  dos_install_routines();
  dos_routines.dos_mux_set_engines(5, 2);
  // Copied into strings at once, so the comparisons do not depend on the returned text outliving
  // the next call.
  const std::string first = dos_routines.mux_stats_text(0);
  const std::string second = dos_routines.mux_stats_text(1);
  EXPECT_EQ(first, dos_preskin_stats_line(dos_instance(2)));
  EXPECT_EQ(second, dos_preskin_stats_line2(dos_instance(2)));
  EXPECT_FALSE(first.empty());
  EXPECT_FALSE(second.empty());
  EXPECT_NE(first, second);
  // With instance 0 shown, the same line number has to give instance 0's text, so a text kept from
  // the earlier choice would fail here.
  dos_routines.dos_mux_set_engines(5, 0);
  EXPECT_EQ(std::string(dos_routines.mux_stats_text(0)), dos_preskin_stats_line(dos_instance(0)));
  dos_routines = saved;
  dos_mux_init();
}
