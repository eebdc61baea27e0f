// The city view's moving pictures, drawn in lock-step with the game's own frames: the capture,
// disorder and celebration animations over a composed view, the founding picture with its walking
// settlers, the close that ends a view or a founding, and the 16-step palette fade of the PC-98
// style that the step routine runs.
#include <cstring>

#include "dos/city/dos_cityview.h"
#include "dos/core/dos_engine.h"
#include "dos/core/dos_screen_stack.h"
#include "dos/core/draw/dos_text_layer.h"
#include "dos/core/surface/dos_frame.h"
#include "dos/draw/dos_fade.h"
#include "dos/draw/dos_page_picture.h"
#include "dos/draw/dos_palette.h"
#include "dos/draw/dos_pc98_set.h"
#include "dos/draw/dos_primitives.h"
#include "formats/dos/dosfmt_pc98.h"
#include "formats/dos/dosfmt_picture.h"
#include "present/core_events.h"

namespace {

// Moving figures are drawn over a strip whose clean copy lies in the top rows of page 1: a start
// saves the copy, then a frame puts it back, draws the figures and copies the finished strip to
// page 0. Progress and the earlier replica states live in e->cityview.state, so a start must come
// before its frames, and both end routines return at once when no start is pending. The founding
// goes through start, draw, settlers frames and end in that order. A fade needs its setup first,
// which loads the colours and zeroes the count that the step routine raises to sixteen.
constexpr int32_t kCvaHill = 51, kCvaSettlers = 97;
constexpr int32_t kCvaAnimDx = 76, kCvaAnimDy = 77;
constexpr int32_t kCvaScreenDialog = 25, kCvaScreenFound = 109;
constexpr DosPlaceMark kCvaStartMarks[4] = {nullptr, "O19:167B", "O19:18C1", "O19:1AE1"};

// The figures' pictures by the game's resource number 3340-3346: picture, cell steps, origin, size.
struct CvaSheet {
  int32_t picture;
  int16_t step_x, step_y, origin_x, origin_y, width, height;
  const char* pc98;
  const char* pc98_second;  // frames 5-9, or none
};
constexpr CvaSheet kCvaSheets[7] = {
    {87, 79, 66, 1, 1, 78, 65, "LOVE1.SPC", "LOVE1B.SPC"}, {88, 79, 66, 1, 1, 78, 65, "LOVE2.SPC", "LOVE2B.SPC"},
    {94, 79, 64, 1, 1, 78, 63, "RIOT.SPC", nullptr},       {95, 75, 66, 1, 1, 74, 65, "RIOT2.SPC", nullptr},
    {69, 79, 61, 0, 2, 78, 60, "INVADERS.SPC", nullptr},   {67, 79, 61, 0, 2, 78, 60, "INVADER2.SPC", nullptr},
    {68, 79, 66, 1, 1, 78, 65, "INVADER3.SPC", nullptr},
};

// Any number outside the table gives null, including the 0 that dos_cityview_anim_start stores,
// and the frame routine then draws no figures.
const CvaSheet* cva_sheet(int32_t number) {
  return number >= 3340 && number <= 3346 ? &kCvaSheets[number - 3340] : nullptr;
}

// Takes a width and height and passes on the exclusive right and bottom edges that the copy
// routine wants.
void cva_copy(DosSurface* target, int32_t tx, int32_t ty, const DosSurface* source, int32_t sx, int32_t sy, int32_t w,
              int32_t h) {
  dos_surface_copy_rect(target, tx, ty, source, sx, sy, sx + w, sy + h);
}

// The founding picture's shared tail: the clean strip saved, the screen marked, the replicas taken.
void cva_found_drawn(DosEngine* e, DosScreen* screen) {
  DosCityViewState& s = e->cityview.state;
  // Rows 120-159 go to rows 0-39 of page 1, where dos_cityview_settlers_frame fetches them for
  // each step. This overwrites the top of the picture on page 1, so page 0 must already have its
  // copy.
  cva_copy(&screen->pages[1], 0, 0, &screen->pages[1], 0, 120, 320, 40);
  dos_mark_screen_dirty(e);
  s.found_drawn = 1;
  dos_cityview_take(e, kCvaScreenFound, &s.saved109, &s.saved109_taken);
  dos_cityview_take(e, kCvaScreenDialog, &s.saved25, &s.saved25_taken);
}

}  // namespace

