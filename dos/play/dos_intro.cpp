// The intro's shared parts and its DOS variant: the first picture slides in from the right under
// the credit band, the second follows it, then the logo is uncovered four columns a frame and
// dissolved onto a black page. On a 16-colour screen the scrolls draw into pages 3 and 0 in turn.
#include "dos/play/dos_intro.h"

#include <algorithm>
#include <cstring>

#include "dos/core/draw/dos_text_layer.h"
#include "dos/core/seq/dos_seq.h"
#include "dos/core/surface/dos_surface.h"
#include "dos/draw/dos_ega.h"
#include "dos/draw/dos_page_picture.h"
#include "dos/draw/dos_primitives.h"
#include "dos/play/dos_intro_parts.h"
#include "formats/dos/dosfmt_data.h"

namespace {

// Plays the intro as a step machine on a sequence player: a step draws one frame, sets the step to
// run next and asks for a wait, or returns 0 at the end. Progress is kept in a DosIntroArea,
// copied out of the player's step variables before a step and back after it; the logo's pixels are
// kept apart in DosIntroData. Control runs from the preparation through two scrolls to the
// preselection, then through the logo strips, or past them after a key, to the dissolve and the
// title. The functions after the namespace start the player, answer questions about it and tidy
// the pages at the end.
constexpr int32_t kIntroProblem = 22;
constexpr int32_t kIntroCreditsFile = 152;
constexpr int32_t kIntroLogoPicture = 86;
constexpr int32_t kIntroBirth0Picture = 12;
constexpr int32_t kIntroBirth1Picture = 13;

// Steps of the DOS variant.
enum : uint16_t {
  // step_number holds the step the next call will run, so a repeating step sets its own number.
  // The order counts: dos_intro_stage takes everything up to kIntroScrollB as scrolling.
  kIntroPrepare = 0,
  kIntroScrollA = 1,
  kIntroScrollB = 2,
  kIntroLogo = 3,
  kIntroStrip = 4,
  kIntroAfterLogo = 5,
  kIntroShowTitle = 6,
  kIntroOver = 7,
};

// Column, kind and report place. Kind 0 brings the next credit line, 1 clears the line, 2 sets the
// font and then brings a line. Keep the columns even: intro_catch_up can leave out odd ones, and
// an event on a column that is left out is lost.
const DosIntroCreditEvent kIntroTableA[] = {
    {10, 2, "O2:0522"},  {50, 1, "O2:053C"},  {70, 0, "O2:0547"},  {120, 0, "O2:0558"}, {160, 1, "O2:0569"},
    {170, 0, "O2:0575"}, {190, 0, "O2:0587"}, {210, 0, "O2:0599"}, {230, 0, "O2:05AB"}, {250, 0, "O2:05BD"},
    {270, 0, "O2:05CF"}, {290, 0, "O2:05E1"}, {310, 0, "O2:05F3"},
};
const DosIntroCreditEvent kIntroTableB[] = {
    {10, 0, "O2:089F"},  {30, 0, "O2:08B0"},  {50, 1, "O2:08C1"},  {64, 0, "O2:08CC"},  {84, 0, "O2:08DD"},
    {116, 1, "O2:08EE"}, {130, 0, "O2:08F9"}, {150, 0, "O2:090B"}, {170, 0, "O2:091D"}, {190, 0, "O2:092F"},
    {210, 0, "O2:0941"}, {230, 0, "O2:0953"}, {250, 0, "O2:0965"}, {270, 0, "O2:0977"}, {290, 0, "O2:0989"},
    {310, 1, "O2:099B"},
};

// The stand-in work area of a player given none.
DosIntroData g_intro_builtin{};

DosPort* intro_page_port(DosScreen* s, int32_t page) { return &s->ports[page]; }

// Scroll target tick of a column, 16-bit signed as the DOS program computed it.
int32_t intro_target_a(int32_t column) { return static_cast<int16_t>(static_cast<int16_t>(column * 21) / 4); }
// 6720 is 320 times 21, so the second scroll carries on where the first ended: its column 0 gives
// 1680, the same tick as column 320 of the first.
int32_t intro_target_b(int32_t column) { return static_cast<int16_t>(static_cast<int16_t>(column * 21 + 6720) / 4); }

void intro_load(DosIntroRun& r, int32_t page, int32_t picture, int32_t draw) {
  dos_page_load_picture(r.e, r.s, page, dos_data_picture(picture), draw, 1);
}

// Draws nothing while credit_line is negative. The line is copied, cut to 255 bytes, to give it a
// zero byte. Drawing goes through the screen's own port, turned to page 1 for the moment, because
// that is the port whose font the credit events set.
void intro_credit_line(DosIntroRun& r) {
  if (r.a.credit_line < 0) return;
  uint32_t length = 0;
  const uint8_t* line = dos_data_text_line(kIntroCreditsFile, static_cast<uint32_t>(r.a.credit_line), &length);
  char text[256];
  const uint32_t n = line != nullptr ? std::min<uint32_t>(length, 255) : 0;
  if (n > 0) std::memcpy(text, line, n);
  text[n] = 0;
  if (text[0] == 0) return;
  DosPort* port = r.s->port;
  DosSurface* was = port->surface;
  port->surface = &r.s->pages[1];
  const uint8_t* inks = dos_screen_colours(r.s)->credit_inks;
  dos_draw_text_centred(r.e, port, text, 160, 184, inks[0]);
  dos_draw_text_centred(r.e, port, text, 160, 182, inks[1]);
  // Drawn last so that it lies over the copies one row below and one row above it.
  dos_draw_text_centred(r.e, port, text, 160, 183, inks[2]);
  port->surface = was;
}

// Turns the port to the page not drawn last: 3 after 0, and 0 after any other. The frame is built
// there and shown by intro_ega_show.
void intro_ega_page(DosIntroRun& r, const char* place) {
  const int32_t page = dos_intro_port_page(r.s) == 0 ? 3 : 0;
  dos_intro_aim(r.s, page);
  dos_seq_report(r.p, "ega_page", place, page);
}

void intro_ega_show(DosIntroRun& r, const char* place) {
  const int32_t page = dos_intro_port_page(r.s);
  // The pixel goes to page 0 whichever page was drawn, so the port has to be turned back to the
  // drawn page afterwards.
  dos_intro_aim(r.s, 0);
  dos_plot(r.e, r.s->port, 0, 0, 0);
  dos_intro_aim(r.s, page);
  dos_screen_show_page(r.s, page);
  dos_seq_report(r.p, "ega_show", place, page);
}

// Leaves out at most one column a frame, and only an odd one. In the first scroll column 100 is
// due at tick 525; if 526 have passed, the column becomes 101 and the next step draws 102. Even
// columns, which carry the credit events, are always drawn unless a key ends the scroll.
void intro_catch_up(DosIntroRun& r, int32_t (*target)(int32_t), const char* place) {
  if (target(r.a.column) < static_cast<int32_t>(dos_seq_elapsed(r.p)) && r.a.column % 2 == 0) {
    r.a.column += 1;
    dos_seq_report(r.p, "catch_up", place, r.a.column);
  }
}

void intro_prepare(DosIntroRun& r) {
  DosScreen* s = r.s;
  dos_fill_rect(r.e, s->port, 0, 0, 320, 200, 0);
  if (!s->vga) {
    dos_fill_rect(r.e, intro_page_port(s, 3), 0, 0, 320, 200, 0);
    dos_screen_apply_ega_palette(r.e, s);
  }
  intro_load(r, 1, kIntroLogoPicture, 1);
  DosPiece grab{};
  // The logo must be taken off page 1 now, as the next picture is loaded over it.
  dos_surface_grab(&s->pages[1], 0, 64, kDosIntroLogoWidth, kDosIntroLogoHeight, &grab);
  r.d->logo = DosPiece{};
  // The copy takes the full size of logo_pixels, so the grabbed piece must match it exactly.
  // Otherwise the logo stays an empty piece. The grab is freed in both cases.
  if (grab.pixels != nullptr && grab.width == kDosIntroLogoWidth && grab.height == kDosIntroLogoHeight &&
      grab.scale != 2) {
    std::memcpy(r.d->logo_pixels, grab.pixels, sizeof r.d->logo_pixels);
    r.d->logo.width = kDosIntroLogoWidth;
    r.d->logo.height = kDosIntroLogoHeight;
    r.d->logo.pixels = &r.d->logo_pixels[0][0];
  }
  dos_picture_free(&grab);
  intro_load(r, 1, kIntroBirth0Picture, 1);
  dos_blit(r.e, intro_page_port(s, 1), 0, 76, 320, 24, intro_page_port(s, 1), 0, 176);
  intro_load(r, 2, kIntroBirth1Picture, 1);
  dos_blit(r.e, intro_page_port(s, 2), 0, 76, 320, 24, intro_page_port(s, 2), 0, 176);
  intro_load(r, 0, kIntroLogoPicture, 0);
  dos_fill_rect(r.e, s->port, 0, 12, 320, 176, 0);
  dos_seq_report(r.p, "prepare", "O2:01CD", 0);
  dos_seq_cycle_setup(r.p, 1, 14, 146, 152, "O2:02F4");
  if (s->vga)
    for (int32_t n = 1; n <= 3; ++n) dos_seq_cycle_start(r.p, n, "O2:030B");
  r.a.next_credit = 0;
  dos_seq_tune(r.p, 3, "O2:0339");
  r.a.credit_line = -1;
  r.a.preselect = -2;
  r.a.logo_frame = r.a.logo_page_frame = r.a.title_frame = -1;
  r.a.title_reached = 0;
  r.a.column = 0;
}

// 1 when it set a wait, 0 when the first scroll ended.
int32_t intro_scroll_a(DosIntroRun& r) {
  DosScreen* s = r.s;
  // a is the number of picture columns in view and b their left edge: at a = 100, columns 0 to 99
  // land at x 220 to 319.
  const int32_t a = r.a.column, b = 320 - a;
  if (a >= 320) {
    dos_seq_report(r.p, "loop_a_end", "O2:04D9", a);
    // The second scroll starts in the same call and counts its columns from 0 again.
    r.a.column = 0;
    return 0;
  }
  DosPort* one = intro_page_port(s, 1);
  // The credit band is put together out of sight in rows 176 to 199 of page 1. The black part and
  // the picture part together span all 320 columns, which wipes the last frame's credit before the
  // new one is drawn.
  dos_fill_rect(r.e, one, 0, 176, b, 24, 0);
  dos_blit(r.e, one, 0, 64, a, 24, one, b, 176);
  dos_intro_credit_events(r.p, &r.a, kIntroTableA, sizeof kIntroTableA / sizeof kIntroTableA[0],
                          dos_data_text_lines(kIntroCreditsFile), "O2:052C");
  intro_credit_line(r);
  if (!s->vga) intro_ega_page(r, "O2:03C2");
  // The picture appears 12 rows lower than on its page, in three pieces: rows 12 to 75, the
  // finished band at 76 to 99, and 100 to 187.
  dos_blit(r.e, one, 0, 0, a, 64, s->port, b, 12);
  dos_blit(r.e, one, 0, 176, 320, 24, s->port, 0, 76);
  dos_blit(r.e, one, 0, 88, a, 88, s->port, b, 100);
  dos_seq_report(r.p, "column_a", "O2:03D4", a);
  if (!s->vga) intro_ega_show(r, "O2:046E");
  intro_catch_up(r, intro_target_a, "O2:049D");
  r.p->step_number = kIntroScrollA;
  dos_seq_wait_tick(r.p, intro_target_a(r.a.column), "O2:04A0");
  return 1;
}

// Returns 1 with a wait set and 0 at the end, like the first scroll. Page 1 leaves to the left
// while page 2 follows: at a = 100, columns 100 to 319 of page 1 start at x 0, and the first 100
// of page 2 start at x 220.
int32_t intro_scroll_b(DosIntroRun& r) {
  DosScreen* s = r.s;
  const int32_t a = r.a.column, b = 320 - a;
  if (a >= 320) {
    dos_seq_report(r.p, "loop_b_end", "O2:0842", a);
    return 0;
  }
  DosPort* one = intro_page_port(s, 1);
  DosPort* two = intro_page_port(s, 2);
  dos_blit(r.e, one, a, 64, b, 24, one, 0, 176);
  // At column 0 nothing of page 2 is in view yet, so its zero-wide copies are left out.
  if (a != 0) dos_blit(r.e, two, 0, 64, a, 24, one, b, 176);
  dos_intro_credit_events(r.p, &r.a, kIntroTableB, sizeof kIntroTableB / sizeof kIntroTableB[0],
                          dos_data_text_lines(kIntroCreditsFile), "O2:052C");
  intro_credit_line(r);
  if (!s->vga) intro_ega_page(r, "O2:06AD");
  dos_blit(r.e, one, a, 0, b, 64, s->port, 0, 12);
  if (a != 0) dos_blit(r.e, two, 0, 0, a, 64, s->port, b, 12);
  dos_blit(r.e, one, 0, 176, 320, 24, s->port, 0, 76);
  dos_blit(r.e, one, a, 88, b, 88, s->port, 0, 100);
  if (a != 0) dos_blit(r.e, two, 0, 88, a, 88, s->port, b, 100);
  dos_seq_report(r.p, "column_b", "O2:06BF", a);
  if (!s->vga) intro_ega_show(r, "O2:07C8");
  intro_catch_up(r, intro_target_b, "O2:07FA");
  r.p->step_number = kIntroScrollB;
  dos_seq_wait_tick_key(r.p, intro_target_b(r.a.column), "O2:07FD");
  return 1;
}

// Reached after the strips or straight from a scroll. In the second case a 16-colour screen may
// still be drawing into page 3, so the port is brought back to page 0, the page intro_show_title
// will show.
int32_t intro_logo_page(DosIntroRun& r) {
  DosScreen* s = r.s;
  if (s->vga) {
    for (int32_t n = 1; n <= 4; ++n) dos_seq_cycle_stop(r.p, n, "O2:0B40");
  } else {
    dos_intro_aim(s, 0);
    dos_seq_report(r.p, "ega_page", "O2:0B4E", 0);
  }
  r.a.logo_page_frame = static_cast<int32_t>(r.p->frame);
  dos_page_fill(s, 1, 0);
  dos_draw_picture(r.e, intro_page_port(s, 1), 0, 64, &r.d->logo);
  dos_seq_report(r.p, "logo_page", "O2:0B52", 0);
  r.p->step_number = kIntroShowTitle;
  dos_seq_dissolve(r.p, 1, 20, "O2:0B8B");
  dos_seq_skippable(r.p);
  return 1;
}

// Sets -2 when no key has come, -1 for a key that is no choice, and 0 to 3 for N, L, E and C in
// either case. Any key skips the strips and goes straight to the logo page; without one the logo
// follows at tick 3463.
int32_t intro_preselect(DosIntroRun& r) {
  r.a.preselect = -2;
  if (dos_seq_has_steps(r.p)) {
    r.a.preselect = -1;
    switch (dos_seq_getkey(r.p, "O2:09EC")) {
      case 'N': case 'n': r.a.preselect = 0; break;
      case 'L': case 'l': r.a.preselect = 1; break;
      case 'E': case 'e': r.a.preselect = 2; break;
      case 'C': case 'c': r.a.preselect = 3; break;
      default: break;
    }
  }
  dos_seq_report(r.p, "preselect", "O2:09D7", r.a.preselect);
  if (r.a.preselect != -2) return intro_logo_page(r);
  r.p->step_number = kIntroLogo;
  dos_seq_wait_tick(r.p, 3463, "O2:0A19");
  return 1;
}

// Uncovers four columns of rows 64 to 143 from page 1 and waits, so the whole width takes 80
// strips.
int32_t intro_strip(DosIntroRun& r) {
  const int32_t x = r.a.column;
  dos_blit(r.e, intro_page_port(r.s, 1), x, 64, 4, 80, r.s->port, x, 64);
  dos_seq_report(r.p, "strip", "O2:0AD7", x / 4);
  r.p->step_number = kIntroStrip;
  dos_seq_wait(r.p, 1, "O2:0AE3");
  return 1;
}

int32_t intro_logo(DosIntroRun& r) {
  DosScreen* s = r.s;
  // Page 1 first gets what the screen shows, then the logo on top, so the strips change nothing
  // but the logo's area.
  dos_blit(r.e, s->port, 0, 0, 320, 200, intro_page_port(s, 1), 0, 0);
  dos_draw_picture(r.e, intro_page_port(s, 1), 0, 64, &r.d->logo);
  dos_seq_report(r.p, "logo", "O2:0A53", 0);
  if (s->vga) {
    dos_seq_cycle_setup(r.p, 4, 14, 224, 239, "O2:0AA0");
    dos_seq_cycle_start(r.p, 4, "O2:0AAC");
  }
  r.a.logo_frame = static_cast<int32_t>(r.p->frame);
  r.a.column = 0;
  return intro_strip(r);
}

// Returns 0, which ends the intro. The font goes back to 1 because the credits may have left it at
// 5, and the logo piece is dropped as nothing draws it after this.
int32_t intro_show_title(DosIntroRun& r) {
  DosScreen* s = r.s;
  dos_blit(r.e, intro_page_port(s, 1), 0, 0, 320, 200, s->port, 0, 0);
  dos_screen_show_page(s, 0);
  s->port->font = 1;
  r.d->logo = DosPiece{};
  dos_seq_report(r.p, "show", "O2:0B93", 0);
  r.p->step_number = kIntroOver;
  r.a.title_reached = 1;
  r.a.title_frame = static_cast<int32_t>(r.p->frame);
  dos_seq_report(r.p, "title", "R:01A8:0486", r.a.preselect);
  return 0;
}

// The scrolls from the first one on, then the preselection.
int32_t intro_scrolls(DosIntroRun& r) {
  // A scroll that has ended returns 0 and the next part runs at once, so no call passes without a
  // frame or a wait.
  if (intro_scroll_a(r)) return 1;
  if (intro_scroll_b(r)) return 1;
  return intro_preselect(r);
}

int32_t intro_dos_run(DosIntroRun& r) {
  switch (r.p->step_number) {
    case kIntroPrepare:
      intro_prepare(r);
      return intro_scrolls(r);
    case kIntroScrollA:
      // A key makes the column 1000 after the step below, past the end at 320. The second scroll
      // then still draws its column 0 before its own step sees the key.
      if (dos_seq_has_steps(r.p)) r.a.column = 999;
      r.a.column += 1;
      return intro_scrolls(r);
    case kIntroScrollB:
      if (dos_seq_has_steps(r.p)) r.a.column = 999;
      r.a.column += 1;
      return intro_scroll_b(r) ? 1 : intro_preselect(r);
    case kIntroLogo: return intro_logo(r);
    case kIntroStrip:
      r.a.column += 4;
      // The last strip is at column 316; at 320 the finished logo is held instead.
      if (r.a.column < 320) return intro_strip(r);
      r.a.column = 0;
      r.p->step_number = kIntroAfterLogo;
      dos_seq_wait_key_step(r.p, 5, 100, "O2:0AF6");
      return 1;
    case kIntroAfterLogo:
      dos_seq_flush(r.p, "O2:0B1B");
      // Once the strips have run no choice is taken from the keys, so the preselection becomes -1.
      r.a.preselect = -1;
      dos_seq_report(r.p, "preselect", "O2:0B20", -1);
      return intro_logo_page(r);
    case kIntroShowTitle: return intro_show_title(r);
    // An unknown step, kIntroOver among them, is counted as a problem and ends the intro.
    default: dos_data_count(kIntroProblem); return 0;
  }
}

}  // namespace

