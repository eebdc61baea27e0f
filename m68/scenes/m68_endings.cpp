// The endings scene following the game: the six modes begun and ended by the game's calls, the
// call dispatch by call site, the window events, the per-frame step, the waits answered with an
// Escape pair and the input. The core's row 16.
#include "m68/scenes/m68_endings.h"

#include <cstddef>
#include <cstring>

#include "game/game_globals.h"
#include "m68/core/m68_call_sites.h"
#include "m68/core/m68_core.h"
#include "m68/core/m68_game_reads.h"
#include "m68/core/m68_input.h"
#include "m68/core/m68_source.h"
#include "m68/dialogs/m68_scene_helpers.h"
#include "m68/scenes/m68_map.h"
#include "present/core_events.h"
#include "present/game_screens.h"
#include "present/pres_controller.h"
#include "present/probe_tables.h"

namespace {

// Call sites are far addresses packed as segment in the high half and offset in the low half, so
// 0x11380608 is offset 0x0608 in segment 0x1138. They are compared with e.return_address to tell
// apart calls to the same game routine.
constexpr uint32_t kEnRetPicRead = 0x10B00F45, kEnRetMovieText = 0x10B01280, kEnRetMovieCopy = 0x10B010DC;
constexpr uint32_t kEnRetRandom = 0x113801CD, kEnRetPortrait = 0x11380250, kEnRetNewsCopy = 0x11380608;
constexpr uint16_t kEnNewsSegment = 0x1138;
constexpr uint32_t kEnRetArrivalText = 0x11D803E5, kEnRetArrivalPalace = 0x11D806BB, kEnRetArrivalCopy1 = 0x11D802F4,
                   kEnRetArrivalCopy2 = 0x11D807D8, kEnRetArrivalSpacest = 0x11D8067D;
constexpr uint32_t kEnRetDestroyedText = 0x11D80A96, kEnRetDestroyedCopy1 = 0x11D80946,
                   kEnRetDestroyedCopy2 = 0x11D80B53;
constexpr uint32_t kEnRetReplayLine = 0x11800F3E, kEnRetReplayCopy[3] = {0x11800514, 0x11800F71, 0x11801361};
constexpr uint32_t kEnRetLeaderText1 = 0x11801E31, kEnRetLeaderText2 = 0x11801E86, kEnRetFinalText1 = 0x118016D9,
                   kEnRetFinalText2 = 0x11801722, kEnRetFinalCopy = 0x11801764, kEnRetLeaderStage1 = 0x11801CB8,
                   kEnRetLeaderStage2 = 0x11801EBB, kEnRetLeaderCopies[3] = {0x11801F22, 0x11801FA5, 0x1180202B};
// Waits at other return addresses are ignored by en_waits, so wait_active and wait_site are set
// for these six only.
constexpr uint32_t kEnWaitSites[6] = {0x101000A6, 0x11380615, 0x11800167, 0x11800CB2, 0x118017B5, 0x11D80821};
constexpr uint32_t kEnWaitConquest = 0x118017B5, kEnWaitArrival = 0x11D80821;
constexpr uint32_t kEnFlushArrival = 0x11D806F7, kEnFlushTicks = 0x11D80BE4, kEnFlushReplay = 0x1180051E;
constexpr uint32_t kEnPendingDestroyed = 0x11D80C13, kEnPendingReplay = 0x11800DED;
constexpr uint16_t kEnTemplateAbout = 129, kEnTemplate = 148;
constexpr const char* kEnPictures[7] = {"planet1.pix", "planet2.pix", "spacest.pix", "arch.pix",
                                        "slam2.bbm",   "slam1.pix",   "slam1.pal"};

bool en_own_kind(const M68EndingsModule* m) {
  return m68_screen_host.active_kind() == m->edition->traits->kind;
}

// Exchanges work and back, using the shown canvas as the spare. Afterwards shown holds the old
// work picture, so the caller has to publish to bring shown in line with the new work.
void en_swap(M68EndingsScene& sc) {
  m68_canvas_restore(&sc.shown, &sc.work);
  m68_canvas_restore(&sc.work, &sc.back);
  m68_canvas_restore(&sc.back, &sc.shown);
}

// The call's argument is a far pointer to the 16-bit window handle, not the handle itself. A
// failed read or a zero handle clears ok, which stops the dispatch until another scene begins.
// Success also clears await_window, so a dialog created later no longer replaces this window.
void en_take_window(M68EndingsModule* m, const CallEvent& e) {
  int32_t ok = 1;
  const uint16_t w = m68_game_reads.read16(m68_game_reads.call_arg32(e, 2), &ok);
  if (ok == 0 || w == 0) {
    m->state.ok = 0;
    return;
  }
  m->state.window = w;
  m->state.await_window = 0;
}

bool en_is_wait_site(uint32_t site) {
  for (uint32_t s : kEnWaitSites)
    if (s == site) return true;
  return false;
}

// Sets up the scene on entry to a game call. m68_endings_begin wipes most of the state, so each
// case calls it first and fills in its own fields afterwards.
void en_begin_call(M68EndingsModule* m, const CallEvent& e, M68Canvas* canvas) {
  M68EndingsScene& sc = m->scene;
  M68EndingsState& st = m->state;
  int32_t ok = 1;
  switch (e.hook) {
    case kHookShowAboutBox:
      m68_endings_begin(m, 6, canvas);
      st.await_window = 1;
      m68_endings_about_card(m, &sc.work);
      // Back gets the same card as work, so the first en_swap at the movie's copy has a full
      // picture on both sides.
      m68_canvas_restore(&sc.back, &sc.work);
      m68_endings_publish(m);
      break;
    case kHookShowNewspaper:
      m68_endings_begin(m, 1, canvas);
      st.await_window = 1;
      // The argument is signed. Kind -2 takes neither the surrounding capture here nor the menu
      // drawn later in en_copy_port.
      st.kind = static_cast<int16_t>(m68_game_reads.call_arg16(e, 0));
      st.ok = m68_endings_read_string(gg::g_messageText.base(), st.message, kM68EndingsText);
      if (st.kind != -2 && canvas != nullptr &&
          m68_map_capture_around(&sc.back, canvas, 0, 0, 0, kM68ScreenWidth, kM68ScreenHeight, 2) == 0)
        st.ok = 0;
      // This first page is drawn before the game has made its random draws; en_dispatch draws it
      // again once 32 of them are in.
      m68_endings_newspaper_page(m);
      break;
    case kHookShowSpaceshipArrival:
      m68_endings_begin(m, 2, canvas);
      st.blink = -1;
      st.await_window = 1;
      st.ship_x = -1;
      st.arriving = static_cast<int16_t>(m68_game_reads.call_arg16(e, 0));
      st.human = m68_read16_ok(gg::g_humanPlayer.base(), &ok);
      // Both nations must be 1 to 7. A failed read or a number outside that range clears ok, and
      // the scene then shows nothing.
      if (ok == 0 || st.arriving < 1 || st.arriving > 7 || st.human < 1 || st.human > 7) st.ok = 0;
      m68_endings_arrival_begin(m);
      break;
    case kHookShowQorvaniaDestroyed:
      m68_endings_begin(m, 3, canvas);
      st.await_window = 1;
      m68_endings_blit(m, &sc.back, "arch.pix", 0, 0, kM68ScreenWidth, kM68ScreenHeight, 0, 0, 0);
      if (const M68Picture* p = m68_source_picture(sc.art.source, "arch.pix")) m68_canvas_set_palette(&sc.back, p->palette);
      break;
    case kHookShowConquerorEnding:
      m68_endings_begin(m, 5, canvas);
      st.await_window = 1;
      // Zero is a valid slot and record index, so the cleared state would read as "record 0
      // everywhere"; -1 marks an empty slot and no current record.
      for (int32_t& s : st.slots) s = -1;
      st.cabinet_slot = st.current_record = -1;
      m68_endings_cabinet_draw(m);
      break;
    case kHookRunReplayMenu:
      m68_endings_begin(m, 4, canvas);
      st.await_window = 1;
      break;
    case kHookPlayReplay: {
      // A replay played inside the conqueror's ending leaves that ending in charge. One played
      // from the replay menu keeps the mode 4 scene already running, and one played from elsewhere
      // begins it here.
      if (st.mode == 5) break;
      if (st.mode != 4) m68_endings_begin(m, 4, canvas);
      st.kind = m68_read16_ok(gg::g_replayMode.base(), &ok);
      if (ok == 0 || st.kind < 1 || st.kind > 3) {
        st.ok = 0;
        break;
      }
      m68_fill(&sc.work, 0, 0, kM68ScreenWidth, kM68ScreenHeight, 15);
      if (sc.art.sp256 != nullptr) m68_canvas_set_palette(&sc.work, sc.art.sp256->palette);
      // Rearms the Escape answer: a pair sent for an earlier replay under the same menu would
      // otherwise leave escape_sent set and block the next one.
      st.wait_pending = st.escape_sent = 0;
      break;
    }
    default: break;
  }
}

// The game screens whose opening call begins the scene and whose exit ends it (the conquered
// leader's call comes within the conqueror's ending and neither begins nor ends it).
constexpr uint16_t kEnScreens[] = {kGameScreenAboutBox,        kGameScreenNewspaper,
                                   kGameScreenSpaceshipArrival, kGameScreenQorvaniaDestroyed,
                                   kGameScreenConquerorEnding,  kGameScreenReplay};

// Evaluated at compile time, so a screen added to kEnScreens without being assigned to this scene
// stops the build.
constexpr bool en_screens_are_the_scenes() {
  for (const uint16_t screen : kEnScreens)
    if (!m68_scene_shows(kM68SceneEndings, screen)) return false;
  return true;
}
static_assert(en_screens_are_the_scenes(), "the screens that begin and end the scene are its own");

bool en_opens_screen(uint16_t hook) {
  for (const uint16_t screen : kEnScreens)
    if (game_screen_opening_hook(screen) == hook) return true;
  return false;
}

// The replay's own play begins the scene too: no game screen of its own opens on it.
bool en_begins(uint16_t hook) { return en_opens_screen(hook) || hook == kHookPlayReplay; }

// Handles the exit of the opening calls. The mode tests keep an exit from ending a scene of
// another mode that has begun in the meantime.
void en_end_call(M68EndingsModule* m, const CallEvent& e) {
  M68EndingsState& st = m->state;
  switch (e.hook) {
    case kHookShowAboutBox:
      if (st.mode == 6) m68_endings_end(m);
      break;
    case kHookShowNewspaper:
    case kHookShowSpaceshipArrival:
    case kHookShowConquerorEnding: m68_endings_end(m); break;
    case kHookRunReplayMenu:
      if (st.mode == 4) m68_endings_end(m);
      break;
    case kHookShowQorvaniaDestroyed:
      // The game's call can return while the text is still running. The scene then stays up over
      // the window that was active before it, with game_left set, and ends when that window is
      // destroyed.
      if (st.mode == 3 && st.ok != 0 && st.destruction_loaded != 0 && st.all_lines_shown == 0) {
        st.window = st.previous_window;
        st.game_left = 1;
        st.wait_active = st.wait_pending = 0;
      } else {
        m68_endings_end(m);
      }
      break;
    default: break;
  }
}

// The replay's own exit is left out, so it ends nothing and passes on to en_dispatch; under the
// menu, mode 4 ends with the menu's exit.
bool en_ends(uint16_t hook) { return en_opens_screen(hook); }

// Runs when the game has finished copying its port to a window. The return address says which copy
// it was, and for known sites this is where the scene learns its window and brings its own picture
// forward.
void en_copy_port(M68EndingsModule* m, const CallEvent& e) {
  M68EndingsState& st = m->state;
  const uint32_t r = e.return_address;
  switch (st.mode) {
    case 6:
      if (r != kEnRetMovieCopy) return;
      en_take_window(m, e);
      en_swap(m->scene);
      m68_endings_publish(m);
      return;
    case 1:
      if (r != kEnRetNewsCopy) return;
      en_take_window(m, e);
      if (st.kind != -2) m68_endings_newspaper_menu(m);
      m68_endings_publish(m);
      return;
    case 2:
      if (r == kEnRetArrivalCopy1 || r == kEnRetArrivalCopy2) en_take_window(m, e);
      if (r == kEnRetArrivalSpacest) {
        en_take_window(m, e);
        m68_endings_arrival_spacest(m);
        // Marks the second picture as available and stamps the time, as the palace branch in
        // en_dispatch does for the other outcome.
        st.second_ready = 1;
        st.second_ready_time = e.virtual_us;
      }
      return;
    case 3:
      if (r != kEnRetDestroyedCopy1 && r != kEnRetDestroyedCopy2) return;
      en_take_window(m, e);
      // Once the text section is loaded, m68_endings_destroyed_step drives the picture, so later
      // copies only update the window.
      if (st.destruction_loaded == 0) m68_endings_destroyed_draw(m);
      return;
    case 4:
      for (uint32_t s : kEnRetReplayCopy)
        if (r == s) {
          en_take_window(m, e);
          m68_endings_publish(m);
        }
      return;
    case 5: {
      bool site = r == kEnRetFinalCopy || r == kEnRetLeaderStage1 || r == kEnRetLeaderStage2;
      for (uint32_t s : kEnRetLeaderCopies) site = site || r == s;
      if (!site) return;
      en_take_window(m, e);
      // With no current record, as after the leader's call has returned, the stage changes are
      // skipped, but the window is still taken and the step still runs.
      M68ConquestRecord* rec = st.current_record >= 0 ? &st.records[st.current_record] : nullptr;
      if (r == kEnRetLeaderStage1 && rec != nullptr) rec->stage = 1;
      if (r == kEnRetLeaderStage2 && rec != nullptr) rec->stage = 2, rec->stage_time = e.virtual_us;
      if (r == kEnRetFinalCopy) st.final_requested = 1;
      // Steps at once with the call's own time, so the new stage or the final request doesn't wait
      // for the next frame.
      m68_endings_conquest_step(m, e.virtual_us);
      return;
    }
    default: return;
  }
}

// Tracks when the game is ready to accept an Escape. wait_pending means a pair may be sent now,
// and escape_sent means one has gone out and no second may follow until the state is rearmed.
void en_waits(M68EndingsModule* m, const CallEvent& e) {
  M68EndingsState& st = m->state;
  const uint32_t r = e.return_address;
  if (e.hook == kHookWaitForKeyOrClick && en_is_wait_site(r)) {
    if (e.phase == 1) {
      // Entering the wait doesn't yet set wait_pending. That comes when the flush inside the wait
      // returns, so the pair isn't queued ahead of the flush.
      st.wait_active = 1, st.wait_site = r, st.wait_pending = 0, st.escape_sent = 0;
    } else if (e.phase == 2) {
      st.wait_pending = st.wait_active = 0, st.wait_site = 0;
    }
  } else if (e.hook == kHookFlushInputEvents && e.phase == 2) {
    // The first site counts only inside a wait recorded above. The arrival's flush is left out in
    // mode 2, where the Escape must belong to the later wait at kEnWaitArrival.
    if ((r == kM68RetWaitForKeyOrClick0C3D && st.wait_active != 0) || (r == kEnFlushArrival && st.mode != 2) ||
        r == kEnFlushTicks || r == kEnFlushReplay)
      st.wait_pending = 1, st.escape_sent = 0;
  } else if (e.hook == kHookIsKeyPending && e.phase == 1) {
    // These loops poll for a key instead of calling the wait routine, so each poll offers the
    // chance again until a pair has been sent.
    if (((st.mode == 3 && r == kEnPendingDestroyed) || (st.mode == 4 && r == kEnPendingReplay)) &&
        st.escape_sent == 0)
      st.wait_pending = 1;
  } else if (e.hook == kHookAboutMovieCallback && e.phase == 1) {
    if (st.mode == 6 && st.escape_sent == 0 && st.wait_active == 0) st.wait_pending = 1;
  }
}

// Entry adds a record for the conquered leader and makes it current, so that the texts and stages
// that follow land in it; exit leaves no record current.
void en_conquered_leader(M68EndingsModule* m, const CallEvent& e) {
  M68EndingsState& st = m->state;
  if (e.phase == 2) {
    st.current_record = -1;
    return;
  }
  if (e.phase != 1) return;
  int32_t ok = 1;
  const int32_t nation = static_cast<int16_t>(m68_game_reads.call_arg16(e, 0));
  if (nation < 1 || nation > 7) {
    st.ok = 0;
    return;
  }
  // The table holds 16-bit words indexed by nation, hence the byte offset of twice the nation:
  // nation 3 is read at offset 6.
  const int32_t n = m68_read16_ok(m68_far_add(gg::g_playerQorId.base(), static_cast<uint16_t>(2 * nation)), &ok);
  uint32_t size = 0;
  const uint8_t* block = m68_source_program_block(m->scene.art.source, 63, &size);
  // The size test covers the largest index, since n of 15 reads block[19] and needs at least 20
  // bytes. The leader number read there must be below 14, and there must be room for another
  // record.
  if (ok == 0 || n < 0 || n > 15 || block == nullptr || size <= 19 || block[4 + n] >= 14 ||
      st.recorded >= kM68EndingsRecords) {
    st.ok = 0;
    return;
  }
  static constexpr int32_t kOrder[7] = {0, 6, 1, 5, 2, 4, 3};
  M68ConquestRecord& rec = st.records[st.recorded];
  rec = M68ConquestRecord{};
  rec.leader = block[4 + n];
  // Each group of seven fills from the outer ends towards the middle. The ninth leader has
  // recorded = 8, so the group starts at 8 / 7 * 7 = 7, kOrder[1] adds 6, and the slot is 13.
  rec.slot = st.recorded / 7 * 7 + kOrder[st.recorded % 7];
  rec.stage = 0;
  // The record's index is taken before the count goes up, so current_record points at the entry
  // just filled.
  st.current_record = st.recorded++;
}

// Copies the string the call's first argument points to. A failed read clears ok and so stops the
// scene.
void en_read_into(M68EndingsModule* m, const CallEvent& e, char* dest) {
  if (m68_endings_read_string(m68_game_reads.call_arg32(e, 0), dest, kM68EndingsText) == 0) m->state.ok = 0;
}

// Routes calls made while a scene runs, first by mode and then by hook, phase and return address.
// The port copies and waits come last, so they see what the mode's branch has just changed.
void en_dispatch(M68EndingsModule* m, const CallEvent& e) {
  M68EndingsScene& sc = m->scene;
  M68EndingsState& st = m->state;
  const uint32_t r = e.return_address;
  const bool entry = e.phase == 1, exit = e.phase == 2;
  if (st.mode == 6) {
    if (e.hook == kHookGR_PicRead && entry && r == kEnRetPicRead) {
      m68_endings_about_card(m, &sc.back);
    } else if (e.hook == kHookDrawTextInRect && entry && r == kEnRetMovieText) {
      m68_endings_movie_text(m, &e);
    }
  } else if (st.mode == 1) {
    if (e.hook == kHookRandomBelow && exit && r == kEnRetRandom) {
      // On exit AX holds the random result, and only its lowest bit is kept. The first 16 draws
      // are stored but 32 are counted, and the test for exactly 32 redraws the page once.
      if (st.random_count < 16) st.random_bits[st.random_count] = static_cast<uint8_t>(m68_game_reads.reg_ax() & 1);
      if (++st.random_count == 32) m68_endings_newspaper_page(m);
    } else if ((e.hook == kHookDrawTextInRect || e.hook == kHookDrawScreenText || e.hook == kHookDrawCenteredScreenText) &&
               entry && (r >> 16) == kEnNewsSegment) {
      m68_endings_newspaper_text(m, &e);
    } else if (e.hook == kHookDrawAdvisorPortrait && entry && r == kEnRetPortrait) {
      st.column = static_cast<int16_t>(m68_game_reads.call_arg16(e, 2));
      m68_endings_government_picture(m, st.column);
    }
  } else if (st.mode == 2) {
    // The game fetches its text line by line; line_count keeps the section from being loaded
    // again, and the start time from being reset, once lines are present.
    if (e.hook == kHookGetIndCString && entry && r == kEnRetArrivalText && st.line_count == 0) {
      if (m68_endings_load_section(m, st.arriving == st.human ? "SPACE" : "SPACE2") != 0) {
        st.text_loaded = 1;
        st.arrival_start = e.virtual_us;
        m68_endings_arrival_step(m, e.virtual_us);
      }
    } else if (e.hook == kHookOpenPalaceView && exit && r == kEnRetArrivalPalace) {
      m68_endings_palace_picture(m);
      st.second_ready = 1;
      st.second_ready_time = e.virtual_us;
      // This path takes the active window as the palace view's and drops the previous one, where
      // the other path reads its window from a port copy.
      st.window = m68_game_reads.active_window();
      st.previous_window = 0;
    }
  } else if (st.mode == 3) {
    if (e.hook == kHookGetIndCString && entry && r == kEnRetDestroyedText) {
      // Only the first text fetch loads the section and starts the clock. Later ones just rearm
      // the Escape answer below.
      if (st.destruction_loaded == 0) {
        if (m68_endings_load_section(m, "ARCH") == 0) return;
        st.destruction_loaded = 1;
        st.destruction_start = e.virtual_us;
        st.line = -1;
        m68_endings_destroyed_step(m, e.virtual_us);
      }
      st.wait_pending = st.escape_sent = 0;
    }
  } else if (st.mode == 4) {
    if (e.hook == kHookCreateBrushForColorIndex && entry) m68_endings_replay_colour(m, &e);
    else if (e.hook == kHookDrawScreenText && entry && r == kEnRetReplayLine) m68_endings_replay_line(m, &e);
  } else if (st.mode == 5 && e.hook == kHookDrawCenteredShadowedScreenText && entry) {
    if ((r == kEnRetLeaderText1 || r == kEnRetLeaderText2) && st.current_record >= 0)
      en_read_into(m, e, st.records[st.current_record].text[r == kEnRetLeaderText1 ? 0 : 1]);
    else if (r == kEnRetFinalText1 || r == kEnRetFinalText2)
      en_read_into(m, e, st.final_texts[r == kEnRetFinalText1 ? 0 : 1]);
  }
  if (st.mode == 0 || st.ok == 0) return;
  if (e.hook == kHookCopyPortToWindow && exit) en_copy_port(m, e);
  // Tested again because en_copy_port can clear ok when the window handle can't be read.
  if (st.mode == 0 || st.ok == 0) return;
  en_waits(m, e);
}

}  // namespace

