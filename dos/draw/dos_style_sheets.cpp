// The style picture sheets of every instance: the cutting tables, their check and build, the
// EGA conversion and the lookups with the 16-colour override.
#include "dos/draw/dos_style_sheets.h"

#include <cstring>

#include "dos/core/dos_engine.h"
#include "dos/dos_module_parts.h"
#include "dos/draw/dos_ega.h"
#include "formats/dos/dosfmt_data.h"
#include "formats/dos/dosfmt_picture.h"
#include "formats/dos/dosfmt_reason.h"
#include "host/host_api.h"

namespace {

constexpr int32_t kUncut = 0;   // the data set's counters a lookup reports
constexpr int32_t kRange = 1;
constexpr int32_t kScreenBytes = 320 * 200;

constexpr uint16_t kKindSizes[kDosStyleKinds] = {3, 192, 32, 4, 8, 8, 1, 32, 60, 4, 320, 9, 1, 1, 1};

constexpr DosSheetDescriptor kVgaTable[kDosVgaSheetRows] = {
    {14, 4, 4, 0, 1, 0, 1, 1, 0, 0, 0, 0, 13, 14},
    {0, 0, 0, 0, 1, 0, 3, 3, 160, 142, 42, 0, 41, 58},
    {1, 1, 0, 0, 1, 16, 96, 16, 0, 0, 16, 16, 16, 16},
    {1, 1, 0, 96, 1, 16, 4, 1, 0, 96, 16, 16, 16, 16},
    {1, 1, 1, 97, 1, 16, 60, 15, 0, 0, 0, 0, 0, 0},
    {2, 1, 0, 0, 4, 0, 8, 8, 0, 176, 16, 0, 8, 8},
    {2, 1, 0, 1, 4, 0, 8, 8, 8, 176, 16, 0, 8, 8},
    {2, 1, 0, 2, 4, 0, 8, 8, 8, 184, 16, 0, 8, 8},
    {2, 1, 0, 3, 4, 0, 8, 8, 0, 184, 16, 0, 8, 8},
    {3, 1, 0, 0, 1, 0, 4, 4, 128, 176, 16, 0, 16, 16},
    {4, 2, 0, 0, 1, 0, 8, 8, 0, 48, 16, 0, 16, 16},
    {5, 2, 0, 0, 1, 0, 8, 8, 128, 96, 16, 0, 16, 16},
    {6, 2, 0, 0, 1, 0, 1, 1, 48, 32, 0, 0, 16, 16},
    {7, 2, 0, 1, 1, 0, 15, 15, 16, 64, 16, 0, 16, 16},
    {7, 2, 0, 17, 1, 0, 15, 15, 16, 80, 16, 0, 16, 16},
    {8, 2, 0, 0, 1, 20, 60, 20, 160, 0, 7, 16, 7, 15},
    {9, 2, 0, 0, 1, 0, 4, 4, 80, 128, 16, 0, 16, 16},
    {10, 2, 0, 0, 1, 0, 7, 7, 0, 32, 16, 0, 16, 16},
    {10, 14, 2, 7, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0},
    {10, 2, 0, 8, 1, 4, 8, 4, 129, 33, 8, 8, 7, 7},
    {11, 2, 0, 0, 1, 0, 9, 9, 0, 128, 8, 0, 8, 16},
    {10, 2, 0, 16, 1, 0, 16, 16, 1, 113, 16, 0, 15, 15},
    {10, 2, 0, 32, 1, 0, 8, 8, 1, 97, 16, 0, 15, 15},
    {12, 2, 0, 0, 1, 0, 1, 1, 153, 41, 0, 0, 7, 7},
    {13, 2, 0, 0, 1, 0, 1, 1, 176, 128, 0, 0, 20, 9},
    {10, 2, 3, 64, 1, 20, 28, 20, 1, 129, 16, 16, 15, 15},
};

// Terrain in 16 colours: two rows of twelve cells of SPRITES.PIC in place of TER257.PIC's rows.
DosSheetDescriptor g_ega_table[kDosEgaSheetRows];
bool g_ega_derived = false;

void derive_ega_table() {
  int32_t n = 0;
  bool terrain_placed = false;
  for (const DosSheetDescriptor& row : kVgaTable) {
    if (row.type == 2) {
      g_ega_table[n++] = row;
    } else if (row.source == 1) {
      if (terrain_placed) continue;
      terrain_placed = true;
      g_ega_table[n++] = DosSheetDescriptor{1, 3, 0, 0, 16, 0, 12, 12, 0, 0, 16, 0, 16, 16};
      g_ega_table[n++] = DosSheetDescriptor{1, 3, 0, 1, 16, 0, 12, 12, 0, 16, 16, 0, 16, 16};
    } else {
      g_ega_table[n] = row;
      if (row.source == 2) g_ega_table[n].source = 3;
      ++n;
    }
  }
  g_ega_derived = true;
}

int32_t variants_of(const DosSheetDescriptor& row) { return row.type == 3 ? 8 : 1; }

bool ega_map_usable(const DosPicture* p) { return p->ega_map_seen && !p->ega_map_bad && p->ega_count != 0; }

void replace_band(uint8_t* band, uint8_t from, uint8_t to) {
  for (int32_t i = 0; i < 32 * 320; ++i)
    if (band[i] == from) band[i] = to;
}

}  // namespace

