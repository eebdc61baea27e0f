// The intro's scroll, credit lines, title band and closing dissolve, by 50 Hz ticks; the title
// picture alone once it has finished or the player skipped it.
#include "m68/scenes/m68_intro.h"

#include "m68/core/m68_core.h"
#include "m68/core/m68_source.h"

namespace {

// What differs between the editions: where logo.pix keeps its title band, and how the credits
// file is read (the Amiga by line number, the Atari ST as a stream that passes blank lines over).
struct IntroEdition {
  int16_t band_row;
  // Band row plus the band's 80 rows, 64 + 80 = 144 and 54 + 80 = 134, so that a band blit stays
  // within the picture.
  int16_t logo_min_height;
  int32_t credits_stream;
};
// Indexed by the edition number in the traits, so the order of the rows matters.
constexpr IntroEdition kIntroEditions[kM68EditionCount] = {{64, 144, 0}, {54, 134, 1}};

// Scroll positions at which the next credit line replaces the shown one. They are matched by
// equality, so the caller has to step through each position and not jump over any.
constexpr int32_t kCreditPositions[] = {10,  70,  120, 170, 190, 210, 230, 250, 270, 290, 310, 330,
                                        350, 384, 404, 450, 470, 490, 510, 530, 550, 570, 590, 610};
constexpr int32_t kBlankPositions[] = {50, 160, 370, 436, 630};
// The band opens one 4-pixel column per tick from here, so it is complete at tick 3462 + 80 =
// 3542, well ahead of the dissolve at 4043.
constexpr uint64_t kBandStartTick = 3462;
constexpr int16_t kBandY = 64, kBandHeight = 80, kStripY = 76;
constexpr uint8_t kShadow = 8, kHighlight = 14, kInk = 12;
constexpr uint32_t kTransparentZero = 2;
constexpr const char* kCredits = "credits.txt";

const IntroEdition& kind(const M68Edition* e) { return kIntroEditions[e->traits->edition]; }

// Source and destination share the same x, so a partial reveal lands exactly where the full band
// would put it.
void draw_band(const M68Edition* e, const M68IntroScene* s, M68Canvas* canvas, int16_t x, int16_t w) {
  m68_canvas_blit_picture(canvas, s->logo, x, kind(e).band_row, w, kBandHeight, x, kBandY, kTransparentZero);
}

// Puts the scene back to its first moment but keeps its pictures, font and canvases. The logo has
// to be set already, since its palette is used here.
void start_values(M68IntroScene* s) {
  s->line = nullptr;
  s->line_length = 0;
  s->line_index = 0;
  s->read_position = 0;
  s->last_position = -1;
  s->band_columns = 0;
  s->finished = 0;
  s->dissolve_started = 0;
  m68_canvas_fill(&s->screen, 0, 0, 320, 200, 0);
  m68_canvas_fill(&s->strip, 0, 0, 320, 24, 0);
  m68_canvas_set_palette(&s->screen, s->logo->palette);
}

// The Atari ST's next credit line from the read position: empty lines leave everything as it is.
void next_stream_line(M68IntroScene* s) {
  uint32_t size = 0;
  const uint8_t* text = m68_source_text(s->source, kCredits, &size);
  // At the end of the text the line shown before simply stays.
  if (text == nullptr || s->read_position >= size) return;
  uint32_t end = s->read_position;
  while (end < size && text[end] != '\n' && text[end] != 0) ++end;
  uint32_t length = end - s->read_position;
  if (length == 0) return;
  s->line = reinterpret_cast<const char*>(text + s->read_position);
  if (text[end - 1] == '\r') --length;
  s->line_length = length;
  // Moves past the newline and then past any run of white space, so "A\r\n\r\n  B" leaves the read
  // position on B: blank lines and the next line's indent are both skipped.
  uint32_t next = end < size && text[end] == '\n' ? end + 1 : end;
  while (next < size && (text[next] == ' ' || (text[next] >= 9 && text[next] <= 13))) ++next;
  s->read_position = next;
}

}  // namespace

