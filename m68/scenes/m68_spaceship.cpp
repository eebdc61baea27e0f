// The spaceship scene: the replica of the game's ship picture from its tile, frame, fill and text
// calls (each checked against the game's 24-pixel grid, anything else giving the screen up), the
// launch label and box, the stars with their generator and pace, the click the player's input
// becomes, and the closing fade.
#include "m68/scenes/m68_spaceship.h"

#include <cstring>

#include "game/game_globals.h"
#include "m68/core/m68_core.h"
#include "m68/core/m68_game_reads.h"
#include "m68/core/m68_input.h"
#include "m68/core/m68_source.h"
#include "m68/core/m68_transitions.h"
#include "m68/dialogs/m68_report_scenes.h"
#include "m68/dialogs/m68_scene_helpers.h"
#include "present/core_events.h"
#include "present/pres_controller.h"
#include "present/probe_tables.h"

namespace {

// Rebuilds the game's ship screen from the calls and window events it is handed.
// m68_spaceship_on_call follows an evaluation into the drawing canvas until the game copies its
// port to the window; m68_spaceship_update then lays moving stars over a copy in the shown canvas,
// the one m68_spaceship_canvas returns. The shared tracker ties these together: drawing_ok falls
// at the first call that does not fit and stays down until the next evaluation, and waiting marks
// the time in which m68_spaceship_input may send a click. Closing leaves a flat picture whose
// palette is faded.
constexpr uint32_t kShipRetTopBand = 0x10700413, kShipRetSideBands = 0x1070075C, kShipRetPartTile = 0x1070055E,
                   kShipRetSecondTile = 0x10700716, kShipRetFrame = 0x1070068A, kShipRetCopy = 0x10700DC2,
                   kShipRetPump = 0x10700E48;
constexpr uint16_t kShipSegment = 0x1070, kShipTemplate = 148, kShipLaunchId = 999;
constexpr uint32_t kShipLcgMul = 1664525, kShipLcgAdd = 1013904223;

const M68EditionTraits& ship_traits(const M68SpaceshipModule* m) { return *m->state.art.edition->traits; }
bool ship_own_kind(const M68SpaceshipModule* m) { return m68_screen_host.active_kind() == ship_traits(m).kind; }

// Canvas places of the game's grid: column c at 24 c to 16 c, row r at 20 + 24 r to 8 + 16 r.
int32_t ship_x(int32_t x) { return 16 * x / 24; }
// Row 20 maps to 8 and the last one accepted, 284, to 184, whose 16 pixels end at the canvas's
// bottom row 199.
int32_t ship_y(int32_t y) { return 8 + 16 * (y - 20) / 24; }

void ship_draw_part(M68SpaceshipModule* m, int32_t n, int32_t x, int32_t y) {
  const int16_t* r = m->state.parts[n];
  m68_canvas_blit_picture(&m->state.drawing, m->state.docker, r[0], r[1], r[2], r[3], static_cast<int16_t>(x),
                          static_cast<int16_t>(y), 2);
}

void ship_text(M68SpaceshipModule* m, const char* text, int32_t x, int32_t y, int32_t colour, bool centred) {
  const M68Font* font = m68_source_font(m->state.art.source, 1);
  const int32_t length = static_cast<int32_t>(std::strlen(text));
  if (centred) x -= m68_text_width(m->state.art.edition, font, text, length) / 2;
  m68_canvas_draw_text(&m->state.drawing, font, static_cast<int16_t>(x), static_cast<int16_t>(y), text, length,
                       static_cast<uint8_t>(colour), 0, 0);
}

// The part whose tile the game draws: the last of the ten with that tile, -1 for none or a failed read.
int32_t ship_part_of(uint16_t tile) {
  int32_t part = -1;
  for (int32_t i = 0; i < kM68SpaceshipParts; ++i) {
    int32_t ok = 1;
    const uint16_t h = m68_game_reads.read16(gg::g_spaceshipPartTiles.base() + 2u * static_cast<uint32_t>(i), &ok);
    if (ok == 0) return -1;
    // The search goes on after a match: a tile held at 2 and 5 gives 5, the part the second tile
    // must be.
    if (h == tile) part = i;
  }
  return part;
}

// One drawing call of the game's picture: false when it does not fit the replica.
bool ship_follow_drawing(M68SpaceshipModule* m, const CallEvent* e) {
  M68SpaceshipTracker& t = m->track;
  M68Canvas* d = &m->state.drawing;
  auto arg = [e](uint32_t n) { return static_cast<int16_t>(m68_game_reads.call_arg16(*e, n)); };
  switch (e->hook) {
    case kHookFillRectLogical: {
      const uint8_t colour = m->state.art.primary[t.nation];
      if (e->return_address == kShipRetTopBand) {
        m68_fill(d, 0, 0, 320, 8, colour);
      } else if (e->return_address == kShipRetSideBands) {
        m68_fill(d, 240, 8, 80, 192, colour);
        m68_fill(d, 0, 8, 1, 192, colour);
        m68_fill(d, 0, 199, 241, 1, colour);
      }
      return true;
    }
    case kHookDrawTile: {
      if (e->return_address != kShipRetPartTile && e->return_address != kShipRetSecondTile) return true;
      if (m68_game_reads.call_arg32(*e, 1) != gg::g_spaceshipPort.base()) return false;
      const int32_t part = ship_part_of(m68_game_reads.call_arg16(*e, 0));
      if (part < 0) return false;
      if (e->return_address == kShipRetSecondTile) {
        if (part != 5) return false;
        ship_draw_part(m, part, 152, 88);
        return true;
      }
      const uint16_t x = m68_game_reads.call_arg16(*e, 3);
      const int32_t y = arg(4);
      // x is read unsigned, so a negative one fails as too large. Column 336 becomes 224, whose 16
      // pixels end where the side panel begins at 240.
      if (x > 336 || x % 24 != 0 || y < 20 || y > 284 || (y - 20) % 24 != 0) return false;
      ship_draw_part(m, part, ship_x(x), ship_y(y));
      return true;
    }
    case kHookFrameRectDoubleDevice: {
      if (e->return_address != kShipRetFrame) return true;
      const int32_t x = arg(0), y = arg(1), w = arg(2), h = arg(3);
      if (x < 0 || x % 24 != 0 || y < 20 || (y - 20) % 24 != 0 || (w != 24 && w != 48) || (h != 24 && h != 48))
        return false;
      // The frame covers one pixel more than the size passed: 48 becomes 31 and fills 32 pixels,
      // two cells.
      m68_spaceship_frame_rect(d, ship_x(x), ship_y(y), 16 * w / 24 - 1, 16 * h / 24 - 1, 12);
      return true;
    }
    case kHookDrawScreenText:
    case kHookDrawCenteredScreenText: {
      // Text from another segment is not part of the picture and passes without spoiling it.
      if (e->return_address >> 16 != kShipSegment) return true;
      char text[kM68GameStringOut];
      if (m68_read_game_string(m68_game_reads.call_arg32(*e, 0), text) == 0) return false;
      const int32_t x = arg(2), y = arg(3), colour = arg(4);
      // Two layouts fit: the title centred on 160 at y 1, and the panel's lines at x 242, every 8
      // pixels from 16 to 128.
      if (x == 160) {
        if (e->hook != kHookDrawCenteredScreenText || y != 1) return false;
        ship_text(m, text, 160, 1, 0, true);
        return true;
      }
      if (x != 242 || y < 16 || y > 128 || y % 8 != 0) return false;
      ship_text(m, text, 242, y, colour == 4 ? 12 : 0, false);
      return true;
    }
    default: return true;
  }
}

// The finished picture: the launch label where the game made its button, the stars at the first
// picture of the screen.
void ship_picture_done(M68SpaceshipModule* m) {
  M68SpaceshipTracker& t = m->track;
  t.button = m68_find_control(t.window, kShipLaunchId);
  if (t.button != 0) {
    const char* label = m68_source_program_string(m->state.art.source, 94, 670, nullptr);
    if (label == nullptr) {
      t.drawing_ok = 0;
    } else {
      ship_text(m, label, 256, 190, 0, false);
      m68_spaceship_frame_rect(&m->state.drawing, 242, 188, 76, 9, 0);
    }
  }
  // Opening the screen clears stars_valid, so the stars are taken over once per opening and a
  // later picture keeps them where they have moved to. A set that failed is tried again at the
  // next picture.
  if (t.stars_valid == 0) {
    uint32_t seed = kM68SpaceshipSeed;
    bool valid = true;
    for (int32_t j = 0; j < kM68SpaceshipStars && valid; ++j) {
      int32_t ok = 1;
      const int32_t sx = static_cast<int16_t>(m68_game_reads.read16(gg::g_starX.base() + 2u * static_cast<uint32_t>(j), &ok));
      const int32_t sy = static_cast<int16_t>(m68_game_reads.read16(gg::g_starY.base() + 2u * static_cast<uint32_t>(j), &ok));
      // Scales by 10/16: a game x of 100 gives 1009 / 16 = 63. 383 gives 239, the last column left
      // of the panel, while 384 gives 240 and fails the whole set.
      const int32_t x = (sx * 10 + 9) / 16, y = (sy * 10 + 9) / 16;
      valid = ok != 0 && x >= 0 && x <= 239 && y >= 8 && y <= 199;
      if (!valid) break;
      t.star_x[j] = static_cast<uint8_t>(x);
      t.star_y[j] = static_cast<uint8_t>(y);
      // Star places are folded into the seed in index order, so the rows drawn later for returning
      // stars depend on the whole field. The unsigned product wraps at 32 bits.
      seed = ((static_cast<uint32_t>(y % 256) << 8) + static_cast<uint32_t>(x % 256)) ^ seed;
      seed = seed * kShipLcgMul + kShipLcgAdd;
    }
    t.seed = seed;
    t.stars_valid = valid ? 1 : 0;
    t.steps = 0;
  }
  // Zero makes the next shown update start the pace at its own time, so the time before it is not
  // caught up.
  t.next_step = 0;
  // Stands after the label step, which may have cleared drawing_ok.
  t.picture_ready = t.drawing_ok;
  t.evaluating = 0;
  t.redraw = 1;
}

void ship_move_stars(M68SpaceshipTracker& t) {
  for (int32_t j = 0; j < kM68SpaceshipStars; ++j) {
    // Of four stars the first moves 2 pixels a step, the second 1, and the other two 1 on odd
    // steps.
    const int32_t speed = j % 4 == 0 ? 2 : j % 4 == 1 ? 1 : static_cast<int32_t>(t.steps % 2);
    if (t.star_x[j] + speed < 240) {
      t.star_x[j] = static_cast<uint8_t>(t.star_x[j] + speed);
    } else {
      // A star at 238 with speed 2 would reach 240 and comes back at x 1, on a row from 8 to 199
      // taken from the seed's upper half. The stars share one seed, so the loop's order decides
      // which row a star gets.
      t.seed = t.seed * kShipLcgMul + kShipLcgAdd;
      t.star_y[j] = static_cast<uint8_t>((t.seed >> 16) % 192 + 8);
      t.star_x[j] = 1;
    }
  }
}

// The click at the point when the target window shows it.
int32_t ship_click(uint16_t window, bool centre, InputEvent* out, int32_t room) {
  W16WindowInfo info{};
  W16Region region{};
  if (room < 3 || window == 0 || m68_game_reads.window_info(window, &info) == 0 || info.shown == 0 ||
      info.enabled == 0 || m68_game_reads.client_region(window, &region) == 0 || region.count < 1)
    return 0;
  const W16Rect& first = region.rects[0];
  // The button is clicked in the middle of its region's first rectangle, the window 32 pixels in
  // from its client corner.
  const int32_t x = centre ? (first.left + first.right) / 2 : info.client_rect.left + 32;
  const int32_t y = centre ? (first.top + first.bottom) / 2 : info.client_rect.top + 32;
  // The point must fall in a rectangle of the client region, right and bottom edges excluded;
  // otherwise no click is made.
  for (int32_t i = 0; i < region.count; ++i) {
    const W16Rect& r = region.rects[i];
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
      return m68_make_click(static_cast<int16_t>(x), static_cast<int16_t>(y), out);
  }
  return 0;
}

}  // namespace