// Gives a copy: a change is lost unless dos_intro_set_area writes it back. The assertion keeps the
// area within the player's step variables.
DosIntroArea dos_intro_area(const DosSequencePlayer* p) {
  static_assert(sizeof(DosIntroArea) <= kDosSeqStepVariables);
  DosIntroArea a;
  std::memcpy(&a, p->step_variables, sizeof a);
  return a;
}

void dos_intro_set_area(DosSequencePlayer* p, const DosIntroArea& a) { std::memcpy(p->step_variables, &a, sizeof a); }

// Players without data of their own share g_intro_builtin, the logo included.
DosIntroData* dos_intro_data(DosSequencePlayer* p) {
  return p->data != nullptr ? static_cast<DosIntroData*>(p->data) : &g_intro_builtin;
}

// Finds the page by the address of its surface; a port turned to anything else counts as page 0.
int32_t dos_intro_port_page(const DosScreen* s) {
  for (int32_t n = 0; n < kDosPages; ++n)
    if (s->port->surface == &s->pages[n]) return n;
  return 0;
}

void dos_intro_aim(DosScreen* s, int32_t page) { s->port->surface = &s->pages[page]; }

// Runs the events of the current column. A clear uses up no credit line. The reported value counts
// from 1, and is 0 once the lines have run out, when the line shown before stays.
void dos_intro_credit_events(DosSequencePlayer* p, DosIntroArea* a, const DosIntroCreditEvent* table, size_t rows,
                             uint32_t lines, const char* font_place) {
  for (size_t i = 0; i < rows; ++i) {
    const DosIntroCreditEvent& ev = table[i];
    if (ev.column != a->column) continue;
    if (ev.kind == 1) {
      a->credit_line = -1;
      dos_seq_report(p, "clear", ev.place, a->column);
      continue;
    }
    if (ev.kind == 2 && p->screen != nullptr) {
      p->screen->port->font = 5;
      dos_seq_report(p, "font", font_place, 5);
    }
    int32_t value = 0;
    if (a->next_credit >= 0 && static_cast<uint32_t>(a->next_credit) < lines) {
      a->credit_line = a->next_credit;
      a->next_credit += 1;
      value = a->next_credit;
    }
    dos_seq_report(p, "line", ev.place, value);
  }
}