// Frames 0-9 lie four to a row in the picture. Sheet 3340, frame 6 is column 2, row 1: x = 79 * 2
// + 1 = 159, y = 66 * 1 + 1 = 67. A bad sheet or frame gives picture -1, which
// dos_cityview_draw_part refuses.
int32_t dos_cityview_anim_part(int32_t sheet, int32_t frame, DosPicturePart* part) {
  const CvaSheet* row = cva_sheet(sheet);
  if (row == nullptr || frame < 0 || frame > 9) {
    *part = DosPicturePart{-1, 0, 0, 0, 0};
    return 0;
  }
  *part = DosPicturePart{row->picture, static_cast<int16_t>(row->step_x * (frame % 4) + row->origin_x),
                         static_cast<int16_t>(row->step_y * (frame / 4) + row->origin_y), row->width, row->height};
  return 1;
}

// kind indexes kCvaStartMarks, so it must lie in 0-3. The kind and screen are stored and reported
// even when no composed view is up; the pages and the replica are then left alone.
void dos_cityview_anim_start(DosEngine* e, const CallEvent* ev, int32_t kind, int32_t screen_id) {
  DosCityViewState& s = e->cityview.state;
  s.anim_kind = static_cast<uint8_t>(kind);
  s.anim_screen = static_cast<uint16_t>(screen_id);
  s.anim_frame = 0;
  s.anim_sheet = 0;
  dos_cityview_report(e, "anim", kCvaStartMarks[kind], ev->virtual_us, kind);
  DosSequencePlayer* p = &e->cityview.player;
  if (dos_seq_running(p)) dos_seq_abandon(p, ev->virtual_us);
  if (!s.view_active || !s.view_composed) return;
  dos_cityview_sheets_clear(e);
  DosScreen* front = dos_front_screen(e);
  if (front->vga && kind == 1) dos_palette_set_entry(e, &front->palette, 253, 3, 3, 3);
  // The lower half of the shown page becomes the clean background in rows 0-99 of page 1, from
  // which each frame starts.
  cva_copy(&front->pages[1], 0, 0, &front->pages[0], 0, 100, 320, 100);
  // A restart while an animation is running keeps the state saved first; reading it again could
  // pick up the 1 set below and lose the value to restore.
  if (!s.anim_running) {
    s.anim_saved = static_cast<uint8_t>(dos_replica_active(e, screen_id));
    s.anim_running = 1;
  }
  dos_set_replica_active(e, screen_id, 1);
}