// Covers w + 1 by h + 1 pixels: the launch box 242, 188, 76, 9 reaches column 318 and row 197.
void m68_spaceship_frame_rect(M68Canvas* canvas, int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour) {
  m68_fill(canvas, x, y, w + 1, 1, colour);
  m68_fill(canvas, x, y + h, w + 1, 1, colour);
  m68_fill(canvas, x, y, 1, h + 1, colour);
  m68_fill(canvas, x + w, y, 1, h + 1, colour);
}

// Loads the art and the part rectangles, then makes two canvases. A failure goes through
// m68_spaceship_release, which zeroes the state; its null edition makes update, input and the call
// handler return at once. The tracker is cleared here on success alone.
int32_t m68_spaceship_init(M68Edition*, void* context, const EditionSource* source) {
  M68SpaceshipModule* module = static_cast<M68SpaceshipModule*>(context);
  if (module == nullptr) return 0;
  M68SpaceshipState& s = module->state;
  std::memset(&s, 0, sizeof s);
  uint32_t size = 0;
  const uint8_t* block = nullptr;
  bool ok = m68_map_art_load(&s.art, source) != 0;
  if (ok) {
    s.docker = m68_source_picture(source, "docker.pic");
    block = m68_source_program_block(source, 94, &size);
    // 260 bytes is just what the part table needs: the tenth record starts at 18 + 26 * 9 = 252
    // and its four 16-bit values end at 260.
    ok = s.docker != nullptr && block != nullptr && size >= 260 && m68_source_font(source, 1) != nullptr;
  }
  for (int32_t i = 0; ok && i < kM68SpaceshipParts; ++i) {
    int16_t* r = s.parts[i];
    for (int32_t k = 0; k < 4; ++k) r[k] = m68_be16(block, 18 + 26 * i + 2 * k);
    // The rectangle must lie inside docker.pic, since ship_draw_part blits it without a test. The
    // first bad one ends the loop.
    ok = r[0] >= 0 && r[1] >= 0 && r[2] >= 1 && r[3] >= 1 && r[0] + r[2] <= s.docker->width &&
         r[1] + r[3] <= s.docker->height;
  }
  if (!ok || m68_canvas_create(s.art.edition, &s.drawing, 320, 200) == 0 ||
      m68_canvas_create(s.art.edition, &s.shown, 320, 200) == 0) {
    m68_spaceship_release(module);
    return 0;
  }
  m68_spaceship_reset(module);
  return 1;
}