// Returns 1 only when the art, pictures, six fonts, four canvases and palace are all there. The
// edition pointer is carried over the memset, because canvas creation and later calls need it.
int32_t m68_endings_init(M68Edition* e, void* context, const EditionSource* source) {
  M68EndingsModule* m = static_cast<M68EndingsModule*>(context);
  if (m == nullptr) return 0;
  m->edition = e;
  if (source == nullptr) return 0;
  const M68Edition* edition = m->edition;
  std::memset(m, 0, sizeof *m);
  m->edition = edition;
  M68EndingsScene& sc = m->scene;
  if (m68_map_art_load(&sc.art, source) == 0) return 0;
  if (m->edition == nullptr) m->edition = sc.art.edition;
  // The Atari ST edition is asked only for the first five pictures; the other editions need all
  // seven.
  const bool atari = m68_source_edition(source) == kM68EditionAtariSt;
  for (int32_t i = 0; i < 7; ++i)
    if ((!atari || i < 5) && m68_source_picture(source, kEnPictures[i]) == nullptr) return 0;
  for (int32_t f = 1; f <= 6; ++f)
    if (m68_source_font(source, f) == nullptr) return 0;
  if (m68_canvas_create(m->edition, &sc.back, kM68ScreenWidth, kM68ScreenHeight) == 0 ||
      m68_canvas_create(m->edition, &sc.work, kM68ScreenWidth, kM68ScreenHeight) == 0 ||
      m68_canvas_create(m->edition, &sc.shown, kM68ScreenWidth, kM68ScreenHeight) == 0 ||
      m68_canvas_create(m->edition, &sc.second, kM68ScreenWidth, kM68ScreenHeight) == 0 ||
      m68_palace_init(&sc.palace, source) == 0) {
    // Any one of the creations may have failed, so everything is released together, and the module
    // is left zeroed except for its edition.
    m68_endings_release(m);
    m->edition = edition;
    return 0;
  }
  m68_endings_reset(m);
  return 1;
}

