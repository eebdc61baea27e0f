// The diplomacy scene's records and tracking (the game's audience calls and window events), the
// picture chosen each frame with the fades, and the answers: the player's keys and presses moved
// into a highlight and a scheduled choice, written as the choice's click and, once the game's
// menu loop has taken it, the OK click.
#include "m68/dialogs/m68_diplomacy.h"

#include <cstring>

#include "game/game_globals.h"
#include "m68/core/m68_call_sites.h"
#include "m68/core/m68_core.h"
#include "m68/core/m68_game_reads.h"
#include "m68/core/m68_input.h"
#include "m68/core/m68_source.h"
#include "m68/core/m68_transitions.h"
#include "m68/dialogs/m68_scene_helpers.h"
#include "present/core_events.h"
#include "present/pres_controller.h"
#include "present/pres_translit.h"
#include "present/probe_tables.h"

namespace {

// Return addresses tell call sites apart: the value is compared with the event's return_address,
// so the same game routine called from elsewhere is ignored.
constexpr uint32_t kDpRetGreetingRandom = 0x11602389, kDpRetMessageMenu = 0x1160337D;
constexpr uint16_t kDpLeaderTemplate = 142, kDpOk = 101, kDpChoiceBase = 500;
// A leader message opens a step of its own when it is called from one of these sites. From any
// other site it just cancels a scheduled click.
constexpr uint32_t kDpMessageSites[] = {
    0x11600AF3, 0x11600CAE, 0x11600DD9, 0x11600EB7, 0x11600F89, 0x1160105D, 0x11601122, 0x11601203, 0x11601277,
    0x11601351, 0x116014A9, 0x116015C9, 0x11601730, 0x116018E1, 0x11601A28, 0x11601AFC, 0x11601BDA, 0x11601D2F,
    0x11601D77, 0x11601E32, 0x11601F09, 0x11602324, 0x116025F3, 0x116804B7, 0x11680624, 0x11702E29};
// A subset of the message sites, where the answer fades the picture before the OK click. The
// lookup passes the length as a literal 3, so a change to this list must change that count too.
constexpr uint32_t kDpFadingSites[] = {0x116804B7, 0x11680624, 0x11702E29};

bool dp_listed(uint32_t site, const uint32_t* sites, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (sites[i] == site) return true;
  return false;
}

// The edition is tested first because it is null before a successful init and after release.
bool dp_own_kind(const M68DiplomacyModule* m) {
  return m->scene.edition != nullptr && m68_screen_host.active_kind() == m->scene.edition->traits->kind;
}
bool dp_shown(const M68DiplomacyModule* m) {
  return m68_screen_host.current_scene(m->scene.edition) == kM68SceneDiplomacy;
}
uint64_t dp_now(const M68DiplomacyModule* m) { return m68_screen_host.clock_now(m->scene.edition); }
int32_t dp_items(const M68DiplomacyModule* m) { return m->scene.menu.item_count; }
// Bit i stands for item i, so item 3 is disabled when the mask has the value 8 set. Items outside
// 0 to 31 read as enabled, which also keeps the shift in range; callers check the item's own
// range.
bool dp_disabled(const M68DiplomacyModule* m, int32_t item) {
  return item >= 0 && item < 32 && (m->scene.menu.disabled_items >> item & 1u) != 0;
}

void dp_free_canvases(M68DiplomacyScene& s) {
  m68_canvas_free(&s.output);
  m68_canvas_free(&s.audience);
  m68_canvas_free(&s.backdrop);
  m68_canvas_free(&s.fade_copy);
}

// The end of the leader screen (EndLeaderAudience, CloseLeaderScreen).
void dp_close_screen(M68DiplomacyState& t) {
  t.pictures_ready = t.has_backdrop = t.loading = t.screen_open = 0;
  t.leader_window = t.menu_window = 0;
  t.subst_ready = 0;
  t.threat_flags = 0;
  t.click_started = t.click_done = t.menu_open_depth = t.menu_ready = t.keys_ready = t.mode = 0;
  t.pressed_item = t.pending_click = -1;
  // Just the answer fade dies with the screen. A closing fade is started right before this
  // function runs and has to outlive it.
  if (t.fade == kM68DiplomacyFadeAnswer) t.fade = t.answered_faded = 0;
  ++t.generation;
}

// Runs twice per game call. At entry it saves the text's key; at exit, when a key was saved, it
// copies the message text and its substitution names, then notes the threat keys.
void dp_load_king_text(M68DiplomacyModule* m, const CallEvent* e, bool entry) {
  M68DiplomacyState& t = m->state;
  if (entry) {
    t.subst_ready = 0;
    t.king_key[0] = '\0';
    const FarPtr key = m68_game_reads.call_arg32(*e, 0);
    char raw[24];
    for (int32_t i = 0; i < 24; ++i) {
      int32_t ok = 0;
      raw[i] = static_cast<char>(m68_read8(m68_far_add(key, static_cast<uint16_t>(i)), &ok));
      if (ok == 0) return;
      // The key is stored once its terminator is found. An unreadable byte or a key longer than 23
      // characters leaves king_key empty, and the exit pass then changes nothing.
      if (raw[i] == '\0') {
        std::memcpy(t.king_key, raw, static_cast<size_t>(i) + 1);
        return;
      }
    }
    return;
  }
  if (t.king_key[0] != '\0') {
    bool ended = false;
    for (int32_t i = 0; i < 2048; ++i) {
      int32_t ok = 0;
      const uint8_t b = m68_read8(m68_far_add(gg::g_messageText.base(), static_cast<uint16_t>(i)), &ok);
      if (ok == 0) break;
      t.message_text[i] = static_cast<char>(b);
      if (b == 0) {
        ended = true;
        break;
      }
      // Text with no terminator in 2048 bytes is cut at the last byte. It does not count as ended,
      // so subst_ready stays 0.
      if (i == 2047) t.message_text[i] = '\0';
    }
    if (ended) {
      int32_t all = 1;
      for (int32_t k = 0; k < 5; ++k) {
        // The names lie 32 bytes apart, so k = 2 reads at offset 64. One that cannot be read
        // leaves the whole set marked not ready.
        const FarPtr at = m68_far_add(gg::g_textSubstParams.base(), static_cast<uint16_t>(32 * k));
        if (m68_diplomacy_read_game_name(at, t.subst[k]) == 0) all = 0;
      }
      t.subst_ready = all;
    }
  }
  // The flags add up over several texts; loading or closing the leader screen clears them.
  if (std::strcmp(t.king_key, "THREAT1") == 0) t.threat_flags |= 1;
  if (std::strcmp(t.king_key, "THREAT2") == 0) t.threat_flags |= 2;
}

// The key poll of the game's menu loop: the items' controls and their enabled state.
void dp_key_poll(M68DiplomacyModule* m) {
  M68DiplomacyState& t = m->state;
  int32_t ok = 1;
  t.menu_selection = m68_read16_ok(gg::g_menuSelection.base(), &ok);
  // The click code compares this count with the one it saved, to learn that the menu loop has run
  // again since the choice was clicked.
  ++t.key_polls;
  bool failed = ok == 0;
  uint32_t disabled = 0;
  for (int32_t i = 0; i < dp_items(m) && i < kM68DiplomacyLineItems; ++i) {
    // An item without a line has no control to look up. It is shown as disabled and does not make
    // the poll fail.
    if (t.line_items[i] < 0) {
      disabled |= 1u << i;
      continue;
    }
    const uint16_t control = m68_find_control(t.menu_window, static_cast<uint16_t>(kDpChoiceBase + t.line_items[i]));
    W16WindowInfo info{};
    t.item_controls[i] = control;
    // A missing control or unreadable window state ends the scan, and the controls of later items
    // keep their old values. That is harmless to input because keys_ready drops to 0 below.
    if (control == 0 || m68_game_reads.window_info(control, &info) == 0) {
      failed = true;
      break;
    }
    if (info.enabled == 0) disabled |= 1u << i;
  }
  // An answer ends with a click on OK, so a menu without that button is not ready for input.
  if (!failed && m68_find_control(t.menu_window, kDpOk) == 0) failed = true;
  // A redraw is requested just when the mask changes. With three items and the middle one
  // disabled, the mask is 2.
  if (disabled != m->scene.menu.disabled_items) {
    m->scene.menu.disabled_items = disabled;
    ++t.generation;
  }
  // A failed poll withdraws the menu from input and drops any scheduled click; the next good poll
  // brings it back.
  if (failed) {
    t.keys_ready = 0;
    m68_diplomacy_cancel_click(m);
  } else if (t.keys_ready == 0) {
    t.keys_ready = 1;
    ++t.generation;
  }
}

// Drops the fade of whatever kind together with the click that may depend on it, where cancelling
// a click ends the answer fade alone.
void dp_drop_fade(M68DiplomacyState& t) {
  t.pressed_item = t.pending_click = -1;
  t.click_started = t.fade = t.answered_faded = 0;
}

// The new generation makes the next frame redraw, since the canvas is otherwise reused.
void dp_highlight(M68DiplomacyState& t, int32_t item) {
  ++t.generation;
  t.highlighted = item;
}

// A message without items is confirmed at once.
void dp_confirm(M68DiplomacyModule* m) {
  M68DiplomacyState& t = m->state;
  const uint64_t now = dp_now(m);
  // Zero here merely marks that a click is due. With no items the poll skips the choice and goes
  // on to the OK click, with no delay.
  t.pending_click = 0;
  t.click_started = 0;
  t.not_before = now;
  t.deadline = now + kM68AnswerDeadlineUs;
}

// The escape item is not checked for being disabled here; the poll checks it before clicking and
// cancels if it is.
void dp_escape(M68DiplomacyModule* m) {
  M68DiplomacyState& t = m->state;
  dp_highlight(t, t.escape_item);
  m68_diplomacy_schedule_click(m, t.escape_item, 0);
}

void dp_key(M68DiplomacyModule* m, uint8_t k) {
  M68DiplomacyState& t = m->state;
  // Shift, Ctrl, Alt, Caps Lock and Num Lock do nothing. Without this test, pressing Shift would
  // confirm a message that has no items.
  if (k == 16 || k == 17 || k == 18 || k == 20 || k == 144) return;
  const int32_t items = dp_items(m);
  if (items == 0) {
    dp_confirm(m);
    return;
  }
  if (k == 27) {
    dp_escape(m);
    return;
  }
  ++t.generation;
  // Up and Down move by one item and do not wrap round at the ends.
  if (k == 38 && t.highlighted > 0) {
    --t.highlighted;
  } else if (k == 40 && t.highlighted < items - 1) {
    ++t.highlighted;
  } else if (k == 13 || k == 32) {
    // Enter and Space answer with the highlighted item after the delay; on a disabled item they do
    // nothing.
    if (!dp_disabled(m, t.highlighted)) m68_diplomacy_schedule_click(m, t.highlighted, 1);
  } else {
    const M68MenuList& list = m->scene.menu;
    for (uint16_t i = 0; i < list.line_count && i < kM68MenuLines; ++i) {
      const M68MenuLine& line = list.lines[i];
      // Only items below the highlight are searched, so pressing the same letter again moves on to
      // the next match. A line shorter than two characters has no letter to match.
      if (line.item <= t.highlighted || line.length < 2) continue;
      // The letter is the line's second character. It is folded to upper case because key codes
      // for letters equal the capitals: 'b' is 98, becomes 66, and matches the B key.
      char c = list.text[line.start + 1];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
      if (static_cast<uint8_t>(c) == k) {
        // A letter moves the highlight without answering; Enter or Space must follow.
        t.highlighted = line.item;
        break;
      }
    }
  }
}

}  // namespace

