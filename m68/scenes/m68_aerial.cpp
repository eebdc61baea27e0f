// The aerial city view: following ShowCityView's drawing calls and the four animations over it,
// the pieces placed from the edition's pictures, the dissolve of an announced piece, the hill's
// fade-in and the founding's fade-out, and the answers the scene gives the waiting game. The
// core's row 10.
#include "m68/scenes/m68_aerial.h"

#include <cstring>

#include "game/game_globals.h"
#include "m68/core/m68_core.h"
#include "m68/core/m68_game_reads.h"
#include "m68/core/m68_input.h"
#include "m68/core/m68_source.h"
#include "present/core_events.h"
#include "present/game_screens.h"
#include "present/pres_controller.h"
#include "present/pres_translit.h"
#include "present/probe_tables.h"

namespace {

// Each value is the return address of one game call site. The hooked functions are called from
// several places, so the handlers compare e.return_address with these to pick out the call that
// matters. A call from elsewhere with the same hook passes without effect.
constexpr uint32_t kAerRetDialogOpen = 0x11B00A3B, kAerRetCitizens = 0x11B01016, kAerRetCaption1 = 0x11B01068,
                   kAerRetCaption2 = 0x11B010AC, kAerRetComplete = 0x11B010FE, kAerRetWait = 0x11B01135,
                   kAerRetFlush = 0x10380C3D, kAerRetTitle = 0x11B81698, kAerRetFoundingShown = 0x11B816DC,
                   kAerRetFoundingFlush = 0x11B8175A;
// Indexed by st.event, 1 to 4. Slot 0 is a filler, as aer_event_branch runs only while an event is
// set.
constexpr uint32_t kAerRetEventCopy[5] = {0, 0x11B01EF4, 0x11B022C4, 0x11B0261A, 0x11B8181D};
constexpr uint32_t kAerRetKeyPending[4] = {0x11B01EFF, 0x11B022CF, 0x11B02625, 0x11B81842};
constexpr uint16_t kAerTemplate = 148;
// Widest caption line in pixels that aer_caption_box_in accepts before it breaks the line.
constexpr int32_t kAerCaptionWidest = 229;

// An animation's sprite sheet: picture, column step, cell width, row step, cell height, first cell.
struct AerSheet {
  // Cells lie four to a row. In these sheets each step is one pixel more than the cell's size, so
  // a one-pixel border between cells is never copied.
  const char* picture;
  int32_t column_step, width, row_step, height, x, y;
};
constexpr AerSheet kAerCapture[3] = {{"invader3.pix", 79, 78, 66, 65, 1, 1},
                                     {"invader2.pix", 79, 78, 61, 60, 0, 2},
                                     {"invaders.pix", 79, 78, 61, 60, 0, 2}};
constexpr AerSheet kAerDisorder[2] = {{"riot2.pix", 75, 74, 66, 65, 1, 1}, {"riot.pix", 79, 78, 64, 63, 1, 1}};
constexpr AerSheet kAerCelebration[2] = {{"love1.pix", 79, 78, 66, 65, 1, 1}, {"love2.pix", 79, 78, 66, 65, 1, 1}};

// Palette and pixels travel together. Copying only the pixels would show them in whatever colours
// dst held before, which matters because the fades rewrite the palette of the shown canvas.
void aer_take(M68Canvas* dst, M68Canvas* src) {
  m68_canvas_set_palette(dst, src->palette);
  m68_canvas_copy(dst, src, 0, 0, kM68ScreenWidth, kM68ScreenHeight, 0, 0);
}

// A zero handle, an unreadable window, and a hidden or disabled one all count as unusable, so the
// scene neither covers nor answers a window the player could not use.
bool aer_window_usable(uint16_t window) {
  W16WindowInfo info{};
  return window != 0 && m68_game_reads.window_info(window, &info) != 0 && info.shown != 0 && info.enabled != 0;
}

bool aer_own_kind(const M68AerialModule* m) { return m68_screen_host.active_kind() == m->edition->traits->kind; }
bool aer_scene_shown(const M68AerialModule* m) { return m68_screen_host.current_scene(m->edition) == kM68SceneAerial; }

// Advance a of the nation (at most 7), or -1 when the word cannot be read.
int32_t aer_knows(uint32_t nation, int32_t advance) {
  int32_t ok = 1;
  // A nation's advances take 10 bytes, five words of 16 bits. Advance 37 is bit 5 of word 2,
  // because 37 / 16 is 2 and 37 % 16 is 5.
  const uint16_t word =
      m68_game_reads.read16(gg::g_qorKnownAdvances.base() + 10u * nation + 2u * static_cast<uint32_t>(advance / 16), &ok);
  return ok != 0 ? (word >> (advance % 16)) & 1 : -1;
}

int16_t aer_signed(uint16_t v) { return static_cast<int16_t>(v); }

// Pieces go to the work canvas while the game's own drawing is followed, and straight into the
// shown canvas while m68_aerial_draw_frame has into_shown set.
M68Canvas* aer_target(M68AerialModule* m) { return m->state.into_shown != 0 ? &m->scene.shown : &m->scene.work; }

// A NUL-ended game text of up to limit bytes at the call's first argument, in ASCII: its length,
// or -1.
int32_t aer_read_text(const CallEvent& e, uint32_t limit, char* out, int32_t size) {
  // The limit passed in must not exceed this buffer's 256 bytes. The callers pass 128 and 256.
  char raw[256];
  const uint32_t n = m68_game_reads.read_block(m68_game_reads.call_arg32(e, 0), raw, limit);
  const void* nul = std::memchr(raw, 0, n);
  // Without a NUL in the bytes read, the text's end is unknown, so the call fails and does not use
  // a cut-off string.
  if (nul == nullptr) return -1;
  return pres_text_to_ascii(raw, static_cast<int32_t>(static_cast<const char*>(nul) - raw), out, size);
}

// A piece of a picture; a missing picture or a rectangle outside it clears drawable.
void aer_piece(M68AerialModule* m, const char* name, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx,
               int32_t dy) {
  M68AerialState& st = m->state;
  const M68Picture* p = m68_source_picture(m->scene.source, name);
  if (p == nullptr || sx < 0 || sy < 0 || w <= 0 || h <= 0 || sx + w > p->width || sy + h > p->height) {
    // Clearing drawable is how a failed piece gives up the whole view: the visibility test then
    // fails and m68_aerial_on_call ignores further drawing until a new view or founding sets the
    // flag again.
    st.drawable = 0;
    return;
  }
  const auto c = [](int32_t v) { return static_cast<int16_t>(v); };
  m68_canvas_blit_picture(aer_target(m), p, c(sx), c(sy), c(w), c(h), c(dx), c(dy), 2);
  // The before canvas gets the same piece, except the announced one. The two canvases therefore
  // differ only by that piece, and this difference is what the dissolve brings in.
  if (st.draw_before != 0 && st.skip_before == 0)
    m68_canvas_blit_picture(&m->scene.before, p, c(sx), c(sy), c(w), c(h), c(dx), c(dy), 2);
}

// A piece that is the announced one when announced is true.
void aer_piece_of(M68AerialModule* m, bool announced, const char* name, int32_t sx, int32_t sy, int32_t w, int32_t h,
                  int32_t dx, int32_t dy) {
  m->state.skip_before = announced ? 1 : 0;
  aer_piece(m, name, sx, sy, w, h, dx, dy);
  // The flag must go back to 0 at once, or the pieces drawn next through plain aer_piece would be
  // missing from the before canvas.
  m->state.skip_before = 0;
}

const char* aer_city_picture(const M68AerialModule* m) {
  return m->state.owner_knows_37 != 0 ? "citypix3.pic" : "citypix2.pic";
}

// hill.pic whole and opaque into the target (and the before canvas while draw_before): 0 without it.
int32_t aer_hill(M68AerialModule* m) {
  const M68Picture* hill = m68_source_picture(m->scene.source, "hill.pic");
  // The size is checked first because the whole screen is copied from the picture. A smaller
  // picture is refused, a larger one is cut.
  if (hill == nullptr || hill->width < kM68ScreenWidth || hill->height < kM68ScreenHeight) return 0;
  M68Canvas* target = aer_target(m);
  m68_canvas_set_palette(target, hill->palette);
  m68_canvas_blit_picture(target, hill, 0, 0, kM68ScreenWidth, kM68ScreenHeight, 0, 0, 0);
  if (m->state.draw_before != 0) {
    // Both canvases need the hill's palette as well as its pixels, since aer_complete later takes
    // the before canvas, palette included, as the first picture shown.
    m68_canvas_set_palette(&m->scene.before, hill->palette);
    m68_canvas_blit_picture(&m->scene.before, hill, 0, 0, kM68ScreenWidth, kM68ScreenHeight, 0, 0, 0);
  }
  return 1;
}

// Starts a view from the city's 28-byte record: it stores the owner, improvements and known
// advances that the later drawing calls depend on, then draws the hill and the pieces that lie
// behind the buildings. The result becomes drawable, so 0 drops the view.
int32_t aer_compose_background(M68AerialModule* m) {
  M68AerialState& st = m->state;
  uint8_t rec[28];
  int32_t ok = 1;
  const uint16_t human = m68_game_reads.read16(gg::g_humanPlayer.base(), &ok);
  if (st.city >= 128 || m68_source_picture(m->scene.source, "hill.pic") == nullptr ||
      m68_game_reads.read_block(gg::g_cities.base() + 28u * st.city, rec, 28) != 28 || ok == 0)
    return 0;
  st.owner = rec[11];
  if (st.owner > 7 || human > 7 || rec[6] == 255) return 0;
  // The improvement bits are stored low byte first, so rec[2] supplies bits 16 to 23. The test for
  // 0x40000 below looks at bit 18, which is bit 2 of that byte.
  st.improvements = rec[0] | rec[1] << 8 | rec[2] << 16 | static_cast<uint32_t>(rec[3]) << 24;
  const int32_t k58 = aer_knows(st.owner, 58), k37 = aer_knows(st.owner, 37), k35 = aer_knows(human, 35);
  // An advance that could not be read is -1. Stored as it is, it would pass the later != 0 tests
  // as if the advance were known.
  if (k58 < 0 || k37 < 0 || k35 < 0) return 0;
  st.owner_knows_58 = k58, st.owner_knows_37 = k37, st.human_knows_35 = k35;
  if (aer_hill(m) == 0) {
    st.drawable = 0;
    return 0;
  }
  bool holds7 = false;
  // These four wonders are placed here, over the hill and under everything drawn later. The other
  // pieces arrive through the game's building calls.
  for (const int32_t w : {1, 3, 7, 15}) {
    const uint16_t holder = m68_game_reads.read16(gg::g_wonderCities.base() + 2u * static_cast<uint32_t>(w), &ok);
    if (ok == 0) return 0;
    // The holder is compared as a signed number, so a negative entry never matches a city, whose
    // index is below 128.
    if (aer_signed(holder) != static_cast<int32_t>(st.city)) continue;
    if (w == 7) holds7 = true;
    int32_t x0 = 0, y0 = 0, rw = 0, rh = 0;
    if (m68_aerial_wonder_rect(m, w, &x0, &y0, &rw, &rh) == 0) return 0;
    // The screen position derives from the piece's place in its picture. With x0 at 1 the piece
    // lands at 0, with x0 at 100 it lands at 102, and wonder 3 moves 80 further right.
    const int32_t x = x0 + (x0 < 10 ? -1 : 2) + (w == 3 ? 80 : 0), y = w == 15 ? y0 - 6 : 0;
    // An announced wonder has the count 24 above its number, so count 31 announces wonder 7.
    aer_piece_of(m, st.count == w + 24, "wonders2.pic", x0, y0, rw, rh, x, y);
  }
  // Bit 18 fills a row of pieces 45 pixels apart, at 0, 45 and so on to 270. The first place is
  // left out when wonder 7 was drawn. Its count is 19, one more than the bit, the same relation as
  // for the rows in aer_draw_rows.
  if ((st.improvements & 0x40000u) != 0)
    for (int32_t x = holds7 ? 45 : 0; x < 310; x += 45)
      aer_piece_of(m, st.count == 19, aer_city_picture(m), 201, 51, 49, 49, x, 2);
  return st.drawable;
}

void aer_building_piece(M68AerialModule* m, const CallEvent& e) {
  M68AerialState& st = m->state;
  const int32_t c = m68_game_reads.call_arg16(e, 0), r = m68_game_reads.call_arg16(e, 1),
                k = m68_game_reads.call_arg16(e, 2);
  // The grid has 19 columns and 12 rows. A cell outside it means the call was not understood, so
  // the view is given up.
  if (c > 18 || r > 11) {
    st.drawable = 0;
    return;
  }
  // Odd rows are shifted right by half a column. Column 3 in row 5 gives x = 8 * 7 = 56 and y =
  // 40.
  const int32_t x = 8 * (2 * c + (r & 1)), y = 8 * r;
  if (e.hook == kHookDrawCityViewRoadTile) {
    if (k > 15) {
      st.drawable = 0;
      return;
    }
    // Eight tiles to a line in the picture, in two sets 16 pixels apart chosen by the owner's
    // advance 58. Tile 10 is taken from (48, 89) with the advance and from (48, 73) without it.
    aer_piece(m, "citypix1.pic", 24 * (k & 7), 8 * (k / 8) + 81 - (st.owner_knows_58 != 0 ? 0 : 16), 24, 8, x - 5,
              y + 50);
  } else if (e.hook == kHookDrawCityViewHouse) {
    const int32_t s = m68_game_reads.call_arg16(e, 3);
    if (k > 3 || s > 4) {
      st.drawable = 0;
      return;
    }
    // Each value of s owns a block of two by two houses, and k picks one inside it. With s = 2 and
    // k = 3 the source is (161, 33).
    aer_piece(m, "citypix1.pic", 32 * (2 * s + (k & 1)) + 1, 32 * (k / 2) + 1, 31, 31, x, y + 26);
  } else {
    // Two numberings meet here: a building k is announced by count k + 2, a wonder by count k -
    // 24, so k = 55, wonder 7, matches count 31. They cannot be confused, as a followed count is
    // at most 45 and an announced one at least 0.
    const bool announced = st.announcing != 0 && (st.count == k + 2 || k == st.count + 24);
    // Pieces stand 9 pixels left of their cell, but never start left of the screen.
    const int32_t dx = x - 9 > 0 ? x - 9 : 0;
    if (k < 48) {
      if (k > 22) {
        st.drawable = 0;
        return;
      }
      // The picture is read down its columns, four pieces to each. Piece 10 is in column 2 and row
      // 2, at (101, 101).
      aer_piece_of(m, announced, aer_city_picture(m), 50 * (k / 4) + 1, 50 * (k % 4) + 1, 49, 49, dx, y + 16);
    } else {
      int32_t x0 = 0, y0 = 0, w = 0, h = 0;
      if (m68_aerial_wonder_rect(m, k - 48, &x0, &y0, &w, &h) == 0) {
        st.drawable = 0;
        return;
      }
      // Wonders differ in height, so each is placed by its lower edge: it ends just above y + 66
      // whatever h is.
      aer_piece_of(m, announced, "wonders.pic", x0, y0, w, h, dx, y + 66 - h);
    }
  }
}

// Draws the two rows in front of the buildings. It has to run after the building calls, or the
// buildings would cover them, and it relies on the improvements stored by aer_compose_background.
void aer_draw_rows(M68AerialModule* m) {
  M68AerialState& st = m->state;
  const char* pic = aer_city_picture(m);
  if ((st.improvements & 0x80u) != 0) {
    // The pieces stand at 0, 43, 86, 129, 191, 234 and 277. After 129 the step jumps to 191, which
    // is where the separate 49-pixel piece at 142 ends.
    for (int32_t x = 0; x < 320; x = x + 43 == 172 ? 191 : x + 43) aer_piece_of(m, st.count == 8, pic, 251, 101, 49, 49, x, 108);
    aer_piece_of(m, st.count == 8, pic, 51, 101, 49, 49, 142, 108);
  }
  if ((st.improvements & 0x1000u) != 0) {
    for (int32_t x = 0; x < 310; x += 46) aer_piece_of(m, st.count == 13, pic, 251, 51, 49, 49, x, 115);
    // Drawn last so that it covers the row's first piece at x = 0.
    aer_piece_of(m, st.count == 13, pic, 101, 151, 49, 49, 0, 115);
  }
  // Tells aer_caption that the rows are in place, so they are not laid over the picture a second
  // time.
  st.rows_drawn = 1;
}

void aer_draw_people(M68AerialModule* m) {
  M68AerialState& st = m->state;
  int32_t ok = 1;
  uint8_t rec[28];
  const int32_t current = aer_signed(m68_game_reads.read16(gg::g_currentCity.base(), &ok));
  const int32_t s = aer_signed(m68_game_reads.read16(gg::g_citySpecialistCount.base(), &ok));
  int32_t h = aer_signed(m68_game_reads.read16(gg::g_cityHappyCount.base(), &ok));
  int32_t u = aer_signed(m68_game_reads.read16(gg::g_cityUnhappyCount.base(), &ok));
  // The happy, unhappy and specialist counts are globals of the game's current city. If that is
  // another city they do not describe this view, so it is given up.
  if (ok == 0 || current != static_cast<int32_t>(st.city) ||
      m68_game_reads.read_block(gg::g_cities.base() + 28u * st.city, rec, 28) != 28) {
    st.drawable = 0;
    return;
  }
  const int32_t size = rec[7];
  const uint32_t kinds = rec[20] | static_cast<uint32_t>(rec[21]) << 8;
  if (size < 1 || size > 127 || s < 0 || s > size) {
    st.drawable = 0;
    return;
  }
  const int32_t workers = size - s < 99 ? size - s : 99;
  const auto clamp = [size](int32_t v) { return v < 0 ? 0 : v > size ? size : v; };
  h = clamp(h), u = clamp(u);
  // Takes one from each group in turn until both fit among the citizens who are not specialists.
  // For size 5 with 1 specialist, 3 happy and 3 unhappy against 4 places become 2 and 2, leaving
  // no content ones. It ends because the number of places is never below 0.
  while (h + u > workers) {
    if (h > 0) --h;
    if (u > 0) --u;
  }
  const int32_t content = size - u - h - s;
  // Figures stand 12 pixels apart up to size 21 (252 pixels). Beyond that the spacing shrinks to
  // keep the row near 256 pixels: size 22 gives 11, size 127 gives 2.
  const int32_t step = 12 * size <= 256 ? 12 : 256 / size;
  const int32_t row = st.human_knows_35 != 0 ? 1 : 52;
  int32_t x = 24;
  // Figures alternate between two neighbouring cells, so a group does not repeat one picture. They
  // are wider than the step, so each overlaps the one before. The gap of 8 is added only after a
  // group that has someone in it.
  const auto group = [&](int32_t n, int32_t first, bool gap) {
    for (int32_t j = 0; j < n; ++j, x += step) aer_piece(m, "pop.pic", first + 35 * (j & 1), row, 34, 50, x, 140);
    if (gap && n > 0) x += 8;
  };
  group(h, 1, true);
  group(content, 71, true);
  group(u, 141, false);
  x += 12;
  for (int32_t j = 0; j < s; ++j, x += step) {
    // Only eight specialists have a kind stored, two bits each from the low end. From the ninth
    // on, kind 1 is drawn. With kinds = 0x0009 the first is 1, the second 2 and the third 0.
    const int32_t t = j < 8 ? static_cast<int32_t>((kinds >> (2 * j)) & 3u) : 1;
    aer_piece(m, "pop.pic", 176 + 35 * t, row, 34, 50, x, 140);
  }
  // For count -1, aer_complete presents the view only when this is set.
  st.people_drawn = 1;
}

// The caption in the font, cut into lines of at most 229 pixels and laid out at (80, 8): 1 when
// the box fits the screen.
int32_t aer_caption_box_in(M68AerialModule* m, const char* text, int32_t n, const M68Font* font) {
  if (font == nullptr) return 0;
  char lines_text[512];
  int32_t length = 0, lines = 0, pos = 0;
  while (pos < n) {
    const int32_t start = pos;
    int32_t end = -1, last_space = -1;
    for (int32_t i = start; i < n; ++i) {
      if (text[i] == '\n') {
        end = i;
        break;
      }
      // The i > start condition gives every line at least one character, so the outer loop
      // advances even when a single character is wider than the limit.
      if (i > start && m68_text_width(m->edition, font, text + start, i - start + 1) > kAerCaptionWidest) {
        // Breaks at the last space that fits, or inside the word when there is none. A space at
        // the line's very start does not count, as breaking there would give an empty line.
        end = last_space > start ? last_space : i;
        break;
      }
      if (text[i] == ' ') last_space = i;
    }
    if (end < 0) end = n;
    // Checked before copying: the line, its newline and the closing NUL must all fit in the 512
    // bytes.
    if (length + (end - start) + 1 > 511) return 0;
    std::memcpy(lines_text + length, text + start, static_cast<size_t>(end - start));
    length += end - start;
    lines_text[length++] = '\n';
    ++lines;
    // The break characters after a line are skipped together, so the next line does not begin with
    // a space and several newlines in a row make one break.
    pos = end;
    while (pos < n && (text[pos] == '\n' || text[pos] == '\r' || text[pos] == ' ')) ++pos;
  }
  lines_text[length] = 0;
  M68MenuList& box = m->scene.caption_box;
  if (m68_title_init(m->edition, &box, font, lines_text, length, 80, 8) == 0) return 0;
  // The line count must equal the one cut here, which refuses a layout with other breaks. The box
  // must also keep three pixels free at the right and lower edges of the 320 by 200 screen.
  return box.line_count == lines && box.x + box.width <= 317 && box.y + box.height <= 197 ? 1 : 0;
}

void aer_caption_box(M68AerialModule* m, const char* text, int32_t n) {
  M68AerialState& st = m->state;
  // Font 1 is tried only when the caption does not fit in font 6. The successful attempt leaves
  // its layout in caption_box, which is what gets drawn below.
  if (aer_caption_box_in(m, text, n, m68_source_font(m->scene.source, 6)) == 0 &&
      aer_caption_box_in(m, text, n, m68_source_font(m->scene.source, 1)) == 0) {
    st.drawable = 0;
    return;
  }
  m68_title_draw(aer_target(m), &m->scene.caption_box, -1);
  if (st.draw_before != 0) m68_title_draw(&m->scene.before, &m->scene.caption_box, -1);
}

void aer_caption(M68AerialModule* m, const CallEvent& e) {
  M68AerialState& st = m->state;
  // Covers the case where the rows were not drawn by the citizens call, so that the caption still
  // lies on top of them.
  if (st.rows_drawn == 0) aer_draw_rows(m);
  char text[384];
  const int32_t n = aer_read_text(e, 128, text, sizeof text);
  if (n < 0) {
    st.drawable = 0;
    return;
  }
  const bool second = e.return_address == kAerRetCaption2;
  // A second caption without a first one stands alone and gets the wrapped box. After a first one
  // it is a plain centred line under it.
  if (second && st.captions == 0) {
    aer_caption_box(m, text, n);
    st.captions = 2;
    return;
  }
  const M68Font* font = m68_source_font(m->scene.source, 6);
  const int32_t w = m68_text_width(m->edition, font, text, n), y = second ? 15 : 2;
  // The before canvas needs the caption too while an announcement is composed, or the text would
  // dissolve in along with the piece.
  for (M68Canvas* c : {aer_target(m), st.draw_before != 0 ? &m->scene.before : nullptr}) {
    if (c == nullptr) continue;
    // The dark copy one pixel right and down goes first, so the text in colour 4 covers it and
    // leaves a shadow.
    m68_canvas_draw_text(c, font, static_cast<int16_t>(161 - w / 2), static_cast<int16_t>(y + 1), text, n, 0, 0, 0);
    m68_canvas_draw_text(c, font, static_cast<int16_t>(160 - w / 2), static_cast<int16_t>(y), text, n, 4, 0, 0);
  }
  st.captions |= second ? 2 : 1;
}

void aer_complete(M68AerialModule* m, uint64_t t) {
  M68AerialScene& sc = m->scene;
  M68AerialState& st = m->state;
  // A view is presented only if every piece was found and a caption was drawn, and for count -1
  // also the citizens. Anything less leaves presented at 0, which keeps the scene hidden.
  st.presented = st.drawable != 0 && st.captions != 0 && (st.count != -1 || st.people_drawn != 0) ? 1 : 0;
  // The snapshot is the finished picture. Fades, animations and the dissolve all start from it or
  // end at it, so work is free for the next drawing.
  aer_take(&sc.snapshot, &sc.work);
  st.draw_before = 0;
  if (st.announcing != 0) {
    aer_take(&sc.shown, &sc.before);
    st.clock_start = t;
    st.clock_running = 1;
    // The dissolve begins 1200000 microseconds after the picture is complete. This matches the 60
    // ticks of 20000 microseconds for which m68_aerial_update holds the before picture.
    m68_dissolve_start(m->edition, &sc.dissolve, t + 1200000);
  } else if (st.count == -3) {
    const M68Picture* pal = m68_source_picture(sc.source, "hill.pal");
    if (pal == nullptr) {
      st.drawable = 0;
      return;
    }
    std::memcpy(st.hill_palette, pal->palette, sizeof st.hill_palette);
    st.fading_in = 1;
    // When a founding is still fading out, the hill's fade-in is queued behind it, so the two
    // never overlap.
    st.fade_in_start = st.fading_out != 0 && t < st.fade_out_end ? st.fade_out_end : t;
    // While a fade-out runs, the shown canvas belongs to it and is left alone. The fade-in copies
    // the snapshot itself on each update.
    if (st.fading_out == 0) aer_take(&sc.shown, &sc.snapshot);
  } else if (st.fading_out == 0) {
    aer_take(&sc.shown, &sc.snapshot);
  }
}

void aer_show_entry(M68AerialModule* m, const CallEvent& e) {
  M68AerialState& st = m->state;
  // Only the outermost city view resets the state. Inner calls are counted, so that their returns
  // can be paired in m68_aerial_on_call.
  if (st.nesting++ != 0) return;
  // Must come before the resets below, because it needs the event's running clock, its frame and
  // its snapshot. fading_out is deliberately not among the fields cleared, so the fade carries on
  // over the new view.
  if (st.event == 4 && st.clock_running != 0) m68_aerial_finish_founding(m, e.virtual_us, st.founding_answer != 0);
  st.count = aer_signed(m68_game_reads.call_arg16(e, 1));
  st.following = st.count >= -3 && st.count <= 45 ? 1 : 0;
  st.city = m68_game_reads.call_arg16(e, 0);
  // A count of 0 or more names an announced piece, and only then is the second canvas without that
  // piece kept.
  st.announcing = st.draw_before = st.count >= 0 ? 1 : 0;
  st.drawable = st.following;
  st.event = st.early_key = st.pending = st.fading_in = st.clock_running = st.finished = st.dissolve_done = 0;
  st.skip_before = st.people_drawn = st.rows_drawn = st.captions = st.wait_seen = st.answered = 0;
  st.presented = st.game_waits = 0;
  st.window = 0;
}

// The calls made while an animation runs.
void aer_event_branch(M68AerialModule* m, const CallEvent& e) {
  M68AerialScene& sc = m->scene;
  M68AerialState& st = m->state;
  const bool founding = st.event == 4;
  // The founding's title goes into work only. It becomes visible at the copy below, which takes
  // work as the snapshot that every animation frame starts from.
  if (e.hook == kHookDrawCenteredShadowedScreenText && e.phase == 1 && e.return_address == kAerRetTitle && founding) {
    char text[512];
    const int32_t n = aer_read_text(e, 256, text, sizeof text);
    if (n < 0) {
      st.drawable = 0;
      return;
    }
    const M68Font* font = m68_source_font(sc.source, 6);
    const int32_t w = m68_text_width(m->edition, font, text, n);
    m68_canvas_draw_text(&sc.work, font, static_cast<int16_t>(160 - w / 2), 4, text, n, 0, 0, 0);
  } else if (e.hook == kHookCopyPortToWindow && e.phase == 2) {
    if (founding && e.return_address == kAerRetFoundingShown) {
      aer_take(&sc.snapshot, &sc.work);
      aer_take(&sc.shown, &sc.snapshot);
      st.presented = st.drawable;
    } else if (e.return_address == kAerRetEventCopy[st.event]) {
      // The game may copy to the window on every frame, so only the first copy starts the clock.
      // Restarting it would hold the animation at its beginning.
      if (st.clock_running == 0) st.clock_running = 1, st.clock_start = e.virtual_us;
      st.presented = st.drawable;
    }
  } else if (e.hook == kHookIsKeyPending && e.phase == 1) {
    // The game's question whether a key is pending shows that it is ready to read an answer. Once
    // answered, the flag is not raised again, so one animation gets one answer.
    for (const uint32_t r : kAerRetKeyPending)
      if (e.return_address == r && st.answered == 0) st.game_waits = 1;
  } else if (e.hook == kHookFlushInputEvents && e.phase == 2 && founding && e.return_address == kAerRetFoundingFlush) {
    st.game_waits = st.clock_running = 1;
    // For the founding the clock is set here even if it already runs, so its frames are counted
    // from this flush.
    st.clock_start = e.virtual_us;
  }
}

// The city event whose game screen the call opens: 1 capture, 2 riot, 3 celebration, 4 founding.
int32_t aer_event_of(uint16_t hook) {
  switch (hook) {
    case game_screen_opening_hook(kGameScreenCityCapture): return 1;
    case game_screen_opening_hook(kGameScreenCivilDisorder): return 2;
    case game_screen_opening_hook(kGameScreenCelebration): return 3;
    case game_screen_opening_hook(kGameScreenCityFounded): return 4;
    default: return 0;
  }
}

// A variant outside the known range falls back to the first sheet, so the result is never null.
const AerSheet* aer_sheet(const M68AerialState& st) {
  const int32_t v = st.variant;
  if (st.event == 1) return &kAerCapture[v >= 0 && v <= 2 ? v : 0];
  if (st.event == 2) return &kAerDisorder[v == 1 ? 1 : 0];
  return &kAerCelebration[v == 1 ? 1 : 0];
}

void aer_cell(M68AerialModule* m, const AerSheet& s, int32_t cell, int32_t x, int32_t y) {
  // Cells left of -47 or right of 319 are skipped, and a skipped cell does not clear drawable.
  if (x < -47 || x > 319) return;
  // With the first capture sheet, cell 7 is column 3 of row 1, taken from (238, 67).
  aer_piece(m, s.picture, s.x + s.column_step * (cell & 3), s.y + s.row_step * (cell / 4), s.width, s.height, x, y);
}

}  // namespace

