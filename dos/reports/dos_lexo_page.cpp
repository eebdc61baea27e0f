// The Qorlexicon's entry page: the frame (background, border, picture, heading, name), the
// description and the facts bodies, and the picture cells of the three looks.
#include <cstring>

#include "dos/core/draw/dos_box.h"
#include "dos/core/draw/dos_text_layer.h"
#include "dos/core/dos_engine.h"
#include "dos/draw/dos_base_pieces.h"
#include "dos/draw/dos_palette.h"
#include "dos/draw/dos_pc98_set.h"
#include "dos/draw/dos_piece.h"
#include "dos/draw/dos_primitives.h"
#include "dos/draw/dos_sheet.h"
#include "dos/reports/dos_lexo.h"
#include "formats/dos/dosfmt_pc98.h"
#include "formats/dos/dosfmt_picture.h"

namespace {

// The category's looks: heading text aside, PC-98 palette picture, colours and text top.
struct LexoPageLook {
  int16_t heading_x;
  const char* pc98_palette;
  uint8_t text, background, name, heading;
  int16_t text_top;
};
// Indexed by category. The PC-98 look takes its colours, palette and text top from here; the other
// looks use the defaults set in dos_lexo_draw_frame.
constexpr LexoPageLook kLexoPageLooks[5] = {
    {204, "ICONPG1.PIC", 15, 0, 12, 6, 80},   {204, "HILL.PIC", 13, 3, 12, 2, 76},
    {224, "ICONPGA.PIC", 15, 0, 12, 2, 100},  {204, "ICONPGT1.PIC", 0, 13, 4, 9, 86},
    {160, "ICONPG1.PIC", 15, 0, 12, 10, 92},
};
constexpr int32_t kLexoPageBlurb = 147;  // BLURB0.TXT, one file a category
constexpr int32_t kLexoPageCityPix = 37, kLexoPageHillPal = 127, kLexoPageSp256 = 145;
// Eight sheets of nine cells make the 72 advance slots that dos_lexo_cell_pc98 accepts; five
// sheets of six below make the 30 for units and two of six the 12 for terrain.
const char* const kLexoPagePc98Advances[8] = {"ICONPG1.PIC", "ICONPG2.PIC", "ICONPG3.PIC", "ICONPG4.PIC",
                                              "ICONPG5.PIC", "ICONPG6.PIC", "ICONPG7.PIC", "ICONPG8.PIC"};
const char* const kLexoPagePc98Units[5] = {"ICONPGA.PIC", "ICONPGB.PIC", "ICONPGC.PIC", "ICONPGD.PIC", "ICONPGE.PIC"};
const char* const kLexoPagePc98Terrain[2] = {"ICONPGT1.PIC", "ICONPGT2.PIC"};

// A category outside 0 to 4 is refused even on a doubled screen, so dos_lexo_draw_frame may use
// its look without a null check when this is true.
bool lexo_page_pc98(const DosScreen* screen, int32_t category) {
  return dos_screen_form(screen)->doubled && category >= 0 && category <= 4;
}

DosPort* lexo_page_port(DosScreen* screen) { return dos_screen_port(screen, 0); }

const DosPicture* lexo_page_picture(DosEngine* e, int32_t n) {
  return e->lexo.readers.picture ? e->lexo.readers.picture(n) : nullptr;
}

// Capitals of the small letters a to z only.
void lexo_page_upper(char* text) {
  for (; *text; ++text)
    if (*text >= 'a' && *text <= 'z') *text = static_cast<char>(*text - 'a' + 'A');
}

// Appends from while the buffer holds at most limit characters.
void lexo_page_append(char* buffer, const char* from, int32_t limit) {
  // The buffer must already hold an ended string and have room for limit + 1 bytes.
  int32_t n = static_cast<int32_t>(std::strlen(buffer));
  for (; from && *from && n < limit; ++from) buffer[n++] = *from;
  buffer[n] = 0;
}

// The page's name: a concept's string, or the entry's name field; at most 31 characters.
void lexo_page_name(const DosLexoContext* context, int32_t category, int32_t topic, char out[32]) {
  out[0] = 0;
  if (!context) return;
  if (category == 4) {
    if (topic >= 0 && topic < kDosLexoConcepts && topic <= 20) lexo_page_append(out, context->concepts[topic], 31);
    return;
  }
  int32_t width = 0;
  const uint8_t* field = dos_lexo_name_field(context, category, topic, &width);
  int32_t n = 0;
  for (; field && n < width && n < 31 && field[n] != 0; ++n) out[n] = static_cast<char>(field[n]);
  out[n] = 0;
}

// A picture pixel as the surface shows it: through the picture's EGA pairs by source parity.
uint8_t lexo_page_pixel(const DosPicture* picture, uint8_t c, int32_t sx, int32_t sy, bool ega) {
  if (!ega) return c;
  // A colour inside the mapped range becomes the high half of its pair where sx + sy is even and
  // the low half where it is odd: pair 0x3A gives 3 at 4, 2 and 10 at 5, 2. Parity follows the
  // source, so the pattern does not shift with the place of the cell. Other colours keep their low
  // four bits.
  if (picture->ega_map_seen && c >= picture->ega_first && c <= picture->ega_last && c - picture->ega_first < 256) {
    const uint8_t pair = picture->ega_map[c - picture->ega_first];
    return ((sx + sy) & 1) == 0 ? pair >> 4 : pair & 15;
  }
  return c & 15;
}

// Takes unscaled coordinates. Negative corners are moved to 0 without narrowing the size, so the
// marked area may be too large but still covers what was drawn.
void lexo_page_dirty(DosSurface* surface, int32_t x, int32_t y, int32_t w, int32_t h) {
  const int32_t s = dos_surface_scale(surface);
  const int32_t x0 = x < 0 ? 0 : x, y0 = y < 0 ? 0 : y;
  dos_surface_dirty(surface, x0 * s, y0 * s, (x0 + w) * s, (y0 + h) * s);
}

// An improvement's picture, 49 x 49 out of CITYPIX2.PIC's grid, colour 0 transparent.
void lexo_page_improvement(DosEngine* e, DosPort* port, int32_t topic, const uint8_t* palette16) {
  // Twenty pictures stand in columns of four: topic 7 is column 1, row 1 and starts at 51, 51.
  // Other topics have none.
  if (topic < 2 || topic > 21) return;
  DosScreen* screen = port->surface ? port->surface->owner : nullptr;
  if (screen && screen->vga)
    dos_palette_merge_picture(e, &screen->palette, lexo_page_picture(e, kLexoPageHillPal), palette16);
  const DosPicture* picture = lexo_page_picture(e, kLexoPageCityPix);
  if (!picture) return;
  const int32_t column = (topic - 2) / 4, row = (topic - 2) % 4;
  dos_lexo_copy_cell(e, port, picture, 50 * column + 1, 50 * row + 1, 49, 49, 37, 17, 1);
}

// A DOS cell's picture, with the category's palette merged first on the 256-colour screen.
void lexo_page_cell_picture(DosEngine* e, DosPort* port, int32_t category, int32_t topic, const uint8_t* palette16) {
  const int32_t slot = dos_lexo_slot(e, category, topic);
  DosScreen* screen = port->surface ? port->surface->owner : nullptr;
  if (screen && screen->vga) {
    if (category == 0) dos_palette_merge_picture(e, &screen->palette, lexo_page_picture(e, 128), palette16);
    if (category == 2) dos_palette_merge_picture(e, &screen->palette, lexo_page_picture(e, 129), palette16);
    if (category == 3) dos_palette_merge_range(e, &screen->palette, lexo_page_picture(e, kLexoPageSp256));
  }
  DosLexoCell cell{};
  if (!dos_lexo_cell(category, slot, &cell)) return;
  const DosPicture* picture = lexo_page_picture(e, cell.file);
  if (picture)
    dos_lexo_copy_cell(e, port, picture, cell.source_x, cell.source_y, cell.width, cell.height, cell.x, cell.y, 0);
}

}  // namespace

