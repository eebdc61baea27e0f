// The spaceship screen replica: armed when the game enters OpenSpaceshipScreen, shown when its
// dialog opens with the template-148 window, ended with that window. While it shows, the front
// screen keeps DOCKER's palette (the PC-98 look its own sixteen colours) and the screen player
// keeps the DOS program's five colour cycles.
#include <cstring>

#include "dos/core/dos_engine.h"
#include "dos/core/dos_screen_stack.h"
#include "dos/core/seq/dos_elements.h"
#include "dos/core/surface/dos_frame.h"
#include "dos/dos_module_parts.h"
#include "dos/draw/dos_fade.h"
#include "dos/draw/dos_palette.h"
#include "dos/draw/dos_pc98_set.h"
#include "dos/draw/dos_primitives.h"
#include "dos/leader/dos_arrive.h"
#include "dos/leader/dos_space_module.h"
#include "dos/play/dos_default_sources.h"
#include "formats/dos/dosfmt_data.h"
#include "game/game_globals.h"
#include "present/core_events.h"
#include "present/probe.h"
#include "present/probe_tables.h"

namespace {


constexpr uint32_t kSpcAtDialog = 0x1070004C, kSpcAtPort = 0x107000CC, kSpcAtCopyView = 0x10700DC2,
                   kSpcAtCopyAgain = 0x10700E8D;
constexpr uint16_t kSpcTemplate = 148, kSpcLaunchId = 999;
constexpr int32_t kSpcDocker = 43;
constexpr int32_t kSpcScreenShip = 102, kSpcScreenChosen = 78, kSpcScreenDialog = 25, kSpcScreenCity = 97;
constexpr uint8_t kSpcSequence = 3;

struct SpcCycle {
  int32_t n, speed, first, last;
  DosPlaceMark mark;
};
constexpr SpcCycle kSpcCycles[5] = {
    {1, 30, 208, 223, "O18:00E0"}, {2, 11, 192, 207, "O18:00F8"}, {3, 20, 224, 239, "O18:0110"},
    {4, 8, 144, 159, "O18:0128"},  {5, 150, 128, 129, "O18:0140"},
};

// The PC-98 screen's sixteen colours, 4-bit red, green and blue.
constexpr uint8_t kSpcPc98Levels[kDosPc98Levels] = {
    0, 0,  0,  8,  9,  8,  6, 6, 6, 5, 3, 3,  7,  5,  8,  5,  4,  6,  11, 11, 11, 3,  7,  2,
    8, 9,  9,  6,  8,  7,  13, 14, 14, 5, 5, 5, 10, 0,  0,  15, 15, 15, 7,  7,  7,  15, 15, 15,
};

// The data set's pictures while it is usable.
const DosPicture* spc_default_picture(int32_t n) { return dos_data_status() == 0 ? dos_space_default_picture(n) : nullptr; }

DosSpaceState& spc_state(DosEngine* e) { return e->space.state; }

void spc_clear_state(DosEngine* e) {
  e->space.state = DosSpaceState{};
  e->space.state.saved_97 = -1;
}


bool spc_on_stack(const DosEngine* e, int32_t id) {
  const int32_t n = dos_screen_stack_count(e);
  for (int32_t i = 0; i < n; ++i) {
    const DosScreenDef* d = dos_screen_stack_at(e, i);
    if (d != nullptr && d->id == id) return true;
  }
  return false;
}

void spc_install_defaults(DosSpaceSource* s) {
  if (s->read != nullptr || s->picture != nullptr || s->table_word != nullptr || s->table_byte != nullptr ||
      s->table_copy != nullptr || s->text_topic != nullptr)
    return;
  s->read = dos_space_default_read;
  s->picture = spc_default_picture;
  s->table_word = dos_data_table_word;
  s->table_byte = dos_data_table_byte;
  s->table_copy = dos_data_table_copy;
  s->text_topic = dos_space_default_topic;
}

void spc_entry(DosEngine* e, const CallEvent* ev) {
  DosSpaceState& s = spc_state(e);
  const uint64_t t = ev->virtual_us;
  if (ev->hook != kHookCompositeTileToBuffer) {
    s.tile_watch = 0;
    s.tile_count = 0;
  }
  switch (ev->hook) {
    case kHookOpenSpaceshipScreen:
      if (s.window != 0) dos_space_end(e, t);
      s.armed = 1;
      break;
    case kHookEvaluateAndShowSpaceship:
      dos_space_stop_stars(e, t);
      s.nation = dos_call_arg_word(e, ev, 0);
      s.mode = static_cast<int16_t>(dos_call_arg_word(e, ev, 1));
      s.view_only = 0;
      s.erase_once = 0;
      break;
    case kHookLaunchSpaceship:
      s.view_only = 0;
      dos_space_stop_stars(e, t);
      break;
    case kHookDrawTile:
      if (s.showing && (ev->return_address == 0x1070055E || ev->return_address == 0x10700716))
        dos_space_draw_tile(e, ev);
      break;
    case kHookFrameRectDoubleDevice:
      if (s.showing && ev->return_address == 0x1070068A) {
        s.frame_x = static_cast<int16_t>(dos_call_arg_word(e, ev, 0));
        s.frame_y = static_cast<int16_t>(dos_call_arg_word(e, ev, 1));
        s.frame_w = static_cast<int16_t>(dos_call_arg_word(e, ev, 2));
        s.frame_h = static_cast<int16_t>(dos_call_arg_word(e, ev, 3));
        s.frame_pending = 1;
      }
      break;
    case kHookCopyPortToWindow:
      if (!s.showing || (ev->return_address != kSpcAtCopyView && ev->return_address != kSpcAtCopyAgain)) break;
      dos_space_stop_stars(e, t);
      dos_space_draw_stars(e);
      if (ev->return_address != kSpcAtCopyView) break;
      if (s.mode < 0) s.view_only = 1;
      if (s.mode != 0) dos_space_start_stars(e, ev);
      break;
    default: break;
  }
}

void spc_exit(DosEngine* e, const CallEvent* ev) {
  DosSpaceState& s = spc_state(e);
  switch (ev->hook) {
    case kHookEvaluateAndShowSpaceship:
      s.view_only = 0;
      dos_space_stop_stars(e, ev->virtual_us);
      break;
    case kHookGR_DialogOpen:
      if (ev->return_address != kSpcAtDialog || !s.armed) break;
      s.armed = 0;
      if (s.window != 0) dos_space_open(e, ev->virtual_us);
      break;
    case kHookGR_PortOpen:
      if (ev->return_address == kSpcAtPort && s.window != 0) s.port_bitmap = dos_space_port_handle(e);
      break;
    default: break;
  }
}

}  // namespace