void m68_endings_release(void* context) {
  M68EndingsModule* m = static_cast<M68EndingsModule*>(context);
  if (m == nullptr) return;
  M68EndingsScene& sc = m->scene;
  m68_canvas_free(&sc.back);
  m68_canvas_free(&sc.work);
  m68_canvas_free(&sc.shown);
  m68_canvas_free(&sc.second);
  m68_palace_release(&sc.palace);
  const M68Edition* edition = m->edition;
  std::memset(m, 0, sizeof *m);
  m->edition = edition;
}

// Clears the state but keeps the loaded art and canvases, so a new scene can begin without another
// init.
void m68_endings_reset(void* context) {
  M68EndingsModule* m = static_cast<M68EndingsModule*>(context);
  if (m == nullptr) return;
  std::memset(&m->state, 0, sizeof m->state);
  m->state.line = m->state.leader = -1;
}

// Starts a mode from a clean state. The fields declared before shown in M68EndingsState survive
// the memset, so the order of that struct's members matters here.
void m68_endings_begin(M68EndingsModule* m, int32_t mode, M68Canvas* canvas) {
  M68EndingsState& st = m->state;
  M68EndingsScene& sc = m->scene;
  uint8_t keys[256];
  // Held keys and buttons are carried across, so a key still down from the last scene isn't taken
  // for a new press and its release is still recognised.
  std::memcpy(keys, st.key_memory, sizeof keys);
  const uint32_t held = st.held_buttons;
  std::memset(&st.shown, 0, sizeof st - offsetof(M68EndingsState, shown));
  std::memcpy(st.key_memory, keys, sizeof keys);
  st.held_buttons = held;
  st.mode = mode;
  st.ok = 1;
  st.leader = st.line = -1;
  st.previous_window = m68_game_reads.active_window();
  // The scene starts from a copy of the current screen and its palette, or from a plain fill of
  // colour 0 when there is no canvas. Work then starts out equal to back.
  if (canvas != nullptr) {
    m68_canvas_set_palette(&sc.back, canvas->palette);
    m68_canvas_copy(&sc.back, canvas, 0, 0, kM68ScreenWidth, kM68ScreenHeight, 0, 0);
  } else {
    m68_fill(&sc.back, 0, 0, kM68ScreenWidth, kM68ScreenHeight, 0);
    if (sc.art.sp256 != nullptr) m68_canvas_set_palette(&sc.back, sc.art.sp256->palette);
  }
  m68_canvas_restore(&sc.work, &sc.back);
}