int32_t m68_aerial_init(M68Edition*, void* context, const EditionSource* source) {
  M68AerialModule* module = static_cast<M68AerialModule*>(context);
  if (module == nullptr) return 0;
  // Zeroed before anything can fail, so m68_aerial_release may run on a half-built module and
  // finds unmade canvases empty.
  std::memset(module, 0, sizeof *module);
  // The source is only referenced. m68_aerial_release does not free it, so it has to outlive the
  // module.
  module->scene.source = source;
  module->edition = m68_edition(m68_source_edition(source));
  M68AerialScene& sc = module->scene;
  bool ok = module->edition != nullptr;
  for (M68Canvas* c : {&sc.shown, &sc.work, &sc.snapshot, &sc.before, &sc.fade})
    ok = ok && m68_canvas_create(module->edition, c, kM68ScreenWidth, kM68ScreenHeight) != 0;
  if (!ok) {
    m68_aerial_release(module);
    return 0;
  }
  m68_aerial_reset(module);
  return 1;
}

void m68_aerial_release(void* context) {
  M68AerialModule* module = static_cast<M68AerialModule*>(context);
  if (module == nullptr) return;
  M68AerialScene& sc = module->scene;
  for (M68Canvas* c : {&sc.shown, &sc.work, &sc.snapshot, &sc.before, &sc.fade}) m68_canvas_free(c);
  std::memset(module, 0, sizeof *module);
}

