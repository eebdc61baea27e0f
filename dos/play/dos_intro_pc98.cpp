// The intro's PC-98 variant: an opening fade, the first picture faded in, a slow scroll to the
// second under the PC-98 set's credits, a fade to the logo and a gleam over the logo's colours.
// Its fades run one level step a frame over the 16 colours of the double-size screen.
#include <algorithm>
#include <cstring>

#include "dos/core/draw/dos_text_layer.h"
#include "dos/core/seq/dos_seq.h"
#include "dos/core/surface/dos_surface.h"
#include "dos/draw/dos_page_picture.h"
#include "dos/draw/dos_primitives.h"
#include "dos/play/dos_intro.h"
#include "dos/play/dos_intro_parts.h"
#include "formats/dos/dosfmt_data.h"
#include "formats/dos/dosfmt_pc98.h"

namespace {

// Plays the intro as a chain of short steps: a call of pc98_run does the work of one step number,
// stores the number to resume at, sets a wait and returns 1, or returns 0 to end. The two scrolled
// pictures stay on pages 2 and 3 while pages 0 and 1 take turns being drawn and shown. The fades
// and the gleam share the work area's current palette and the step area's fade_steps counter. The
// credit lines are indexed once, in the preparation, and the scroll's events then choose which one
// is drawn.
constexpr int32_t kPc98IntroProblem = 22;
constexpr int32_t kPc98IntroColumns = 640;

// A number names the step whose wait is running, so a fade's case first asks whether that fade
// goes on. kPc98Over has no case in pc98_run: a further call after the title reaches the default,
// which counts a problem and ends.
enum : uint16_t {
  kPc98Prepare = 0,
  kPc98OpeningFade = 32,
  kPc98FirstFadeIn = 33,
  kPc98Scroll = 34,
  kPc98FadeOut = 35,
  kPc98LogoFadeIn = 36,
  kPc98GleamStart = 37,
  kPc98Gleam = 38,
  kPc98Title = 39,
  kPc98Over = 7,
};

// A row runs when the scroll stands on its column. The 33 rows of kind 0 or 2 ask for a line each,
// within the table's limit of 40; with a shorter CREDITS.TXT the later ones find none.
const DosIntroCreditEvent kPc98Credits[] = {
    {6, 2, "OVL04:04B0"},   {30, 1, "OVL04:04CA"},  {50, 0, "OVL04:04D5"},  {80, 0, "OVL04:04E6"},
    {100, 1, "OVL04:04F7"}, {120, 0, "OVL04:0502"}, {138, 0, "OVL04:0513"}, {156, 0, "OVL04:0525"},
    {174, 0, "OVL04:0537"}, {192, 0, "OVL04:0549"}, {210, 0, "OVL04:055B"}, {228, 0, "OVL04:056D"},
    {246, 0, "OVL04:057F"}, {264, 0, "OVL04:0591"}, {282, 0, "OVL04:05A3"}, {300, 0, "OVL04:05B5"},
    {318, 0, "OVL04:05C7"}, {336, 0, "OVL04:05D9"}, {354, 0, "OVL04:05EB"}, {372, 0, "OVL04:05FD"},
    {390, 0, "OVL04:060F"}, {408, 0, "OVL04:0621"}, {426, 0, "OVL04:0633"}, {444, 1, "OVL04:0645"},
    {450, 0, "OVL04:0651"}, {466, 0, "OVL04:0663"}, {482, 0, "OVL04:0675"}, {498, 0, "OVL04:0687"},
    {514, 0, "OVL04:0699"}, {530, 0, "OVL04:06AB"}, {546, 0, "OVL04:06BD"}, {562, 0, "OVL04:06CF"},
    {578, 0, "OVL04:06E1"}, {594, 0, "OVL04:06F3"}, {610, 0, "OVL04:0705"}, {622, 0, "OVL04:0717"},
    {638, 1, "OVL04:0729"},
};

// The gold ramp the gleam leaves on colours 4 to 10 (red, green, blue levels).
const uint8_t kPc98GleamRamp[7][3] = {{9, 6, 5}, {10, 7, 5}, {11, 8, 6}, {12, 9, 6}, {13, 10, 7}, {14, 11, 7}, {15, 12, 8}};

// Has to run before the first step of a fade, with 1 before a fade out and 0 before a fade in;
// without the zeroed count the next fade would count as finished at once.
void pc98_fade_reset(DosIntroRun& r, int32_t from_target) {
  dos_copy_palette16(r.d->current_palette, r.d->fade_work, r.d->target_palette, from_target);
  r.a.fade_steps = 0;
}

// The name is more than a report label: exactly "fade_out" picks the outward step, any other text
// the inward one. The count rises here, so the call that starts a fade does step 1 and the fade's
// own case adds steps 2 to 16.
int32_t pc98_fade_step(DosIntroRun& r, const char* name, const char* place, uint16_t step, bool skippable) {
  const bool out = std::strcmp(name, "fade_out") == 0;
  dos_pc98_palette_step(r.d->current_palette, r.d->fade_work, r.d->target_palette, out ? 1 : 0);
  dos_pc98_palette_from16b(r.e, &r.s->palette, r.d->current_palette);
  r.a.fade_steps += 1;
  dos_seq_report(r.p, name, place, r.a.fade_steps);
  r.p->step_number = step;
  dos_seq_wait(r.p, 1, place);
  if (skippable) dos_seq_skippable(r.p);
  return 1;
}

void pc98_show_raw(DosIntroRun& r, int32_t page, const char* name, bool take_colours) {
  const Pc98Picture* picture = dos_pc98_picture(name);
  if (picture == nullptr) return;
  dos_page_show_picture_raw(r.e, r.s, page, picture, 1, 0);
  if (take_colours) std::memcpy(r.d->target_palette, picture->palette, kDosPc98Levels);
}

void pc98_prepare(DosIntroRun& r) {
  DosScreen* s = r.s;
  s->port->font = 1;
  for (int32_t n = 0; n < kDosPages; ++n) dos_page_fill(s, n, 0);
  pc98_show_raw(r, 2, "BIRTH0.PIC", false);
  // Only this picture gives its colours, so both share one palette and can stand side by side
  // during the scroll.
  pc98_show_raw(r, 3, "BIRTH1.PIC", true);
  dos_page_fill(s, dos_intro_port_page(s), 0);
  uint32_t size = 0;
  const uint8_t* text = dos_pc98_file("CREDITS.TXT", &size);
  // A missing file goes in as null with size 0, which empties the credit table; the intro then
  // runs without lines.
  dos_intro_read_credits(r.d, text, text != nullptr ? size : 0);
  r.a.next_credit = 0;
  r.a.credit_line = -1;
  r.a.preselect = -2;
  r.a.logo_frame = r.a.logo_page_frame = r.a.title_frame = -1;
  r.a.title_reached = 0;
  r.a.fade_steps = 0;
  r.a.column = 0;
  dos_seq_report(r.p, "prepare", "OVL04:02B4", 0);
}

void pc98_credit_line(DosIntroRun& r) {
  const int32_t line = r.a.credit_line;
  if (line < 0 || line >= r.d->credit_count || r.d->credit_lengths[line] == 0) return;
  uint32_t size = 0;
  const uint8_t* text = dos_pc98_file("CREDITS.TXT", &size);
  const uint32_t at = r.d->credit_offsets[line];
  if (text == nullptr || at >= size) return;
  // A length is at most 255, so the text and its closing zero fit the 256 bytes.
  const uint32_t n = std::min<uint32_t>(r.d->credit_lengths[line], size - at);
  char buffer[256];
  std::memcpy(buffer, text + at, n);
  buffer[n] = 0;
  const int32_t rows[3][2] = {{156, 14}, {154, 15}, {152, 15}};
  for (const auto& row : rows)
    dos_draw_text_centred_box(r.e, r.s->port, buffer, 320, row[0], static_cast<uint16_t>(row[1]));
}

// Builds the page that is not shown and then flips to it. The picture moves one blit pixel for two
// columns: at column 101, a is 50, so page 2 fills x 0 to 269 from its own x 50, and the first 50
// pixels of page 3 fill x 270 to 319.
int32_t pc98_scroll(DosIntroRun& r) {
  DosScreen* s = r.s;
  const int32_t column = r.a.column, a = column / 2;
  dos_intro_credit_events(r.p, &r.a, kPc98Credits, sizeof kPc98Credits / sizeof kPc98Credits[0],
                          static_cast<uint32_t>(std::max(r.d->credit_count, 0)), "OVL04:04BA");
  const int32_t page = dos_intro_port_page(s) == 0 ? 1 : 0;
  dos_intro_aim(s, page);
  if (column < kPc98IntroColumns) dos_blit(r.e, &s->ports[2], a, 12, 320 - a, 176, s->port, 0, 12);
  if (column != 0) dos_blit(r.e, &s->ports[3], 0, 12, a, 176, s->port, 320 - a, 12);
  // Drawn after both blits, which have just covered the band the line stands in.
  pc98_credit_line(r);
  dos_screen_show_page(s, page);
  dos_seq_report(r.p, "column", "OVL04:04B0", column);
  r.a.column += 1;
  r.p->step_number = kPc98Scroll;
  dos_seq_wait_frame_key(r.p, r.p->frame + 10, "OVL04:0810");
  return 1;
}

int32_t pc98_logo(DosIntroRun& r) {
  DosScreen* s = r.s;
  dos_intro_aim(s, 0);
  // The logo goes up while the colours are still where the fade out left them. Its palette may
  // replace the target only now that the fade out is done with the old one.
  pc98_show_raw(r, 0, "LOGO.PIC", true);
  dos_screen_show_page(s, 0);
  dos_seq_report(r.p, "logo", "OVL04:0850", 0);
  r.a.logo_frame = static_cast<int32_t>(r.p->frame);
  pc98_fade_reset(r, 0);
  return pc98_fade_step(r, "fade_in", "OVL04:0880", kPc98LogoFadeIn, true);
}

int32_t pc98_gleam(DosIntroRun& r) {
  const int32_t b = r.a.fade_steps;
  uint8_t* c = r.d->current_palette;
  // Colour b turns full white two steps before it takes its ramp entry: at b = 8 colour 8 becomes
  // 15, 15, 15 and colour 6 takes row 2, {11, 8, 6}. Steps 13 and 14 change no colour and just
  // hold the result.
  if (b <= 10) std::memset(c + 3 * b, 15, 3);
  if (b >= 6 && b <= 12) std::memcpy(c + 3 * (b - 2), kPc98GleamRamp[b - 6], 3);
  dos_pc98_palette_from16b(r.e, &r.s->palette, c);
  dos_seq_report(r.p, "gleam", "OVL04:08A1", b);
  r.p->step_number = kPc98Gleam;
  dos_seq_wait(r.p, 1, "OVL04:1000:0000");
  dos_seq_skippable(r.p);
  return 1;
}

int32_t pc98_run(DosIntroRun& r) {
  switch (r.p->step_number) {
    case kPc98Prepare:
      pc98_prepare(r);
      pc98_fade_reset(r, 1);
      return pc98_fade_step(r, "fade_out", "OVL04:0440", kPc98OpeningFade, false);
    case kPc98OpeningFade:
      if (r.a.fade_steps < 16) return pc98_fade_step(r, "fade_out", "OVL04:0440", kPc98OpeningFade, false);
      r.a.next_credit = 0;
      dos_seq_tune(r.p, 3, "OVL04:0469");
      r.a.credit_line = -1;
      dos_blit(r.e, &r.s->ports[2], 0, 12, 320, 176, r.s->port, 0, 12);
      pc98_fade_reset(r, 0);
      return pc98_fade_step(r, "fade_in", "OVL04:04A3", kPc98FirstFadeIn, false);
    case kPc98FirstFadeIn:
      if (r.a.fade_steps < 16) return pc98_fade_step(r, "fade_in", "OVL04:04A3", kPc98FirstFadeIn, false);
      r.a.column = 0;
      return pc98_scroll(r);
    case kPc98Scroll:
      // The scroll step has moved the column on already: one step a column, 640 in all.
      if (dos_seq_has_steps(r.p)) r.a.column = 1000;
      // A queued key has set the column to 1000, past the last credit event at 638, so the scroll
      // ends here just as it does on reaching 640.
      if (r.a.column < kPc98IntroColumns) return pc98_scroll(r);
      dos_seq_flush(r.p, "OVL04:0833");
      pc98_fade_reset(r, 1);
      return pc98_fade_step(r, "fade_out", "OVL04:0840", kPc98FadeOut, true);
    case kPc98FadeOut:
      if (r.a.fade_steps < 16) return pc98_fade_step(r, "fade_out", "OVL04:0840", kPc98FadeOut, true);
      return pc98_logo(r);
    case kPc98LogoFadeIn:
      if (r.a.fade_steps < 16) return pc98_fade_step(r, "fade_in", "OVL04:0880", kPc98LogoFadeIn, true);
      r.p->step_number = kPc98GleamStart;
      dos_seq_wait(r.p, 119, "OVL04:088C");
      dos_seq_skippable(r.p);
      return 1;
    case kPc98GleamStart:
      std::memcpy(r.d->current_palette, r.d->target_palette, kDosPc98Levels);
      // From here fade_steps counts the gleam, starting at 4 because that is the first colour it
      // changes.
      r.a.fade_steps = 4;
      r.a.logo_page_frame = static_cast<int32_t>(r.p->frame);
      return pc98_gleam(r);
    case kPc98Gleam:
      r.a.fade_steps += 1;
      if (r.a.fade_steps <= 14) return pc98_gleam(r);
      std::memcpy(r.d->target_palette, r.d->current_palette, kDosPc98Levels);
      r.p->step_number = kPc98Title;
      dos_seq_wait(r.p, 119, "OVL04:08AB");
      dos_seq_skippable(r.p);
      return 1;
    case kPc98Title:
      r.s->port->font = 1;
      r.a.preselect = -1;
      r.p->step_number = kPc98Over;
      r.a.title_reached = 1;
      r.a.title_frame = static_cast<int32_t>(r.p->frame);
      dos_seq_report(r.p, "title", "OVL04:08D0", -1);
      return 0;
    default: dos_data_count(kPc98IntroProblem); return 0;
  }
}

}  // namespace

