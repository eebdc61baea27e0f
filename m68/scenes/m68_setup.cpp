// The setup screens drawn whole from the setup fields every time they change: background and
// portraits, the step's menu, the nation's caption, and the name field that scrolls to its caret.
#include "m68/scenes/m68_setup.h"

#include <cstring>

#include "m68/core/m68_core.h"
#include "m68/core/m68_source.h"

namespace {

// Redraws the new-game setup picture on its own canvas from one block of setup fields.
// m68_setup_draw lays the portraits first, then the menu built in a Text or the nation's caption,
// and from step 3 the name field, in that order because later parts cover earlier ones. The menu
// list stays in the scene after a draw of steps 0 to 2 and is handed out by m68_setup_menu_list. A
// menu or caption text that is missing a string or runs too long makes the draw return 0.
constexpr int32_t kFont = 7;
constexpr int32_t kTextLimit = 2048;  // menu texts and captions stay below it
constexpr uint8_t kBlack = 0, kWhite = 15, kBlue = 11;
constexpr int32_t kNationRecords = 113, kNationBase = 4720, kNationStride = 58, kNationEntry = 16;

// A text built from program strings; any missing string or an overflow spoils it.
struct Text {
  char bytes[kTextLimit];
  int32_t length = 0;
  bool ok = true;
  void add(const char* s, uint32_t n) {
    // The sum is taken in 64 bits so a huge n cannot wrap past the test. At most 2047 bytes fit:
    // 2000 held plus 48 is refused. ok stays false afterwards, so callers add on and test once at
    // the end.
    if (s == nullptr || length + static_cast<int64_t>(n) >= kTextLimit) {
      ok = false;
      return;
    }
    std::memcpy(bytes + length, s, n);
    length += static_cast<int32_t>(n);
  }
  void add_string(const EditionSource* source, int32_t block, int32_t offset) {
    uint32_t n = 0;
    const char* s = m68_source_program_string(source, block, offset, &n);
    add(s, s != nullptr ? n : 0);
  }
};

// Nation 3's entry text lies at 4720 + 58 * 3 + 16 = 4910.
int32_t nation_offset(int32_t n, int32_t within) { return kNationBase + kNationStride * n + within; }

bool menu_text(const EditionSource* source, const M68SetupBlock* v, Text* t) {
  switch (v->setup_step) {
    case 0: t->add_string(source, 60, 32); break;
    case 1:
      t->add_string(source, 60, 118);
      for (char digit = '7'; digit >= '3'; --digit) {
        t->add(&digit, 1);
        t->add_string(source, 60, 144);
      }
      break;
    default: {
      const int32_t c = v->step1_answer;
      t->add_string(source, 60, 162);
      // Two halves of 7 - c nations. With c = 2, i 0 to 4 give records 1 to 5 and i 5 to 9 give 9
      // to 13. Record 8 falls between the halves, and m68_setup_draw refuses it as an answer.
      for (int32_t i = 0; i < 14 - 2 * c; ++i) {
        const bool first = i < 7 - c;
        t->add_string(source, kNationRecords, nation_offset(first ? i + 1 : i + c + 2, kNationEntry));
        t->add_string(source, 60, first ? 184 : 188);
      }
    }
  }
  return t->ok;
}

// The rectangle's lines, each one pixel longer than the size, as the editions outlined.
void outline(M68Canvas* canvas, int16_t x, int16_t y, int16_t w, int16_t h, uint8_t colour) {
  m68_canvas_fill(canvas, x, y, static_cast<int16_t>(w + 1), 1, colour);
  m68_canvas_fill(canvas, x, static_cast<int16_t>(y + h), static_cast<int16_t>(w + 1), 1, colour);
  m68_canvas_fill(canvas, x, y, 1, static_cast<int16_t>(h + 1), colour);
  m68_canvas_fill(canvas, static_cast<int16_t>(x + w), y, 1, static_cast<int16_t>(h + 1), colour);
}

bool caption(M68Edition* e, M68SetupScene* s, const M68SetupBlock* v, const M68Font* font) {
  Text t;
  const int32_t n = v->step2_answer;
  if (n == 0) {
    t.add(v->committed_name, static_cast<uint32_t>(strnlen(v->committed_name, sizeof v->committed_name)));
  } else {
    uint32_t length = 0;
    const char* first = m68_source_program_string(s->source, kNationRecords, nation_offset(n, 0), &length);
    // An empty string at the record's start falls back to the entry text and a string of block 60;
    // a missing one spoils the caption even if the fallback is found.
    if (first != nullptr && length != 0) {
      t.add(first, length);
    } else {
      t.add_string(s->source, kNationRecords, nation_offset(n, kNationEntry));
      t.add_string(s->source, 60, 192);
    }
    if (first == nullptr) t.ok = false;
  }
  if (!t.ok) return false;
  const int32_t w = m68_text_width(e, font, t.bytes, t.length);
  // 46 is the middle of the portrait, 53 pixels wide from x 20; a caption 30 wide starts at 31.
  m68_canvas_draw_text(&s->canvas, font, static_cast<int16_t>(46 - w / 2), 92, t.bytes, t.length, kWhite, 0, 0);
  return true;
}

bool has_glyph(const M68Font* font, char c) {
  M68Glyph glyph{};
  return amiga_rsc_font_char(font, static_cast<uint8_t>(c), &glyph) != 0;
}

void name_field(M68Edition* e, M68SetupScene* s, const M68SetupBlock* v, const M68Font* font) {
  const bool step3 = v->setup_step == 3;
  M68Canvas* canvas = &s->canvas;
  const int32_t n = static_cast<int32_t>(strnlen(v->name_text, sizeof v->name_text));
  // A caret outside the text is pulled to its nearer end, as the loops below rely on 0 <= k <= n.
  const int32_t k = v->caret < 0 ? 0 : v->caret > n ? n : v->caret;
  m68_canvas_fill(canvas, 158, 88, 160, 32, kWhite);
  outline(canvas, 158, 88, 160, 32, kBlue);
  uint32_t label_length = 0;
  const char* label = m68_source_program_string(s->source, 107, step3 ? 28 : 14, &label_length);
  if (label != nullptr) {
    m68_canvas_draw_text(canvas, font, 166, 90, label, static_cast<int32_t>(label_length), kBlack, 0, 0);
  }
  m68_canvas_fill(canvas, 166, 104, step3 ? 77 : 91, 11, kWhite);
  outline(canvas, 166, 104, step3 ? 96 : 112, 11, kBlack);
  // The caret stays in view: the field starts at the first character from which it lies close enough.
  const int32_t reach = step3 ? 84 : 100;
  // If even the character before the caret is wider than reach, the field starts at the caret
  // itself. From 168, a reach of 84 puts the caret at 252 at the latest, 10 pixels short of the
  // right line at 262.
  int32_t f = k;
  for (int32_t i = 0; i < k; ++i) {
    if (m68_text_width(e, font, v->name_text + i, k - i) <= reach) {
      f = i;
      break;
    }
  }
  const int32_t right = step3 ? 262 : 278;
  int32_t x = 168;
  // i runs one past the text, where a space gives the caret a cell when it stands at the end.
  for (int32_t i = f; i <= n; ++i) {
    const char c = i < n ? v->name_text[i] : ' ';
    if (!has_glyph(font, c)) continue;
    const int32_t advance = m68_text_width(e, font, &c, 1);
    if (advance < 0 || x + advance >= right) break;
    m68_canvas_draw_text(canvas, font, static_cast<int16_t>(x), 106, &c, 1, kBlack, kWhite, 1);
    const bool selected = i >= v->selection_low && i < v->selection_high;
    // The mark recolours the cell's white paper, so the character has to be drawn first.
    // selection_high itself is not selected.
    if (selected || (i == k && v->edit_focused == 1)) {
      m68_canvas_replace_colour(canvas, static_cast<int16_t>(x), 105, static_cast<int16_t>(advance), 10, kWhite, kBlue);
    }
    x += advance;
  }
}

}  // namespace