int32_t dos_style_sheet_size(int32_t kind) { return kind >= 0 && kind < kDosStyleKinds ? kKindSizes[kind] : 0; }

int32_t dos_style_slot(int32_t kind, int32_t number) {
  int32_t first = 0;
  for (int32_t k = 0; k < kind && k < kDosStyleKinds; ++k) first += kKindSizes[k];
  return first + number;
}

const DosPiece* dos_style_picture(DosEngine* engine, int32_t kind, int32_t number) {
  if (kind < 0 || kind >= kDosStyleKinds || number < 0 || number >= kKindSizes[kind]) {
    dos_data_count(kRange);
    return nullptr;
  }
  const int32_t slot = dos_style_slot(kind, number);
  DosStyleSheets* s = &engine->sheets;
  const bool sixteen = dos_sixteen_colours(engine) != 0;
  if (sixteen && s->override_slots && s->override_slots[slot]) return s->override_slots[slot];
  const DosStyleSheetSet* set = sixteen ? (s->ega_built ? &s->ega : nullptr) : (s->vga_built ? &s->vga : nullptr);
  if (!set) {
    dos_data_count(kDosCountClosed);
    return nullptr;
  }
  if (!set->slots[slot]) dos_data_count(kUncut);
  return set->slots[slot];
}

const DosSheetDescriptor* dos_style_sheet_table(int32_t* count) {
  if (count) *count = kDosVgaSheetRows;
  return kVgaTable;
}

const DosSheetDescriptor* dos_style_sheet_descriptors(int32_t* count) {
  if (!g_ega_derived) derive_ega_table();
  if (count) *count = kDosEgaSheetRows;
  return g_ega_table;
}

int32_t dos_picture_is_screen(const DosPicture* p) {
  return p && p->pixels && p->width == 320 && p->height == 200 ? 1 : 0;
}

int32_t dos_picture_is_screen8(const DosPicture* p) { return dos_picture_is_screen(p) && !p->sixteen ? 1 : 0; }

int32_t dos_sheet_item_slot(const DosSheetDescriptor* row, int32_t item, int32_t variant) {
  return row->first + (item / row->per_row) * row->row_step + (item % row->per_row) * row->step + 32 * variant;
}

void dos_sheet_item_origin(const DosSheetDescriptor* row, int32_t item, int32_t* x, int32_t* y) {
  *x = row->x + (item % row->per_row) * row->x_step;
  *y = row->y + (item / row->per_row) * row->y_step;
}

