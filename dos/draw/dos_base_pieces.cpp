// The PC-98 pieces of the PC-98 instance: the cut, its override of the style sheets, the piece
// lists and the nation colours.
#include "dos/draw/dos_base_pieces.h"

#include <algorithm>
#include <cstring>

#include "dos/core/dos_engine.h"
#include "dos/draw/dos_pc98_set.h"
#include "dos/draw/dos_sheet.h"
#include "formats/dos/dosfmt_reason.h"
#include "host/host_api.h"

namespace {

// Turns frames of four sprite sheets into pieces stored in the engine's base, and hands their slot
// array to the style override. The cut clears any earlier result, loads the sheets, numbers and
// measures the frames in use, draws them into one pixel block, then points the slots and the two
// numbered lists at the shared pieces. The built flag is raised last; until then the lookups
// answer null and the look stays 0. Clearing has to withdraw the override before the pieces are
// freed, because the override refers to the slots held in this set.
constexpr int32_t kSheets = 4;
constexpr int32_t kFrames = 256;
constexpr int32_t kListRow = kDosPc98PieceRows;  // the failing row of the lists' frames
constexpr const char* kSheetNames[kSheets] = {"BASE1.SPC", "BASE2.SPC", "ARMY1.SPC", "ARMY2.SPC"};
constexpr uint8_t kNationColours[8] = {4, 13, 7, 9, 5, 6, 14, 2};

// Columns are kind, first slot, count, sheet, first frame and modulus. In the second row, slots 16
// to 31 of kind 1 cycle through the four frames 16 to 19, so item 5 shows frame 16 + 5 % 4 = 17.
// Rows may share frames but not slots: a slot filled twice fails the cut.
constexpr DosPc98PieceEntry kTable[kDosPc98PieceRows] = {
    {1, 0, 16, 0, 0, 16},      {1, 16, 16, 0, 16, 4},     {1, 32, 16, 0, 20, 4},     {1, 48, 16, 0, 24, 16},
    {1, 64, 16, 0, 40, 16},    {1, 80, 16, 0, 56, 16},    {1, 96, 16, 0, 72, 4},     {1, 112, 16, 0, 76, 4},
    {1, 128, 16, 0, 80, 4},    {1, 144, 16, 0, 84, 16},   {2, 0, 32, 1, 0, 32},      {3, 0, 4, 1, 32, 4},
    {7, 0, 16, 1, 36, 16},     {7, 16, 16, 1, 36, 16},    {4, 0, 8, 1, 52, 8},       {5, 0, 8, 1, 60, 8},
    {8, 0, 20, 1, 68, 20},     {8, 20, 20, 1, 88, 20},    {8, 40, 20, 1, 108, 20},   {9, 0, 4, 1, 128, 4},
    {10, 8, 8, 1, 132, 8},     {10, 16, 16, 1, 140, 16},  {11, 0, 9, 1, 156, 9},     {13, 0, 1, 1, 165, 1},
    {10, 0, 7, 1, 166, 7},     {6, 0, 1, 1, 169, 1},      {12, 0, 1, 1, 139, 1},     {10, 32, 8, 1, 173, 8},
    {10, 96, 28, 2, 0, 28},    {10, 128, 28, 2, 28, 28},  {10, 160, 28, 2, 56, 28},  {10, 192, 28, 2, 84, 28},
    {10, 224, 28, 3, 0, 28},   {10, 256, 28, 3, 28, 28},  {10, 67, 1, 3, 98, 1},     {10, 68, 1, 3, 99, 1},
    {10, 70, 1, 3, 100, 1},    {10, 71, 1, 3, 101, 1},    {10, 73, 1, 3, 102, 1},    {10, 74, 1, 3, 103, 1},
    {10, 81, 1, 3, 104, 1},    {10, 82, 1, 3, 105, 1},    {10, 90, 1, 3, 106, 1},    {10, 288, 16, 0, 103, 16},
    {10, 304, 12, 3, 107, 12},
};

// The piece's byte size: odd PC-98 lengths round up to whole DOS pixels.
int32_t even(int32_t length) { return length + (length & 1); }

}  // namespace

const DosPc98PieceEntry* dos_pc98_piece_table(int32_t* count) {
  if (count) *count = kDosPc98PieceRows;
  return kTable;
}

// Rounds up, so 33 gives 17, the same half size the cut records for a frame 33 pixels long.
int32_t dos_pc98_half(int32_t length) { return (length + 1) / 2; }