void dos_cityview_anim_frame(DosEngine* e, int32_t n) {
  DosCityViewState& s = e->cityview.state;
  DosScreen* front = dos_front_screen(e);
  const bool doubled = dos_double_front(e) != 0;
  const int32_t scale = dos_front_scale(e);
  const int32_t kind = s.anim_kind;
  // The figures move 5 pixels a frame. Kind 1 starts at -50 and reaches 0 at n = 10; kind 3 runs
  // leftwards from 420 and reaches 0 at n = 84.
  int32_t base = kind == 1 ? (80 * n - 800) / 16 : kind == 2 ? (80 * n - 760) / 16 : (6720 - 80 * n) / 16;
  int16_t dx[4], dy[4];
  for (uint32_t h = 0; h < 4; ++h) {
    dx[h] = static_cast<int16_t>(e->cityview.readers.table_word(kCvaAnimDx, h));
    dy[h] = static_cast<int16_t>(e->cityview.readers.table_word(kCvaAnimDy, h));
  }
  if (doubled) {
    // Taking 210 off before doubling makes the leftward run start at 420 on a doubled screen too,
    // instead of 840.
    if (kind == 3) base -= 210;
    base *= 2;
    // Past these limits the frame is counted but nothing is redrawn, so page 0 keeps its last
    // picture. For kind 3 this begins at n = 47, where base is (185 - 210) * 2 = -50.
    if ((kind == 1 && base >= 660) || (kind == 2 && base >= 820) || (kind == 3 && base <= -48)) {
      s.anim_frame += 1;
      return;
    }
  }
  DosSurface* work = &front->pages[1];
  // Putting the clean rows back wipes out the figures of the previous frame.
  cva_copy(work, 0, 100, work, 0, 0, 320, 100);
  const CvaSheet* sheet = cva_sheet(s.anim_sheet);
  const int32_t figures = kind == 1 ? 8 : 4;
  for (int32_t i = 0; i < figures; ++i) {
    // Kind 1 is drawn from the rearmost figure forwards, so the leader ends on top where cells
    // overlap. At scale 1 and n = 30 the base is 100 and the figures stand at 100, 52, 4 and -44;
    // the other four are too far left and are skipped.
    const int32_t h = kind == 1 ? 7 - i : i;
    int32_t x = 0, y = 0, frame = 0;
    if (kind == 1) {
      x = base - 48 * scale * h;
      frame = n % 10;
      y = 132 * scale;
    } else {
      x = base + (kind == 2 ? dx[h] : (3 * dx[h]) / 2);
      // The offset of 3 per figure keeps the four out of step: at n = 0 they show frames 0, 3, 6
      // and 9.
      frame = (n + 3 * h) % 10;
      y = 132 * scale + dy[h];
    }
    if (doubled) {
      if (x < -95 || x > 639 || sheet == nullptr) continue;
      // The second file counts from 0 again, so frame 7 becomes its frame 2. Sheets without a
      // second file hold all ten frames in one.
      const bool second = sheet->pc98_second != nullptr && frame >= 5;
      dos_cityview_draw_sprite(e, work,
                               {second ? sheet->pc98_second : sheet->pc98, static_cast<uint16_t>(second ? frame - 5 : frame),
                                static_cast<int16_t>(x), static_cast<int16_t>(y)});
    } else {
      DosPicturePart part{};
      if (x < -47 || x > 319 || !dos_cityview_anim_part(s.anim_sheet, frame, &part)) continue;
      dos_cityview_draw_part(e, work, x, y, part);
    }
  }
  // The shown page gets the strip after the last figure is in place, so a half-drawn frame does
  // not appear on it.
  cva_copy(&front->pages[0], 0, 100, work, 0, 100, 320, 100);
  dos_mark_screen_dirty(e);
  s.anim_frame += 1;
}

// Does nothing when no animation is pending, so a repeated call is harmless. The replica state
// goes back only if the start got as far as saving it.
void dos_cityview_anim_end(DosEngine* e, uint64_t time) {
  DosCityViewState& s = e->cityview.state;
  if (s.anim_kind == 0) return;
  if (s.anim_running) dos_request_return_fade(e, 1);
  dos_cityview_report(e, "anim_end", "O19:18A2", time, s.anim_frame);
  if (s.anim_running) {
    dos_set_replica_active(e, s.anim_screen, s.anim_saved);
    s.anim_running = 0;
  }
  s.anim_kind = 0;
  s.anim_screen = 0;
  // With no window recorded the view ends together with its animation; otherwise it stays active.
  if (s.view_active && s.window == 0) s.view_active = 0;
  dos_cityview_clear_watch(e);
}

void dos_cityview_found_start(DosEngine* e, const CallEvent* ev) {
  DosCityViewState& s = e->cityview.state;
  s.found_active = 1;
  s.found_drawn = 0;
  s.found_steps = 0;
  s.found_view = 0;
  s.found_city = static_cast<int16_t>(dos_cityview_arg_word(e, ev, 0));
  s.expect_window = 1;
  s.found_text[0] = 0;
  dos_cityview_report(e, "found", "O22:0EAF", ev->virtual_us, s.found_city);
}