int32_t m68_intro_init(M68Edition* e, void* context, const EditionSource* source) {
  M68IntroScene* s = static_cast<M68IntroScene*>(context);
  if (e == nullptr || s == nullptr) return 0;
  *s = M68IntroScene{};
  s->edition = e;
  // Without a source the scene counts as brought up but stays empty. The null source then makes
  // update return 0 and the canvas null.
  if (source == nullptr) return 1;
  const M68Picture* p0 = m68_source_picture(source, "birth0.pix");
  const M68Picture* p1 = m68_source_picture(source, "birth1.pix");
  const M68Picture* logo = m68_source_picture(source, "logo.pix");
  const M68Font* font = m68_source_font(source, 5);
  // The 176 rows are what drawing takes from each picture: 64 above the credit band, 24 behind it
  // and 88 below.
  const bool sizes = p0 != nullptr && p1 != nullptr && logo != nullptr && p0->width == 320 && p0->height >= 176 &&
                     p1->width == 320 && p1->height >= 176 && logo->width == 320 &&
                     logo->height >= kind(e).logo_min_height;
  // The chain stops at the first failure, and release then frees whichever canvases were made,
  // which works because the scene was zeroed beforehand.
  if (!sizes || font == nullptr || m68_canvas_create(e, &s->screen, 320, 200) == 0 ||
      m68_canvas_create(e, &s->strip, 320, 24) == 0 || m68_canvas_create(e, &s->target, 320, 200) == 0) {
    m68_intro_release(s);
    return 0;
  }
  // Set only after everything has loaded, because the other entries take a non-null source to mean
  // that the pictures and canvases exist.
  s->source = source;
  s->pictures[0] = p0;
  s->pictures[1] = p1;
  s->logo = logo;
  s->font = font;
  start_values(s);
  return 1;
}

void m68_intro_reset(void* context) {
  M68IntroScene* s = static_cast<M68IntroScene*>(context);
  if (s != nullptr && s->source != nullptr) start_values(s);
}

void m68_intro_release(void* context) {
  M68IntroScene* s = static_cast<M68IntroScene*>(context);
  if (s == nullptr) return;
  m68_canvas_free(&s->screen);
  m68_canvas_free(&s->strip);
  m68_canvas_free(&s->target);
  *s = M68IntroScene{};
}

// Applies what happens at one scroll position: a blank position clears the line, a credit position
// fetches the next one. It reads forward only, so positions have to come in rising order and once
// each.
void m68_intro_credits_at(M68Edition* e, M68IntroScene* s, int32_t n) {
  for (int32_t blank : kBlankPositions) {
    if (blank == n) {
      s->line = nullptr;
      s->line_length = 0;
    }
  }
  for (int32_t credit : kCreditPositions) {
    if (credit != n) continue;
    if (kind(e).credits_stream != 0) {
      next_stream_line(s);
    } else {
      const uint8_t* start = nullptr;
      uint32_t length = 0;
      if (m68_source_text_line(s->source, kCredits, s->line_index, &start, &length) != 0) {
        s->line = reinterpret_cast<const char*>(start);
        s->line_length = length;
      }
    }
    // Counted even when no line could be read, so one missing line does not hold back the later
    // ones.
    ++s->line_index;
  }
}

void m68_intro_draw_at(M68Edition* e, M68IntroScene* s, int32_t p) {
  m68_canvas_fill(&s->screen, 0, 12, 320, 176, 0);
  m68_canvas_fill(&s->strip, 0, 0, 320, 24, 0);
  for (int32_t i = 0; i < 2; ++i) {
    const M68Picture* picture = s->pictures[i];
    // Picture 0 starts off the right edge and picture 1 follows 320 pixels behind. At p = 320 they
    // stand at 0 and 320; at the last position, 639, they stand at -319 and 1.
    const int16_t d = static_cast<int16_t>(320 * (i + 1) - p);
    m68_canvas_blit_picture(&s->screen, picture, 0, 0, 320, 64, d, 12, 0);
    // The middle 24 rows go to the strip, so the text can be drawn over them before the strip is
    // copied back between the upper part (12 + 64 = 76) and the lower one (76 + 24 = 100).
    m68_canvas_blit_picture(&s->strip, picture, 0, 64, 320, 24, d, 0, 0);
    m68_canvas_blit_picture(&s->screen, picture, 0, 88, 320, 88, d, 100, 0);
  }
  if (s->line != nullptr && s->line_length != 0) {
    const int32_t length = static_cast<int32_t>(s->line_length);
    const int16_t x = static_cast<int16_t>(160 - m68_text_width(e, s->font, s->line, length) / 2);
    // Shadow one row below, highlight one row above, ink last so that it covers both where they
    // overlap.
    m68_canvas_draw_text(&s->strip, s->font, x, 8, s->line, length, kShadow, 0, 0);
    m68_canvas_draw_text(&s->strip, s->font, x, 6, s->line, length, kHighlight, 0, 0);
    m68_canvas_draw_text(&s->strip, s->font, x, 7, s->line, length, kInk, 0, 0);
  }
  m68_canvas_copy(&s->screen, &s->strip, 0, 0, 320, 24, 0, kStripY);
}

