// The PC-98 pieces: the frames of BASE1, BASE2, ARMY1 and ARMY2.SPC cut by a fixed table into a
// third style sheet set that overrides the EGA set where it has a piece, the two piece lists some
// screens ask for by number, and the PC-98 style's nation colours.
#pragma once
#include <cstdint>

#include "dos/draw/dos_style_sheets.h"

struct DosEngine;
struct DosSpriteSheet;
struct DosScreenForm;

inline constexpr int32_t kDosPc98PieceRows = 45;

struct DosPc98PieceEntry {
  uint8_t kind;
  uint16_t first_slot;  // within the kind
  uint16_t count;
  uint8_t sheet;        // 0 BASE1, 1 BASE2, 2 ARMY1, 3 ARMY2
  uint8_t first_frame;
  uint8_t modulus;      // item j shows frame first_frame + j mod modulus
};

// Per instance (DosEngine::base).
struct DosBasePieces {
  DosStyleSheetSet set;
  uint8_t built;
  const DosPiece* pieces[46];  // 0-45; none for 0 and 22-24
  const DosPiece* high[16];    // 181-196
};

// 0, or 9 with the failing row (45 for the piece lists' frames or a sheet no row uses).
int32_t dos_base_pictures_cut(DosEngine* engine, int32_t* failing_row);
void dos_base_pictures_clear(DosEngine* engine);
const DosStyleSheetSet* dos_base_picture_set(DosEngine* engine);  // ops slot 68
// The one question of the PC-98 pieces' look: 1 while BASE.PIC's pieces are cut, when the menu bar,
// the play screen's overlays and the newspaper draw in the PC-98 set's colours and at double size.
int32_t dos_base_pieces_look(DosEngine* engine);
// The form the PC-98 pieces' look draws the play screen's overlays in: the doubled one while they are cut.
const DosScreenForm* dos_base_pieces_form(DosEngine* engine);
const DosPiece* dos_base_picture(DosEngine* engine, int32_t n);
const DosPiece* dos_base_picture_hi(DosEngine* engine, int32_t n);
int32_t dos_nation_colour(DosEngine* engine, int32_t nation);  // ops slot 67

const DosPc98PieceEntry* dos_pc98_piece_table(int32_t* count);
int32_t dos_pc98_piece_entry_ok(const DosPc98PieceEntry* row, const DosSpriteSheet* sheets);
int32_t dos_pc98_piece_frame(int32_t piece);  // ARMY2.SPC's frame of a listed piece, -1 otherwise
int32_t dos_pc98_first_entry_of_sheet(int32_t sheet);
int32_t dos_pc98_sheet_load(int32_t sheet, DosSpriteSheet* out);  // 1 when found and parsed
int32_t dos_pc98_half(int32_t length);