int32_t dos_sheet_first_with_source(const DosSheetDescriptor* table, int32_t rows, int32_t source) {
  for (int32_t r = 0; r < rows; ++r)
    if (table[r].type != 2 && table[r].source == source) return r;
  return 0;
}

int32_t dos_sheet_set_check(const DosSheetDescriptor* table, int32_t rows, const DosPicture* const* sources,
                            uint32_t* pieces, uint32_t* pixel_total, int32_t* failing_row) {
  uint32_t piece_sum = 0, pixel_sum = 0;
  for (int32_t r = 0; r < rows; ++r) {
    const DosSheetDescriptor& row = table[r];
    *failing_row = r;
    if (row.kind >= kDosStyleKinds || row.per_row == 0 || row.count == 0 || row.count > 1024) return kDosShapeCut;
    const int32_t size = kKindSizes[row.kind];
    for (int32_t v = 0; v < variants_of(row); ++v)
      for (int32_t k = 0; k < row.count; ++k)
        if (dos_sheet_item_slot(&row, k, v) >= size) return kDosShapeCut;
    if (row.type == 1) {
      if (row.first == 0) return kDosShapeCut;
    } else if (row.type == 2) {
      if (row.source >= kDosStyleKinds || row.x < 0 || row.x >= kKindSizes[row.source]) return kDosShapeCut;
    } else if (row.type == 4) {
      const DosPicture* p = row.source < kDosSheetSources ? sources[row.source] : nullptr;
      if (!p || !p->pixels || row.width != p->width || row.height != p->height || row.count != 1) return kDosShapeCut;
      piece_sum += 1;
      pixel_sum += static_cast<uint32_t>(p->width) * static_cast<uint32_t>(p->height);
    } else if (row.type == 0 || row.type == 3) {
      const DosPicture* p = row.source <= 3 ? sources[row.source] : nullptr;
      if (!dos_picture_is_screen8(p) || row.width < 1 || row.height < 1) return kDosShapeCut;
      for (int32_t k = 0; k < row.count; ++k) {
        int32_t x = 0, y = 0;
        dos_sheet_item_origin(&row, k, &x, &y);
        if (x < 0 || y < 0 || x + row.width > 320 || y + row.height > 200) return kDosShapeCut;
      }
      const uint32_t cut = static_cast<uint32_t>(row.count) * static_cast<uint32_t>(variants_of(row));
      piece_sum += cut;
      pixel_sum += cut * static_cast<uint32_t>(row.width) * static_cast<uint32_t>(row.height);
    } else {
      return kDosShapeCut;
    }
  }
  *failing_row = -1;
  if (pieces) *pieces = piece_sum;
  if (pixel_total) *pixel_total = pixel_sum;
  return kDosDecoded;
}

void dos_sheet_band_replace(uint8_t* work, uint8_t from, uint8_t to) { replace_band(work + 128 * 320, from, to); }

void dos_sheet_variant_band(uint8_t* work, uint16_t main_colour, uint16_t second_colour) {
  std::memcpy(work + 128 * 320, work + 160 * 320, 32 * 320);
  const uint8_t m = static_cast<uint8_t>(main_colour), s = static_cast<uint8_t>(second_colour);
  if (main_colour == 15) {
    dos_sheet_band_replace(work, 15, 11);
  } else if (main_colour == 7) {
    dos_sheet_band_replace(work, 7, 3);
  }
  dos_sheet_band_replace(work, 10, m);
  dos_sheet_band_replace(work, 2, s);
}

void dos_sheet_set_free(DosEngine* engine, DosStyleSheetSet* set) {
  host_free(set->pieces);
  host_free(set->pixels);
  std::memset(set, 0, sizeof(*set));
  ++engine->sheets.generation;
}