void dos_space_reset(DosEngine* e) {
  DosSpaceModule& m = e->space;
  spc_install_defaults(&m.source);
  spc_clear_state(e);
  dos_seq_clear(&m.context);
  m.context.used = 1;
  dos_seq_init(e, &m.screen_player, dos_space_cycles_step, dos_front_screen(e), &m.context, e);
  dos_seq_set_observer(&m.screen_player, m.observer, m.observer_data);
  dos_arrive_reset(e);
  m.star_wait = 4;
  m.stars = DosSpaceStars{};
  dos_seq_init(e, &m.star_player, dos_space_stars_step, dos_front_screen(e), &m.context, e);
  dos_space_add_provider(e);
  dos_space_add_filter(e);
  dos_add_element_hook(e, 5581, 5581, dos_element_hook_spaceship);
}

void dos_space_set_observer(DosEngine* e, DosStepObserver observer, void* data) {
  e->space.observer = observer;
  e->space.observer_data = data;
  dos_seq_set_observer(&e->space.screen_player, observer, data);
  dos_seq_set_observer(&e->space.arrive_player, observer, data);
}

void dos_space_message(DosEngine* e, const WindowEvent* ev) {
  dos_arrive_message(e, ev);
  DosSpaceState& s = spc_state(e);
  const uint16_t h = ev->handle;
  switch (ev->kind) {
    case kWinEvCreated:
      if (h != 0 && h == s.window) {
        dos_space_end(e, ev->virtual_us);
      } else if (s.showing && h != 0 && ev->create.parent == s.window && ev->create.id == kSpcLaunchId) {
        s.launch_control = h;
        dos_space_launch_label(e, ev->virtual_us);
      }
      break;
    case kWinEvDialogCreated:
      if (s.armed && h != 0 && ev->create.template_id == kSpcTemplate) s.window = h;
      break;
    case kWinEvDestroyed:
      if (h != 0 && h == s.launch_control) {
        s.launch_control = 0;
        s.erase_once = s.showing;
      } else if (h != 0 && h == s.window) {
        dos_space_end(e, ev->virtual_us);
      }
      break;
    case 23:
      if (s.tile_watch && ev->bitmap.action == 1 && s.tile_count < kDosSpaceTiles)
        s.tile_bitmaps[s.tile_count++] = ev->bitmap.bitmap;
      break;
    default: break;
  }
}