void m68_aerial_reset(void* context) {
  M68AerialModule* module = static_cast<M68AerialModule*>(context);
  if (module == nullptr) return;
  // Only the state is cleared; canvases, source and edition stay. Held keys and buttons are
  // forgotten as well.
  std::memset(&module->state, 0, sizeof module->state);
  // Frame -1 means the plain snapshot without figures, while 0 would already be the first
  // animation frame.
  module->state.frame = -1;
}

int32_t m68_aerial_wonder_rect(const M68AerialModule* module, int32_t wonder, int32_t* x, int32_t* y, int32_t* w,
                               int32_t* h) {
  if (module == nullptr || wonder < 1 || wonder > 21) return 0;
  uint32_t size = 0;
  const uint8_t* block = m68_source_program_block(module->scene.source, 97, &size);
  // Each wonder has eight bytes, four big-endian words with both corners included. Wonder 7 starts
  // at byte 56, and corners 1 and 50 give a width of 50.
  const uint32_t at = 8u * static_cast<uint32_t>(wonder);
  if (block == nullptr || size < at + 8) return 0;
  const auto be = [block](uint32_t o) { return static_cast<int32_t>(block[o] << 8 | block[o + 1]); };
  const int32_t x0 = be(at), y0 = be(at + 2), x1 = be(at + 4), y1 = be(at + 6);
  if (x1 < x0 || y1 < y0) return 0;
  *x = x0, *y = y0, *w = x1 - x0 + 1, *h = y1 - y0 + 1;
  return 1;
}