// Clears only what marks a scene as running; the rest stays until the next begin wipes it.
void m68_endings_end(M68EndingsModule* m) {
  M68EndingsState& st = m->state;
  st.mode = st.ok = st.wait_active = st.wait_pending = st.shown = 0;
  st.window = st.previous_window = 0;
}

// Does nothing once ok is clear, so a scene that failed never replaces the last good picture.
void m68_endings_publish(M68EndingsModule* m) {
  if (m->state.ok == 0) return;
  m68_canvas_restore(&m->scene.shown, &m->scene.work);
  m->state.shown = 1;
}

void m68_endings_on_call(void* context, const CallEvent* e, M68Canvas* canvas) {
  M68EndingsModule* m = static_cast<M68EndingsModule*>(context);
  if (m == nullptr || e == nullptr) return;
  // A begin is accepted whatever mode is running, and begin and end calls return before
  // en_dispatch, which therefore doesn't see them.
  if (e->phase == 1 && en_begins(e->hook)) {
    en_begin_call(m, *e, canvas);
    return;
  }
  if (e->phase == 2 && en_ends(e->hook)) {
    en_end_call(m, *e);
    return;
  }
  if (m->state.mode == 0 || m->state.ok == 0) return;
  if (e->hook == kHookShowConqueredQorLeader) {
    if (m->state.mode == 5) en_conquered_leader(m, *e);
    return;
  }
  en_dispatch(m, *e);
}