int32_t m68_setup_init(M68Edition* e, void* context, const EditionSource* source) {
  M68SetupScene* s = static_cast<M68SetupScene*>(context);
  if (s == nullptr) return 0;
  *s = M68SetupScene{};
  if (source == nullptr) return 0;
  const M68Picture* portraits = m68_source_picture(source, "diffs.pix");
  const M68Picture* palette = m68_source_picture(source, "sp257.pix");
  if (portraits == nullptr || palette == nullptr || portraits->width != 320 || portraits->height != 200 ||
      m68_canvas_create(e, &s->canvas, 320, 200) == 0) {
    *s = M68SetupScene{};
    return 0;
  }
  // The source and its pictures are borrowed: release frees the canvas alone, so they must outlast
  // the scene.
  s->source = source;
  s->portraits = portraits;
  s->palette_picture = palette;
  return 1;
}

void m68_setup_release(void* context) {
  M68SetupScene* s = static_cast<M68SetupScene*>(context);
  if (s == nullptr) return;
  m68_canvas_free(&s->canvas);
  *s = M68SetupScene{};
}

int32_t m68_setup_draw(M68Edition* e, void* context, const M68SetupBlock* v) {
  M68SetupScene* s = static_cast<M68SetupScene*>(context);
  if (e == nullptr || s == nullptr || s->source == nullptr || v == nullptr) return 0;
  const int32_t step = v->setup_step, d = v->step0_answer, c = v->step1_answer, n = v->step2_answer;
  if (step < 0 || step > 4 || d < -1 || d > 4 || c < 0 || c > 4 || n < 0 || n > 15 || n == 8) return 0;
  const M68Font* font = m68_source_font(s->source, kFont);
  if (font == nullptr) return 0;
  // Cleared before drawing, so a failure below leaves no list to hit-test.
  s->list_active = 0;
  M68Canvas* canvas = &s->canvas;
  m68_canvas_set_palette(canvas, s->palette_picture->palette);
  m68_canvas_blit_picture(canvas, s->portraits, 0, 0, 320, 200, 0, 0, 0);
  if (step > 0 && d >= 0) {
    m68_canvas_fill(canvas, 0, 0, 150, 200, kBlack);
    // Even d are cut from x 21 and odd from 80, 35 rows apart: d = 3 comes from (80, 111).
    const int16_t px = d % 2 == 1 ? 80 : 21, py = static_cast<int16_t>(35 * d + 6);
    m68_canvas_blit_picture(canvas, s->portraits, px, py, 53, 47, 20, 100, 0);
    if (step > 1) {
      // Draws 7 - c copies from back to front, so the one at (20, 100) ends on top. With c = 1 the
      // first of six lies at (30, 115).
      for (int32_t i = 6 - c; i >= 0; --i) {
        m68_canvas_blit_picture(canvas, s->portraits, px, py, 53, 47, static_cast<int16_t>(20 + 2 * i),
                                static_cast<int16_t>(100 + 3 * i), 0);
      }
    }
  }
  if (step <= 3) {
    Text t;
    if (!menu_text(s->source, v, &t) || m68_title_init(e, &s->menu_list, font, t.bytes, t.length, 160, 35) == 0) {
      return 0;
    }
    m68_title_draw(canvas, &s->menu_list, v->setup_highlight);
    // Step 3 still shows the menu, but with the name field over it the list takes no hits.
    s->list_active = step <= 2 ? 1 : 0;
  } else {
    m68_canvas_fill(canvas, 150, 0, 170, 200, kBlack);
    if (!caption(e, s, v, font)) return 0;
  }
  if (step >= 3) name_field(e, s, v, font);
  return 1;
}

// ---- the setup screens, scene 4
M68Canvas* m68_setup_canvas(void* context) {
  M68SetupScene* m = static_cast<M68SetupScene*>(context);
  return m != nullptr ? &m->canvas : nullptr;
}

M68MenuList* m68_setup_menu_list(void* context) {
  M68SetupScene* s = static_cast<M68SetupScene*>(context);
  return s != nullptr && s->list_active != 0 ? &s->menu_list : nullptr;
}

// Brought up by the game's RunNewGameSetup, MenuZ, RunTextInputDialog.
constexpr M68Screen kM68SetupScreen = {
    .name = "setup",
    .state_size = sizeof(M68SetupScene),
    .init = m68_setup_init,
    .release = m68_setup_release,
    .canvas = m68_setup_canvas,
    .draw = m68_setup_draw,
    .menu_list = m68_setup_menu_list,
};