int32_t m68_diplomacy_init(M68Edition*, void* context, const EditionSource* source) {
  M68DiplomacyModule* module = static_cast<M68DiplomacyModule*>(context);
  if (module == nullptr) return 0;
  M68DiplomacyScene& s = module->scene;
  // Cleared before anything can fail, because the failure path releases all four canvases even
  // when creation stopped at an earlier one.
  std::memset(&s, 0, sizeof s);
  s.source = source;
  s.edition = m68_edition(m68_source_edition(source));
  // The pictures and fonts are looked up now, so a source lacking one of them makes init fail
  // instead of a later frame.
  bool ok = s.edition != nullptr && m68_source_picture(source, "king00.pal") != nullptr &&
            m68_source_picture(source, "sp299.pix") != nullptr;
  for (int32_t f : {1, 3, 8, 9}) ok = ok && m68_source_font(source, f) != nullptr;
  ok = ok && m68_canvas_create(s.edition, &s.output, 320, 200) != 0 &&
       m68_canvas_create(s.edition, &s.audience, 320, 200) != 0 &&
       m68_canvas_create(s.edition, &s.backdrop, 320, 200) != 0 &&
       m68_canvas_create(s.edition, &s.fade_copy, 320, 200) != 0;
  if (!ok) {
    m68_diplomacy_release(module);
    return 0;
  }
  m68_diplomacy_reset(module);
  return 1;
}