void dos_intro_player_init(DosEngine* e, DosSequencePlayer* p, DosScreen* screen, DosFadeBuffer* shared,
                           DosIntroData* data) {
  // A missing screen gets the DOS routine, and dos_intro_step_with then counts the problem and
  // ends at the first step.
  const DosStepRoutine routine = screen != nullptr && dos_screen_form(screen)->doubled ? dos_intro_pc98_step : dos_intro_dos_step;
  dos_seq_init(e, p, routine, screen, shared, data != nullptr ? data : &g_intro_builtin);
}

void dos_intro_start(DosSequencePlayer* p, uint64_t time) { dos_seq_start(p, 1, time); }

int32_t dos_intro_is_player(const DosSequencePlayer* p) {
  return p != nullptr && (p->routine == dos_intro_dos_step || p->routine == dos_intro_pc98_step) ? 1 : 0;
}

int32_t dos_intro_title_shown(const DosSequencePlayer* p) {
  // The routine is checked before the area is read, since the step variables of another sequence
  // would not hold a DosIntroArea.
  return p != nullptr && p->id == 1 && dos_intro_is_player(p) && dos_intro_area(p).title_reached ? 1 : 0;
}

// An idle player answers -2, even if its area still holds a choice.
int32_t dos_intro_preselect(const DosSequencePlayer* p) {
  if (p == nullptr || p->id != 1 || !dos_intro_is_player(p) || p->state == kDosSeqIdle) return -2;
  return dos_intro_area(p).preselect;
}