void m68_endings_on_message(void* context, const WindowEvent* e) {
  M68EndingsModule* m = static_cast<M68EndingsModule*>(context);
  if (m == nullptr || e == nullptr) return;
  M68EndingsState& st = m->state;
  if (st.mode == 0) return;
  // Only the first matching dialog is taken: await_window is cleared with it, so a second dialog
  // from the same template doesn't take over.
  if (e->kind == kWinEvDialogCreated && st.await_window != 0 &&
      e->create.template_id == (st.mode == 6 ? kEnTemplateAbout : kEnTemplate)) {
    st.window = e->handle;
    st.await_window = 0;
  } else if (e->kind == kWinEvDestroyed) {
    if (e->handle != 0 && e->handle == st.window) {
      st.window = 0;
      st.wait_pending = 0;
      // Mode 3 keeps previous_window because it may outlive its own dialog. Modes 2 and 3 also
      // stay shown, so their picture can carry on in another window.
      if (st.mode != 3) st.previous_window = 0;
      if (st.mode != 2 && st.mode != 3) st.shown = 0;
    }
    // After the game has left mode 3, window and previous_window are the same handle. Its
    // destruction therefore passes through both tests, and this one ends the scene.
    if (e->handle != 0 && e->handle == st.previous_window) {
      st.previous_window = 0;
      if (st.mode == 3 && st.game_left != 0) m68_endings_end(m);
    }
  } else if (e->kind == 21 && st.mode == 4 && st.ok != 0 && st.fill_pending != 0) {
    m68_endings_replay_square(m, e);
  }
}