// Cuts the cell at the right and bottom edge, then centres what is left. If half the width does
// not fit left of the centre, both sides lose the same: a width of 100 around 40 starts 10 further
// in and is 80 wide, placed at 0.
void dos_lexo_fit_cell(int32_t x, int32_t y, int32_t width, int32_t height, int32_t centre_x, int32_t centre_y,
                       int32_t right, int32_t bottom, DosLexoCell* cell) {
  if (x + width > right) width = right - x;
  if (y + height > bottom) height = bottom - y;
  if (centre_x < width / 2) {
    x += width / 2 - centre_x;
    width = 2 * centre_x;
  }
  cell->source_x = x;
  cell->source_y = y;
  cell->width = width;
  cell->height = height;
  cell->x = centre_x - width / 2;
  cell->y = centre_y - height / 2;
}

// Turns a slot into a picture number, a source rectangle and a place on the 320 by 200 page.
// Improvements and concepts have no cell here and return 0.
int32_t dos_lexo_cell(int32_t category, int32_t slot, DosLexoCell* cell) {
  if (!cell || slot < 0) return 0;
  *cell = DosLexoCell{};
  switch (category) {
    case 0:
      if (slot >= 72) return 0;
      // Nine cells a picture in three columns: slot 40 is in file 56 at 112, 70.
      cell->file = 52 + slot / 9;
      dos_lexo_fit_cell(slot % 3 * 111 + 1, slot % 9 / 3 * 69 + 1, 110, 68, 62, 42, 319, 199, cell);
      break;
    case 2:
      if (slot >= 30) return 0;
      // Six cells a picture in two columns: slot 9 is in file 61 at 161, 61.
      cell->file = 60 + slot / 6;
      dos_lexo_fit_cell(slot % 2 ? 161 : 1, slot % 6 / 2 * 61, 158, 61, 88, 42, 319, 199, cell);
      break;
    case 3:
      if (slot >= 12) return 0;
      cell->file = 65 + slot / 6;
      dos_lexo_fit_cell(slot % 3 * 107 + 1, slot % 6 / 3 * 87 + 5, 106, 77, 76, 46, 319, 199, cell);
      break;
    default: return 0;
  }
  return 1;
}