// Does something only on a 16-colour screen. A scroll may end with page 3 showing, so that page is
// copied to page 0 before page 0 is shown, and the picture stays the same while the port returns
// to it.
void dos_intro_end(DosSequencePlayer* p) {
  if (!dos_intro_is_player(p) || p->screen == nullptr || p->screen->vga) return;
  DosScreen* s = p->screen;
  const int32_t shown = s->shown_page > 3 ? 0 : s->shown_page;
  if (shown >= 1) {
    const DosSurface& from = s->pages[shown];
    const int32_t scale = dos_surface_scale(&from);
    dos_surface_copy_rect(&s->pages[0], 0, 0, &from, 0, 0, from.width / scale, from.height / scale);
    dos_screen_show_page(s, 0);
  }
  dos_intro_aim(s, 0);
}

// 0 while scrolling without a key, 1 while the title is about to be shown, 2 for the rest. The
// PC98 routine has its own step numbers and never gives 1.
int32_t dos_intro_stage(const DosSequencePlayer* p) {
  const uint16_t step = p->step_number;
  const bool keys = dos_seq_has_steps(p) != 0;
  if (p->routine == dos_intro_pc98_step) return step == 0 || step == 32 || step == 33 || (step == 34 && !keys) ? 0 : 2;
  if (step == kIntroShowTitle) return 1;
  return step <= kIntroScrollB && !keys ? 0 : 2;
}

int32_t dos_intro_step_with(DosSequencePlayer* p, int32_t (*run)(DosIntroRun& r)) {
  if (p->screen == nullptr) {
    dos_data_count(kIntroProblem);
    return 0;
  }
  // The area is taken out before the run and put back after it, so a routine must change r.a;
  // anything it wrote to the player's step variables directly would be overwritten.
  DosIntroRun r{p, p->engine, p->screen, dos_intro_data(p), dos_intro_area(p)};
  const int32_t result = run(r);
  dos_intro_set_area(p, r.a);
  return result;
}

int32_t dos_intro_dos_step(DosSequencePlayer* p, int32_t) { return dos_intro_step_with(p, intro_dos_run); }