// Follows the opening and closing of the four event screens. A result of 1 means the call was an
// event's own, and m68_aerial_on_call then goes no further with it.
int32_t m68_aerial_event_call(M68AerialModule* module, const CallEvent* e) {
  const int32_t kind = aer_event_of(e->hook);
  if (kind == 0 || (e->phase != 1 && e->phase != 2)) return 0;
  M68AerialState& st = module->state;
  if (e->phase == 2) {
    if (kind == 4) st.founding_open = 0;
    // Only the event being followed is ended. A fade-out already begun is not touched and plays on
    // after the founding's call has returned.
    if (st.event == kind) st.presented = st.game_waits = st.following = st.event = 0;
    return 1;
  }
  if (kind == 4) {
    st.city = m68_game_reads.call_arg16(*e, 0);
    // A founding needs no city view before it, so it sets up the whole state itself, unlike the
    // other three events.
    st.following = 1;
    st.drawable = st.city < 128 ? 1 : 0;
    st.wait_seen = st.answered = st.presented = st.game_waits = st.nesting = 0;
    st.window = 0;
    st.event = 4, st.frame = 0, st.count = -3, st.founding_open = 1;
    // Remembered because the fade-out outlasts the founding's own dialog: with that gone, the fade
    // stays visible as long as this window is the active one.
    st.founding_window = static_cast<int16_t>(m68_game_reads.active_window());
    st.pending = st.finished = st.founding_answer = st.clock_running = st.fading_in = st.fading_out = 0;
    st.announcing = st.draw_before = st.into_shown = 0;
    if (aer_hill(module) == 0) st.drawable = 0;
    return 1;
  }
  // The other three events play over a city view called with count -2, whose picture and window
  // are still in place after it returned. Without that picture there is nothing to draw on.
  if (st.following == 0 || st.drawable == 0 || st.presented == 0 || st.count != -2 || st.nesting != 0) {
    st.drawable = 0;
    return 1;
  }
  st.event = kind, st.frame = -1;
  st.answered = st.game_waits = st.clock_running = st.finished = st.pending = st.founding_answer = 0;
  int32_t ok = 1;
  // A capture looks at the nation passed in the call, the other two events at the human player.
  const uint32_t nation = kind == 1 ? m68_game_reads.call_arg16(*e, 0) : m68_game_reads.read16(gg::g_humanPlayer.base(), &ok);
  if (ok == 0 || nation > 7) {
    st.drawable = 0;
    return 1;
  }
  const int32_t first = aer_knows(nation, kind == 1 ? 34 : kind == 2 ? 13 : 35);
  const int32_t k58 = kind == 1 ? aer_knows(nation, 58) : 0;
  if (first < 0 || k58 < 0) {
    st.drawable = 0;
    return 1;
  }
  // For a capture, lacking advance 34 gives sheet 0, having it gives 1, and having 58 as well
  // gives 2. The others use their one advance directly as 0 or 1.
  st.variant = kind == 1 ? (first == 0 ? 0 : k58 != 0 ? 2 : 1) : first;
  return 1;
}