int32_t dos_sheet_set_build(DosEngine* engine, DosStyleSheetSet* set, const DosSheetDescriptor* table, int32_t rows,
                            const DosPicture* const* sources, const uint16_t* main_colours,
                            const uint16_t* second_colours, int32_t* failing_row) {
  ++engine->sheets.generation;
  std::memset(set, 0, sizeof(*set));
  uint32_t piece_total = 0, pixel_total = 0;
  int32_t failing = -1;
  if (dos_sheet_set_check(table, rows, sources, &piece_total, &pixel_total, &failing) != kDosDecoded) {
    if (failing_row) *failing_row = failing;
    return kDosShapeCut;
  }
  set->pieces = static_cast<DosPiece*>(host_calloc(sizeof(DosPiece) * (piece_total ? piece_total : 1)));
  set->pixels = static_cast<uint8_t*>(host_calloc(pixel_total ? pixel_total : 1));
  uint8_t* work = static_cast<uint8_t*>(host_calloc(kScreenBytes));
  uint32_t pieces = 0, used = 0;
  int32_t copied = -1;
  bool ok = true;
  for (int32_t r = 0; r < rows && ok; ++r) {
    const DosSheetDescriptor& row = table[r];
    const int32_t base = dos_style_slot(row.kind, 0);
    if ((row.type == 0 || row.type == 3) && copied != row.source) {
      std::memcpy(work, sources[row.source]->pixels, kScreenBytes);
      copied = row.source;
    }
    for (int32_t v = 0; v < variants_of(row) && ok; ++v) {
      if (row.type == 3) dos_sheet_variant_band(work, main_colours[v], second_colours[v]);
      for (int32_t k = 0; k < row.count; ++k) {
        const int32_t slot = base + dos_sheet_item_slot(&row, k, v);
        if (set->slots[slot]) {
          ok = false;
          break;
        }
        if (row.type == 1) {
          set->slots[slot] = set->slots[slot - 1];
          set->owners[slot] = set->owners[slot - 1];
        } else if (row.type == 2) {
          const int32_t aliased = dos_style_slot(row.source, row.x);
          set->slots[slot] = set->slots[aliased];
          set->owners[slot] = set->owners[aliased];
        } else {
          DosPiece* piece = &set->pieces[pieces++];
          piece->pixels = set->pixels + used;
          piece->scale = 1;
          if (row.type == 4) {
            const DosPicture* p = sources[row.source];
            piece->width = static_cast<uint16_t>(p->width);
            piece->height = static_cast<uint16_t>(p->height);
            std::memcpy(piece->pixels, p->pixels, static_cast<size_t>(p->width) * p->height);
          } else {
            int32_t x = 0, y = 0;
            dos_sheet_item_origin(&row, k, &x, &y);
            piece->width = static_cast<uint16_t>(row.width);
            piece->height = static_cast<uint16_t>(row.height);
            for (int32_t j = 0; j < row.height; ++j)
              std::memcpy(piece->pixels + j * row.width, work + (y + j) * 320 + x, static_cast<size_t>(row.width));
          }
          used += static_cast<uint32_t>(piece->width) * piece->height;
          set->slots[slot] = piece;
          set->owners[slot] = static_cast<uint16_t>(slot);
        }
        if (!set->slots[slot]) {
          ok = false;
          break;
        }
        ++set->filled;
      }
    }
    if (!ok) failing = r;
  }
  host_free(work);
  if (!ok) {
    dos_sheet_set_free(engine, set);
    if (failing_row) *failing_row = failing;
    return kDosShapeCut;
  }
  set->piece_count = pieces;
  set->pixel_total = pixel_total;
  if (failing_row) *failing_row = -1;
  return kDosDecoded;
}

uint8_t dos_picture_ega_colour(const DosPicture* p, uint8_t colour, int32_t x, int32_t y) {
  if (ega_map_usable(p) && colour >= p->ega_first && colour <= p->ega_last) {
    const uint8_t b = p->ega_map[colour - p->ega_first];
    return ((x + y) & 1) == 0 ? static_cast<uint8_t>(b >> 4) : static_cast<uint8_t>(b & 15);
  }
  return static_cast<uint8_t>(colour & 15);
}

