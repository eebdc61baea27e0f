// The Birth images and the save and load menus as the core and the routine table drive them, over
// the whole synthetic Amiga edition with the scene table in force: the game's calls reach the
// modules, the frame chooser shows scenes 3 and 19, the dispatcher's slots work the screen, row
// 12 follows the advisors' reports, row 14 the palace reward and row 17 the World reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_globals.h"
#include "host/host_input.h"
#include "m68/core/m68_call_sites.h"
#include "m68/dialogs/m68_advisors.h"
#include "m68/dialogs/m68_world.h"
#include "m68/scenes/m68_birth.h"
#include "m68/scenes/m68_palace.h"
#include "m68/scenes/m68_saves.h"
#include "m68_core_fixture.h"
#include "dos/dos_routines.h"
#include "present/pres_ops.h"
#include "present/probe_tables.h"
#include "support/dos_saves_folder.h"

namespace {

class M68ScenesWiredTest : public ::testing::Test {
 protected:
  void SetUp() override {
    M68AmigaEdition amiga;
    amiga.put_string(77, 12, "LOAD GAME...\n");
    amiga.put_string(77, 70, "SAVE GAME...\n");
    amiga.put_string(77, 60, " (EMPTY)\n");
    reader.files = amiga.all();
    m68_saves_host = M68SavesHost{DosSavesFolder::list, DosSavesFolder::read};
    dos_install_save_routines();
    m68_install_routines();
    m68_reset(edition());
  }
  void TearDown() override {
    m68_release(edition());
    *edition()->core = M68Core{};  // made again, unopened, on its next use
    m68_routines = M68Routines{};
    m68_saves_host = m68_saves_host_default();
  }
  static M68Edition* edition() { return m68_edition(kM68EditionAmiga); }
  void call(uint16_t hook, uint8_t phase, uint32_t site) {
    const CallEvent e = m68_call(hook, phase, site);
    m68_on_call(edition(), &e);
  }

