// The main map scene's records, life cycle, following of the game, view and frame drawing.
#include "m68/scenes/m68_map.h"
#include "m68/scenes/m68_map_math.h"

#include <cstring>

#include "host/host_api.h"
#include "m68/core/m68_core.h"
#include "m68/core/m68_game_reads.h"
#include "m68/core/m68_source.h"
#include "m68/core/m68_transitions.h"
#include "machine/vm_memory.h"
#include "present/core_events.h"
#include "present/core_snapshot.h"
#include "present/pres_layout.h"
#include "present/pres_controller.h"
#include "present/pres_translit.h"
#include "present/pres_window_list.h"
#include "present/probe_tables.h"
#include "w16/gdi/w16_draw_record.h"
#include "zoom/zoom_routines.h"

namespace {

// Hook rows and the calls the scene waits for.
constexpr uint32_t kRetNuclearSound = 0x11B80CD5, kRetCombatAttacker = 0x1050093F, kRetCombatHitTile = 0x10500AEF,
                   kRetCombatAttackerCopy = 0x1050095D, kRetCombatHitCopy = 0x10500B0D,
                   kRetUnitMoveCopy = 0x11C02F65;
// The game's data the scene reads.
constexpr FarPtr kUnits = vm_far(0x1420, 0x62FC), kStatusBitmap = vm_far(0x12D8, 0x459A),
                 kPeaceTurns = vm_far(0x12D8, 0x38F0), kMapSprites = vm_far(0x1420, 0x9350),
                 kMiniPalaceShapes = vm_far(0x1420, 0x9632), kStatusIconShapes = vm_far(0x1420, 0x98E4),
                 kDirDx = vm_far(0x12C8, 0), kDirDy = vm_far(0x12D0, 0), kOffscreenPort = vm_far(0x12D8, 0x44A4),
                 kMapWindowPort = vm_far(0x12B0, 0x0004),
                 kStatusWindowPort = vm_far(0x12B0, 0x0034), kWorldMapWindowPort = vm_far(0x12B0, 0x001C);
constexpr uint32_t kMinimised = 0x20000000u;

int32_t sign(int32_t v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// Arguments are taken as signed, so that negative values can be turned down by the range checks.
int16_t arg16(const CallEvent* e, uint32_t n) { return static_cast<int16_t>(m68_game_reads.call_arg16(*e, n)); }

// Records are 12 bytes, 128 to a nation: nation 2, unit 5 lies 12 * 261 = 3132 bytes in. The
// indexes are not checked here, so callers test them first. A short read returns false.
bool read_unit(int32_t nation, int32_t unit, uint8_t* out) {
  const FarPtr at = kUnits + static_cast<uint32_t>(12 * (128 * nation + unit));
  return m68_game_reads.read_block(at, out, 12) == 12;
}
// x, y and type of a UnitRecord.
int32_t unit_x(const uint8_t* u) { return u[1]; }
int32_t unit_y(const uint8_t* u) { return u[2]; }
int32_t unit_type(const uint8_t* u) { return u[3]; }

// Zero is a real palace piece and a real icon, so empty slots are marked with -1.
void clear_panel(M68StatusPanel* p) {
  std::memset(p, 0, sizeof *p);
  for (int32_t& slot : p->palace) slot = -1;
  p->icons[0] = p->icons[1] = -1;
  p->unit = -1;
}

// Every combat, blast and animation field.
void clear_combat(M68MapState* s) {
  s->in_combat = s->blast_armed = s->combat_wait = 0;
  s->anim_frame = s->anim_kind = s->anim_x = s->anim_y = 0;
  s->attacker_nation = s->attacker_unit = 0;
  s->anim_pending = s->lunge = s->hit = s->blast = 0;
  s->lunge_dx = s->lunge_dy = s->lunge_x0 = s->lunge_y0 = s->hit_x = s->hit_y = s->blast_x = s->blast_y = 0;
  s->lunge_start = s->hit_start = s->blast_start = 0;
  std::memset(s->attacker_copy, 0, sizeof s->attacker_copy);
}

// Index of the first word equal to value, or -1. Words that cannot be read are passed over.
int32_t word_position(FarPtr table, int32_t count, uint16_t value) {
  for (int32_t i = 0; i < count; ++i) {
    int32_t ok = 1;
    const uint16_t w = m68_game_reads.read16(table + static_cast<uint32_t>(2 * i), &ok);
    if (ok != 0 && w == value) return i;
  }
  return -1;
}

// Phase 2 marks the end of the combat call: a lunge that had no hit is dropped, while one with a
// hit is left to play on. Any other phase starts afresh and records who attacks and in which
// direction.
void on_combat(M68MapState* s, const CallEvent* e) {
  if (e->phase == 2) {
    s->combat_wait = s->in_combat = 0;
    if (s->hit == 0) s->lunge = 0;
    ++s->change;
    return;
  }
  clear_combat(s);
  s->in_combat = 1;
  // Clearing has just left 0 here, which is a real nation, so -1 states that no attacker has been
  // accepted yet. Without an accepted attacker the lunge is not armed.
  s->attacker_nation = -1;
  const int32_t an = arg16(e, 0), au = arg16(e, 1), dn = arg16(e, 2), du = arg16(e, 3), fifth = arg16(e, 4);
  uint8_t a[12] = {};
  // Besides the argument ranges, the record itself has to make sense: a position on the 80 by 50
  // map and a type below 28.
  if (fifth != 0 && an >= 0 && an <= 7 && au >= 0 && au <= 127 && read_unit(an, au, a) && unit_x(a) < 80 &&
      unit_y(a) < 50 && unit_type(a) < 28) {
    s->attacker_nation = an;
    s->attacker_unit = au;
    std::memcpy(s->attacker_copy, a, 12);
    // Only the scene's own copy is altered; the game's record keeps its values.
    s->attacker_copy[0] = 0;    // status
    s->attacker_copy[6] = 255;  // goto x
    s->attacker_copy[10] = 255;  // next in stack
  }
  uint8_t d[12] = {};
  if (dn >= 0 && dn <= 7 && du >= 0 && du <= 127 && read_unit(dn, du, d) && unit_x(d) < 80 && unit_y(d) < 50) {
    const int32_t ddx = unit_x(d) - unit_x(a);
    s->lunge_dx = sign(ddx);
    s->lunge_dy = sign(unit_y(d) - unit_y(a));
    // The map joins up at its sides. From column 79 to column 0 the difference is -79, whose sign
    // points left although the step goes right, so it is turned round.
    if (ddx == 79 || ddx == -79) s->lunge_dx = -s->lunge_dx;
  }
}

// The entry call only arms the blast and notes its tile. The start time is set later, when the
// matching sound call comes, so the picture follows the sound.
void on_blast(M68MapState* s, const CallEvent* e) {
  if (e->phase == 2) {
    s->blast = s->blast_armed = s->combat_wait = s->anim_kind = 0;
    ++s->change;
    return;
  }
  clear_combat(s);
  s->blast_armed = 1;
  s->blast_x = arg16(e, 0);
  s->blast_y = arg16(e, 1);
}

void on_combat_copy(M68MapState* s, const CallEvent* e) {
  const int32_t wait = s->combat_wait;
  // The wait is used up even if the copy is then rejected, so each copy answers one sprite draw at
  // most.
  s->combat_wait = 0;
  // Far pointer to the copied rectangle, of which the first two words, left and top, are used.
  const FarPtr r = m68_game_reads.call_arg32(*e, 6);
  const ZoomView* view = zoom_routines.zoom_view();
  int32_t ok1 = 1, ok2 = 1;
  const int16_t left = static_cast<int16_t>(m68_game_reads.read16(r, &ok1));
  const int16_t top = static_cast<int16_t>(m68_game_reads.read16(r + 2, &ok2));
  if (r == 0 || ok1 == 0 || ok2 == 0 || view->serial == 0) return;
  const int32_t k = wait == 1 ? 2 : 0;
  // View coordinates are halved to map pixels. The map is 80 * 16 = 1280 pixels round, so an
  // origin of 2500 with left 100 and k 0 gives 1300, which wraps to 20. Rows do not wrap.
  const int32_t x = m68_map_mod((view->origin_x + k + left) / 2, 1280), y = (view->origin_y + k + top) / 2;
  // Only the first copy of each kind sets the place and start time; later copies in the same
  // combat do not restart the motion.
  if (wait == 1 && s->lunge == 0) {
    s->lunge_x0 = x, s->lunge_y0 = y, s->lunge = 1, s->lunge_start = e->virtual_us;
  } else if (wait == 2 && s->hit == 0) {
    s->hit_x = x, s->hit_y = y, s->hit = 1, s->hit_start = e->virtual_us;
  }
  ++s->change;
  s->anim_pending = 1;
}

// Moving is switched on only after the unit and its direction have passed every test, so a bad
// call leaves no motion behind. Phase 2 switches it off again.
void on_unit_move(M68MapState* s, const CallEvent* e) {
  if (e->phase == 2) {
    ++s->change;
    s->moving = 0;
    return;
  }
  s->moving = 0;
  // One before the first step: the first matching copy to the map window raises it to 0.
  s->move_step = -1;
  const int32_t n = arg16(e, 0), u = arg16(e, 1), dir = arg16(e, 2);
  if (n < 0 || n > 7 || u < 0 || u > 127 || dir < 0 || dir > 8) return;
  int32_t ok1 = 1, ok2 = 1;
  const bool unit = read_unit(n, u, s->move_copy);
  const int32_t dx = static_cast<int16_t>(m68_game_reads.read16(kDirDx + static_cast<uint32_t>(2 * dir), &ok1));
  const int32_t dy = static_cast<int16_t>(m68_game_reads.read16(kDirDy + static_cast<uint32_t>(2 * dir), &ok2));
  if (!unit || ok1 == 0 || ok2 == 0 || unit_x(s->move_copy) >= 80 || unit_y(s->move_copy) >= 50 ||
      unit_type(s->move_copy) >= 28 || dx < -1 || dx > 1 || dy < -1 || dy > 1)
    return;
  s->moving = 1;
  s->move_nation = n, s->move_unit = u, s->move_dx = dx, s->move_dy = dy;
}

// While the game draws a panel, its parts are gathered in a drawing_ record, and panel_exit
// publishes it. The nesting counters tell which panel a tile, unit or text belongs to.
void panel_entry(M68MapState* s, const CallEvent* e) {
  switch (e->hook) {
    case kHookDrawUnitAt: {
      // Units drawn outside the unit panel are of no interest here.
      if (s->unit_nesting <= 0) return;
      ++s->unit_draw_nesting;
      const int32_t n = arg16(e, 0), u = arg16(e, 1);
      M68StatusPanel& p = s->drawing_unit;
      // A unit that is out of range, unreadable or beyond the 32 slots is not stored but sets the
      // "more" mark. The count rises only after a successful read, so a failed read leaves its
      // slot to be overwritten.
      if (n >= 0 && n <= 7 && u >= 0 && u <= 127 && p.unit_count < 32 && read_unit(n, u, p.units[p.unit_count])) {
        p.unit_nations[p.unit_count++] = static_cast<uint8_t>(n);
      } else {
        p.more = 1;
      }
      return;
    }
    case kHookBlinkActiveUnitUntilInput: {
      s->blink_nation = arg16(e, 0);
      s->blink_unit = arg16(e, 1);
      s->blinking = s->blink_nation >= 0 && s->blink_nation <= 7 && s->blink_unit >= 0 && s->blink_unit <= 128;
      s->blink_start = e->virtual_us;
      ++s->change;
      return;
    }
    case kHookDrawStatusQorPanels:
    case kHookDrawUnitInfoPanel: {
      const bool unit = e->hook == kHookDrawUnitInfoPanel;
      M68StatusPanel& p = unit ? s->drawing_unit : s->drawing_status;
      clear_panel(&p);
      ++(unit ? s->unit_nesting : s->status_nesting);
      if (unit) {
        p.nation = arg16(e, 0);
        p.unit = arg16(e, 1);
      }
      int32_t ok = 1;
      // Remembered so that text drawn into other bitmaps can be told apart while the panel is
      // gathered.
      s->status_bitmap = m68_game_reads.read16(kStatusBitmap, &ok);
      return;
    }
    case kHookDrawMiniPalace:
      ++s->palace_nesting;
      s->palace_x = arg16(e, 2);
      return;
    case kHookDrawTile: {
      // Only tiles of the status panel count, not those drawn while a unit panel is open inside
      // it.
      if (s->status_nesting <= 0 || s->unit_nesting != 0) return;
      const uint16_t tile = m68_game_reads.call_arg16(*e, 0);
      if (tile == 0) return;
      if (s->palace_nesting > 0) {
        const int32_t x = arg16(e, 3);
        if (x < s->palace_x || (x - s->palace_x) / 14 >= 9) return;
        // Palace pieces stand 14 pixels apart: 30 pixels from the left start is 30 / 14 = slot 2.
        // The test above limits the slots to nine.
        s->drawing_status.palace[(x - s->palace_x) / 14] = word_position(kMiniPalaceShapes, 60, tile);
        return;
      }
      const int32_t i = word_position(kStatusIconShapes, 8, tile);
      // The eight shapes form two groups of four: position 6 is icon 1 with value 2.
      if (i >= 0) s->drawing_status.icons[i / 4] = i % 4;
      return;
    }
    default:
      return;
  }
}

// The counters are lowered only when above zero, so an exit whose entry was not seen, for example
// after a reset, cannot make them negative.
void panel_exit(M68MapState* s, const CallEvent* e) {
  switch (e->hook) {
    case kHookDrawUnitAt:
      if (s->unit_draw_nesting > 0) --s->unit_draw_nesting;
      return;
    case kHookBlinkActiveUnitUntilInput:
      ++s->change;
      s->blinking = 0;
      return;
    case kHookDrawStatusQorPanels: {
      if (s->status_nesting > 0) --s->status_nesting;
      int32_t ok = 1;
      s->drawing_status.peace = static_cast<int16_t>(m68_game_reads.read16(kPeaceTurns, &ok));
      s->drawing_status.valid = 1;
      // The whole record is copied over at the end, so the shown panel is not seen half gathered.
      s->shown_status = s->drawing_status;
      ++s->change;
      return;
    }
    case kHookDrawUnitInfoPanel:
      if (s->unit_nesting > 0) --s->unit_nesting;
      s->drawing_unit.valid = 1;
      s->shown_unit = s->drawing_unit;
      ++s->change;
      return;
    case kHookDrawMiniPalace:
      if (s->palace_nesting > 0) --s->palace_nesting;
      return;
    default:
      return;
  }
}

// The port's first word is taken as its window handle; 0 stands for one that could not be read.
uint16_t port_window(FarPtr port) {
  int32_t ok = 1;
  const uint16_t w = m68_game_reads.read16(port, &ok);
  return ok != 0 ? w : 0;
}

}  // namespace

namespace {
int32_t zoom_ring(const InputEvent* event, InputEvent* out, int32_t capacity) {
  return zoom_routines.ring_press(event, out, capacity);
}
}  // namespace

namespace {
int32_t map_game_screen(int32_t* width, int32_t* height) {
  *width = *height = 0;
  return core_screen(width, height) != nullptr && *width > 0 && *height > 0 ? 1 : 0;
}
}  // namespace

M68MapHost m68_map_host{pres_window_mode_68k_canvas, pres_client_to_game, zoom_ring,
                        map_game_screen, pres_native_windows, pres_68k_window_mode};

// Gives the scale as m canvas pixels for l map pixels: 1/2, 3/4, 1/1, 3/2 and 2/1 for levels -2 to
// 2. Whole-number pairs avoid floating point.
void m68_map_pair(int32_t level, int32_t* m, int32_t* l) {
  static constexpr int32_t kM[5] = {1, 3, 1, 3, 2}, kL[5] = {2, 4, 1, 2, 1};
  const int32_t i = m68_map_level_index(level) + 2;
  *m = kM[i];
  *l = kL[i];
}

// Map pixels needed to cover a canvas length, rounded up so that a partly shown pixel counts: 200
// canvas pixels at level 1 need (400 + 2) / 3 = 134.
int32_t m68_map_visible(int32_t canvas_pixels, int32_t level) {
  int32_t m = 1, l = 1;
  m68_map_pair(level, &m, &l);
  return (canvas_pixels * l + m - 1) / m;
}

void m68_map_reset(void* context) {
  M68MapModule* module = static_cast<M68MapModule*>(context);
  if (module == nullptr) return;
  M68MapState& s = module->state;
  std::memset(&s, 0, sizeof s);
  for (M68StatusPanel* p : {&s.shown_status, &s.shown_unit, &s.drawing_status, &s.drawing_unit}) clear_panel(p);
  // -1 because nation 0 and unit 0 are real.
  s.blink_nation = s.blink_unit = -1;
  // Starts at 1 so that it differs from a change mark still at zero.
  s.change = 1;
}

int32_t m68_map_init(M68Edition*, void* context, const EditionSource* source) {
  M68MapModule* module = static_cast<M68MapModule*>(context);
  if (module == nullptr) return 0;
  // Zeroed before anything can fail, so the release on the failure path finds either a made canvas
  // or an empty one.
  std::memset(&module->scene, 0, sizeof module->scene);
  M68MapScene& sc = module->scene;
  sc.last_unit = -1;
  // Outside the levels -2 to 2, so it equals no real level.
  sc.scale_level = 99;
  const M68Edition* edition = m68_edition(m68_source_edition(source));
  const M68Picture* palette = m68_source_picture(source, "sp256.pal");
  bool ok = edition != nullptr && palette != nullptr && m68_map_art_load(&sc.art, source) != 0 &&
            m68_canvas_create(edition, &sc.screen, kM68MapScreenMaxW, kM68MapScreenMaxH) != 0 &&
            m68_canvas_create(edition, &sc.panel, 80, 200) != 0;
  if (ok) {
    // Taller and wider than any canvas the framework shows: every level of the largest screen fits.
    sc.work.pixels = static_cast<uint8_t*>(host_calloc(static_cast<uint32_t>(kM68MapWorkW * kM68MapWorkH)));
    sc.work.width = kM68MapWorkW;
    sc.work.height = kM68MapWorkH;
    sc.work.capacity = static_cast<uint32_t>(kM68MapWorkW * kM68MapWorkH);
    sc.work.edition = edition;
    // The screen was created at its largest size and only its used size is set here.
    ok = m68_canvas_resize(&sc.screen, 320, 200) != 0;
  }
  if (!ok) {
    m68_map_release(module);
    return 0;
  }
  m68_canvas_set_palette(&sc.screen, palette->palette);
  m68_canvas_set_palette(&sc.panel, palette->palette);
  m68_map_reset(module);
  return 1;
}

// Frees the canvases and clears the scene, but leaves the followed game state in module->state as
// it is.
void m68_map_release(void* context) {
  M68MapModule* module = static_cast<M68MapModule*>(context);
  if (module == nullptr) return;
  M68MapScene& sc = module->scene;
  m68_canvas_free(&sc.screen);
  m68_canvas_free(&sc.panel);
  m68_canvas_free(&sc.work);
  m68_canvas_free(&sc.label);
  std::memset(&sc, 0, sizeof sc);
}

// With drawn at 0, zooming and pointer tests are refused until a frame has been drawn again. The
// canvases and the followed state are kept.
void m68_map_forget_view(void* context) {
  M68MapModule* module = static_cast<M68MapModule*>(context);
  if (module == nullptr) return;
  module->scene.drawn = module->scene.origin_set = module->scene.zoom_changed = module->scene.zoom = 0;
  module->scene.last_unit = -1;
}

// Feeds hooked calls to the state. A motion takes several calls: combat entry clears the fields, a
// sprite draw from a known return address sets combat_wait, and the window copy that belongs to it
// fixes position and time.
void m68_map_on_call(void* context, const CallEvent* e, M68Canvas*) {
  M68MapModule* module = static_cast<M68MapModule*>(context);
  if (module == nullptr || e == nullptr) return;
  M68MapState* s = &module->state;
  if (e->hook == kHookResolveCombat) on_combat(s, e);
  if (e->hook == kHookAnimateNuclearExplosion) on_blast(s, e);
  // Other sounds are played through the same hook, so the return address, an armed blast and a
  // tile on the map are all required.
  if (e->hook == kHookPlaySoundEffect && e->phase == 1 && e->return_address == kRetNuclearSound && s->blast_armed == 1 &&
      s->blast_x >= 0 && s->blast_x <= 79 && s->blast_y >= 0 && s->blast_y <= 49) {
    s->blast = 1;
    s->blast_start = e->virtual_us;
    ++s->change;
  }
  if (e->hook == kHookDrawTile && e->phase == 1 && s->in_combat == 1) {
    if (e->return_address == kRetCombatAttacker && s->attacker_nation >= 0) s->combat_wait = 1;
    if (e->return_address == kRetCombatHitTile) {
      // Only the last eight of the 40 map sprites count as a hit; another tile drawn from the same
      // place leaves the wait unchanged.
      const int32_t i = word_position(kMapSprites, 40, m68_game_reads.call_arg16(*e, 0));
      if (i >= 32 && i <= 39) s->combat_wait = 2;
    }
  }
  if (e->hook == kHookCopyPortToWindow && e->phase == 2) {
    // Each wait goes with its own return address, so a copy made for something else leaves it
    // pending.
    if ((s->combat_wait == 1 && e->return_address == kRetCombatAttackerCopy) ||
        (s->combat_wait == 2 && e->return_address == kRetCombatHitCopy))
      on_combat_copy(s, e);
    // Each copy of the offscreen port to the map window from the move routine is one animation
    // step. Ports are compared too, and the count stops at 8.
    if (s->moving == 1 && e->return_address == kRetUnitMoveCopy &&
        m68_game_reads.call_arg32(*e, 0) == kOffscreenPort && m68_game_reads.call_arg32(*e, 2) == kMapWindowPort) {
      if (s->move_step < 8) ++s->move_step;
      ++s->change;
    }
  }
  if (e->hook == kHookAnimateUnitMove) on_unit_move(s, e);
  if (e->phase == 1) panel_entry(s, e);
  if (e->phase == 2) panel_exit(s, e);
}

// Follows two kinds of message: menu tracking, which ties a pending press to the tracking it led
// to, and text drawing, which supplies the lines of the panel being gathered.
void m68_map_on_message(void* context, const WindowEvent* event) {
  M68MapModule* module = static_cast<M68MapModule*>(context);
  if (module == nullptr || event == nullptr) return;
  M68MapState& s = module->state;
  if (event->kind == 16) {
    // Raised before it is stored, so that a press_serial of 0 can mean that no tracking has been
    // tied to the press yet.
    ++s.tracking_serial;
    if (event->menu.menu == 1) {  // tracking begins
      for (int32_t i = 0; i < 2; ++i)
        if (s.press_state[i] == 2 && s.menu[i] != 0 && s.press_window[i] == event->handle && s.press_serial[i] == 0)
          s.press_serial[i] = s.tracking_serial;
    }
    return;
  }
  if (event->kind != 21 || event->draw == nullptr) return;
  const DrawRecord* d = event->draw;
  if ((d->kind != 8 && d->kind != 9) || d->on_screen != 0) return;
  // Until a panel entry has read a bitmap handle, 0 lets text through whatever its bitmap.
  if (s.status_bitmap != 0 && d->bitmap != s.status_bitmap) return;
  // Text written while a single unit is being drawn belongs to that unit's picture and is not a
  // panel line.
  if (s.unit_draw_nesting > 0) return;
  // The unit panel takes precedence, as it may be drawn while the status panel is open.
  M68StatusPanel* p = s.unit_nesting > 0 ? &s.drawing_unit : s.status_nesting > 0 ? &s.drawing_status : nullptr;
  if (p == nullptr) return;
  const int32_t limit = p == &s.drawing_unit ? 12 : 3;
  if (p->line_count >= limit) return;
  char text[128] = {};
  // At most 127 bytes are read, which leaves room for the closing NUL.
  const uint32_t n = m68_game_reads.read_block(d->string, text, d->count < 127 ? d->count : 127);
  text[n] = 0;
  // A lone "+" in the unit panel says that there are further units, so it becomes a mark and not a
  // line.
  if (p == &s.drawing_unit && n == 1 && text[0] == '+') {
    p->more = 1;
    return;
  }
  pres_text_to_ascii(text, static_cast<int32_t>(n), p->lines[p->line_count], 128);
  ++p->line_count;
}

int32_t m68_map_hides_pointer(const void* context) {
  const M68MapModule* module = static_cast<const M68MapModule*>(context);
  return module != nullptr && (module->state.anim_kind != 0 || module->state.anim_pending != 0) ? 1 : 0;
}

// Brings the origin back into range for the given level, which may differ from the one in sc.zoom.
// The column wraps round at 1280; the row is limited by the map's 50 * 16 = 800 pixels. The 8 rows
// of the menu bar do not count as view.
void m68_map_clamp_origin(M68MapModule* module, int32_t level) {
  if (module == nullptr) return;
  M68MapScene& sc = module->scene;
  const int32_t vis_h = m68_map_visible(sc.screen.height - 8, level);
  sc.origin_x = m68_map_mod(sc.origin_x, 1280);
  if (vis_h > 800) {
    // The whole height fits, so the map is centred by a negative origin: 1000 visible rows give
    // -100.
    sc.origin_y = (800 - vis_h) / 2;
  } else if (module->state.advance8_known != 0) {
    int32_t e = 800 - vis_h;
    // At level 0 the lowest origin is rounded up to a whole tile. With 242 rows visible, 558
    // becomes 560, so the bottom map row is still shown in full.
    if (m68_map_level_index(level) == 0) e = (e + 15) / 16 * 16;
    if (sc.origin_y < 0) sc.origin_y = 0;
    if (sc.origin_y > e) sc.origin_y = e;
  } else {
    // Until advance8_known is set, only a wide limit applies.
    sc.origin_y = sc.origin_y < -400 ? -400 : sc.origin_y > 1200 ? 1200 : sc.origin_y;
  }
}

namespace {
void snap(M68MapScene* sc) {
  sc->origin_x = sc->origin_x / 16 * 16;
  // The row can be negative, so it needs floor division: -20 goes to -32, where plain division
  // would give -16.
  sc->origin_y = m68_map_floor_div(sc->origin_y, 16) * 16;
}
}  // namespace

// Changes the level while keeping one canvas point on the same map point: the pointer if anchored
// and over the map, otherwise the middle of the map area. Does nothing before the first frame or
// for a level outside -2 to 2.
void m68_map_zoom(M68MapModule* module, int32_t level, int32_t anchored, int32_t host_x, int32_t host_y) {
  if (module == nullptr || module->scene.drawn == 0 || level < -2 || level > 2) return;
  M68MapScene& sc = module->scene;
  int32_t mo = 1, lo = 1, m = 1, l = 1;
  m68_map_pair(sc.zoom, &mo, &lo);
  m68_map_pair(level, &m, &l);
  const int32_t w = sc.screen.width, h = sc.screen.height;
  int32_t ax = (w - 80) / 2 + 80, ay = (h - 8) / 2 + 8, gx = 0, gy = 0;
  if (anchored != 0 && m68_map_host.client_to_game(host_x, host_y, &gx, &gy) != 0 && gx >= 80 && gx < w && gy >= 8 &&
      gy < h) {
    ax = gx;
    ay = gy;
  }
  const int32_t dx = ax - 80, dy = ay - 8;
  // Adds the anchor's distance at the old scale and takes it off at the new one. On a 320-pixel
  // canvas the middle is 120 pixels into the map, so going from level 0 to 2 moves the origin by
  // 120 - 60 = 60.
  sc.origin_x += dx * lo / mo - dx * l / m;
  sc.origin_y += dy * lo / mo - dy * l / m;
  // Snapped before clamping, so that the limits have the last word on the origin.
  if (level == 0) snap(&sc);
  m68_map_clamp_origin(module, level);
  sc.origin_set = sc.zoom_changed = 1;
  // Stored last, since the old level was needed for the sums above.
  sc.zoom = level;
}

// The map area begins right of the 80-pixel panel and below the 8-pixel menu bar. An open
// drop-down hides it from pointer tests altogether.
int32_t m68_map_point_in_view(const M68MapModule* module, int32_t host_x, int32_t host_y) {
  if (module == nullptr || module->scene.drawn == 0 || module->scene.drop_down.shown != 0) return 0;
  int32_t x = 0, y = 0;
  if (m68_map_host.client_to_game(host_x, host_y, &x, &y) == 0) return 0;
  return x >= 80 && x < module->scene.screen.width && y >= 8 && y < module->scene.screen.height ? 1 : 0;
}

int32_t m68_map_game_ready(M68MapModule* module) {
  if (module == nullptr) return 0;
  const ZoomView* view = zoom_routines.zoom_view();
  // Refreshed ahead of the early returns, so the drop-down keeps up even while the map window
  // cannot take input.
  const int32_t d = m68_drop_down_refresh(&module->scene.drop_down, module->scene.art.source, view->window);
  W16WindowInfo info{};
  if (view->serial == 0 || view->window == 0 || m68_game_reads.window_info(view->window, &info) == 0) return 0;
  if (info.shown == 0 || info.enabled == 0 || (info.style & kMinimised) != 0) return 0;
  if (d < 0) return 0;
  const uint16_t active = m68_game_reads.active_window();
  // A shown drop-down is enough by itself. Otherwise the active window has to be none, the map,
  // the status window or the world map, so another window in front makes the map not ready.
  return d > 0 || active == 0 || active == view->window || active == port_window(kStatusWindowPort) ||
                 active == port_window(kWorldMapWindowPort)
             ? 1
             : 0;
}

int32_t m68_map_panel_colours(const M68MapModule* module, uint32_t* out) {
  if (module == nullptr || out == nullptr || module->scene.screen.pixels == nullptr || module->scene.art.source == nullptr)
    return 0;
  const uint8_t* p = module->scene.screen.palette;
  // The order of these palette entries is the order of the four results, each packed as red,
  // green, blue from the top: bytes 1, 2, 3 give 0x010203.
  const int32_t entries[4] = {15, 8, 0, 11};
  for (int32_t i = 0; i < 4; ++i) {
    const uint8_t* c = p + 3 * entries[i];
    out[i] = static_cast<uint32_t>(c[0]) << 16 | static_cast<uint32_t>(c[1]) << 8 | c[2];
  }
  return 1;
}

// Picks the w by h part of the map canvas that goes behind a dialog. Mode 0 centres it on the
// game's window, mode 1 prefers the status window's lower left corner and falls back to the
// centre, and mode 2 starts from the canvas corner without asking for the window.
int32_t m68_map_capture_around(M68Canvas* dst, M68Canvas* src, uint16_t window, int32_t offset_x, int32_t offset_y,
                               int32_t w, int32_t h, int32_t mode) {
  if (dst == nullptr || src == nullptr || dst->pixels == nullptr || src->pixels == nullptr || w < 1 || h < 1) return 0;
  // A map never drawn leaves the dialog's own backdrop.
  if (src->drawn_mark == 0) return 1;
  const Surface* shown = m68_canvas_surface(src);
  // A piece no larger than the canvas is required here, and the clamping further down relies on
  // it.
  if (shown == nullptr || shown->width < 1 || shown->height < 1 || w > shown->width || h > shown->height) return 0;
  const int32_t big_w = shown->width, big_h = shown->height;
  if (mode == 2) return m68_canvas_capture(dst, src, 0, 0);
  if (mode != 0 && mode != 1) return 0;
  W16WindowInfo info{};
  if (m68_game_reads.window_info(window, &info) == 0 || info.shown == 0) return 0;
  const W16Rect& r = info.window_rect;
  int32_t sw = 0, sh = 0;
  if (r.right <= r.left || r.bottom <= r.top || m68_map_host.screen_size(&sw, &sh) == 0 || sw < 1 || sh < 1) return 0;
  // Scales the window's centre from the game's screen to the canvas. A window from 160 to 480 on a
  // 640-pixel screen, with a 320-pixel canvas and w = 100, gives 320 * 320 / 640 - 50 = 110.
  int32_t cx = big_w * ((r.left + r.right) / 2) / sw - w / 2;
  int32_t cy = big_h * ((r.top + r.bottom) / 2) / sh - h / 2;
  W16WindowInfo status{};
  const uint16_t status_window = port_window(kStatusWindowPort);
  if (mode == 1 && status_window != 0 && m68_game_reads.window_info(status_window, &status) != 0 && status.shown != 0 &&
      (status.style & kMinimised) == 0) {
    // With native windows the client area is used, so that the frame does not shift the piece.
    const W16Rect& s = m68_map_host.native_windows() != 0 ? status.client_rect : status.window_rect;
    if (s.right - s.left >= 16 && s.bottom > s.top) {
      cx = big_w * s.left / sw;
      // The piece stands on the status window's bottom edge, hence the height taken off after
      // scaling.
      cy = big_h * s.bottom / sh - h;
    }
  }
  // The far edge is limited first and zero second; as the piece fits the canvas, the second step
  // cannot push it out again.
  cx = cx > big_w - w ? big_w - w : cx;
  cx = cx < 0 ? 0 : cx;
  cy = cy > big_h - h ? big_h - h : cy;
  cy = cy < 0 ? 0 : cy;
  // In the host's 68000 window mode the panel column and the menu bar stay clear where they can.
  if (m68_map_host.window_mode() != 0) {
    // Moved clear only if the piece still fits afterwards: on a 320-pixel canvas that holds up to
    // w = 240.
    if (cx < 80 && big_w - w >= 80) cx = 80;
    if (cy < 8 && big_h - h >= 8) cy = 8;
  }
  // The offsets come off after clamping, so the start passed on can be negative.
  return m68_canvas_capture(dst, src, cx - offset_x, cy - offset_y);
}

// Draws the text in colour 1 over 0 on a scratch canvas, then turns each pixel into one of the two
// given 32-bit colours. Text beyond 127 characters is cut, and the width reported is that of the
// text, which may exceed w.
int32_t m68_render_label(M68MapModule* module, const char* text, uint32_t colour, uint32_t background,
                         uint32_t* out, int32_t w, int32_t h, int32_t* width_out) {
  if (module == nullptr || module->scene.art.source == nullptr || text == nullptr || out == nullptr ||
      width_out == nullptr || w < 1 || w > 1024 || h < 1 || h > 64)
    return 0;
  const M68Font* font = m68_source_font(module->scene.art.source, 1);
  if (font == nullptr || font->y_size < 1) return 0;
  M68Canvas& c = module->scene.label;
  // One canvas of the largest label, kept for the next call.
  if (c.pixels == nullptr && m68_canvas_create(module->scene.art.edition, &c, 1024, 64) == 0) return 0;
  // Sized to exactly w by h, because the copy loop below walks the pixels as one run without a row
  // step.
  if (m68_canvas_resize(&c, w, h) == 0) return 0;
  int32_t length = 0;
  while (length < 127 && text[length] != 0) ++length;
  m68_canvas_fill(&c, 0, 0, static_cast<int16_t>(w), static_cast<int16_t>(h), 0);
  m68_canvas_draw_text(&c, font, 0, static_cast<int16_t>((h - font->y_size) / 2), text, length, 1, 0, 0);
  for (int32_t i = 0; i < w * h; ++i) out[i] = c.pixels[i] == 1 ? colour : background;
  *width_out = m68_text_width(module->scene.art.edition, font, text, length);
  return 1;
}

// The module stays the core's property: this only looks up its state for the map scene.
M68MapModule* m68_map_module(M68Edition* edition) {
  return edition != nullptr ? static_cast<M68MapModule*>(m68_core(edition)->states[kM68SceneMap]) : nullptr;
}

// ---- the main map's screen, scene 5
M68Canvas* m68_map_canvas(void* context) {
  M68MapModule* m = static_cast<M68MapModule*>(context);
  return m != nullptr ? &m->scene.screen : nullptr;
}

int32_t m68_map_menu_shown(const void* context) {
  const M68MapModule* m = static_cast<const M68MapModule*>(context);
  // Both are tested because forgetting the view clears drawn but leaves the drop-down's own mark
  // as it was.
  return m != nullptr && m->scene.drawn != 0 && m->scene.drop_down.shown != 0 ? 1 : 0;
}

// The state size has to be that of M68MapModule, the type to which the entries above cast their
// context.
constexpr M68Screen kM68MapScreen = {
    .name = "main map",
    .state_size = sizeof(M68MapModule),
    .init = m68_map_init,
    .release = m68_map_release,
    .reset = m68_map_reset,
    .update = m68_map_update,
    .canvas = m68_map_canvas,
    .on_message = m68_map_on_message,
    .on_call = m68_map_on_call,
    .hides_pointer = m68_map_hides_pointer,
    .forget_view = m68_map_forget_view,
    .menu_shown = m68_map_menu_shown,
    .wants_input = m68_map_wants_input,
    .input = m68_map_input,
    .idle_input = m68_map_poll_input,
    .press_target = m68_map_press_target,
    .route_press = m68_map_route_press,
    .press_clear = m68_map_press_clear,
};