void m68_spaceship_release(void* context) {
  M68SpaceshipModule* module = static_cast<M68SpaceshipModule*>(context);
  if (module == nullptr) return;
  m68_canvas_free(&module->state.drawing);
  m68_canvas_free(&module->state.shown);
  std::memset(&module->state, 0, sizeof module->state);
}

void m68_spaceship_reset(void* context) {
  M68SpaceshipModule* module = static_cast<M68SpaceshipModule*>(context);
  if (module != nullptr) std::memset(&module->track, 0, sizeof module->track);
}

// The module must not be null. A different active window hides the replica but leaves the tracker
// as it is, so the picture returns with its window.
int32_t m68_spaceship_shown(const M68SpaceshipModule* module) {
  const M68SpaceshipTracker& t = module->track;
  return t.screen_open != 0 && t.drawing_ok != 0 && t.picture_ready != 0 && m68_window_is_active(t.window) != 0 ? 1
                                                                                                                : 0;
}

int32_t m68_spaceship_closing(const M68SpaceshipModule* module) {
  const M68SpaceshipTracker& t = module->track;
  if (t.closing == 0 || !ship_own_kind(module)) return 0;
  const uint16_t active = m68_game_reads.active_window();
  // The fade may run while the closing window is active, or the one that was active before the
  // screen opened; another active window ends it.
  if (active == 0 || (active != t.close_window && active != t.open_active)) return 0;
  W16WindowInfo info{};
  return m68_game_reads.window_info(active, &info) != 0 && info.shown != 0 && info.enabled != 0 ? 1 : 0;
}