// Pieces 1 to 21 map to frames 56 to 76 and pieces 25 to 45 to frames 77 to 97, so the frames run
// on without a gap although the numbers 22 to 24 are skipped.
int32_t dos_pc98_piece_frame(int32_t p) {
  if (p >= 1 && p <= 21) return 55 + p;
  if (p >= 25 && p <= 45) return 52 + p;
  return -1;
}

// Lets a sheet that fails to load be reported as a table row: sheet 1 gives row 10, sheet 2 row
// 28. A sheet without rows gives 45, one past the last row.
int32_t dos_pc98_first_entry_of_sheet(int32_t sheet) {
  for (int32_t r = 0; r < kDosPc98PieceRows; ++r)
    if (kTable[r].sheet == sheet) return r;
  return kDosPc98PieceRows;
}

int32_t dos_pc98_sheet_load(int32_t sheet, DosSpriteSheet* out) {
  *out = DosSpriteSheet{};
  if (sheet < 0 || sheet >= kSheets) return 0;
  uint32_t size = 0;
  const uint8_t* data = dos_pc98_file(kSheetNames[sheet], &size);
  return data && dos_pc98_sheet_parse(data, size, out) == kDosSheetSound ? 1 : 0;
}

int32_t dos_pc98_piece_entry_ok(const DosPc98PieceEntry* row, const DosSpriteSheet* sheets) {
  // The kind is checked before its sheet size is asked for, the sheet before it indexes the array,
  // and a zero modulus is refused because the cut divides by it.
  if (row->kind >= kDosStyleKinds || row->sheet >= kSheets || row->modulus == 0 || row->count == 0) return 0;
  if (row->first_slot + row->count > dos_style_sheet_size(row->kind)) return 0;
  // Just the distinct frames have to exist: 16 items with modulus 4 starting at frame 16 need 20
  // frames in the sheet, not 32.
  return row->first_frame + std::min(row->count, static_cast<uint16_t>(row->modulus)) <= sheets[row->sheet].count ? 1
                                                                                                              : 0;
}

void dos_base_pictures_clear(DosEngine* engine) {
  DosBasePieces* b = &engine->base;
  // The set is freed only after a completed cut; a cut that fails while filling slots frees its
  // own set, as built is still 0 then.
  if (b->built) {
    dos_style_override_set(engine, nullptr);
    dos_sheet_set_free(engine, &b->set);
  }
  b->built = 0;
  std::memset(b->pieces, 0, sizeof b->pieces);
  std::memset(b->high, 0, sizeof b->high);
}