// The text goes on page 0 alone. Page 1 stays free of it and can serve as the source for the
// walking strip.
void dos_cityview_found_draw(DosEngine* e, uint64_t time) {
  DosScreen* front = dos_front_screen(e);
  if (dos_double_front(e)) {
    dos_cityview_found_draw_pc98(e, time);
    return;
  }
  DosCityViewState& s = e->cityview.state;
  DosPort port;
  dos_port_init(&port, &front->pages[0], 1);
  port.font = 6;
  const DosPicture* hill = e->cityview.readers.picture(kCvaHill);
  dos_cityview_draw_picture(e, &front->pages[1], kCvaHill);
  // Page 0 is blanked before the palette changes, so what it showed before is not seen in the
  // hill's colours.
  dos_fill_rect(e, dos_screen_port(front, 0), 0, 0, 320, 200, 0);
  dos_screen_palette_from_picture(e, front, hill);
  dos_blit(e, dos_screen_port(front, 1), 0, 0, 320, 200, dos_screen_port(front, 0), 0, 0);
  dos_draw_text_centred(e, &port, s.found_text, 160, 4, 0);
  cva_found_drawn(e, front);
}

void dos_cityview_found_draw_pc98(DosEngine* e, uint64_t time) {
  DosScreen* front = dos_front_screen(e);
  DosCityViewState& s = e->cityview.state;
  DosPort port;
  dos_port_init(&port, &front->pages[0], 2);
  port.font = 6;
  const Pc98Picture* hill = dos_pc98_picture("HILL.PIC");
  dos_cityview_sheets_clear(e);
  uint8_t target[48];
  dos_cityview_hill_palette16(e, target);
  DosSequencePlayer* p = &e->cityview.player;
  if (dos_seq_running(p)) dos_seq_abandon(p, time);
  // The fade's starting colours go into the front palette before the hill is copied to page 0.
  dos_cityview_fade_setup(e, target, 0);
  if (hill != nullptr) dos_page_show_picture_raw(e, front, 1, hill, 1, 0);
  dos_fill_rect(e, dos_screen_port(front, 0), 0, 0, 320, 200, 0);
  dos_blit(e, dos_screen_port(front, 1), 0, 0, 320, 200, dos_screen_port(front, 0), 0, 0);
  dos_draw_text_centred_box(e, &port, s.found_text, 320, 8, 0);
  cva_found_drawn(e, front);
  // dos_cityview_found_end looks for mode 2 or 3 to decide whether the running sequence belongs to
  // the founding.
  s.seq_mode = 3;
  dos_seq_start(p, 3, time);
}

// Needs the strip saved by cva_found_drawn. x0 must not be negative, because the remainder that
// picks the frame would be negative too; x0 = 5 gives frames 1, 2, 3, 0.
void dos_cityview_settlers_frame(DosEngine* e, int32_t x0) {
  DosScreen* front = dos_front_screen(e);
  DosSurface* work = &front->pages[1];
  cva_copy(work, 0, 120, work, 0, 0, 320, 40);
  // Offsets from x0 and fixed rows. With 15-row cells these reach from row 120 to 148, inside the
  // strip of rows 120-159 that is restored and shown.
  static constexpr int16_t kVga[4][2] = {{0, 120}, {13, 130}, {26, 124}, {39, 134}};
  static constexpr int16_t kPc98[4][2] = {{0, 246}, {80, 240}, {40, 266}, {120, 260}};
  for (int32_t k = 0; k < 4; ++k) {
    const int32_t frame = (x0 + k) % 4;
    if (dos_double_front(e))
      dos_cityview_draw_sprite(e, work,
                               {"SETTLERS.SPC", static_cast<uint16_t>(frame), static_cast<int16_t>(x0 + kPc98[k][0]),
                                kPc98[k][1]});
    else
      dos_cityview_draw_part(e, work, x0 + kVga[k][0], kVga[k][1],
                             DosPicturePart{kCvaSettlers, 1, static_cast<int16_t>(16 * frame + 1), 47, 15});
  }
  cva_copy(&front->pages[0], 0, 120, work, 0, 120, 320, 40);
  dos_mark_screen_dirty(e);
}