void m68_aerial_on_call(void* context, const CallEvent* e, M68Canvas*) {
  M68AerialModule* module = static_cast<M68AerialModule*>(context);
  if (module == nullptr || e == nullptr || module->edition == nullptr) return;
  // Events come before the following test below, because a founding starts while nothing is being
  // followed.
  if (m68_aerial_event_call(module, e) != 0) return;
  M68AerialState& st = module->state;
  if (e->hook == kHookShowCityView) {
    if (e->phase == 1) {
      aer_show_entry(module, *e);
    } else if (e->phase == 2 && st.nesting > 0) {
      // After the outermost return the view is over, except for count -2, which is kept for the
      // event animation that follows.
      if (--st.nesting == 0 && st.count != -2) st.presented = st.game_waits = st.following = 0;
    }
    return;
  }
  // Drawing calls of a nested city view are ignored, so they cannot add pieces to the outer
  // picture.
  if (st.following == 0 || st.nesting > 1 || st.drawable == 0) return;
  if (st.event != 0) {
    aer_event_branch(module, *e);
    return;
  }
  switch (e->hook) {
    case kHookGR_DialogOpen:
      if (e->phase == 2 && e->return_address == kAerRetDialogOpen)
        st.drawable = st.window != 0 ? aer_compose_background(module) : 0;
      break;
    case kHookDrawCityViewRoadTile:
    case kHookDrawCityViewHouse:
    case kHookDrawCityViewBuilding:
      if (e->phase == 1) aer_building_piece(module, *e);
      break;
    case kHookDrawCityViewCitizens:
      if (e->phase == 1 && e->return_address == kAerRetCitizens) {
        aer_draw_rows(module);
        if (st.count == -1) aer_draw_people(module);
      }
      break;
    case kHookDrawCenteredShadowedScreenText:
      if (e->phase == 1 && (e->return_address == kAerRetCaption1 || e->return_address == kAerRetCaption2))
        aer_caption(module, *e);
      break;
    case kHookCopyPortToWindow:
      if (e->phase == 2 && e->return_address == kAerRetComplete) aer_complete(module, e->virtual_us);
      break;
    case kHookWaitForKeyOrClick:
      if (e->phase == 1 && e->return_address == kAerRetWait) st.wait_seen = 1;
      break;
    case kHookFlushInputEvents:
      // The game counts as waiting only when this flush has ended after the wait began. An answer
      // sent earlier would be thrown away by the flush.
      if (e->phase == 2 && e->return_address == kAerRetFlush && st.wait_seen != 0) st.game_waits = 1;
      break;
    default:
      break;
  }
}