// Advances the timed modes, then answers whether the picture is to be shown. The state is tested
// after the steps because they can change it, and the scene's window must be the active one.
int32_t m68_endings_update(void* context, uint64_t now) {
  M68EndingsModule* m = static_cast<M68EndingsModule*>(context);
  if (m == nullptr) return 0;
  M68EndingsState& st = m->state;
  if (st.mode == 2 && st.ok != 0) m68_endings_arrival_step(m, now);
  if (st.mode == 3 && st.ok != 0) m68_endings_destroyed_step(m, now);
  if (st.mode == 5 && st.ok != 0) m68_endings_conquest_step(m, now);
  if (st.mode == 0 || st.ok == 0 || st.shown == 0 || st.window == 0) return 0;
  return m68_window_is_active(st.window) != 0 ? 1 : 0;
}

// Unlike the update, this needs no active window, so the card still counts as shown while the
// scene passes from one window to the next.
int32_t m68_endings_card_shown(const void* context) {
  const M68EndingsModule* m = static_cast<const M68EndingsModule*>(context);
  if (m == nullptr) return 0;
  const M68EndingsState& st = m->state;
  return (st.mode == 2 || st.mode == 3 || st.mode == 5) && st.ok != 0 && st.shown != 0 ? 1 : 0;
}