// The same slots on sheets of 640 by 400, where the cell also names its file and the number counts
// from 0 within the category.
int32_t dos_lexo_cell_pc98(int32_t category, int32_t slot, DosLexoCell* cell) {
  if (!cell || slot < 0) return 0;
  *cell = DosLexoCell{};
  switch (category) {
    case 0:
      if (slot >= 72) return 0;
      cell->file = slot / 9;
      cell->name = kLexoPagePc98Advances[slot / 9];
      dos_lexo_fit_cell(slot % 3 * 222 + 2, slot % 9 / 3 * 138 + 2, 220, 136, 124, 84, 639, 399, cell);
      break;
    case 2:
      if (slot >= 30) return 0;
      cell->file = slot / 6;
      cell->name = kLexoPagePc98Units[slot / 6];
      dos_lexo_fit_cell(slot % 2 ? 324 : 4, slot % 6 / 2 * 122, 316, 122, 176, 84, 639, 399, cell);
      break;
    case 3:
      if (slot >= 12) return 0;
      cell->file = slot / 6;
      cell->name = kLexoPagePc98Terrain[slot / 6];
      dos_lexo_fit_cell(slot % 3 * 214 + 2, slot % 6 / 3 * 174 + 10, 212, 154, 152, 92, 639, 399, cell);
      break;
    default: return 0;
  }
  return 1;
}