void m68_aerial_on_message(void* context, const WindowEvent* e) {
  M68AerialModule* module = static_cast<M68AerialModule*>(context);
  if (module == nullptr || e == nullptr) return;
  M68AerialState& st = module->state;
  // Window handles can be given out again, so a remembered one is dropped as soon as its window is
  // gone.
  if (e->kind == kWinEvDestroyed && e->handle != 0 && e->handle == static_cast<uint16_t>(st.founding_window))
    st.founding_window = 0;
  // The first matching dialog is kept while st.window is set, so another of the same template
  // cannot replace it.
  if (e->kind == kWinEvDialogCreated && e->create.template_id == kAerTemplate && st.following != 0 &&
      st.nesting <= 1 && st.window == 0)
    st.window = static_cast<int16_t>(e->handle);
  if (e->kind == kWinEvDestroyed && e->handle != 0 && e->handle == static_cast<uint16_t>(st.window)) {
    // The dialog may close before an update has noticed the end. An answered founding, or one past
    // its 400 ticks, therefore starts its fade-out here, while its clock and snapshot are still
    // valid.
    if (st.event == 4 && st.clock_running != 0 &&
        (st.answered != 0 || m68_ticks_since(module->edition, e->virtual_us, st.clock_start) >= 400))
      m68_aerial_finish_founding(module, e->virtual_us, st.founding_answer != 0);
    st.window = 0;
    st.pending = st.presented = st.game_waits = 0;
  }
}

void m68_aerial_draw_frame(M68AerialModule* module) {
  if (module == nullptr) return;
  M68AerialScene& sc = module->scene;
  M68AerialState& st = module->state;
  // Each frame starts from the clean snapshot, so the figures of the frame before need no erasing.
  aer_take(&sc.shown, &sc.snapshot);
  if (st.frame < 0) return;
  const int32_t f = st.frame;
  // Directs aer_piece to the shown canvas. It must be cleared at the end, or the game's next
  // drawing would miss work.
  st.into_shown = 1;
  if (st.event == 4) {
    const int32_t x0 = f + 80 < 119 ? f + 80 : 119;
    constexpr int32_t kYs[4] = {120, 130, 124, 134};
    // The four figures walk from x 80 to 119, 13 pixels apart, their step taken from the position.
    // At frame 10, x0 is 90 and the second stands at 103 with cell 91 & 3 = 3.
    for (int32_t k = 0; k < 4; ++k) aer_piece(module, "settlers.pix", 1, 16 * ((x0 + k) & 3) + 1, 47, 15, x0 + 13 * k, kYs[k]);
  } else if (st.event == 1) {
    const AerSheet& s = *aer_sheet(st);
    // Eight figures follow each other at 48 pixels, the rearmost drawn first so that those ahead
    // overlap it. At the last frame, 219, even the rearmost is at 321, past the right edge.
    for (const int32_t n : {336, 288, 240, 192, 144, 96, 48, 0}) aer_cell(module, s, f % 10, 3 * f - n, 132);
  } else if (st.event == 2 || st.event == 3) {
    uint32_t size = 0;
    const uint8_t* block = m68_source_program_block(sc.source, 97, &size);
    // The two tables of four words end at byte 354, so a shorter block cannot supply the
    // positions.
    if (block == nullptr || size < 354) {
      st.drawable = 0;
    } else {
      const AerSheet& s = *aer_sheet(st);
      const auto word = [block](uint32_t o) { return static_cast<int32_t>(static_cast<int16_t>(block[o] << 8 | block[o + 1])); };
      // Riots move right and celebrations left, three pixels a frame. Over frames 0 to 155 the
      // base goes from -48 to 417, or from 420 to -45.
      const int32_t base = st.event == 2 ? 3 * f - 48 : 420 - 3 * f;
      for (uint32_t k = 0; k < 4; ++k) {
        int32_t xk = word(338 + 2 * k);
        if (st.event == 3) xk = xk * 3 / 2;
        // Each figure is three cells ahead of the one before, so they do not move in step. At
        // frame 4 they use cells 4, 7, 0 and 3.
        aer_cell(module, s, (f + 3 * static_cast<int32_t>(k)) % 10, base + xk, 132 + word(346 + 2 * k));
      }
    }
  }
  st.into_shown = 0;
}