void m68_diplomacy_release(void* context) {
  M68DiplomacyModule* module = static_cast<M68DiplomacyModule*>(context);
  if (module == nullptr) return;
  dp_free_canvases(module->scene);
  // Clearing the scene also nulls the edition, which makes the call, canvas and input handlers
  // return at once after release.
  std::memset(&module->scene, 0, sizeof module->scene);
}

void m68_diplomacy_reset(void* context) {
  M68DiplomacyModule* module = static_cast<M68DiplomacyModule*>(context);
  if (module == nullptr) return;
  M68DiplomacyState& t = module->state;
  std::memset(&t, 0, sizeof t);
  // -1 means none, since 0 is a valid item.
  t.greeting = t.pressed_item = t.pending_click = -1;
  // After init the scene's drawn generation is 0, so starting at 1 makes the first frame draw.
  t.generation = 1;
  module->shown = nullptr;
}

// Withdraws a press or scheduled answer but keeps the menu and its highlight. It also runs on
// frames where nothing is showing, so a closing fade or a held faded picture must be left alone
// here.
void m68_diplomacy_cancel_click(M68DiplomacyModule* module) {
  M68DiplomacyState& t = module->state;
  t.pressed_item = t.pending_click = -1;
  t.click_started = 0;
  if (t.fade == kM68DiplomacyFadeAnswer) t.fade = t.answered_faded = 0;
}

// Used both to finish a step and to clear the way for a new one, so callers set mode after calling
// it. The depth counters stay, because they follow the nesting of the game's calls.
void m68_diplomacy_end_step(M68DiplomacyModule* module) {
  M68DiplomacyState& t = module->state;
  ++t.generation;
  t.click_started = t.click_done = t.menu_open_depth = t.menu_ready = t.keys_ready = t.mode = 0;
  t.menu_window = 0;
  m68_diplomacy_cancel_click(module);
}