void dos_cityview_found_end(DosEngine* e, uint64_t time) {
  DosCityViewState& s = e->cityview.state;
  if (!s.found_active) return;
  DosSequencePlayer* p = &e->cityview.player;
  // A sequence in any other mode is left running, since it was not started for the founding.
  if (dos_seq_running(p) && (s.seq_mode == 2 || s.seq_mode == 3)) dos_seq_abandon(p, time);
  // With no founding picture drawn, or with found_view set, the end is reported without blanking
  // the screen. Both replicas are handed back below in either case.
  if (!s.found_drawn || s.found_view) {
    dos_cityview_report(e, "found_end", "O22:1143", time, 0);
  } else {
    DosScreen* front = dos_front_screen(e);
    if (front->vga) dos_palette_fill(e, &front->palette, 0, 0, 0);
    dos_cityview_close(e, time, "found_end", "O22:113E", 0);
  }
  s.found_active = 0;
  s.found_drawn = 0;
  s.found_view = 0;
  dos_cityview_give_back(e, kCvaScreenFound, s.saved109, &s.saved109_taken);
  dos_cityview_give_back(e, kCvaScreenDialog, s.saved25, &s.saved25_taken);
  dos_cityview_clear_watch(e);
}

// Page 0 is cleared before the colours change. Going back to the city takes all 256 colours from
// the back screen at once; otherwise a return fade is requested.
void dos_cityview_close(DosEngine* e, uint64_t time, const char* name, DosPlaceMark mark, int32_t back_to_city) {
  DosScreen* front = dos_front_screen(e);
  dos_fill_rect(e, dos_screen_port(front, 0), 0, 0, 320, 200, 0);
  dos_mark_screen_dirty(e);
  if (back_to_city)
    dos_palette_copy_range(e, &front->palette, &dos_back_screen(e)->palette, 0, 255);
  else
    dos_request_return_fade(e, 2);
  dos_cityview_report(e, name, mark, time, 2);
}

void dos_cityview_fade_setup(DosEngine* e, const uint8_t target[48], int32_t out) {
  DosCityViewState& s = e->cityview.state;
  // A caller may pass s.fade_target itself; memcpy must not be given overlapping buffers, hence
  // the test.
  if (target != s.fade_target) std::memcpy(s.fade_target, target, sizeof s.fade_target);
  dos_copy_palette16(s.fade_current, s.fade_error, s.fade_target, out);
  dos_pc98_palette_from16b(e, &dos_front_screen(e)->palette, s.fade_current);
  s.fade_out = static_cast<uint8_t>(out != 0);
  s.fade_count = 0;
}

void dos_cityview_hill_palette16(DosEngine* e, uint8_t out[48]) {
  if (const Pc98Picture* hill = dos_pc98_picture("HILL.PIC"))
    std::memcpy(out, hill->palette, 48);
  else
    dos_palette_to_pc98(&dos_front_screen(e)->palette, out);
}

// Returns 1 after a colour step with a wait queued, and 0 without touching anything once sixteen
// are done. fade_error carries over between calls, so dos_cityview_fade_setup must come before the
// first.
int32_t dos_cityview_fade_step(DosSequencePlayer* p, int32_t step, DosPlaceMark mark) {
  DosEngine* e = p->engine;
  DosCityViewState& s = e->cityview.state;
  if (s.fade_count >= 16) return 0;
  dos_pc98_palette_step(s.fade_current, s.fade_error, s.fade_target, s.fade_out);
  dos_pc98_palette_from16b(e, &p->screen->palette, s.fade_current);
  s.fade_count += 1;
  dos_seq_report(p, s.fade_out ? "cityview_fade_out" : "cityview_fade_in", mark, s.fade_count);
  p->step_number = static_cast<uint16_t>(step);
  dos_seq_wait(p, 1, mark);
  return 1;
}