void m68_aerial_finish_founding(M68AerialModule* module, uint64_t t, int32_t early) {
  if (module == nullptr) return;
  M68AerialScene& sc = module->scene;
  M68AerialState& st = module->state;
  // Runs once for each fade, though the update, the input, a closing window and a new view can all
  // ask for it.
  if (st.fading_out != 0 || st.clock_running == 0) return;
  const uint64_t s = m68_ticks_since(module->edition, t, st.clock_start) / 10;
  st.frame = static_cast<int32_t>(s < 39 ? s : 39);
  m68_aerial_draw_frame(module);
  // The last frame is kept in a canvas of its own, because the next view may replace the snapshot
  // while the fade still shows.
  aer_take(&sc.fade, &sc.shown);
  std::memcpy(st.saved_palette, sc.snapshot.palette, sizeof st.saved_palette);
  st.fade_out_start = st.clock_start + 8000000;
  // An early answer lets the current frame of 200000 microseconds finish first. At tick 57, s is 5
  // and the fade starts 1200000 after the clock. Otherwise it starts at the full 8000000, which is
  // 400 ticks.
  if (early != 0 && st.clock_start + (s + 1) * 200000 < st.fade_out_start)
    st.fade_out_start = st.clock_start + (s + 1) * 200000;
  st.fading_out = 1;
  const uint64_t fixed = module->edition->traits->founding_fade_out_us;
  // An edition without a fixed length gets 100000 microseconds for each palette level, so a top
  // level of 40 fades for 4 seconds.
  st.fade_out_end = st.fade_out_start +
                    (fixed != 0 ? fixed : 100000u * static_cast<uint64_t>(m68_palette_top_level(module->edition, st.saved_palette)));
}

// Does not ask for following or presented, as the fade outlives the founding that set them. Either
// of the two remembered windows may be the active one.
int32_t m68_aerial_fade_visible(const M68AerialModule* module) {
  if (module == nullptr) return 0;
  const M68AerialState& st = module->state;
  if (st.fading_out == 0 || st.now >= st.fade_out_end) return 0;
  const uint16_t active = m68_game_reads.active_window();
  return active != 0 &&
                 (active == static_cast<uint16_t>(st.window) || active == static_cast<uint16_t>(st.founding_window)) &&
                 aer_window_usable(active)
             ? 1
             : 0;
}

int32_t m68_aerial_view_visible(const M68AerialModule* module) {
  if (module == nullptr) return 0;
  if (m68_aerial_fade_visible(module) != 0) return 1;
  const M68AerialState& st = module->state;
  const uint16_t window = static_cast<uint16_t>(st.window);
  // The dialog must be the active window, so the scene gives way as soon as the game opens
  // something over it.
  return st.following != 0 && st.drawable != 0 && st.presented != 0 && st.nesting <= 1 && window != 0 &&
                 m68_game_reads.active_window() == window && aer_window_usable(window)
             ? 1
             : 0;
}

int32_t m68_aerial_update(void* context, uint64_t now) {
  M68AerialModule* module = static_cast<M68AerialModule*>(context);
  if (module == nullptr || module->edition == nullptr) return 0;
  M68AerialScene& sc = module->scene;
  M68AerialState& st = module->state;
  st.now = now;
  if (st.event != 0 && st.clock_running != 0 && st.drawable != 0 && st.presented != 0) {
    // Once an answer is due, time stops at that moment, so the animation does not run on if the
    // game is slow to take the answer.
    const uint64_t t = st.pending != 0 && st.answer_due < now ? st.answer_due : now;
    const int32_t c = static_cast<int32_t>(m68_ticks_since(module->edition, t, st.clock_start));
    if (st.event == 1) {
      // A frame lasts two ticks and the first begins at tick 2. Tick 439 gives frame 218, and tick
      // 440 gives the last, 219, and marks the end.
      st.frame = c <= 1 ? -1 : (c / 2 - 1 < 219 ? c / 2 - 1 : 219);
      st.finished = c >= 440 ? 1 : 0;
    } else if (st.event == 2 || st.event == 3) {
      st.frame = c <= 1 ? -1 : (c / 2 - 1 < 155 ? c / 2 - 1 : 155);
      st.finished = c >= 312 ? 1 : 0;
    } else if (c < 390) {
      // A founding frame lasts ten ticks. The last one, 39, is held from tick 390, and at tick 400
      // the fade-out begins.
      st.frame = c / 10;
      st.finished = 0;
    } else {
      st.frame = 39;
      st.finished = c >= 400 ? 1 : 0;
      if (c >= 400 && st.fading_out == 0) m68_aerial_finish_founding(module, t, 0);
    }
    // During the fade-out the picture comes from sc.fade, so no new frame is drawn over it.
    if (st.fading_out == 0) m68_aerial_draw_frame(module);
  }
  if (st.fading_out != 0) {
    if (now >= st.fade_out_end) {
      st.fading_out = 0;
    } else if (m68_aerial_fade_visible(module) != 0) {
      aer_take(&sc.shown, &sc.fade);
      uint8_t palette[768];
      m68_fade_out(module->edition, st.saved_palette,
                   static_cast<uint32_t>(m68_ticks_since(module->edition, now, st.fade_out_start)), 5, palette);
      m68_canvas_set_palette(&sc.shown, palette);
      return 1;
    }
  }
  if (m68_aerial_view_visible(module) == 0) return 0;
  if (st.event != 0) return 1;
  if (st.fading_in != 0) {
    aer_take(&sc.shown, &sc.snapshot);
    uint8_t palette[768];
    // Only the palette changes during the fade; the pixels are the snapshot's. A non-zero result
    // means the fade is complete.
    if (m68_fade_in(module->edition, st.hill_palette,
                    static_cast<uint32_t>(m68_ticks_since(module->edition, now, st.fade_in_start)), 7, palette) != 0)
      st.fading_in = 0;
    m68_canvas_set_palette(&sc.shown, palette);
  } else if (st.announcing != 0 && st.dissolve_done == 0 && st.clock_running != 0) {
    if (m68_ticks_since(module->edition, now, st.clock_start) >= 60) {
      // A key pressed before the dissolve began skips it. Marking it done lets
      // m68_aerial_poll_input send the answer without waiting.
      if (st.pending != 0 && st.early_key != 0) {
        st.dissolve_done = 1;
        return 1;
      }
      if (m68_dissolve_step(module->edition, &sc.dissolve, &sc.shown, &sc.snapshot, now) != 0) st.dissolve_done = 1;
    } else {
      // The before picture is copied only while waiting. After that the dissolve steps build on
      // what the shown canvas already holds.
      aer_take(&sc.shown, &sc.before);
    }
  }
  return 1;
}