void m68_spaceship_on_call(void* context, const CallEvent* event, M68Canvas*) {
  M68SpaceshipModule* module = static_cast<M68SpaceshipModule*>(context);
  if (module == nullptr || event == nullptr || module->state.art.edition == nullptr) return;
  M68SpaceshipTracker& t = module->track;
  M68SpaceshipState& s = module->state;
  const bool entry = event->phase == 1;
  if (event->hook == kHookOpenSpaceshipScreen && entry) {
    t.closing = 0;
    t.close_window = 0;
    // Noted at entry, before the screen's own window is known; the closing fade accepts it once
    // that window is gone.
    t.open_active = m68_game_reads.active_window();
    t.screen_open = 1;
    t.window = t.button = 0;
    t.click_sent = t.stars_valid = t.waiting = t.drawing_ok = t.picture_ready = 0;
    return;
  }
  if (event->hook == kHookCloseSpaceshipScreen && entry) {
    // Asked before screen_open is cleared below, as m68_spaceship_shown depends on it. A screen
    // not on view closes without a fade.
    const bool closing = ship_own_kind(module) && m68_spaceship_shown(module) != 0;
    t.closing = closing ? 1 : 0;
    t.close_window = closing ? t.window : 0;
    t.close_start = event->virtual_us;
    if (closing) {
      m68_canvas_set_palette(&s.shown, s.art.sp256->palette);
      m68_fill(&s.shown, 0, 0, 320, 200, 0);
    }
    t.screen_open = t.evaluating = t.waiting = t.picture_ready = 0;
    return;
  }
  if (t.screen_open == 0) return;
  if (event->hook == kHookEvaluateAndShowSpaceship) {
    if (!entry) {
      t.waiting = t.evaluating = 0;
      return;
    }
    t.nation = m68_game_reads.call_arg16(*event, 0);
    t.display = static_cast<int16_t>(m68_game_reads.call_arg16(*event, 1));
    t.evaluating = 1;
    t.waiting = t.click_sent = 0;
    // A nation of 8 or more leaves the evaluation unfollowed, which keeps ship_follow_drawing's
    // colour lookup by nation in range.
    t.drawing_ok = static_cast<uint32_t>(t.nation) < 8 ? 1 : 0;
    t.picture_ready = 0;
    t.button = 0;
    m68_canvas_set_palette(&s.drawing, s.docker->palette);
    m68_fill(&s.drawing, 0, 0, 320, 200, 0);
    return;
  }
  if (t.drawing_ok == 0) return;
  // Calls are checked at entry and until ship_picture_done clears evaluating, so what the game
  // draws after the copy cannot spoil the picture.
  if (t.evaluating != 0 && entry && !ship_follow_drawing(module, event)) {
    t.drawing_ok = 0;
    return;
  }
  if (event->hook == kHookCopyPortToWindow && !entry && event->return_address == kShipRetCopy &&
      m68_game_reads.call_arg32(*event, 0) == gg::g_spaceshipPort.base()) {
    ship_picture_done(module);
  } else if (event->hook == kHookPumpSpaceshipWindowMessage && event->return_address == kShipRetPump) {
    if (entry) {
      t.waiting = 1;
    } else {
      // On return the answer is read through the pump's third argument: 0 keeps the screen waiting
      // for a press, another value or a failed read ends the wait.
      int32_t ok = 1;
      const uint16_t answer = m68_game_reads.read16(m68_game_reads.call_arg32(*event, 2), &ok);
      if (ok == 0 || answer != 0) t.waiting = 0;
    }
  }
}