  M68FakeGame game;
  DosSavesFolder folder;
  M68Reader reader;
};

// The whole Atari ST presentation starts on the synthetic edition, whose string map serves the
// Qorlexicon's interface strings; the same files without the map, as a player's copy comes, meet
// the shipped map and are refused with the sentence that names it.
TEST(M68AtariStPresentation, StartsOnTheSyntheticEditionAndRefusesACopyWithoutItsMap) {
  M68Edition* st = m68_edition(kM68EditionAtariSt);
  m68_saves_host = M68SavesHost{DosSavesFolder::list, DosSavesFolder::read};
  dos_install_save_routines();
  m68_install_routines();
  M68AtariEdition edition;
  m68_put_lexicon(edition);
  for (const M68ProgramString& s : m68_production_strings()) edition.put_string(s.block, s.offset, s.text);
  M68Reader reader{edition.all(), {}, {}, {}};
  for (const bool map : {true, false}) {
    if (!map) reader.files.erase(kM68StringMapFile);
    m68_reset(st);
    EXPECT_EQ(m68_init(st, M68Reader::read, &reader), map ? 1 : 0) << m68_status_text(st);
    if (!map)
      EXPECT_EQ(std::string(m68_status_text(st)),
                "game.prg: this build lacks the Atari ST program's string map (it holds 2 of its 2,098 rows), so "
                "the edition's texts cannot be found");
    m68_release(st);
    *st->core = M68Core{};
  }
  m68_routines = M68Routines{};
  m68_saves_host = m68_saves_host_default();
}

// Every screen's record, as the core drives it at a reset, keeps the canvases its init made (a
// reset that released the module would leave its canvas without pixels), and hands each module
// its own state.
TEST_F(M68ScenesWiredTest, EveryScreenKeepsTheCanvasesOfItsInitAcrossAReset) {
  ASSERT_EQ(m68_init(edition(), M68Reader::read, &reader), 1) << m68_status_text(edition());
  M68Core* c = m68_core(edition());
  struct Kept {
    int32_t scene;
    M68Canvas* canvas;
    const uint8_t* pixels;
  };
  std::vector<Kept> kept;
  for (int32_t scene = 1; scene < kM68SceneCount; ++scene) {
    const M68Screen& r = m68_screen(c, scene);
    if (r.state_size != 0) EXPECT_NE(c->states[scene], nullptr) << "scene " << scene;
    M68Canvas* canvas = r.canvas != nullptr ? r.canvas(c->states[scene]) : nullptr;
    if (canvas != nullptr && canvas->pixels != nullptr) kept.push_back({scene, canvas, canvas->pixels});
  }
  // The intro, Birth, setup, map, city, production, aerial view, spaceship, palace, endings, common
  // dialogs and the Qorlexicon hold theirs from the init on.
  EXPECT_GE(kept.size(), 12u);
  m68_reset(edition());
  for (const Kept& k : kept) {
    const M68Screen& r = m68_screen(c, k.scene);
    EXPECT_EQ(r.canvas(c->states[k.scene]), k.canvas) << "scene " << k.scene;
    EXPECT_EQ(k.canvas->pixels, k.pixels) << "scene " << k.scene;
  }
}

TEST_F(M68ScenesWiredTest, TheAdvisorsRowFollowsAReportAndForgetsItAtAReset) {
  ASSERT_EQ(m68_init(edition(), M68Reader::read, &reader), 1) << m68_status_text(edition());
  auto* advisors = static_cast<M68AdvisorsModule*>(m68_core(edition())->states[12]);
  ASSERT_NE(advisors, nullptr);
  game.args[0] = 2;
  call(9, 1, 0);  // the military report of nation 2
  EXPECT_EQ(advisors->follow.active, 1);
  EXPECT_EQ(advisors->follow.levels[0].nation, 2);
  m68_frame(edition(), 1000000);
  EXPECT_NE(m68_current_scene(edition()), 12) << "nothing to show yet";
  m68_reset(edition());
  EXPECT_EQ(advisors->follow.active, 0);
}

TEST_F(M68ScenesWiredTest, TheWorldReportsRowShowsAReportUntilItsCallReturns) {
  ASSERT_EQ(m68_init(edition(), M68Reader::read, &reader), 1) << m68_status_text(edition());
  auto* world = static_cast<M68WorldModule*>(m68_core(edition())->states[17]);
  ASSERT_NE(world, nullptr);
  game.window(0x300, "DIALOG");
  game.active = 0x300;
  call(157, 1, 0);  // the wonders of the world
  EXPECT_EQ(world->follow.active, 1);
  m68_frame(edition(), 1000000);
  EXPECT_EQ(m68_current_scene(edition()), 17);
  EXPECT_EQ(m68_scene_canvas(edition(), 17), &world->state.shown[0]);
  call(157, 2, 0);
  m68_frame(edition(), 1100000);
  EXPECT_NE(m68_current_scene(edition()), 17);
  call(157, 1, 0);
  m68_reset(edition());
  EXPECT_EQ(world->follow.active, 0);
}

TEST_F(M68ScenesWiredTest, ThePalaceRowShowsTheRewardOverItsWindow) {
  M68AmigaEdition amiga;
  amiga.put_string(77, 12, "LOAD GAME...\n");
  amiga.put_string(77, 70, "SAVE GAME...\n");
  amiga.put_string(77, 60, " (EMPTY)\n");
  amiga.put(91, 0, m68_palace_block91());
  reader.files = amiga.all();
  m68_put_plain_text(reader.files, "king.txt", m68_palace_king());
  const DosRoutines saved = dos_routines;
  dos_install_palace_routines();
  ASSERT_EQ(m68_init(edition(), M68Reader::read, &reader), 1) << m68_status_text(edition());
  auto* palace = static_cast<M68PalaceModule*>(m68_core(edition())->states[14]);
  ASSERT_NE(palace, nullptr);
  // Sections 3, 4 and 5 and the lower ones at level 0, the others not built.
  for (uint32_t i = 0; i < 12; ++i) {
    const bool built = (i >= 3 && i <= 5) || i >= 9;
    game.words[gg::g_palaceSectionLevel.base() + 2 * i] = built ? 0 : 0xFFFF;
    game.words[gg::g_palaceSectionVariant.base() + 2 * i] = 0;
  }
  game.window(0x300, "MAP");
  game.active = 0x300;
  call(133, 1, 0x10000000);
  EXPECT_EQ(palace->state.ready, 1);
  m68_frame(edition(), 1000000);
  EXPECT_EQ(m68_current_scene(edition()), 14);
  EXPECT_EQ(m68_scene_canvas(edition(), 14), &palace->scene.screen);
  call(133, 2, 0x10000000);
  m68_frame(edition(), 1100000);
  EXPECT_NE(m68_current_scene(edition()), 14);
  dos_routines = saved;
}

TEST_F(M68ScenesWiredTest, TheLoadScreenThroughThePresentationRecord) {
  ASSERT_EQ(m68_init(edition(), M68Reader::read, &reader), 1) << m68_status_text(edition());
  const PresentationOps* amiga = m68_routines.presentation(kM68Amiga);
  ASSERT_NE(amiga, nullptr);
  folder.put("ONE.SAV", 5, dos_save_old_image({}));
  EXPECT_EQ(m68_saves_state_of(kM68Amiga), 0);
  EXPECT_EQ(amiga->saves_open(amiga->context, 1), 0) << "no load screen wanted yet";
  call(kHookLoadGameFromFileDialog, 1, kM68RetIntroMovieCallback0807);
  EXPECT_EQ(m68_saves_state_of(kM68Amiga), 1);
  EXPECT_EQ(m68_saves_state_of(kM68Atarist), 0);
  ASSERT_EQ(amiga->saves_open(amiga->context, 1), 1);
  m68_frame(edition(), 1000000);
  EXPECT_EQ(m68_current_scene(edition()), 19);
  InputEvent down{};
  down.kind = kInputKeyDown;
  down.vk = 13;
  char name[13] = "";
  EXPECT_EQ(amiga->saves_event(amiga->context, &down, name), 1);
  EXPECT_STREQ(name, "ONE.SAV");
  InputEvent up = down;
  up.kind = kInputKeyUp;
  EXPECT_EQ(amiga->saves_wants_key(amiga->context, &up), 1);
  amiga->saves_close(amiga->context);
  EXPECT_EQ(amiga->saves_event(amiga->context, &down, name), -1);
  call(kHookLoadGameFromFileDialog, 2, kM68RetIntroMovieCallback0807);
  EXPECT_EQ(m68_saves_state_of(kM68Amiga), 0);
  m68_frame(edition(), 1100000);
  EXPECT_NE(m68_current_scene(edition()), 19);
}

// Switching style away closes the saved-game screen the record opened, picked or not: it takes
// no more events.
TEST_F(M68ScenesWiredTest, TheLoadScreenClosedBeforeAPickTakesNoMoreEvents) {
  ASSERT_EQ(m68_init(edition(), M68Reader::read, &reader), 1) << m68_status_text(edition());
  const PresentationOps* amiga = m68_routines.presentation(kM68Amiga);
  ASSERT_NE(amiga, nullptr);
  folder.put("ONE.SAV", 5, dos_save_old_image({}));
  call(kHookLoadGameFromFileDialog, 1, kM68RetIntroMovieCallback0807);
  ASSERT_EQ(amiga->saves_open(amiga->context, 1), 1);
  m68_frame(edition(), 1000000);
  InputEvent down{};
  down.kind = kInputKeyDown;
  down.vk = 40;
  char name[13] = "";
  EXPECT_NE(amiga->saves_event(amiga->context, &down, name), -1) << "the open screen takes the key";
  amiga->saves_close(amiga->context);
  EXPECT_EQ(amiga->saves_event(amiga->context, &down, name), -1);
  EXPECT_STREQ(name, "");
}

TEST_F(M68ScenesWiredTest, TheBirthMovieChoosesSceneThree) {
  ASSERT_EQ(m68_init(edition(), M68Reader::read, &reader), 1) << m68_status_text(edition());
  // A script the game would hold: eight pictures 1000 positions apart, their lines and fades.
  const FarPtr player = vm_far(0x1234, 0x0100), script = vm_far(0x2000, 0);
  std::vector<uint8_t> bytes;
  auto item = [&bytes](int16_t kind, int32_t start, int32_t end, int16_t a1, int16_t a2) {
    std::vector<uint8_t> r(30, 0);
    r[0] = static_cast<uint8_t>(kind);
    for (int32_t i = 0; i < 4; ++i) {
      r[10 + i] = static_cast<uint8_t>(static_cast<uint32_t>(start) >> (8 * i));
      r[14 + i] = static_cast<uint8_t>(static_cast<uint32_t>(end) >> (8 * i));
    }
    r[18] = static_cast<uint8_t>(a1);
    r[20] = static_cast<uint8_t>(a2);
    bytes.insert(bytes.end(), r.begin(), r.end());
  };
  constexpr int32_t kLines[8] = {6, 6, 5, 5, 6, 5, 5, 6};
  int16_t line = 0;
  for (int32_t n = 1; n <= 8; ++n) {
    item(9, 1000 * n, 1000 * n, 0, 0);
    item(3, 1000 * n, 1000 * n + 100, 10, 0);
    for (int32_t j = 0; j < kLines[n - 1]; ++j) item(7, 1000 * n + 150 + 100 * j, 1000 * n + 230 + 100 * j, 139, ++line);
    item(4, 1000 * n + 800, 1000 * n + 900, 10, 0);
  }
  for (size_t i = 0; i < bytes.size(); ++i) game.bytes[script + static_cast<uint32_t>(i)] = bytes[i];
  for (uint32_t i = 0; i < 4; ++i) game.bytes[player + 16 + i] = static_cast<uint8_t>(script >> (8 * i));
  game.words[player + 20] = static_cast<uint16_t>(bytes.size() / 30);
  auto at = [&](uint32_t position) {
    for (uint32_t i = 0; i < 4; ++i) game.bytes[player + 22 + i] = static_cast<uint8_t>(position >> (8 * i));
  };
  at(1000);
  game.args[0] = vm_off(player);
  game.args[1] = vm_sel(player);
  game.args[2] = 1000;
  call(kHookSeekSequence, 1, kM68RetRunIntroAndTitleMenu01AA);
  m68_frame(edition(), 1000000);
  EXPECT_EQ(m68_current_scene(edition()), 3);
  at(2501);
  m68_frame(edition(), 1100000);
  const auto* birth = static_cast<M68BirthScene*>(m68_core(edition())->states[3]);
  ASSERT_NE(birth, nullptr);
  EXPECT_EQ(birth->drawn_position, 2500);
  call(kHookDestroySequencePlayer, 1, kM68RetRunIntroAndTitleMenu01E8);
  m68_frame(edition(), 1200000);
  EXPECT_NE(m68_current_scene(edition()), 3);
}

}  // namespace