void dos_space_call(DosEngine* e, const CallEvent* ev) {
  if (dos_seq_running(&e->space.arrive_player)) dos_seq_advance(&e->space.arrive_player, ev->virtual_us);
  if (dos_seq_running(&e->space.star_player)) dos_seq_advance(&e->space.star_player, ev->virtual_us);
  if (e->space.arrive.armed || ev->hook == kHookShowSpaceshipArrival) {
    if (ev->phase == 1)
      dos_arrive_on_entry(e, ev);
    else if (ev->phase == 2)
      dos_arrive_on_exit(e, ev);
  }
  if (ev->phase == 1)
    spc_entry(e, ev);
  else if (ev->phase == 2)
    spc_exit(e, ev);
}

void dos_space_frame(DosEngine* e, uint64_t time) {
  if (dos_seq_running(&e->space.screen_player)) dos_seq_advance(&e->space.screen_player, time);
  if (dos_seq_running(&e->space.arrive_player)) dos_seq_advance(&e->space.arrive_player, time);
  if (dos_seq_running(&e->space.star_player)) dos_seq_advance(&e->space.star_player, time);
  dos_arrive_frame(e, time);
}

int32_t dos_space_busy(DosEngine* e) {
  return e->space.arrive.active;
}

void dos_space_free(DosEngine* e) { dos_arrive_free_screen(e); }

void dos_space_open(DosEngine* e, uint64_t t) {
  DosSpaceState& s = spc_state(e);
  DosScreen* front = dos_front_screen(e);
  DosScreen* back = dos_back_screen(e);
  if (front != nullptr && back != nullptr) dos_palette_copy_range(e, &front->palette, &back->palette, 0, 255);
  if (dos_double_front(e)) {
    dos_pc98_palette_from16b(e, &front->palette, kSpcPc98Levels);
  } else if (front != nullptr && front->vga) {
    const DosPicture* docker = e->space.source.picture != nullptr ? e->space.source.picture(kSpcDocker) : nullptr;
    if (docker != nullptr) dos_palette_from_picture_range(e, &front->palette, docker);
  }
  if (front != nullptr) dos_fill_rect(e, dos_screen_port(front, 0), 0, 0, 320, 200, 0);
  std::memset(s.star_drawn, 0, sizeof s.star_drawn);
  s.saved_25 = static_cast<uint8_t>(dos_replica_active(e, kSpcScreenDialog));
  s.saved_97 = -1;
  s.showing = 1;
  for (int32_t id : {kSpcScreenShip, kSpcScreenChosen, kSpcScreenDialog}) dos_set_replica_active(e, id, 1);
  if (spc_on_stack(e, kSpcScreenCity)) {
    s.saved_97 = static_cast<int8_t>(dos_replica_active(e, kSpcScreenCity));
    dos_set_replica_active(e, kSpcScreenCity, 1);
  }
  DosSequencePlayer* p = &e->space.screen_player;
  if (dos_seq_running(p)) dos_seq_abandon(p, t);
  dos_seq_start(p, kSpcSequence, t);
  dos_mark_screen_dirty(e);
  dos_space_report(e, "space", "O18:0000", t, spc_on_stack(e, kSpcScreenChosen) ? kSpcScreenChosen : kSpcScreenShip);
}