void dos_intro_read_credits(DosIntroData* d, const uint8_t* text, uint32_t size) {
  d->credit_count = 0;
  if (text == nullptr) return;
  // The table keeps 16-bit offsets: a line starting past them is never read.
  uint32_t at = 0;
  // "AB", CR, LF, "C" gives offsets 0 and 4 with lengths 2 and 1. A closing LF adds no blank line,
  // as at then equals size.
  while (at < size && at <= 0xFFFF && text[at] != 26 && d->credit_count < kDosIntroCredits) {
    uint32_t end = at;
    while (end < size && text[end] != 10 && text[end] != 26) ++end;
    // Cut to 255 to fit the length's byte; the rest of a longer line is passed over, since the
    // next line is found from end.
    uint32_t length = std::min<uint32_t>(end - at, 255);
    if (length > 0 && text[at + length - 1] == 13) length -= 1;
    d->credit_offsets[d->credit_count] = static_cast<uint16_t>(at);
    d->credit_lengths[d->credit_count] = static_cast<uint8_t>(length);
    d->credit_count += 1;
    if (end >= size) break;
    at = text[end] == 10 ? end + 1 : end;
  }
}

// The reason goes unused: the step number, the area and queued keys decide. pc98_run works on a
// copy of the area, so it has to run through the wrapper that stores it back.
int32_t dos_intro_pc98_step(DosSequencePlayer* p, int32_t) { return dos_intro_step_with(p, pc98_run); }
