// The Birth story's PC-98 variant: each picture comes in by a 16-step fade of the double-size
// screen's 16 colours, small sprite animations play over pictures 1 to 8 on flipping pages, the
// events follow a schedule of the program's own, and a line is drawn at once in three passes. The
// building stage waits for a key here, so that without one the last picture goes on moving until
// the world is ready.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "dos/core/draw/dos_text_layer.h"
#include "dos/core/seq/dos_seq.h"
#include "dos/core/seq/dos_timing.h"
#include "dos/core/surface/dos_surface.h"
#include "dos/draw/dos_ega.h"
#include "dos/draw/dos_page_picture.h"
#include "dos/draw/dos_pixels.h"
#include "dos/draw/dos_primitives.h"
#include "dos/core/dos_random.h"
#include "dos/play/dos_birth_parts.h"
#include "formats/dos/dosfmt_data.h"
#include "formats/dos/dosfmt_pc98.h"

namespace {

// Runs the story as a resumable step machine: a call copies the step area out of the player,
// continues at the point kept in step_number, normally sets the next wait, and copies the area
// back. A tick plays an animation step and, once the due time has passed, leads to the next line,
// which becomes either drawn text or a fade out, a new picture and a fade in. The scheduler sleeps
// until the earlier of the next animation step and the next event. Pages 0 and 1 take turns on
// screen, while page 2 keeps the picture without sprites and the saved text strip. A last fade
// then sets up the play screen.
constexpr int32_t kBpcProblem = 22;
constexpr int32_t kBpcSchedulerTicks = 8;
constexpr int32_t kBpcRecordBytes = 40;
constexpr int32_t kBpcFadeSteps = 16;

// Values of step_number: the place where bpc_run picks up again once a wait has ended, so it must
// be set together with the wait. kBpcOver marks the finished routine and has no case of its own
// there.
enum : uint16_t {
  kBpcStart = 0,
  kBpcOver = 10,
  kBpcWaitDue = 11,
  kBpcBlink = 12,
  kBpcNextLine = 13,
  kBpcTextOrPicture = 14,
  kBpcFadeOut = 15,
  kBpcFadeIn = 16,
  kBpcStoryEnd = 17,
  kBpcClosingFade = 18,
};

// The animation words the steps read.
enum : int32_t {
  // Words 0 and 1 serve twice: in picture 1 they are the sprite's position, in picture 5 the
  // random step of sprite B. The later use overwrites the earlier one, which works because
  // next_picture only counts up after bpc_prepare has filled the words.
  kBpcDx = 0,
  kBpcDy = 1,
  kBpcMode = 4,
  kBpcCx = 5,
  kBpcCy = 6,
  kBpcCFrame = 7,
  kBpcBx = 8,
  kBpcBy = 9,
  kBpcBFrame = 10,
  kBpcAx = 11,
  kBpcAy = 12,
  kBpcAFrame = 13,
  kBpcEx = 14,
  kBpcEy = 15,
  kBpcDxPos = 16,
  kBpcDyPos = 17,
  kBpcRestoreDone = 20,
  kBpcTune4 = 21,
};

// Ticks between the story's events, one entry an event; an event's tick is 16 x their running sum.
constexpr uint8_t kBpcSchedule[53] = {0,  12, 9,  18, 9,  9,  12, 6,  15, 12, 15, 9,  15, 6,  9,  12, 12, 18,
                                      18, 12, 6,  6,  6,  6,  12, 12, 12, 12, 12, 12, 12, 12, 12, 15, 12, 9,
                                      12, 12, 18, 18, 18, 18, 12, 12, 12, 12, 12, 12, 20, 18, 12, 10, 12};

// Stands in when the player has no data. Its world_ready stays 0, so a story run with it does not
// reach the closing part by itself.
DosBirthData g_bpc_builtin{};

// The working set of one call. x is a copy of the player's step area, so changes made here reach
// the player only when dos_birth_step_pc98 copies it back.
struct BpcRun {
  DosSequencePlayer* p;
  DosEngine* e;
  DosScreen* s;
  DosBirthData* d;
  DosBirthPc98Area x;
};

DosBirthArea& bpc_a(BpcRun& r) { return r.x.base; }
int32_t bpc_frame(const BpcRun& r) { return static_cast<int32_t>(r.p->frame); }
// Works out the page index from the port's surface pointer; a surface outside the page array
// counts as page 0.
int32_t bpc_port_page(const BpcRun& r) {
  const std::ptrdiff_t n = r.s->port->surface - r.s->pages;
  return n >= 0 && n < kDosPages ? static_cast<int32_t>(n) : 0;
}
void bpc_aim(BpcRun& r, int32_t page) { r.s->port->surface = &r.s->pages[page]; }
DosPort* bpc_page2(BpcRun& r) { return &r.s->ports[2]; }
void bpc_kind(BpcRun& r, int32_t kind, int32_t value, int32_t length) {
  dos_birth_set_kind(r.p, &bpc_a(r), kind, value, length);
}

// For example n = 2 gives 16 x (0 + 12 + 9) = 336. Outside the table the result is -1, which loses
// against any stay of 0 or more in bpc_due_time.
int32_t bpc_schedule_tick(int32_t n) {
  if (n < 0 || n > 52) return -1;
  int32_t sum = 0;
  for (int32_t k = 0; k <= n; ++k) sum += kBpcSchedule[k];
  return 16 * sum;
}

int32_t bpc_random_bit(BpcRun& r) { return dos_random_raw(r.e, &r.x.random_state) & 1; }

void bpc_sprite(BpcRun& r, int32_t page, int32_t frame, int32_t x, int32_t y) {
  dos_surface_draw_sprite(&r.s->pages[page], &r.x.sprite_sheet, frame, x, y);
}

// Flips to the page not shown by the current port and puts the text strip on it, from the current
// port's strip or from page 2's saved one; the port copy aimed at the new page is returned.
DosPort bpc_flip_with_strip(BpcRun& r, bool from_page2) {
  // The screen's own port is left alone here: callers draw through the returned copy, show the
  // page and then aim the port at it. Until that last step bpc_port_page still names the old page.
  r.x.draw_page = bpc_port_page(r) == 0 ? 1 : 0;
  DosPort to = *r.s->port;
  to.surface = &r.s->pages[r.x.draw_page];
  // Page 2 holds the last drawn text at rows 191 to 199, because its rows 160 to 168 must keep the
  // picture's bare strip for erasing text.
  if (from_page2)
    dos_blit(r.e, bpc_page2(r), 0, 191, 320, 9, &to, 0, 160);
  else
    dos_blit(r.e, r.s->port, 0, 160, 320, 9, &to, 0, 160);
  return to;
}

void bpc_show_draw_page(BpcRun& r) { dos_screen_show_page(r.s, r.x.draw_page); }

// Picture 5. Sprite B wanders by random bits, A only changes frames, and C slides down and to the
// left. Sprite positions count on the double-size grid and blits in half units, so the restored
// box at 125,30 starts at 250,60 for the sprites.
void bpc_three_sprites(BpcRun& r) {
  int16_t* w = r.x.anim_words;
  DosPort to = bpc_flip_with_strip(r, true);
  const int32_t page = r.x.draw_page;
  // The frames are advanced after drawing, so the wrap is made here, before use: B runs through 2
  // to 6 and A through 7 to 9.
  if (w[kBpcBFrame] > 6) w[kBpcBFrame] = 2;
  if (w[kBpcAFrame] > 9) w[kBpcAFrame] = 7;
  dos_blit(r.e, bpc_page2(r), 125, 30, 100, 100, &to, 125, 30);
  bpc_sprite(r, page, w[kBpcAFrame], w[kBpcAx], w[kBpcAy]);
  bpc_sprite(r, page, w[kBpcBFrame], w[kBpcBx], w[kBpcBy]);
  w[kBpcDx] = static_cast<int16_t>(bpc_random_bit(r));
  w[kBpcDy] = static_cast<int16_t>(bpc_random_bit(r));
  // B's row decides its direction. It sinks from 60, going left above 90, right from 90 to 120 and
  // left again below that. At 160 the mode becomes nonzero and stays so: from then on B goes
  // right, rises while below 120 and sinks again at 120 or above, so it hovers there until x
  // reaches 350 and it stops.
  const int32_t by = w[kBpcBy];
  if (by < 90 || (by > 120 && by < 160)) w[kBpcDx] = static_cast<int16_t>(-w[kBpcDx]);
  if (by >= 160 || w[kBpcMode] != 0) {
    w[kBpcDy] = static_cast<int16_t>(-w[kBpcDy]);
    w[kBpcDx] = static_cast<int16_t>(bpc_random_bit(r));
    w[kBpcMode] = by > 120 ? 1 : 2;
    if (by <= 120) w[kBpcDy] = static_cast<int16_t>(bpc_random_bit(r));
    if (w[kBpcBx] >= 350) w[kBpcDx] = w[kBpcDy] = 0;
  }
  // Brings C to rest: a move to x 249 is undone here before the next drawing, both the column and
  // the row, so that C keeps flickering between its two frames at x 250.
  if (w[kBpcCx] < 250) {
    w[kBpcCy] -= 1;
    w[kBpcCx] = 250;
  }
  w[kBpcCFrame] ^= 1;
  bpc_sprite(r, page, w[kBpcCFrame], w[kBpcCx], w[kBpcCy]);
  bpc_show_draw_page(r);
  if (w[kBpcCFrame] == 0) {
    w[kBpcCx] -= 1;
    w[kBpcCy] += 1;
  }
  // B moves and both frame counters advance on every third step only, while C moves on every
  // second one, when its frame is 0.
  if (++r.x.anim_steps == 3) {
    w[kBpcBx] += w[kBpcDx];
    w[kBpcBy] += w[kBpcDy];
    w[kBpcBFrame] += 1;
    w[kBpcAFrame] += 1;
    r.x.anim_steps = 0;
  }
  bpc_aim(r, page);
}

// Picture 8. Sprite 0 goes diagonally down and left from 360,140 until x is 180; sprite 1 goes
// right from 130,180 until x is 350, sinking one row for every three columns. Moves are made after
// the page is shown, so they appear with the next step.
void bpc_two_sprites(BpcRun& r) {
  int16_t* w = r.x.anim_words;
  DosPort to = bpc_flip_with_strip(r, true);
  const int32_t page = r.x.draw_page;
  dos_blit(r.e, bpc_page2(r), 65, 70, 150, 80, &to, 65, 70);
  bpc_sprite(r, page, 0, w[kBpcDxPos], w[kBpcDyPos]);
  bpc_sprite(r, page, 1, w[kBpcEx], w[kBpcEy]);
  bpc_show_draw_page(r);
  if (r.x.anim_steps >= 3) {
    w[kBpcEy] += 1;
    r.x.anim_steps = 0;
  }
  if (w[kBpcDxPos] > 180) {
    w[kBpcDxPos] -= 1;
    w[kBpcDyPos] += 1;
  }
  if (w[kBpcEx] < 350) {
    w[kBpcEx] += 1;
    r.x.anim_steps += 1;
  }
  bpc_aim(r, page);
}

// One step of the shown picture's animation, at most one a frame and only once its delay passed.
void bpc_animate(BpcRun& r) {
  const uint16_t t = static_cast<uint16_t>(dos_seq_elapsed(r.p));
  if (r.x.anim_index > 19) r.x.anim_index = 0;
  if (r.x.anim_frame == bpc_frame(r)) return;
  const uint16_t delay = static_cast<uint16_t>(static_cast<int16_t>(r.x.anim_delays[r.x.anim_index]));
  // The difference is taken in 16 bits so that it survives a wrap of the tick count: now 5 and
  // last 65530 give 11.
  if (static_cast<uint16_t>(t - r.x.anim_tick) < delay) return;
  r.x.anim_tick = t;
  r.x.anim_frame = bpc_frame(r);
  int16_t* w = r.x.anim_words;
  const int32_t f = r.x.anim_frames[r.x.anim_index];
  const int32_t page = bpc_port_page(r);
  // next_picture is already one past the picture on screen, so case 2 animates picture 1.
  switch (bpc_a(r).next_picture) {
    case 2: {
      // The tune is started once, at the picture's first animation step; the word then stays
      // nonzero.
      if (w[kBpcTune4] == 0) {
        dos_seq_tune(r.p, 4, "OVL09:1D76");
        w[kBpcTune4] += 1;
        bpc_a(r).mark = bpc_frame(r);
      }
      DosPort to = bpc_flip_with_strip(r, false);
      dos_blit(r.e, bpc_page2(r), 206, 100, 114, 60, &to, 206, 100);
      bpc_sprite(r, r.x.draw_page, 1, w[kBpcDx], w[kBpcDy]);
      r.x.anim_steps += 1;
      bpc_show_draw_page(r);
      bpc_aim(r, r.x.draw_page);
      break;
    }
    case 3:
      // Drawn straight onto the page on screen, without a flip, as in the other cases that call
      // bpc_sprite with page.
      if (f >= 0 && f <= 5) bpc_sprite(r, page, f, 278, 119);
      break;
    case 4: {
      bool drawn = true;
      if (f < 3)
        bpc_sprite(r, page, f, 321, 99);
      else if (f <= 5)
        bpc_sprite(r, page, f, 300, 94);
      else if (f <= 13 && w[kBpcRestoreDone] != 1)
        bpc_sprite(r, page, f, 350, 115);
      else
        drawn = false;
      if (drawn) {
        // At these two places in the record the 25 by 25 patch is put back from page 2. After
        // entry 18 frames 6 to 13 are no longer drawn, though the record keeps looping.
        if (r.x.anim_index == 8 || r.x.anim_index == 15)
          dos_blit(r.e, bpc_page2(r), 150, 45, 25, 25, r.s->port, 150, 45);
        if (r.x.anim_index == 18) w[kBpcRestoreDone] = 1;
      }
      break;
    }
    case 5:
      if (f >= 0 && f <= 2) bpc_sprite(r, page, f, 274, 93);
      break;
    case 6: bpc_three_sprites(r); break;
    case 7:
      bpc_flip_with_strip(r, true);
      bpc_show_draw_page(r);
      bpc_aim(r, r.x.draw_page);
      break;
    case 8:
      if (f >= 0 && f <= 2) bpc_sprite(r, page, f, 383, 64);
      break;
    case 9: bpc_two_sprites(r); break;
    default: break;
  }
  r.x.anim_index += 1;
  // A delay of -1 ends a short record, so the index goes back to the start before that entry could
  // be used as a delay.
  if (r.x.anim_index >= 20 || r.x.anim_delays[r.x.anim_index] == -1) r.x.anim_index = 0;
  dos_seq_report(r.p, "anim", "OVL09:1D1E", bpc_a(r).next_picture - 1);
}

// The frame of the next animation step, -1 none.
int64_t bpc_next_anim_frame(BpcRun& r) {
  const int64_t now = r.p->frame;
  // If a step was already played in this frame, the next one can come in the following frame at
  // the earliest.
  const int64_t base = r.x.anim_frame != -1 && r.x.anim_frame >= now ? int64_t{r.x.anim_frame} + 1 : now;
  const int32_t c = bpc_a(r).next_picture - 2;
  if (c < 0 || c > 7) return -1;
  const int32_t idx = r.x.anim_index > 19 ? 0 : r.x.anim_index;
  const int32_t delay = r.x.anim_delays[idx];
  // Without a tune mark there is no tick count to wait on, so only a delay of 0 can be met.
  if (r.p->tune_mark == -1) return delay == 0 ? base : -1;
  const int64_t mark = static_cast<uint32_t>(r.p->tune_mark);
  const int32_t e = base < mark ? 0 : static_cast<int32_t>(dos_unstretch(r.e, static_cast<uint32_t>(base - mark)));
  const uint16_t diff = static_cast<uint16_t>(e - static_cast<int32_t>(r.x.anim_tick));
  if (diff >= static_cast<uint16_t>(static_cast<int16_t>(delay))) return base;
  // The target tick is counted from the tune mark. With 100 ticks elapsed, the last step at 95 and
  // a delay of 12, the difference is 5 and the target 12 - 5 + 100 = 107, which is 95 + 12.
  const uint32_t due = dos_due_after_ticks(r.e, static_cast<uint32_t>(base), static_cast<uint32_t>(mark),
                                           delay - diff + e);
  return due == kDosNever ? -1 : int64_t{due};
}

// Makes one of the 16 palette steps and waits one frame, coming back to the given step number.
// Returns 0 without a wait once all 16 are done, which tells bpc_run to go on to what follows the
// fade.
int32_t bpc_fade_step(BpcRun& r, uint16_t step, const char* place) {
  if (r.x.fade_steps >= kBpcFadeSteps) return 0;
  dos_pc98_palette_step(r.x.current_palette, r.x.fade_work, r.x.target_palette, r.x.fade_direction);
  dos_pc98_palette_from16b(r.e, &r.s->palette, r.x.current_palette);
  r.x.fade_steps += 1;
  dos_seq_report(r.p, r.x.fade_direction == 1 ? "fade_out" : "fade_in", place, r.x.fade_steps);
  r.p->step_number = step;
  dos_seq_wait(r.p, 1, place);
  return 1;
}

// A fade toward black from the target colours (out), or from black toward them.
void bpc_fade_begin(BpcRun& r, int32_t out) {
  dos_copy_palette16(r.x.current_palette, r.x.fade_work, r.x.target_palette, out);
  r.x.fade_direction = out;
  r.x.fade_steps = 0;
}

// Resets the whole step area. The target palette is taken from the screen as it stands, so the
// fade before picture 1 starts from the colours then showing.
void bpc_prepare(BpcRun& r) {
  r.x = DosBirthPc98Area{};
  DosBirthArea& a = bpc_a(r);
  a.next_picture = 1;
  a.next_line = -1;
  a.text_source = -1;
  a.mark = bpc_frame(r);
  a.waiting = 1;
  a.story_end_frame = a.setup_frame = -1;
  r.x.anim_frame = -1;
  static constexpr int16_t kStart[22] = {412, 276, 0, 0, 0, 348, 80, 0, 305, 60, 2,
                                         273, 72,  7, 130, 180, 360, 140, 0, 0, 0, 0};
  // The start positions match those at which bpc_show_picture first draws the sprites; changing
  // one set alone would make them jump.
  std::memcpy(r.x.anim_words, kStart, sizeof kStart);
  dos_palette_to_pc98(&r.s->palette, r.x.target_palette);
  r.x.random_state = 1;
  bpc_kind(r, kDosBirthPre, 0, 0);
  dos_seq_tune(r.p, 1, "OVL09:0027");
  if (r.d->map_backdrop) {
    const Pc98Picture* map = dos_pc98_picture("MAP.PIC");
    if (map != nullptr) dos_page_show_picture_raw(r.e, r.s, 2, map, 1, 0);
  }
  dos_seq_report(r.p, "prepare", "OVL09:0010", r.d->map_backdrop);
}

// Entered from the scheduler, where the fade starts from the last picture's palette, or directly
// by player 3, which takes the screen's own palette first.
int32_t bpc_post(BpcRun& r) {
  bpc_a(r).post = 1;
  dos_seq_tune(r.p, 1, "OVL09:0573");
  dos_seq_report(r.p, "post", "OVL09:056F", 0);
  bpc_fade_begin(r, 1);
  bpc_fade_step(r, kBpcClosingFade, "OVL09:0583");
  bpc_kind(r, kDosBirthPostFade, 0, kBpcFadeSteps);
  return 1;
}

// Runs after the closing fade has finished, so the clearing happens on a black screen. The flips
// may have left the port on page 1, hence it is aimed at page 0 again before that page is shown.
int32_t bpc_post_clear(BpcRun& r) {
  DosScreen* s = r.s;
  dos_page_fill(s, 0, 0);
  s->port->font = 1;
  bpc_aim(r, 0);
  dos_screen_show_page(s, 0);
  dos_seq_report(r.p, "post_clear", "OVL09:058F", 0);
  uint8_t registers[kDosEgaAttributes];
  if (dos_read_ega_table(registers) != 0) dos_data_count(kDosCountTable);
  dos_ega_palette(r.e, &s->palette, registers);
  s->textured = 1;
  dos_seq_cycle_setup(r.p, 1, 15, 96, 103, "R:1DC4:05ED");
  dos_seq_cycle_setup(r.p, 2, 15, 104, 111, "R:1DC4:0605");
  dos_seq_cycle_setup(r.p, 3, 15, 112, 127, "R:1DC4:061D");
  dos_seq_report(r.p, "pointer", "R:01A8:0875", 0);
  r.p->step_number = kBpcOver;
  bpc_a(r).setup_frame = bpc_frame(r);
  bpc_kind(r, kDosBirthSetup, 0, 0);
  dos_seq_report(r.p, "setup", "R:01A8:087C", 0);
  return 0;
}

int32_t bpc_due_time(BpcRun& r) {
  DosBirthArea& a = bpc_a(r);
  char text[256];
  // Only a line of text that is longer than 19 characters gets the extra unit.
  if (a.text_source >= 0 && dos_birth_current_text(r.p, a, text) > 19) a.due += 1;
  // A unit is 45 ticks: a short line stays 90, a long one 135, and a picture adds nothing. The
  // schedule can only push this later: for a long first line with elapsed 0, max(135, 16 x 12)
  // gives 192.
  const int32_t stay = static_cast<int16_t>(a.due * 45 + a.elapsed);
  a.due = std::min(std::max(stay, bpc_schedule_tick(a.lines_shown)), 32767);
  dos_seq_report(r.p, "due", "OVL09:1C10", a.due);
  if (a.state != 2) a.waiting = 1;
  return 0;
}

int32_t bpc_story_end(BpcRun& r) {
  DosBirthArea& a = bpc_a(r);
  a.story_end_frame = bpc_frame(r);
  a.next_line = -1;
  a.state = 2;
  dos_seq_report(r.p, "story_end", "OVL09:1D00", a.line_status);
  // Lets the scheduler's loop run, which is where world_ready is looked at.
  a.waiting = 0;
  return 0;
}

int32_t bpc_next_line(BpcRun& r) {
  DosBirthArea& a = bpc_a(r);
  int32_t value = 0;
  if (a.next_line < 0 || static_cast<uint32_t>(a.next_line) >= dos_data_text_lines(kDosBirthStoryFile)) {
    a.line_status = -1;
  } else {
    a.text_source = a.next_line;
    a.next_line += 1;
    a.line_status = 1;
    value = a.next_line;
  }
  dos_seq_report(r.p, "line", "OVL09:1966", value);
  // Reached again after the story has ended, since next_line is then -1. The wait and the story
  // end thus repeat until the world is ready or the building stage takes over.
  if (a.line_status == -1) {
    r.p->step_number = kBpcStoryEnd;
    dos_seq_wait(r.p, 119, "OVL09:1CE0");
    return 1;
  }
  // Once the world is ready, pending steps cut the story short: the line just taken is not shown
  // and the scheduler goes on to the closing part.
  if (dos_seq_has_steps(r.p) && r.d->world_ready) {
    dos_seq_report(r.p, "skip", "OVL09:1979", 0);
    return bpc_story_end(r);
  }
  if (a.next_picture > 1) {
    // Erases the old text with the picture's own strip from page 2. Before the first picture page
    // 2 does not hold one yet, hence the test.
    dos_blit(r.e, bpc_page2(r), 0, 160, 320, 9, r.s->port, 0, 160);
    dos_seq_report(r.p, "strip", "OVL09:19B1", 0);
    if (a.kind == kDosBirthText) bpc_kind(r, kDosBirthClear, a.kind_value, 0);
  }
  a.mark = bpc_frame(r);
  r.p->step_number = kBpcTextOrPicture;
  dos_seq_wait(r.p, 9, "OVL09:19BD");
  return 1;
}

// 1 when it set a wait.
int32_t bpc_tick(BpcRun& r) {
  DosBirthArea& a = bpc_a(r);
  a.building_shown = 0;
  // After the story's end pending steps lead to the building stage instead of the animation.
  if (a.state >= 2 && dos_seq_has_steps(r.p)) {
    static const DosBirthBuildingPlaces kPlaces = {"OVL09:1858", "OVL09:1879", "OVL09:18AB"};
    dos_birth_building_stage(r.p, &a, kPlaces, 1);
    return 0;
  }
  if (a.state == 0) {
    a.next_line = 0;
    a.due = 0;
    a.state = 1;
    a.elapsed = 0;
    a.text_source = -1;
    r.s->port->font = 7;
    a.lines_shown = 0;
    dos_seq_report(r.p, "open", "OVL09:18B6", 0);
  }
  bpc_animate(r);
  // The clock counts only from the first shown line. Until then elapsed and due are both 0, so the
  // opening lines and pictures follow one another without a scheduled pause.
  if (a.lines_shown != 0) a.elapsed = static_cast<int16_t>(dos_seq_elapsed(r.p));
  if (a.elapsed < a.due) {
    a.waiting = 1;
    return 0;
  }
  dos_seq_report(r.p, "event", "OVL09:1940", a.lines_shown);
  if (a.state == 2 || a.lines_shown >= 40) return bpc_next_line(r);
  r.p->step_number = kBpcNextLine;
  dos_seq_wait(r.p, 4, "OVL09:1952");
  return 1;
}

int32_t bpc_scheduler(BpcRun& r) {
  DosBirthArea& a = bpc_a(r);
  // Runs until something sets waiting or a wait has been made. The bound of 8 turns ends a loop
  // that makes no progress; that case is counted as a problem below.
  for (int32_t i = 0; i < kBpcSchedulerTicks && a.waiting == 0; ++i) {
    if (r.d->world_ready) {
      dos_seq_report(r.p, "birth_end", "OVL09:056D", a.state);
      return bpc_post(r);
    }
    if (a.building_shown && dos_seq_has_steps(r.p)) {
      r.p->step_number = kBpcBlink;
      const int32_t d = static_cast<int16_t>(bpc_frame(r) - a.mark);
      int32_t j = 1;
      while (j < 120 && (d + j) / 60 == d / 60) ++j;
      dos_seq_wait_until(r.p, r.p->frame + static_cast<uint32_t>(j), "OVL09:1848");
      dos_seq_mark_key_wait(r.p);
      return 1;
    }
    if (bpc_tick(r)) return 1;
  }
  if (a.waiting == 0) {
    dos_data_count(kBpcProblem);
    return 0;
  }
  // While an event is awaited, the earlier of the next animation step and the due tick wakes the
  // player; a result of -1 means there is none.
  int64_t next = bpc_next_anim_frame(r);
  int64_t due = -1;
  if (a.lines_shown != 0) {
    const uint32_t at = dos_due_after_ticks(r.e, r.p->frame, static_cast<uint32_t>(r.p->tune_mark), a.due);
    due = at == kDosNever ? -1 : int64_t{at};
  } else if (a.elapsed >= a.due) {
    due = r.p->frame;
  }
  if (due != -1 && (next == -1 || due < next)) next = due;
  r.p->step_number = kBpcWaitDue;
  // After the story a key must also end the wait, since it is what brings on the building stage.
  if (a.state >= 2 && !dos_seq_has_steps(r.p))
    dos_seq_wait_frame_key(r.p, next == -1 ? kDosNever : static_cast<uint32_t>(next), "OVL09:1934");
  else if (next == -1)
    dos_seq_hold(r.p, "OVL09:1934");
  else
    dos_seq_wait_until(r.p, static_cast<uint32_t>(next), "OVL09:1934");
  return 1;
}

// Called when the fade out is done. The picture is drawn on the page not on screen and copied to
// page 2 and then to the other page, with the port aimed at the source or target of each copy in
// turn.
int32_t bpc_show_picture(BpcRun& r) {
  DosScreen* s = r.s;
  DosBirthArea& a = bpc_a(r);
  char name[] = "BIRTH?.PIC";
  if (a.picture >= 0 && a.picture <= 9) name[5] = static_cast<char>('0' + a.picture);
  const int32_t back = bpc_port_page(r);
  const int32_t page = back == 0 ? 1 : 0;
  bpc_aim(r, page);
  const Pc98Picture* picture = dos_pc98_picture(name);
  if (picture != nullptr) {
    dos_page_show_picture_raw(r.e, s, page, picture, 1, 0);
    for (int32_t k = 0; k < kDosPc98Levels; ++k) r.x.target_palette[k] = picture->palette[k] & 0x0F;
  }
  // Pages 0, 1 and 2 all hold the picture, for the flips and the strip copies that follow.
  dos_blit(r.e, s->port, 0, 0, 320, 200, bpc_page2(r), 0, 0);
  bpc_aim(r, back);
  dos_blit(r.e, bpc_page2(r), 0, 0, 320, 200, s->port, 0, 0);
  bpc_aim(r, page);
  // Offset 7 is the start of the extension, so BIRTH3.PIC becomes BIRTH3.SPC, the sprite sheet of
  // the same picture. The old sheet is dropped first, so a missing file leaves an empty one.
  std::memcpy(name + 7, "SPC", 3);
  r.x.sprite_sheet = DosSpriteSheet{};
  uint32_t size = 0;
  const uint8_t* sheet = dos_pc98_file(name, &size);
  if (sheet != nullptr && dos_pc98_sheet_parse(sheet, size, &r.x.sprite_sheet) != 0) {
    r.x.sprite_sheet = DosSpriteSheet{};
    dos_data_count(kDosCountFile);
  }
  // The sprites go on after the copies, so page 2 stays free of them and can restore the
  // background under a moving sprite.
  switch (a.next_picture) {
    case 2: bpc_sprite(r, page, 1, 412, 276); break;
    case 6:
      bpc_sprite(r, page, 7, 273, 72);
      bpc_sprite(r, page, 0, 348, 80);
      bpc_sprite(r, page, 2, 305, 60);
      break;
    case 9:
      bpc_sprite(r, page, 0, 360, 140);
      bpc_sprite(r, page, 1, 130, 180);
      break;
    default: break;
  }
  dos_screen_show_page(s, page);
  a.picture_shown = 1;
  dos_seq_report(r.p, "show_picture", "OVL09:1BC5", a.picture);
  bpc_fade_begin(r, 0);
  bpc_fade_step(r, kBpcFadeIn, "OVL09:1BD4");
  bpc_kind(r, kDosBirthFadeIn, a.picture, kBpcFadeSteps);
  return 1;
}

// A text of up to 3 characters counts as empty and brings the next picture; a longer one is drawn.
int32_t bpc_text_or_picture(BpcRun& r) {
  DosBirthArea& a = bpc_a(r);
  a.due = 0;
  char text[256];
  if (dos_birth_current_text(r.p, a, text) > 3) {
    // Three passes a half row apart: a shadow in 14 under the text in 15.
    static constexpr int32_t kPasses[3][2] = {{321, 14}, {319, 15}, {318, 15}};
    for (const auto& pass : kPasses)
      dos_draw_text_centred_box(r.e, r.s->port, text, 320, pass[0], static_cast<uint16_t>(pass[1]));
    bpc_kind(r, kDosBirthText, a.lines_shown + 1, 0);
    a.due += 2;
    // Saves the finished strip on page 2, from where later page flips take it.
    dos_blit(r.e, r.s->port, 0, 160, 320, 9, bpc_page2(r), 0, 191);
    a.lines_shown += 1;
    dos_seq_report(r.p, "text_line", "OVL09:19EC", a.lines_shown);
    return bpc_due_time(r);
  }
  const int32_t p = a.next_picture;
  r.x.anim_tick = 0;
  r.x.anim_index = r.x.anim_steps = 0;
  // With the record cleared, a missing or short file leaves delays and frames of 0 instead of the
  // previous picture's.
  std::memset(r.x.anim_delays, 0, sizeof r.x.anim_delays);
  std::memset(r.x.anim_frames, 0, sizeof r.x.anim_frames);
  uint32_t size = 0;
  const uint8_t* records = dos_pc98_file("SPDATA.DAT", &size);
  // Record p takes 40 bytes from 40 x p, 20 delays and then 20 frames, so picture 1 needs a file
  // of at least 80 bytes.
  if (records != nullptr && p >= 0 && int64_t{size} >= int64_t{kBpcRecordBytes} * p + kBpcRecordBytes) {
    std::memcpy(r.x.anim_delays, records + kBpcRecordBytes * p, 20);
    std::memcpy(r.x.anim_frames, records + kBpcRecordBytes * p + 20, 20);
  } else if (records != nullptr) {
    dos_data_count(kDosCountFile);
  }
  a.next_picture = p + 1;
  a.picture = p;
  dos_seq_report(r.p, "picture", "OVL09:1A56", p);
  bpc_fade_begin(r, 1);
  bpc_fade_step(r, kBpcFadeOut, "OVL09:1AD7");
  // Before picture 1 no story picture is on screen, so that fade is not reported as a kind.
  if (p >= 2) bpc_kind(r, kDosBirthFadeOut, p, kBpcFadeSteps);
  return 1;
}

int32_t bpc_run(BpcRun& r) {
  switch (r.p->step_number) {
    case kBpcStart:
      // Player 3 plays the closing part alone, so it sets up just what the fade and the queries
      // need.
      if (r.p->id == 3) {
        r.x = DosBirthPc98Area{};
        bpc_a(r).story_end_frame = bpc_a(r).setup_frame = -1;
        r.x.anim_frame = -1;
        dos_palette_to_pc98(&r.s->palette, r.x.target_palette);
        dos_seq_report(r.p, "birth_end", "OVL09:056D", 0);
        return bpc_post(r);
      }
      bpc_prepare(r);
      return bpc_tick(r) ? 1 : bpc_scheduler(r);
    case kBpcWaitDue:
    case kBpcBlink: return bpc_tick(r) ? 1 : bpc_scheduler(r);
    case kBpcNextLine: return bpc_next_line(r) ? 1 : bpc_scheduler(r);
    case kBpcTextOrPicture: return bpc_text_or_picture(r) ? 1 : bpc_scheduler(r);
    case kBpcFadeOut: return bpc_fade_step(r, kBpcFadeOut, "OVL09:1AD7") ? 1 : bpc_show_picture(r);
    case kBpcFadeIn:
      if (bpc_fade_step(r, kBpcFadeIn, "OVL09:1BD4")) return 1;
      bpc_kind(r, kDosBirthPic, bpc_a(r).picture, 0);
      bpc_due_time(r);
      return bpc_scheduler(r);
    case kBpcStoryEnd:
      bpc_story_end(r);
      return bpc_scheduler(r);
    case kBpcClosingFade: return bpc_fade_step(r, kBpcClosingFade, "OVL09:0583") ? 1 : bpc_post_clear(r);
    default: dos_data_count(kBpcProblem); return 0;
  }
}

}  // namespace

int32_t dos_birth_step_pc98(DosSequencePlayer* p, int32_t) {
  // The area is copied byte by byte into the player's step variables, so it has to fit there;
  // adding a field can break this.
  static_assert(sizeof(DosBirthPc98Area) <= kDosSeqStepVariables);
  if (p->screen == nullptr) {
    dos_data_count(kBpcProblem);
    return 0;
  }
  BpcRun r{p, p->engine, p->screen, static_cast<DosBirthData*>(p->data), {}};
  if (r.d == nullptr) r.d = &g_bpc_builtin;
  std::memcpy(&r.x, p->step_variables, sizeof r.x);
  const int32_t result = bpc_run(r);
  std::memcpy(p->step_variables, &r.x, sizeof r.x);
  return result;
}