// True while the step's own menu can take an answer. Each depth must equal the one recorded when
// the step opened: a deeper call means that something else is on top. Mode 1 is a text dialog and
// mode 2 a message on the leader screen, which also needs its pictures.
int32_t m68_diplomacy_menu_live(const M68DiplomacyModule* module) {
  const M68DiplomacyState& t = module->state;
  if (t.mode == 0 || t.menu_ready == 0 || t.keys_ready == 0 || t.click_done != 0 || t.menu_depth != t.menu_open_depth)
    return 0;
  if (t.mode == 2 && (t.screen_open == 0 || t.pictures_ready == 0 || t.menu_window != t.leader_window ||
                      t.message_depth != t.mode_depth))
    return 0;
  if (t.mode == 1 && t.dialog_depth != t.mode_depth) return 0;
  return m68_window_is_active(t.menu_window);
}

void m68_diplomacy_start_fade(M68DiplomacyModule* module, int32_t kind, uint64_t start, uint16_t window) {
  M68DiplomacyState& t = module->state;
  t.fade = kind;
  t.fade_start = start;
  t.fade_window = window;
  // A closing fade may also run while the leader window is active. This must be read before the
  // screen is closed, which zeroes leader_window.
  t.fade_window2 = kind == kM68DiplomacyFadeClosing ? t.leader_window : 0;
  // The fade starts from the colours of fade_copy, so the picture must already be there.
  std::memcpy(t.fade_palette, module->scene.fade_copy.palette, sizeof t.fade_palette);
}

int32_t m68_diplomacy_answer_fades(const M68DiplomacyModule* module) {
  const M68DiplomacyState& t = module->state;
  // The 3 is the length of the fading list.
  return t.mode == 2 && dp_listed(t.message_site, kDpFadingSites, 3) ? 1 : 0;
}

// Each step is worked out from the saved starting palette and the time passed, not from the
// previous step. It can therefore be called from both the canvas and the input poll without fading
// faster.
int32_t m68_diplomacy_fade_step(M68DiplomacyModule* module, uint64_t now) {
  M68DiplomacyScene& s = module->scene;
  uint8_t palette[768];
  const uint64_t ticks = m68_ticks_since(s.edition, now, module->state.fade_start);
  const int32_t done = m68_fade_out(s.edition, module->state.fade_palette,
                                    static_cast<uint32_t>(ticks > 0xFFFFFFFFu ? 0xFFFFFFFFu : ticks), 2, palette);
  m68_canvas_set_palette(&s.fade_copy, palette);
  return done;
}

// Records the answer for the input poll, which sends it between not_before and deadline. During
// the delay the new highlight can be drawn. Clearing click_started makes the poll begin with the
// choice's own click.
void m68_diplomacy_schedule_click(M68DiplomacyModule* module, int32_t item, int32_t delayed) {
  M68DiplomacyState& t = module->state;
  const uint64_t now = dp_now(module);
  t.pending_click = item;
  t.click_started = 0;
  t.not_before = now + (delayed != 0 ? kM68AnswerDelayUs : 0);
  t.deadline = now + kM68AnswerDeadlineUs;
}