int32_t m68_endings_hides_pointer(const void* context) {
  const M68EndingsModule* m = static_cast<const M68EndingsModule*>(context);
  return m != nullptr && m->state.mode != 0 ? 1 : 0;
}

namespace {

// Asking also steps the scene, since it goes through the update with the current time, so callers
// must read the state afresh afterwards.
bool en_offers(M68EndingsModule* m) {
  return m68_screen_host.current_scene(m->edition) == kM68SceneEndings &&
         m68_endings_update(m, m68_screen_host.clock_now(m->edition)) != 0;
}

// Writes key down and key up together or reports nothing, so the game doesn't get half a pair.
// Setting escape_sent holds back a second pair until en_waits or a text fetch rearms it.
int32_t en_escape(M68EndingsState& st, InputEvent* out, int32_t capacity) {
  if (capacity < 2 || m68_make_key(out, capacity, 27, 1, 27) != 2) return 0;
  st.escape_sent = 1;
  st.wait_pending = 0;
  return 2;
}

}  // namespace

int32_t m68_endings_input(void* context, const InputEvent* e, InputEvent* out, int32_t capacity) {
  M68EndingsModule* m = static_cast<M68EndingsModule*>(context);
  if (m == nullptr || e == nullptr) return 0;
  M68EndingsState& st = m->state;
  // Releases are recorded before the target and scene are checked; otherwise a key let go over
  // another screen would stay marked as held and its next press would be ignored.
  if (e->kind == kInputKeyUp) {
    st.key_memory[e->vk & 0xFF] = 0;
    return 0;
  }
  if (e->kind == kInputLeftUp || e->kind == kInputRightUp) {
    // Bit 0 stands for the left button and bit 1 for the right, so releasing one leaves the other
    // held.
    st.held_buttons &= e->kind == kInputLeftUp ? ~1u : ~2u;
    return 0;
  }
  if (e->target != m->edition->traits->screen_kind || !en_offers(m)) return 0;
  const bool key = e->kind == kInputKeyDown;
  if (key) {
    // A key already marked as held is auto-repeat and doesn't count as another press.
    if (st.key_memory[e->vk & 0xFF] != 0) return 0;
    st.key_memory[e->vk & 0xFF] = 1;
    // Shift, Ctrl, Alt, Caps Lock and Num Lock are remembered as held but don't dismiss anything
    // by themselves.
    if (e->vk == 16 || e->vk == 17 || e->vk == 18 || e->vk == 20 || e->vk == 144) return 0;
  } else if (e->kind == kInputLeftDown || e->kind == kInputRightDown) {
    st.held_buttons |= e->kind == kInputLeftDown ? 1u : 2u;
  } else {
    return 0;
  }
  switch (st.mode) {
    case 2:
      // Input before everything is shown is swallowed. Afterwards it only sets a flag, and
      // m68_endings_poll_input sends the pair once the game has reached its wait.
      if (st.all_shown != 0) st.arrival_escape = 1;
      return 0;
    case 3:
      // A key both hurries the text and asks to leave; mouse buttons do neither in this mode.
      if (key) st.hurry = st.destruction_escape = 1;
      return 0;
    case 5:
      if (st.final_drawn != 0) st.conquest_escape = 1;
      return 0;
    case 1:
    case 4:
    case 6:
      // These modes answer at once and keep no request, so a press made while the game isn't ready
      // is dropped.
      return st.wait_pending != 0 && st.escape_sent == 0 ? en_escape(st, out, capacity) : 0;
    default: return 0;
  }
}