namespace {

TEST_F(M68ScenesWiredTest, TheMapSceneFillsItsSlots) {
  EXPECT_EQ(m68_routines.map_panel_colours(kM68Amiga, nullptr), 0);
  ASSERT_EQ(m68_init(edition(), M68Reader::read, &reader), 1) << m68_status_text(edition());
  uint32_t colours[4] = {};
  EXPECT_EQ(m68_routines.map_panel_colours(kM68Amiga, colours), 1);
  std::vector<uint8_t> mask(200 * 20, 7);
  int32_t width = 0;
  ASSERT_EQ(m68_routines.render_label(kM68Amiga, "World", 200, 20, mask.data(), 200 * 20, 0, &width), 1);
  EXPECT_GT(width, 0);
  int32_t set = 0;
  for (uint8_t m : mask) {
    ASSERT_LE(m, 1);
    set += m;
  }
  EXPECT_GT(set, 0);
  EXPECT_EQ(m68_routines.render_label(kM68Amiga, "World", 200, 20, mask.data(), 200 * 20 - 1, 0, &width), 0);
  EXPECT_EQ(m68_routines.map_shown(kM68Amiga), 0) << "scene 5 is not shown";
  char message[64] = "x";
  EXPECT_EQ(m68_routines.map_zoom(kM68Amiga, 1, 0, 0, 0, message), 0);
  EXPECT_STREQ(message, "");
  EXPECT_EQ(m68_routines.map_point_in_view(kM68Amiga, 100, 100), 0);
}

}  // namespace