// The table lists topics in the order of their cells, so the position at which topic is found is
// the slot. -1 stands for no table or no match, and both cell functions turn it down.
int32_t dos_lexo_slot(DosEngine* e, int32_t category, int32_t topic) {
  const int32_t table = category == 0 ? 7 : category == 2 ? 8 : category == 3 ? 9 : -1;
  if (table < 0 || !e->lexo.readers.table) return -1;
  uint32_t size = 0;
  const uint8_t* order = e->lexo.readers.table(table, &size);
  for (uint32_t i = 0; order && i < size; ++i)
    if (static_cast<int8_t>(order[i]) == topic) return static_cast<int32_t>(i);
  return -1;
}

// Copies in unscaled pixels and clips each one against picture and surface, so a cell may hang
// over an edge. With transparent set, pixels that come out as colour 0 are skipped.
void dos_lexo_copy_cell(DosEngine* e, DosPort* port, const DosPicture* picture, int32_t source_x, int32_t source_y,
                        int32_t width, int32_t height, int32_t x, int32_t y, int32_t transparent) {
  if (!port || !port->surface || !picture || !picture->pixels) return;
  DosSurface* surface = port->surface;
  const int32_t scale = dos_surface_scale(surface);
  const bool ega = dos_surface_ega_screen(e, surface) != nullptr;
  const int32_t ox = port->origin_x / scale, oy = port->origin_y / scale;
  for (int32_t row = 0; row < height; ++row) {
    const int32_t sy = source_y + row, ty = y + row + oy;
    if (sy < 0 || sy >= picture->height || ty < 0 || ty >= surface->height / scale) continue;
    for (int32_t column = 0; column < width; ++column) {
      const int32_t sx = source_x + column, tx = x + column + ox;
      if (sx < 0 || sx >= picture->width || tx < 0 || tx >= surface->width / scale) continue;
      const uint8_t c = lexo_page_pixel(picture, picture->pixels[sy * picture->width + sx], sx, sy, ega);
      if (transparent && c == 0) continue;
      dos_surface_set_pixel(surface, tx, ty, c);
    }
  }
  lexo_page_dirty(surface, x + ox, y + oy, width, height);
}

// Draws straight in surface pixels, without scaling. A missing sheet, slot or picture leaves the
// page as it was, with no error.
void dos_lexo_draw_picture_pc98(DosEngine* e, DosPort* port, const DosLexoContext* context, int32_t category,
                                int32_t topic) {
  if (!port || !port->surface) return;
  DosSurface* surface = port->surface;
  if (category == 1) {
    if (topic < 2 || topic > 21) return;
    uint32_t size = 0;
    // The context's flag for advance 37 picks the improvement sheet; without a context it is
    // CITYPIX2.SPC. Sprites count from 0, topic 2 being the first.
    const uint8_t* data =
        dos_pc98_file(context && context->knows_advance_37 ? "CITYPIX3.SPC" : "CITYPIX2.SPC", &size);
    DosSpriteSheet sheet{};
    if (!data || dos_pc98_sheet_parse(data, size, &sheet) != 0) return;
    dos_surface_draw_sprite(surface, &sheet, topic - 2, 74 + port->origin_x, 34 + port->origin_y);
    return;
  }
  DosLexoCell cell{};
  if (!dos_lexo_cell_pc98(category, dos_lexo_slot(e, category, topic), &cell)) return;
  const Pc98Picture* picture = dos_pc98_picture(cell.name);
  if (!picture || !picture->pixels) return;
  const int32_t x0 = cell.x + port->origin_x, y0 = cell.y + port->origin_y;
  for (int32_t row = 0; row < cell.height; ++row) {
    const int32_t sy = cell.source_y + row, ty = y0 + row;
    // The picture is indexed as 640 bytes a row below, so a source outside 640 by 400 must be
    // passed over.
    if (sy < 0 || sy > 399 || ty < 0 || ty >= surface->height) continue;
    for (int32_t column = 0; column < cell.width; ++column) {
      const int32_t sx = cell.source_x + column, tx = x0 + column;
      if (sx < 0 || sx > 639 || tx < 0 || tx >= surface->width) continue;
      surface->pixels[ty * surface->pitch + tx] = picture->pixels[sy * 640 + sx];
    }
  }
  // The loop writes pixels directly, so the changed area has to be reported here.
  dos_surface_dirty(surface, x0 < 0 ? 0 : x0, y0 < 0 ? 0 : y0, x0 + cell.width, y0 + cell.height);
}