int32_t dos_ega_convert_pair(const DosPicture* a, const DosPicture* b, uint8_t* out_a, uint8_t* out_b) {
  if (!dos_picture_is_screen(a) || !dos_picture_is_screen(b)) return 0;
  const DosPicture* pictures[2] = {a, b};
  uint8_t* outs[2] = {out_a, out_b};
  for (int32_t n = 0; n < 2; ++n)
    for (int32_t y = 0; y < 200; ++y)
      for (int32_t x = 0; x < 320; ++x)
        outs[n][y * 320 + x] = dos_picture_ega_colour(pictures[n], pictures[n]->pixels[y * 320 + x], x, y);
  return 1;
}

void dos_style_sheets_free(DosEngine* engine, int32_t which) {
  DosStyleSheets* s = &engine->sheets;
  if (which == 0 && s->vga_built) {
    dos_sheet_set_free(engine, &s->vga);
    s->vga_built = 0;
  } else if (which == 1 && s->ega_built) {
    dos_sheet_set_free(engine, &s->ega);
    s->ega_built = 0;
  }
}

void dos_style_sheets_reset(DosEngine* engine) {
  dos_style_sheets_free(engine, 0);
  dos_style_sheets_free(engine, 1);
}

int32_t dos_style_sheets_build_vga(DosEngine* engine, const DosPicture* const* sources, const uint16_t* main_colours,
                                   const uint16_t* second_colours, int32_t* failing_row) {
  dos_style_sheets_free(engine, 0);
  const int32_t code = dos_sheet_set_build(engine, &engine->sheets.vga, kVgaTable, kDosVgaSheetRows, sources,
                                           main_colours, second_colours, failing_row);
  if (code == kDosDecoded) engine->sheets.vga_built = 1;
  return code;
}

int32_t dos_style_sheets_build_ega(DosEngine* engine, const DosBinding* binding, const uint16_t* main_colours,
                                   const uint16_t* second_colours, int32_t* failing_row) {
  dos_style_sheets_free(engine, 1);
  int32_t rows = 0;
  const DosSheetDescriptor* table = dos_style_sheet_descriptors(&rows);
  const DosPicture* const* given = binding->pictures;
  for (int32_t source : {0, 3}) {
    if (!dos_picture_is_screen(given[source])) {
      if (failing_row) *failing_row = dos_sheet_first_with_source(table, rows, source);
      return kDosShapeCut;
    }
  }
  uint8_t* converted[2] = {static_cast<uint8_t*>(host_calloc(kScreenBytes)),
                           static_cast<uint8_t*>(host_calloc(kScreenBytes))};
  dos_ega_convert_pair(given[0], given[3], converted[0], converted[1]);
  DosPicture screens[2]{};
  for (int32_t n = 0; n < 2; ++n) {
    screens[n].width = 320;
    screens[n].height = 200;
    screens[n].pixels = converted[n];
  }
  const DosPicture* sources[kDosSheetSources] = {&screens[0], given[1], given[2], &screens[1], given[4]};
  const int32_t code =
      dos_sheet_set_build(engine, &engine->sheets.ega, table, rows, sources, main_colours, second_colours, failing_row);
  host_free(converted[0]);
  host_free(converted[1]);
  if (code == kDosDecoded) engine->sheets.ega_built = 1;
  return code;
}

int32_t dos_style_sheets_ega_built(DosEngine* engine) { return engine->sheets.ega_built; }

const DosStyleSheetSet* dos_style_sheets_vga(DosEngine* engine) {
  return engine->sheets.vga_built ? &engine->sheets.vga : nullptr;
}

const DosStyleSheetSet* dos_style_sheets_ega(DosEngine* engine) {
  return engine->sheets.ega_built ? &engine->sheets.ega : nullptr;
}

uint32_t dos_style_sheets_generation(const DosEngine* engine) { return engine->sheets.generation; }

void dos_style_override_set(DosEngine* engine, const DosPiece* const* slots) {
  engine->sheets.override_slots = slots;
  ++engine->sheets.generation;
}