void m68_diplomacy_on_call(void* context, const CallEvent* event, M68Canvas* capture) {
  M68DiplomacyModule* module = static_cast<M68DiplomacyModule*>(context);
  if (module == nullptr || event == nullptr || module->scene.edition == nullptr) return;
  M68DiplomacyState& t = module->state;
  M68DiplomacyScene& s = module->scene;
  // Phase 1 is the start of the game's call and phase 2 its return.
  const bool entry = event->phase == 1, exit = event->phase == 2;
  const uint32_t site = event->return_address;
  const bool with_capture = capture != nullptr && capture->pixels != nullptr;
  switch (event->hook) {
    case kHookRequestLeaderAudience:
      if (entry) {
        // The outermost request records the nation, window and backdrop; nested requests are just
        // counted.
        if (t.request_depth == 0 && t.screen_open == 0) {
          t.fade = 0;
          t.request_nation = static_cast<int16_t>(m68_game_reads.call_arg16(*event, 0));
          t.greeting = -1;
          t.has_backdrop = with_capture ? 1 : 0;
          t.request_window = m68_game_reads.active_window();
          if (with_capture) m68_canvas_restore(&s.backdrop, capture);
        }
        ++t.request_depth;
      } else if (exit && t.request_depth > 0) {
        // An open leader screen keeps the backdrop after the request returns.
        if (--t.request_depth == 0 && t.screen_open == 0) t.has_backdrop = 0;
      }
      return;
    case kHookLoadLeaderScreen:
      if (entry) {
        t.fade = t.answered_faded = t.audience_shown = 0;
        t.loading = 1;
        t.screen_open = 0;
        // The picture is composed before the game loads its own. If that fails, the exit branch
        // leaves screen_open at 0 and the module does not show the audience.
        t.pictures_ready =
            m68_diplomacy_compose_picture(module, static_cast<int16_t>(m68_game_reads.call_arg16(*event, 0)));
        t.subst_ready = 0;
        t.threat_flags = 0;
        t.pressed_item = t.pending_click = -1;
        t.click_started = 0;
      } else if (exit) {
        t.loading = 0;
        int32_t ok = 1;
        // The global holds a far pointer, and the first word behind it is the window handle. One
        // ok flag runs through the reads, so a failure in any of them keeps the screen closed.
        const FarPtr dialog = m68_read32_ok(gg::g_leaderDialog.base(), &ok);
        const uint16_t window = ok != 0 ? static_cast<uint16_t>(m68_read16_ok(dialog, &ok)) : 0;
        t.leader_window = window;
        const int32_t active = m68_read16_ok(gg::g_leaderScreenActive.base(), &ok);
        t.screen_open = t.pictures_ready != 0 && ok != 0 && window != 0 && active != 0 ? 1 : 0;
        ++t.generation;
      }
      return;
    case kHookEndLeaderAudience:
    case kHookCloseLeaderScreen:
      if (!entry) return;
      if (t.fade == kM68DiplomacyFadedOut) t.fade = 0;
      // An answer that already faded the picture is not followed by a second fade. The fade must
      // start before dp_close_screen, which clears the window and flags tested here.
      if (event->hook == kHookEndLeaderAudience && t.answered_faded == 0 && t.screen_open != 0 && t.pictures_ready != 0 &&
          t.audience_shown != 0 && m68_window_is_active(t.leader_window) != 0 && t.request_window != 0)
        m68_diplomacy_start_fade(module, kM68DiplomacyFadeClosing, event->virtual_us, t.request_window);
      dp_close_screen(t);
      return;
    case kHookDrawLeaderAnimationFrame: {
      if (!entry || t.screen_open == 0 || t.pictures_ready == 0) return;
      int32_t ok = 1;
      const int32_t disabled = m68_read16_ok(gg::g_leaderAnimDisabled.base(), &ok);
      if (ok == 0) {
        t.pictures_ready = 0;
        return;
      }
      if (disabled != 0) return;
      const int32_t upper = static_cast<int16_t>(m68_game_reads.call_arg16(*event, 0));
      const int32_t lower = static_cast<int16_t>(m68_game_reads.call_arg16(*event, 1));
      // Part numbers run from 0 to 13, and -1 leaves that part as it is: upper -1 with lower 4
      // changes the lower part alone. Anything else withdraws the pictures.
      if (upper < -1 || upper > 13 || lower < -1 || lower > 13) {
        t.pictures_ready = 0;
        return;
      }
      if (upper != -1) t.pending_upper = upper;
      if (lower != -1) t.pending_lower = lower;
      // Frames that arrive before the pending one is used replace its parts but keep the first
      // one's time.
      if (t.anim_pending == 0) t.anim_pending_time = event->virtual_us;
      t.anim_pending = 1;
      return;
    }
    case kHookRandomBelow:
      // The game's 16-bit functions return their result in AX, so the value is read at exit.
      if (exit && site == kDpRetGreetingRandom) t.greeting = m68_game_reads.reg_ax();
      return;
    case kHookLoadKingText:
      if (entry || exit) dp_load_king_text(module, event, entry);
      return;
    case kHookShowTextDialog:
      if (entry) {
        ++t.dialog_depth;
        if (t.mode == 0 && t.request_depth > 0 && site == kM68RetRequestLeaderAudience21EF) {
          if (with_capture) {
            m68_canvas_restore(&s.backdrop, capture);
            t.has_backdrop = 1;
          } else if (t.has_backdrop == 0) {
            // Without a backdrop the dialog is left to the game. Its depth is already counted, so
            // the exit still balances.
            return;
          }
          m68_diplomacy_end_step(module);
          t.mode_depth = t.dialog_depth;
          t.mode = 1;
        } else {
          // Another dialog on top of the current step makes a scheduled answer void.
          m68_diplomacy_cancel_click(module);
        }
      } else if (exit) {
        // Compared before the count goes down, since at exit the depth still belongs to the call
        // that is returning.
        if (t.mode == 1 && t.mode_depth == t.dialog_depth) m68_diplomacy_end_step(module);
        if (t.dialog_depth > 0) --t.dialog_depth;
      }
      return;
    case kHookShowLeaderMessage:
      if (entry) {
        ++t.message_depth;
        if (t.mode == 0 && t.screen_open != 0 && t.pictures_ready != 0 &&
            dp_listed(site, kDpMessageSites, sizeof kDpMessageSites / sizeof kDpMessageSites[0])) {
          // Clears what the last step left behind; the mode and depth of the new step are set
          // after it.
          m68_diplomacy_end_step(module);
          t.mode = 2;
          t.message_site = site;
          t.mode_depth = t.message_depth;
        } else {
          m68_diplomacy_cancel_click(module);
        }
      } else if (exit) {
        if (t.mode == 2 && t.mode_depth == t.message_depth) m68_diplomacy_end_step(module);
        if (t.message_depth > 0) --t.message_depth;
      }
      return;
    case kHookMenuZ:
      if (entry) {
        ++t.menu_depth;
        m68_diplomacy_cancel_click(module);
        // The menu belongs to the step if the step's dialog or message called it directly, at the
        // recorded depth.
        const bool carries = (t.mode == 1 && site == kM68RetShowTextDialog0130 && t.dialog_depth == t.mode_depth) ||
                             (t.mode == 2 && site == kDpRetMessageMenu && t.message_depth == t.mode_depth);
        // The first such menu is taken; one nested inside it is counted but not followed.
        if (t.mode != 0 && t.menu_open_depth == 0 && carries) {
          t.menu_open_depth = t.menu_depth;
          int32_t ok = 1;
          t.menu_window = static_cast<uint16_t>(m68_read16_ok(m68_game_reads.call_arg32(*event, 0), &ok));
          if (ok != 0 && t.menu_window != 0)
            t.menu_ready = m68_diplomacy_menu_text(module, m68_game_reads.call_arg32(*event, 2)) != 0 ? 1 : 0;
          ++t.generation;
        }
      } else if (exit) {
        if (t.menu_depth == t.menu_open_depth) {
          t.menu_ready = t.keys_ready = t.menu_open_depth = 0;
          m68_diplomacy_cancel_click(module);
          ++t.generation;
        }
        if (t.menu_depth > 0) --t.menu_depth;
      }
      return;
    case kHookIsKeyPending:
      // Only the menu's own loop counts as a poll. Checks made from elsewhere, or from a nested
      // menu, would otherwise advance key_polls and let the OK click go too early.
      if (entry && site == kM68RetMenuZ0AA5 && t.menu_ready != 0 && t.menu_depth == t.menu_open_depth)
        dp_key_poll(module);
      return;
    default:
      return;
  }
}