// Fills page for the calls that follow: dos_lexo_draw_text and dos_lexo_draw_facts take their text
// top and colours from it. Draws from back to front: ground, border, picture, heading, name.
void dos_lexo_draw_frame(DosEngine* e, DosScreen* screen, const DosLexoContext* context, int32_t category,
                         int32_t topic, int32_t no_picture, int32_t wants_text, const uint8_t* palette16,
                         uint32_t* random, DosLexoPage* page) {
  if (!e || !screen || !page) return;
  const bool pc98 = lexo_page_pc98(screen, category);
  *page = DosLexoPage{};
  page->category = static_cast<int8_t>(category);
  page->topic = static_cast<int16_t>(topic);
  page->no_picture = no_picture ? 1 : 0;
  page->wants_text = wants_text ? 1 : 0;
  page->background = 15;
  page->text_colour = 1;
  page->text_top = 76;
  const LexoPageLook* look = category >= 0 && category <= 4 ? &kLexoPageLooks[category] : nullptr;
  if (pc98) {
    page->pc98 = 1;
    page->text_colour = look->text;
    page->background = look->background;
    page->text_top = look->text_top;
    // The PC-98 look does not honour no_picture, and clearing the flag here also keeps it from
    // moving heading_x to the middle below.
    page->no_picture = 0;
    if (const Pc98Picture* picture = dos_pc98_picture(look->pc98_palette))
      dos_pc98_palette_from16(e, &screen->palette, picture);
  } else if (screen->vga) {
    // The 256-colour screen only: its grey 253 and the 16 colours' dither pair 255 mean nothing
    // on a screen drawn through the EGA map.
    if (page->no_picture) {
      page->background = 255;
    } else {
      page->background = 253;
      dos_palette_set_grey253(e, &screen->palette, 61);
    }
  }
  DosPort* port = lexo_page_port(screen);
  if (!port) return;
  port->font = 7;
  dos_fill_rect(e, port, 0, 0, 320, 200, page->background);
  if (pc98) {
    // These rectangles are given in 640 by 400 coordinates, the fill above in 320 by 200.
    dos_frame_rect(e, port, 6, 6, 628, 388, 15);
    dos_frame_rect(e, port, 4, 4, 632, 392, 15);
    dos_frame_rect(e, port, 3, 3, 634, 394, 15);
  } else {
    dos_draw_tiled_border(e, screen, port, random);
  }
  // The heading moves to the middle at 160 where no picture stands beside it: concepts,
  // improvements from 25 and pages without pictures.
  page->heading_x = category == 4 || (category == 1 && topic > 24) || page->no_picture
                        ? 160
                        : category == 2 ? 224 : 204;
  if (pc98) {
    dos_lexo_draw_picture_pc98(e, port, context, category, topic);
  } else if (!page->no_picture) {
    if (category == 0 || category == 2 || category == 3) lexo_page_cell_picture(e, port, category, topic, palette16);
    if (category == 1) lexo_page_improvement(e, port, topic, palette16);
  }
  char name[32];
  lexo_page_name(context, category, topic, name);
  const int32_t heading = dos_lexo_heading_text(category, topic);
  port->font = 7;
  if (context && heading >= 0 && heading < kDosLexoTexts && context->texts[heading])
    dos_draw_text_centred(e, port, context->texts[heading], page->heading_x, 36, pc98 ? look->heading : 7);
  if (category == 2 && !pc98 && e->lexo.readers.style_picture)
    if (const DosPiece* unit = e->lexo.readers.style_picture(e, 10, topic + 96))
      dos_draw_picture_clipped(e, port, 216, 48, unit);
  // A copy, because PC-98 prints the name as stored, while the key below takes capitals in both
  // looks.
  char capitals[32];
  std::memcpy(capitals, name, sizeof capitals);
  lexo_page_upper(capitals);
  port->font = 6;
  if (pc98)
    dos_draw_text_centred(e, port, name, page->heading_x, 20, look->name);
  else
    dos_draw_text_centred(e, port, capitals, page->heading_x, 20, 0);
  port->font = 7;
  // With no text 20 the name Hill gives the key *HILL, which text_topic is then asked for.
  const char* prefix = context && context->texts[20] ? context->texts[20] : "*";
  page->key[0] = 0;
  lexo_page_append(page->key, prefix, kDosLexoKeyBytes - 1);
  lexo_page_append(page->key, capitals, kDosLexoKeyBytes - 1);
  if (page->wants_text && look && e->lexo.readers.text_topic) {
    const uint8_t* text = nullptr;
    uint32_t size = 0;
    // Asks only whether the topic exists; the text itself is dropped and fetched again by
    // dos_lexo_load_text.
    page->has_text = e->lexo.readers.text_topic(kLexoPageBlurb + category, page->key, &text, &size) >= 0 ? 1 : 0;
  }
}