int32_t m68_aerial_hides_pointer(const void* context) {
  const M68AerialModule* module = static_cast<const M68AerialModule*>(context);
  if (module == nullptr) return 0;
  const M68AerialState& st = module->state;
  return st.event != 0 || st.fading_out != 0 || (st.founding_open != 0 && st.count == -3) ? 1 : 0;
}

int32_t m68_aerial_poll_input(void* context, InputEvent* out, int32_t capacity) {
  M68AerialModule* module = static_cast<M68AerialModule*>(context);
  if (module == nullptr || out == nullptr || module->edition == nullptr) return 0;
  M68AerialState& st = module->state;
  const uint16_t window = static_cast<uint16_t>(st.window), active = m68_game_reads.active_window();
  const bool ours = aer_own_kind(module) && aer_scene_shown(module);
  // An answer belongs to the window and scene it was given to. If either has changed, it is
  // dropped together with what it had started: the founding's fade-out and the skipped dissolve.
  if (st.pending != 0 && (!ours || st.pending_window != st.window || active != window)) {
    if (st.event == 4 && st.answered == 0) st.fading_out = st.founding_answer = 0;
    if (st.announcing != 0 && st.early_key != 0) st.dissolve_done = 0;
    st.early_key = st.pending = 0;
  }
  // Each of these must hold before anything reaches the game, so that one answer goes to the right
  // window, and only while the game is reading.
  if (st.following == 0 || st.drawable == 0 || st.presented == 0 || st.game_waits == 0 || st.answered != 0 ||
      window == 0 || active != window || !aer_window_usable(window) || !ours)
    return 0;
  int32_t n = 0;
  if (st.pending != 0) {
    // The answer is held until its frame has ended and the hill has faded in, and below until the
    // dissolve is over.
    if (st.now < st.answer_due || st.fading_in != 0) return 0;
    if (st.announcing != 0 && st.dissolve_done == 0) return 0;
    // A click on the founding is passed on as a click. Every other answer becomes the Escape key.
    n = st.pending == 2 && st.event == 4 ? m68_click_window_inset(window, out, capacity)
                                         : m68_make_key(out, capacity, 0x1B, 1, 0x1B);
    // Cleared only when something was written, so an answer that could not be delivered stays
    // pending for the next poll.
    if (n != 0) st.answered = 1, st.pending = 0;
  } else if (st.event != 0 && st.finished != 0) {
    n = m68_click_window_inset(window, out, capacity);
    if (n != 0) st.answered = 1;
  }
  return n;
}

// Asks for input on behalf of keys and buttons whose press this scene recorded, so their releases
// can clear the record.
int32_t m68_aerial_wants_input(const void* context, const InputEvent* e) {
  const M68AerialModule* module = static_cast<const M68AerialModule*>(context);
  return module != nullptr ? m68_held_input(module->state.key_held, module->state.buttons_held, e) : 0;
}

int32_t m68_aerial_input(void* context, const InputEvent* e, InputEvent* out, int32_t capacity) {
  M68AerialModule* module = static_cast<M68AerialModule*>(context);
  if (module == nullptr || e == nullptr || module->edition == nullptr) return 0;
  M68AerialState& st = module->state;
  switch (e->kind) {
    // Releases are handled before the visibility test. Otherwise a key let go after the view
    // vanished would count as held, and its next press would be ignored.
    case kInputKeyUp:
      st.key_held[e->vk & 0xFF] = 0;
      return 0;
    case kInputLeftUp:
      st.buttons_held &= ~1u;
      return 0;
    case kInputRightUp:
      st.buttons_held &= ~2u;
      return 0;
    default:
      break;
  }
  if (m68_aerial_view_visible(module) == 0 || e->target != module->edition->traits->screen_kind) return 0;
  int32_t answer = 0;
  if (e->kind == kInputKeyDown) {
    uint8_t& held = st.key_held[e->vk & 0xFF];
    // Repeats from a key that is held down are not new answers.
    if (held != 0) return 0;
    held = 1;
    // Shift, Ctrl, Alt, Caps Lock and Num Lock are recorded as held but do not answer the view.
    if (e->vk == 0x10 || e->vk == 0x11 || e->vk == 0x12 || e->vk == 0x14 || e->vk == 0x90) return 0;
    answer = 1;
  } else if (e->kind == kInputLeftDown || e->kind == kInputRightDown) {
    st.buttons_held |= e->kind == kInputLeftDown ? 1u : 2u;
    answer = 2;
  } else {
    return 0;
  }
  // Only the first answer is accepted. It may come before the game waits, in which case it stays
  // pending until m68_aerial_poll_input can deliver it.
  if (st.following == 0 || st.window == 0 || st.answered != 0 || st.pending != 0 ||
      (st.event != 0 && st.clock_running == 0) || !aer_own_kind(module) || !aer_scene_shown(module))
    return 0;
  st.answer_due = st.now;
  st.pending = answer;
  st.pending_window = st.window;
  // Only a key can skip the dissolve, and only in the first 60 ticks. A click, or a later key,
  // waits for it to finish.
  st.early_key = st.announcing != 0 && m68_ticks_since(module->edition, st.now, st.clock_start) < 60 && answer == 1 ? 1 : 0;
  if (st.event != 0 && st.clock_running != 0) {
    const uint64_t t = m68_ticks_since(module->edition, st.now, st.clock_start);
    const uint64_t step = st.event == 4 ? 10 : 2;
    // Rounds up to the next frame boundary, always a later one. With two-tick frames, tick 7 gives
    // 8 and tick 8 gives 10; for a founding, tick 57 gives 60.
    st.answer_due = st.clock_start + 20000u * (t + step - t % step);
    if (st.event == 4) {
      st.founding_answer = st.pending;
      // Called with early set, so the fade-out starts at the same frame boundary at which the
      // answer falls due.
      m68_aerial_finish_founding(module, st.now, 1);
    }
  }
  // An answer outside an animation is due at once, so polling here can deliver it in the same
  // call.
  return m68_aerial_poll_input(module, out, capacity);
}

// ---- the aerial city view's screen, scene 10
M68Canvas* m68_aerial_canvas(void* context) {
  M68AerialModule* m = static_cast<M68AerialModule*>(context);
  return m != nullptr ? &m->scene.shown : nullptr;
}

// Brought up by the game's ShowCityView, ShowCityFoundedAnimation.
constexpr M68Screen kM68AerialScreen = {
    .name = "aerial city view",
    .state_size = sizeof(M68AerialModule),
    .init = m68_aerial_init,
    .release = m68_aerial_release,
    .reset = m68_aerial_reset,
    .update = m68_aerial_update,
    .canvas = m68_aerial_canvas,
    .on_message = m68_aerial_on_message,
    .on_call = m68_aerial_on_call,
    .hides_pointer = m68_aerial_hides_pointer,
    .wants_input = m68_aerial_wants_input,
    .input = m68_aerial_input,
    .idle_input = m68_aerial_poll_input,
};