void m68_diplomacy_on_message(void* context, const WindowEvent* event) {
  M68DiplomacyModule* module = static_cast<M68DiplomacyModule*>(context);
  if (module == nullptr || event == nullptr) return;
  M68DiplomacyState& t = module->state;
  const uint16_t h = event->handle;
  // A closing fade ends as soon as a window foreign to it becomes active or its own window is
  // hidden. Handle 0, no active window, does not end it.
  if (t.fade == kM68DiplomacyFadeClosing &&
      ((event->kind == kWinEvActive && h != 0 && h != t.fade_window && h != t.fade_window2) ||
       (event->kind == kWinEvHidden && h == t.fade_window)))
    t.fade = 0;
  // Known from the dialog's creation, so the backdrop can be shown while the leader screen is
  // still loading.
  if (event->kind == kWinEvDialogCreated && event->create.template_id == kDpLeaderTemplate && t.request_depth > 0)
    t.leader_window = h;
  // Handles are forgotten on destruction because the system can give the same number to a new
  // window.
  if (event->kind == kWinEvDestroyed && h != 0) {
    if (h == t.fade_window) t.fade_window = 0, t.fade = 0;
    if (h == t.fade_window2) t.fade_window2 = 0;
    if (h == t.leader_window) {
      t.screen_open = t.pictures_ready = t.loading = 0;
      t.leader_window = 0;
    }
    if (h == t.menu_window) {
      t.menu_ready = t.keys_ready = 0;
      t.menu_window = 0;
      t.pressed_item = t.pending_click = -1;
      t.click_started = 0;
      if (t.fade == kM68DiplomacyFadeAnswer) t.fade = t.answered_faded = 0;
    }
  }
  // A menu that is hidden or loses activation must not receive a click scheduled earlier.
  if (t.mode != 0 && ((event->kind == kWinEvHidden && h == t.menu_window && h != 0) ||
                      (event->kind == kWinEvActive && h != t.menu_window)))
    m68_diplomacy_cancel_click(module);
}