// Copies the topic into the engine's text buffer, replacing what was there. It is emptied first,
// so a failed load leaves an empty string and returns 0; longer text is cut to kDosLexoTextBytes -
// 1.
int32_t dos_lexo_load_text(DosEngine* e, int32_t category, const char* key) {
  char* buffer = e->lexo.text;
  buffer[0] = 0;
  if (category < 0 || category > 4 || !key || !e->lexo.readers.text_topic) return 0;
  const uint8_t* text = nullptr;
  uint32_t size = 0;
  if (e->lexo.readers.text_topic(kLexoPageBlurb + category, key, &text, &size) < 0 || !text) return 0;
  const uint32_t n = size < kDosLexoTextBytes - 1 ? size : kDosLexoTextBytes - 1;
  std::memcpy(buffer, text, n);
  buffer[n] = 0;
  return 1;
}

// Draws whatever the text buffer holds, so dos_lexo_load_text has to run first with the page's
// key.
void dos_lexo_draw_text(DosEngine* e, DosScreen* screen, const DosLexoPage* page) {
  DosPort* port = screen ? lexo_page_port(screen) : nullptr;
  if (!port || !page) return;
  port->font = 7;
  dos_draw_wrapped_text(e, port, e->lexo.text, 37, 12, page->text_top, page->text_colour);
}