int32_t m68_intro_update(void* context, uint64_t a) {
  M68IntroScene* s = static_cast<M68IntroScene*>(context);
  if (s == nullptr) return 0;
  M68Edition* e = s->edition;
  // Once finished, the picture is left alone and the result only tells whether the scene has its
  // art.
  if (e == nullptr || s->source == nullptr || s->finished != 0) return s->source != nullptr ? 1 : 0;
  int32_t p = kM68IntroLastPosition;
  if (a < 3354) {
    // Four positions every 21 ticks: tick 4 gives 19 / 21 + 1 = 1, tick 5 gives 23 / 21 + 1 = 2,
    // and tick 3353 gives 13415 / 21 + 1 = 639, the last. The bound on a also keeps 4 * a from
    // overflowing.
    const uint64_t q = (4 * a + 3) / 21 + 1;
    if (q < static_cast<uint64_t>(p)) p = static_cast<int32_t>(q);
  }
  if (a < kM68IntroDissolveTick) {
    if (p > s->last_position) {
      // A late frame walks through the positions it missed so that no credit change is lost, but
      // draws only the newest.
      for (int32_t n = s->last_position + 1; n <= p; ++n) m68_intro_credits_at(e, s, n);
      s->last_position = p;
      m68_intro_draw_at(e, s, p);
    }
    int32_t target = 0;
    // Drawn after the scroll, since the scroll repaints the same rows. By tick 3463 the last
    // position has been reached, so later frames only add columns: tick 3472 asks for 9 or more,
    // up to 10.
    if (a > kBandStartTick) target = a - kBandStartTick < 80 ? static_cast<int32_t>(a - kBandStartTick) : 80;
    if (target > s->band_columns) {
      draw_band(e, s, &s->screen, static_cast<int16_t>(s->band_columns * 4),
                static_cast<int16_t>((target - s->band_columns) * 4));
      s->band_columns = target;
    }
    return 1;
  }
  if (s->dissolve_started == 0) {
    // Finishes any scrolling and band reveal that late frames skipped, so the dissolve starts from
    // the same picture however the updates were spaced.
    if (s->last_position < kM68IntroLastPosition) {
      for (int32_t n = s->last_position + 1; n <= kM68IntroLastPosition; ++n) m68_intro_credits_at(e, s, n);
      s->last_position = kM68IntroLastPosition;
      m68_intro_draw_at(e, s, kM68IntroLastPosition);
    }
    draw_band(e, s, &s->screen, 0, 320);
    s->band_columns = 80;
    m68_canvas_fill(&s->target, 0, 0, 320, 200, 0);
    draw_band(e, s, &s->target, 0, 320);
    // Started at its nominal time and not at the current one, so a late first frame does not delay
    // the dissolve.
    m68_dissolve_start(e, &s->dissolve, kM68IntroDissolveTick * kM68TickUs);
    s->dissolve_started = 1;
  }
  // Saturates where the product would wrap round to a small time.
  const uint64_t now = a > UINT64_MAX / kM68TickUs ? UINT64_MAX : a * kM68TickUs;
  if (m68_dissolve_step(e, &s->dissolve, &s->screen, &s->target, now) != 0) m68_intro_draw_title(s);
  return 1;
}

M68Canvas* m68_intro_canvas(void* context) {
  M68IntroScene* s = static_cast<M68IntroScene*>(context);
  return s != nullptr && s->source != nullptr ? &s->screen : nullptr;
}

int32_t m68_intro_finished(const void* context) {
  const M68IntroScene* s = static_cast<const M68IntroScene*>(context);
  return s != nullptr ? s->finished : 0;
}

void m68_intro_draw_title(void* context) {
  M68IntroScene* s = static_cast<M68IntroScene*>(context);
  // The finished test makes a second call do nothing, whether the dissolve or an outside caller
  // got here first.
  if (s == nullptr || s->edition == nullptr || s->source == nullptr || s->finished != 0) return;
  M68Edition* e = s->edition;
  m68_canvas_fill(&s->screen, 0, 0, 320, 200, 0);
  draw_band(e, s, &s->screen, 0, 320);
  s->finished = 1;
  s->dissolve_started = 0;
}

// ---- the intro's screen, scenes 1 and 2 (the core draws the title menu over its canvas)

// Brought up by the game's RunIntroAndTitleMenu, IntroMovieCallback, MenuZ.
constexpr M68Screen kM68IntroScreen = {
    .name = "intro",
    .state_size = sizeof(M68IntroScene),
    .init = m68_intro_init,
    .release = m68_intro_release,
    .reset = m68_intro_reset,
    .update = m68_intro_update,
    .canvas = m68_intro_canvas,
    .finished = m68_intro_finished,
    .draw_title = m68_intro_draw_title,
};