// Chooses the frame in order: a running fade, then the current step or the plain leader screen,
// then the backdrop while loading. Null means the module has no picture for this frame. The call
// also moves fades and animation on.
M68Canvas* m68_diplomacy_canvas(M68DiplomacyModule* module) {
  if (module == nullptr || module->scene.edition == nullptr) return nullptr;
  M68DiplomacyState& t = module->state;
  M68DiplomacyScene& s = module->scene;
  const uint64_t now = dp_now(module);
  if (t.fade != 0) {
    const uint16_t active = m68_game_reads.active_window();
    if (!dp_own_kind(module) ||
        (t.fade == kM68DiplomacyFadeClosing && active != 0 && active != t.fade_window && active != t.fade_window2)) {
      dp_drop_fade(t);
    } else {
      const int32_t done = m68_diplomacy_fade_step(module, now);
      if (t.fade == kM68DiplomacyFadeAnswer) {
        // The answer fade is not ended here when it is done; the input poll ends it by sending OK,
        // and the last step stays up until then.
        if (m68_diplomacy_menu_live(module) != 0 && m68_window_is_active(t.fade_window) != 0) return &s.fade_copy;
        dp_drop_fade(t);
      } else if (t.fade == kM68DiplomacyFadedOut) {
        // After the OK click the faded picture is held while its window is still active, so the
        // full picture does not flash back.
        if (m68_window_is_active(t.fade_window) != 0) return &s.fade_copy;
        t.fade = 0;
      } else if (done != 0) {
        t.fade = 0;
      } else if (m68_window_is_active(t.fade_window) != 0) {
        return &s.fade_copy;
      }
    }
  }
  const bool audience = t.screen_open != 0 && t.pictures_ready != 0;
  bool showing = false;
  if ((t.mode == 1 || t.mode == 2) && t.menu_ready != 0 && t.menu_depth == t.menu_open_depth &&
      m68_window_is_active(t.menu_window) != 0) {
    showing = t.mode == 1 ? t.dialog_depth == t.mode_depth
                          : audience && t.menu_window == t.leader_window && t.message_depth == t.mode_depth;
  } else if (t.mode == 0 && audience && t.menu_depth == 0 && t.dialog_depth == 0 && t.message_depth == 0 &&
             m68_window_is_active(t.leader_window) != 0) {
    showing = true;
  }
  if (showing) {
    if (audience) m68_diplomacy_animate(module, now);
    // A text dialog is redrawn each frame; otherwise the output is reused until the generation
    // changes.
    if (s.drawn_generation != t.generation || t.mode == 1) {
      if (m68_diplomacy_draw(module) == 0) return nullptr;
      s.drawn_generation = t.generation;
    }
    if (audience && t.mode != 1) {
      // A copy of the latest audience frame is kept, because the closing fade starts from it when
      // the game is already ending the screen.
      m68_canvas_restore(&s.fade_copy, &s.output);
      t.audience_shown = 1;
    }
    return &s.output;
  }
  // With no menu on view an answer would go to something the player cannot see.
  m68_diplomacy_cancel_click(module);
  if (t.loading != 0 && t.has_backdrop != 0 && t.menu_depth == 0 && t.dialog_depth == 0 && t.message_depth == 0 &&
      (m68_game_reads.active_window() == t.request_window || m68_window_is_active(t.leader_window) != 0))
    return &s.backdrop;
  return nullptr;
}

int32_t m68_diplomacy_wants_input(const void* context, const InputEvent* event) {
  const M68DiplomacyModule* module = static_cast<const M68DiplomacyModule*>(context);
  if (module == nullptr || event == nullptr) return 0;
  const M68DiplomacyState& t = module->state;
  // Asks for events of keys and buttons that were seen going down, so their release arrives even
  // after the scene has gone and none stays recorded as held.
  if (event->kind == kInputKeyDown || event->kind == kInputKeyUp) return t.keys_down[event->vk & 0xFF] != 0 ? 1 : 0;
  return (event->kind == kInputMouseMove || event->kind == kInputLeftUp || event->kind == kInputRightUp) &&
                 t.buttons != 0
             ? 1
             : 0;
}

int32_t m68_diplomacy_input(void* context, const InputEvent* event, InputEvent* out, int32_t capacity) {
  M68DiplomacyModule* module = static_cast<M68DiplomacyModule*>(context);
  (void)out;
  (void)capacity;
  if (module == nullptr || event == nullptr || module->scene.edition == nullptr) return 0;
  M68DiplomacyState& t = module->state;
  const uint8_t k = static_cast<uint8_t>(event->vk & 0xFF);
  const int32_t under = m68_title_item_at(module->scene.edition, &module->scene.menu, event->x, event->y);
  const bool usable = under >= 0 && !dp_disabled(module, under);
  const bool accepted =
      event->target == module->scene.edition->traits->screen_kind && dp_shown(module) && dp_own_kind(module);
  // Releases are handled before the accepted test, so the held state is cleared even when the
  // scene is no longer shown.
  switch (event->kind) {
    case kInputKeyUp:
      t.keys_down[k] = 0;
      return 0;
    case kInputRightUp:
      t.buttons &= ~2;
      return 0;
    case kInputLeftUp: {
      const bool held = (t.buttons & 1) != 0;
      t.buttons &= ~1;
      // The item under the release is the answer, not the one pressed: press on item 1, drag to
      // item 2, let go, and item 2 is chosen. The press must have begun on some item.
      if (held && t.pressed_item >= 0 && event->character != 1 && accepted && m68_diplomacy_menu_live(module) != 0 &&
          t.pending_click < 0 && usable) {
        dp_highlight(t, under);
        m68_diplomacy_schedule_click(module, under, 1);
      }
      t.pressed_item = -1;
      return 0;
    }
    default:
      break;
  }
  if (!accepted) return 0;
  if (event->kind == kInputKeyDown) {
    // Auto-repeat of a held key is ignored, so a key held from one message cannot answer the next.
    if (t.keys_down[k] != 0) return 0;
    t.keys_down[k] = 1;
  } else if (event->kind == kInputLeftDown) {
    t.buttons |= 1;
  } else if (event->kind == kInputRightDown) {
    t.buttons |= 2;
  }
  // Held keys and buttons are recorded above even when the menu takes no input. While an answer is
  // pending, further input cannot change it.
  if (m68_diplomacy_menu_live(module) == 0 || t.pending_click >= 0) return 0;
  switch (event->kind) {
    case kInputKeyDown:
      dp_key(module, k);
      return 0;
    case kInputLeftDown:
      if (dp_items(module) == 0) {
        dp_confirm(module);
        return 0;
      }
      // A press on a disabled item is remembered without a highlight, so the player can still drag
      // to a usable one.
      t.pressed_item = under;
      if (usable) dp_highlight(t, under);
      return 0;
    case kInputRightDown:
      if (dp_items(module) == 0) {
        dp_confirm(module);
      } else {
        dp_escape(module);
      }
      return 0;
    case kInputMouseMove:
      // With the left button held, the highlight follows the mouse over enabled items.
      if ((t.buttons & 1) != 0 && usable) dp_highlight(t, under);
      return 0;
    default:
      return 0;
  }
}