int32_t dos_base_pictures_cut(DosEngine* engine, int32_t* failing_row) {
  dos_base_pictures_clear(engine);
  DosBasePieces* b = &engine->base;
  int32_t failing = -1;
  const auto fail = [&](int32_t row) {
    if (failing_row) *failing_row = row;
    return kDosShapeCut;
  };
  DosSpriteSheet sheets[kSheets];
  for (int32_t s = 0; s < kSheets; ++s)
    if (!dos_pc98_sheet_load(s, &sheets[s])) return fail(dos_pc98_first_entry_of_sheet(s));
  // Each frame in use is cut once, numbered from 1 in the order of first use.
  static_assert(173 + 8 <= kFrames, "the table's frames lie below 256");
  // Zero means the frame is not in use, which is why the numbers start at 1 and the piece index is
  // the number less one.
  uint16_t number[kSheets][kFrames] = {};
  uint32_t numbers = 0, pixels = 0;
  const auto take = [&](int32_t sheet, int32_t frame) {
    if (frame >= kFrames || number[sheet][frame]) return;
    number[sheet][frame] = static_cast<uint16_t>(++numbers);
    int32_t w = 0, h = 0;
    dos_pc98_frame_size(&sheets[sheet], frame, &w, &h);
    // This sum sizes the pixel block, so it must round exactly as the drawing pass below does, or
    // the frames would overrun the block.
    pixels += static_cast<uint32_t>(even(w) * even(h));
  };
  for (int32_t r = 0; r < kDosPc98PieceRows; ++r) {
    const DosPc98PieceEntry& row = kTable[r];
    if (!dos_pc98_piece_entry_ok(&row, sheets)) return fail(r);
    for (int32_t j = 0; j < row.count; ++j) take(row.sheet, row.first_frame + j % row.modulus);
  }
  // The listed frames are not in the table, so the row check has not covered them and their
  // presence is tested here.
  for (int32_t p = 1; p <= 45; ++p) {
    const int32_t frame = dos_pc98_piece_frame(p);
    if (frame < 0) continue;
    if (frame >= sheets[3].count) return fail(kListRow);
    take(3, frame);
  }
  for (int32_t frame = 181; frame <= 196; ++frame) {
    if (frame >= sheets[1].count) return fail(kListRow);
    take(1, frame);
  }
  DosStyleSheetSet* set = &b->set;
  std::memset(set, 0, sizeof *set);
  set->pieces = static_cast<DosPiece*>(host_calloc(sizeof(DosPiece) * (numbers ? numbers : 1)));
  set->pixels = static_cast<uint8_t*>(host_calloc(pixels ? pixels : 1));
  set->piece_count = numbers;
  set->pixel_total = pixels;
  uint32_t used = 0;
  // Pixels are laid out by sheet and frame, while the pieces keep their order of first use; the
  // stored pointer ties the two together.
  for (int32_t s = 0; s < kSheets; ++s)
    for (int32_t f = 0; f < kFrames; ++f) {
      if (!number[s][f]) continue;
      int32_t w = 0, h = 0;
      dos_pc98_frame_size(&sheets[s], f, &w, &h);
      const int32_t pw = even(w), ph = even(h);
      uint8_t* out = set->pixels + used;
      dos_pc98_draw_frame(&sheets[s], f, out, pw, pw, ph, 0, 0);
      // Colours move up by 16, so 5 becomes 21, in step with the nation colours; pixel 0 stays 0.
      for (int32_t i = 0; i < pw * ph; ++i)
        if (out[i]) out[i] = static_cast<uint8_t>(out[i] + 16);
      // The size is recorded in halves while the pixels stay at full size: a frame 33 wide is
      // drawn 34 wide and recorded as 17.
      set->pieces[number[s][f] - 1] =
          DosPiece{static_cast<uint16_t>(pw / 2), static_cast<uint16_t>(ph / 2), out, 2, nullptr};
      used += static_cast<uint32_t>(pw * ph);
    }
  for (int32_t r = 0; r < kDosPc98PieceRows; ++r) {
    const DosPc98PieceEntry& row = kTable[r];
    for (int32_t j = 0; j < row.count; ++j) {
      const int32_t slot = dos_style_slot(row.kind, row.first_slot + j);
      // A slot out of range or already taken ends the row; the break leaves just the inner loop,
      // so the failing row is carried out to the check after it.
      if (slot >= kDosStyleSlots || set->slots[slot]) {
        failing = r;
        break;
      }
      set->slots[slot] = &set->pieces[number[row.sheet][row.first_frame + j % row.modulus] - 1];
      set->owners[slot] = static_cast<uint16_t>(slot);
      ++set->filled;
    }
    if (failing >= 0) {
      dos_sheet_set_free(engine, set);
      return fail(failing);
    }
  }
  // Entries 0 and 22 to 24 keep the null left by the clear.
  for (int32_t p = 1; p <= 45; ++p) {
    const int32_t frame = dos_pc98_piece_frame(p);
    if (frame >= 0) b->pieces[p] = &set->pieces[number[3][frame] - 1];
  }
  for (int32_t m = 0; m < 16; ++m) b->high[m] = &set->pieces[number[1][181 + m] - 1];
  b->built = 1;
  dos_style_override_set(engine, set->slots);
  if (failing_row) *failing_row = -1;
  return kDosDecoded;
}

const DosStyleSheetSet* dos_base_picture_set(DosEngine* engine) {
  return engine->base.built ? &engine->base.set : nullptr;
}

int32_t dos_base_pieces_look(DosEngine* engine) { return dos_base_picture_set(engine) != nullptr ? 1 : 0; }
// The look is 0 or 1 and serves directly as the index of the form.
const DosScreenForm* dos_base_pieces_form(DosEngine* engine) { return &kDosScreenForms[dos_base_pieces_look(engine)]; }

const DosPiece* dos_base_picture(DosEngine* engine, int32_t n) {
  return engine->base.built && n >= 0 && n <= 45 ? engine->base.pieces[n] : nullptr;
}

// Takes the sheet's own frame number, so 181 is the first entry and 196 the last; other numbers
// give null.
const DosPiece* dos_base_picture_hi(DosEngine* engine, int32_t n) {
  return engine->base.built && n >= 181 && n <= 196 ? engine->base.high[n - 181] : nullptr;
}

// Nation 0 gives 16 + 4 = 20; a nation outside 0 to 7 gives 0.
int32_t dos_nation_colour(DosEngine*, int32_t nation) {
  return nation >= 0 && nation < 8 ? 16 + kNationColours[nation] : 0;
}