int32_t m68_endings_wants_input(const void* context, const InputEvent* e) {
  const M68EndingsModule* m = static_cast<const M68EndingsModule*>(context);
  return m != nullptr ? m68_held_input(m->state.key_memory, m->state.held_buttons, e) : 0;
}

int32_t m68_endings_poll_input(void* context, InputEvent* out, int32_t capacity) {
  M68EndingsModule* m = static_cast<M68EndingsModule*>(context);
  if (m == nullptr) return 0;
  M68EndingsState& st = m->state;
  // When another kind of screen is active the stored requests are dropped, so an old press can't
  // dismiss the scene after switching back.
  if (!en_own_kind(m)) {
    st.arrival_escape = st.destruction_escape = st.conquest_escape = 0;
    return 0;
  }
  // A pair needs room for two events. With less, the request stays set and is tried again on the
  // next poll.
  const bool ready = st.wait_pending != 0 && st.escape_sent == 0 && capacity >= 2;
  // The wait must be the arrival's own, so the Escape can't answer a different one. en_offers
  // stands last because it steps the scene.
  if (st.mode == 2 && st.arrival_escape != 0 && st.all_shown != 0 && st.wait_active != 0 &&
      st.wait_site == kEnWaitArrival && ready && en_offers(m)) {
    st.arrival_escape = 0;
    return en_escape(st, out, capacity);
  }
  // This mode is polled for keys and records no wait site, so all_lines_shown and game_left decide
  // instead: once the game's call has returned, nothing is left to answer.
  if (st.mode == 3 && st.destruction_escape != 0 && st.all_lines_shown != 0 && st.game_left == 0 && ready &&
      en_offers(m)) {
    st.destruction_escape = 0;
    return en_escape(st, out, capacity);
  }
  if (st.mode == 5 && st.conquest_escape != 0 && st.final_drawn != 0 && st.wait_active != 0 &&
      st.wait_site == kEnWaitConquest && ready && en_offers(m)) {
    st.conquest_escape = 0;
    return en_escape(st, out, capacity);
  }
  return 0;
}

// ---- the endings' and the newspaper's screen, scene 16
M68Canvas* m68_endings_canvas(void* context) {
  // Hands out the published canvas rather than work, so a page still being drawn isn't put on
  // screen.
  M68EndingsModule* m = static_cast<M68EndingsModule*>(context);
  return m != nullptr ? &m->scene.shown : nullptr;
}

// Brought up by the game's ShowNewspaper, ShowConquerorEnding, ShowSpaceshipArrival,
// ShowQorvaniaDestroyed, ShowConqueredQorLeader, RunReplayMenu.
constexpr M68Screen kM68EndingsScreen = {
    .name = "endings and newspaper",
    .state_size = sizeof(M68EndingsModule),
    .init = m68_endings_init,
    .release = m68_endings_release,
    .reset = m68_endings_reset,
    .update = m68_endings_update,
    .canvas = m68_endings_canvas,
    .on_message = m68_endings_on_message,
    .on_call = m68_endings_on_call,
    .hides_pointer = m68_endings_hides_pointer,
    .card_shown = m68_endings_card_shown,
    .wants_input = m68_endings_wants_input,
    .input = m68_endings_input,
    .idle_input = m68_endings_poll_input,
};