// Sends the scheduled answer over several calls: first the choice's click, then a wait until the
// game has taken it, then the fade where the site has one, and last the OK click.
int32_t m68_diplomacy_poll_input(void* context, InputEvent* out, int32_t capacity) {
  M68DiplomacyModule* module = static_cast<M68DiplomacyModule*>(context);
  if (module == nullptr || out == nullptr || module->scene.edition == nullptr) return 0;
  M68DiplomacyState& t = module->state;
  M68DiplomacyScene& s = module->scene;
  if (t.pending_click < 0) return 0;
  const uint64_t now = dp_now(module);
  // Tested on each call, so waiting for the selection or the fade is also bounded by the deadline.
  // Cancelling drops an answer fade as well.
  if (!dp_shown(module) || !dp_own_kind(module) || m68_diplomacy_menu_live(module) == 0 || now >= t.deadline) {
    m68_diplomacy_cancel_click(module);
    return 0;
  }
  if (now < t.not_before) return 0;
  const int32_t item = t.pending_click;
  if (dp_items(module) > 0) {
    // Checked again at click time because a key poll may have disabled the item since it was
    // scheduled.
    if (item >= dp_items(module) || item >= kM68DiplomacyLineItems || t.line_items[item] < 0 ||
        dp_disabled(module, item)) {
      m68_diplomacy_cancel_click(module);
      return 0;
    }
    if (t.click_started == 0) {
      // If no click could be made, nothing is marked as started and the next call tries again.
      if (m68_click_control(t.item_controls[item], out, capacity) == 0) return 0;
      t.click_poll = t.key_polls;
      t.click_started = 1;
      return 3;
    }
    if (t.key_polls == t.click_poll || t.menu_selection != t.line_items[item]) return 0;
  }
  if (m68_diplomacy_answer_fades(module) != 0) {
    // Drawn once before the fade so that the copy includes the chosen highlight.
    if (t.fade == 0) {
      m68_diplomacy_animate(module, now);
      m68_diplomacy_draw(module);
      s.drawn_generation = t.generation;
      m68_canvas_restore(&s.fade_copy, &s.output);
      m68_diplomacy_start_fade(module, kM68DiplomacyFadeAnswer, now, t.menu_window);
    }
    if (m68_diplomacy_fade_step(module, now) == 0) return 0;
  }
  const int32_t n = m68_click_control(m68_find_control(t.menu_window, kDpOk), out, capacity);
  if (n == 0) return 0;
  t.pressed_item = t.pending_click = -1;
  t.click_started = 0;
  // Must be set before fade changes to FadedOut on the next line. It tells the end of the audience
  // to skip the closing fade.
  t.answered_faded = t.fade == kM68DiplomacyFadeAnswer ? 1 : 0;
  if (t.fade == kM68DiplomacyFadeAnswer) t.fade = kM68DiplomacyFadedOut;
  // Makes the menu no longer live, so the same step cannot be answered twice; ending the step
  // clears it.
  t.click_done = 1;
  return n;
}

// ---- the diplomatic audiences' screen, scene 15: update asks for the frame's canvas once, canvas
// hands it on.
int32_t m68_diplomacy_update(void* context, uint64_t) {
  M68DiplomacyModule* module = static_cast<M68DiplomacyModule*>(context);
  if (module == nullptr) return 0;
  // Stored because choosing the frame has side effects; asking again within the frame could move
  // the fade or animation on.
  module->shown = m68_diplomacy_canvas(module);
  return module->shown != nullptr ? 1 : 0;
}

M68Canvas* m68_diplomacy_shown(void* context) {
  const M68DiplomacyModule* module = static_cast<const M68DiplomacyModule*>(context);
  return module != nullptr ? module->shown : nullptr;
}

// Brought up by the game's RequestLeaderAudience, ShowLeaderMessage.
constexpr M68Screen kM68DiplomacyScreen = {
    .name = "diplomatic audiences",
    .state_size = sizeof(M68DiplomacyModule),
    .init = m68_diplomacy_init,
    .release = m68_diplomacy_release,
    .reset = m68_diplomacy_reset,
    .update = m68_diplomacy_update,
    .canvas = m68_diplomacy_shown,
    .on_message = m68_diplomacy_on_message,
    .on_call = m68_diplomacy_on_call,
    .wants_input = m68_diplomacy_wants_input,
    .input = m68_diplomacy_input,
    .idle_input = m68_diplomacy_poll_input,
};