void dos_space_end(DosEngine* e, uint64_t t) {
  DosSpaceState& s = spc_state(e);
  dos_space_stop_stars(e, t);
  DosSequencePlayer* p = &e->space.screen_player;
  if ((s.window != 0 || s.showing) && dos_seq_running(p)) {
    dos_seq_advance(p, t);
    dos_seq_key(p, t);
  }
  if (s.showing) {
    dos_set_replica_active(e, kSpcScreenShip, 0);
    dos_set_replica_active(e, kSpcScreenChosen, 0);
    dos_set_replica_active(e, kSpcScreenDialog, s.saved_25);
    if (s.saved_97 >= 0) dos_set_replica_active(e, kSpcScreenCity, s.saved_97);
    // The DOS routine that closes the screen, and the PC-98 one on the doubled screen.
    constexpr DosPlaceMark kSpaceEndMarks[2] = {"O18:016D", "OVL18 0150"};
    const int32_t fade = dos_closing_fade_kind(e);
    dos_request_return_fade(e, fade);
    dos_space_report(e, "space_end", kSpaceEndMarks[dos_double_front(e)], t, fade);
  }
  spc_clear_state(e);
}

int32_t dos_space_cycles_step(DosSequencePlayer* p, int32_t) {
  const bool vga = p->screen != nullptr && p->screen->vga;
  if (p->step_number == 0) {
    for (const SpcCycle& c : kSpcCycles) {
      dos_seq_report(p, "space_slot", c.mark, c.speed);
      dos_seq_cycle_setup(p, c.n, c.speed, c.first, c.last, c.mark);
    }
    if (vga)
      for (const SpcCycle& c : kSpcCycles) dos_seq_cycle_start(p, c.n, "O18:0157");
    p->step_number = 1;
    dos_seq_hold(p, "O18:0168");
    return 1;
  }
  if (vga)
    for (const SpcCycle& c : kSpcCycles) dos_seq_cycle_stop(p, c.n, "O18:0192");
  return 0;
}

uint16_t dos_call_arg_word(DosEngine* e, const CallEvent* ev, uint32_t n) {
  uint8_t b[2]{};
  const uint32_t at = (ev->args & 0xFFFF0000u) | ((ev->args + 2 * n) & 0xFFFFu);
  if (e->space.source.read == nullptr || e->space.source.read(at, b, 2) != 2) return 0;
  return static_cast<uint16_t>(b[0] | b[1] << 8);
}

uint16_t dos_space_port_handle(DosEngine* e) {
  uint8_t b[2]{};
  if (e->space.source.read == nullptr || e->space.source.read(gg::g_spaceshipPort.base() + 26, b, 2) != 2) return 0;
  return static_cast<uint16_t>(b[0] | b[1] << 8);
}

void dos_space_stop_stars(DosEngine* e, uint64_t t) {
  if (dos_seq_running(&e->space.star_player)) dos_seq_abandon(&e->space.star_player, t);
}

int32_t dos_space_showing(const DosEngine* e) { return e->space.state.showing; }
uint16_t dos_space_screen_window(const DosEngine* e) { return e->space.state.showing ? e->space.state.window : 0; }
uint16_t dos_space_launch_control(const DosEngine* e) {
  const DosSpaceState& s = e->space.state;
  return s.showing && s.view_only ? s.launch_control : 0;
}
int32_t dos_space_view_only(const DosEngine* e) {
  return e->space.state.showing && e->space.state.view_only ? 1 : 0;
}
void dos_space_report(DosEngine* e, const char* name, DosPlaceMark mark, uint64_t time, int32_t value) {
  dos_seq_notify(e->space.observer, e->space.observer_data, name, mark, time, value);
}

int32_t dos_space_palette_shift(const DosEngine* e) { return e->space.state.showing ? dos_front_form(e)->palette_shift : 0; }