void m68_spaceship_on_message(void* context, const WindowEvent* event) {
  M68SpaceshipModule* module = static_cast<M68SpaceshipModule*>(context);
  if (module == nullptr || event == nullptr) return;
  M68SpaceshipTracker& t = module->track;
  const uint16_t h = event->handle;
  // A destroyed window's handle is forgotten at once, so a later window given the same number is
  // not taken for it. Losing the screen's own window also takes the picture down.
  if (event->kind == kWinEvDestroyed && h != 0) {
    if (h == t.open_active) t.open_active = 0;
    if (h == t.close_window) t.close_window = 0;
    if (h == t.window) t.window = 0, t.waiting = t.picture_ready = 0;
    if (h == t.button) t.button = 0;
  } else if (event->kind == kWinEvDialogCreated && event->create.template_id == kShipTemplate && t.screen_open != 0 &&
             t.window == 0) {
    // The first matching dialog is kept; later ones are passed over until it is destroyed or the
    // screen opens anew.
    t.window = h;
  }
}

int32_t m68_spaceship_update(void* context, uint64_t now) {
  M68SpaceshipModule* module = static_cast<M68SpaceshipModule*>(context);
  if (module == nullptr || module->state.art.edition == nullptr) return 0;
  M68SpaceshipTracker& t = module->track;
  M68SpaceshipState& s = module->state;
  // The fade comes before the ordinary picture and returns 1 while it still has a palette to show.
  // Its end, or a failed closing test, clears closing.
  if (t.closing != 0) {
    if (m68_spaceship_closing(module) != 0) {
      const M68Edition* e = s.art.edition;
      uint8_t faded[768];
      const uint32_t ticks = static_cast<uint32_t>(m68_ticks_since(e, now, t.close_start));
      if (m68_fade_out(e, s.art.sp256->palette, ticks, 2, faded) == 0) {
        m68_canvas_set_palette(&s.shown, faded);
        return 1;
      }
    }
    t.closing = 0;
    return 0;
  }
  int32_t ok = 1;
  const uint16_t flags = m68_game_reads.read16(gg::g_spaceshipFlags.base(), &ok);
  if (m68_spaceship_shown(module) == 0 || ok == 0) return 0;
  if (t.next_step == 0) t.next_step = now;
  if (t.stars_valid != 0) {
    // The nation's bit in the flags halves the step from 80000 to 40000. The mask keeps the shift
    // inside the 16 flags.
    const uint64_t period = (flags >> (t.nation & 15) & 1) != 0 ? 40000 : 80000;
    // Whole periods are caught up and the rest is kept: 200000 behind at 80000 makes two steps and
    // leaves 40000. After 32 steps in one update the backlog is dropped.
    for (int32_t n = 0; now >= t.next_step + period; ++n) {
      if (n == 32) {
        t.next_step = now;
        break;
      }
      t.next_step += period;
      ship_move_stars(t);
      ++t.steps;
      t.redraw = 1;
    }
  }
  if (t.redraw != 0) {
    // Starting again from the drawing wipes the stars' former places.
    m68_canvas_restore(&s.shown, &s.drawing);
    for (int32_t j = 0; t.stars_valid != 0 && j < kM68SpaceshipStars; ++j) {
      uint8_t& pixel = s.shown.pixels[320 * t.star_y[j] + t.star_x[j]];
      // Stars are set on colour 0 alone, so they pass behind the ship; where two meet, the lower
      // index is seen.
      if (pixel != 0) continue;
      m68_fill(&s.shown, t.star_x[j], t.star_y[j], 1, 1, j % 4 == 0 ? 7 : j % 4 == 1 ? 3 : 8);
    }
    t.redraw = 0;
  }
  return 1;
}