// Replaces the description with the facts. For categories 1 to 4 a second text comes first,
// through the engine's text buffer, and the facts follow below it; advances go straight to the
// list. Needs a page filled by dos_lexo_draw_frame.
void dos_lexo_draw_facts(DosEngine* e, DosScreen* screen, const DosLexoContext* context, const DosLexoPage* page) {
  DosPort* port = screen && page ? lexo_page_port(screen) : nullptr;
  if (!port) return;
  port->font = 7;
  int32_t y = page->text_top, x = page->heading_x, colour = page->background;
  const int32_t category = page->category;
  if (page->pc98 && category == 0) {
    if (const Pc98Picture* base = dos_pc98_picture("BASE.PIC"))
      dos_pc98_palette_from16(e, &screen->palette, base);
    else
      dos_palette_copy_range(e, &screen->palette, &dos_back_screen(e)->palette, 0, 255);
    // Wipes the whole inside of the border, name included, which is why the name is drawn again
    // below.
    dos_fill_rect(e, port, 5, 5, 310, 190, 13);
    char name[21] = {};
    int32_t width = 0;
    const uint8_t* field = dos_lexo_name_field(context, 0, page->topic, &width);
    for (int32_t n = 0; field && n < width && n < 20 && field[n] != 0; ++n) name[n] = static_cast<char>(field[n]);
    port->font = 6;
    dos_draw_text_centred(e, port, name, 160, 20, 0);
    port->font = 7;
    // With the picture gone the centre moves to 160, and colour follows the new ground, 13.
    x = 160;
    colour = 13;
  } else if (page->pc98) {
    dos_fill_rect(e, port, 5, page->text_top, 310, 195 - page->text_top, page->background);
  } else if (page->has_text) {
    dos_fill_rect(e, port, 8, 76, 304, 116, page->background);
  }
  if (category >= 1 && category <= 4) {
    char key[36];
    key[0] = 0;
    // A page key of *HILL becomes *HILL2 when text 21 is absent.
    lexo_page_append(key, page->key, 35);
    lexo_page_append(key, context && context->texts[21] ? context->texts[21] : "2", 35);
    dos_lexo_load_text(e, category, key);
    y = dos_draw_wrapped_text(e, port, e->lexo.text, 36, 12, page->text_top, page->text_colour) + 8;
  }
  const int32_t count =
      dos_lexo_build_facts(context, category, page->topic, y, x, colour, e->lexo.items, kDosLexoItemCapacity);
  for (int32_t i = 0; i < count; ++i) {
    // A copy, so the recolouring stays out of the engine's list.
    DosLexoItem item = e->lexo.items[i];
    if (page->pc98) item.colour = static_cast<uint8_t>(dos_lexo_pc98_colour(category, item.colour));
    dos_lexo_draw_item(e, screen, port, &item);
  }
}

// The facts are built with the DOS colours and translated here: 12 becomes 0 on advances and 4
// elsewhere, 7 becomes 2, and 0 becomes 11 on units. Others, such as 1 and 9, pass through.
int32_t dos_lexo_pc98_colour(int32_t category, int32_t colour) {
  if (colour == 12) return category == 0 ? 0 : 4;
  if (colour == 7) return 2;
  if (colour == 0 && category == 2) return 11;
  return colour;
}

void dos_lexo_draw_item(DosEngine* e, DosScreen* screen, DosPort* port, const DosLexoItem* item) {
  if (!port || !item) return;
  switch (item->kind) {
    case 1: dos_draw_text_plain(e, port, item->text, item->x, item->y, item->colour); break;
    case 2: dos_draw_text_centred(e, port, item->text, item->x, item->y, item->colour); break;
    case 3:
      if (e->lexo.readers.style_picture)
        if (const DosPiece* piece = e->lexo.readers.style_picture(e, 10, item->argument))
          dos_draw_picture_clipped(e, port, item->x, item->y, piece);
      break;
    case 4: {
      // A doubled screen takes the icon as a piece numbered by the improvement; the others blit it
      // from port 2 at the place dos_lexo_icon_pos gives.
      if (screen && dos_screen_form(screen)->doubled) {
        if (const DosPiece* piece = dos_base_picture(e, item->argument))
          dos_draw_picture_clipped(e, port, item->x, item->y, piece);
        break;
      }
      int32_t ix = 0, iy = 0;
      if (!dos_lexo_icon_pos(item->argument, &ix, &iy)) break;
      // The icon is 18 by 10, so 302 and 190 are the last places where it fits 320 by 200 whole;
      // beyond them it is left out.
      if (item->x < 0 || item->y < 0 || item->x > 302 || item->y > 190) break;
      DosPort* icons = screen ? dos_screen_port(screen, 2) : nullptr;
      if (icons) dos_blit(e, icons, ix, iy, 18, 10, port, item->x, item->y);
      break;
    }
    default: break;
  }
}