int32_t m68_spaceship_wants_input(const void* context, const InputEvent* event) {
  const M68SpaceshipModule* module = static_cast<const M68SpaceshipModule*>(context);
  if (module == nullptr || event == nullptr) return 0;
  return m68_report_wants(module->track.keys_down, module->track.buttons, event);
}

int32_t m68_spaceship_input(void* context, const InputEvent* event, InputEvent* out, int32_t room) {
  M68SpaceshipModule* module = static_cast<M68SpaceshipModule*>(context);
  if (module == nullptr || event == nullptr || out == nullptr || module->state.art.edition == nullptr) return 0;
  M68SpaceshipTracker& t = module->track;
  // Releases are handled before the screen tests, so a key or button let go after the screen has
  // gone is still dealt with.
  if (m68_report_release(t.keys_down, &t.buttons, event) != 0) return 0;
  // m68_report_press stands last, so it is reached only when the event is for this screen and the
  // screen is shown or fading.
  if (event->target != ship_traits(module).screen_kind ||
      m68_screen_host.current_scene(module->state.art.edition) != kM68SceneSpaceship || !ship_own_kind(module) ||
      (m68_spaceship_shown(module) == 0 && m68_spaceship_closing(module) == 0) ||
      m68_report_press(t.keys_down, &t.buttons, event) == 0)
    return 0;
  // Launch is the letter l, its high bit ignored, or a left press right of x 242 from y 190 down.
  const bool launch = event->kind == kInputKeyDown ? (event->character & 0x7F) == 0x6C
                                                    : event->kind == kInputLeftDown && event->x > 242 && event->y >= 190;
  // The press has been taken by now but gives no click during the fade, outside the game's wait,
  // after a click already sent or with display above 0.
  if (t.closing != 0 || t.waiting == 0 || t.click_sent != 0 || t.display > 0) return 0;
  // Other presses, and a launch without a button, click the ship's window instead.
  const bool to_button = launch && t.button != 0;
  const int32_t n = ship_click(to_button ? t.button : t.window, to_button, out, room);
  // Set only when events were made, so a press that found no point to click can be repeated. The
  // next evaluation clears it.
  if (n != 0) t.click_sent = 1;
  return n;
}

// ---- the spaceship's screen, scene 13
M68Canvas* m68_spaceship_canvas(void* context) {
  M68SpaceshipModule* m = static_cast<M68SpaceshipModule*>(context);
  return m != nullptr ? &m->state.shown : nullptr;
}

// Brought up by the game's OpenSpaceshipScreen.
constexpr M68Screen kM68SpaceshipScreen = {
    .name = "spaceship screen",
    .state_size = sizeof(M68SpaceshipModule),
    .init = m68_spaceship_init,
    .release = m68_spaceship_release,
    .reset = m68_spaceship_reset,
    .update = m68_spaceship_update,
    .canvas = m68_spaceship_canvas,
    .on_message = m68_spaceship_on_message,
    .on_call = m68_spaceship_on_call,
    .wants_input = m68_spaceship_wants_input,
    .input = m68_spaceship_input,
};
