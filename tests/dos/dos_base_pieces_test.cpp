// PC-98 pieces: the synthetic set's frames cut at double size into the override of the style
// sheets, the two piece lists, a cut refused by its row, odd frame sizes, the PC-98 instance's
// reset, and the nation colours.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/core/dos_engine.h"
#include "dos/core/dos_instance.h"
#include "dos/draw/dos_base_pieces.h"
#include "dos/draw/dos_pc98_set.h"
#include "dos/draw/dos_sheet.h"
#include "dos/draw/dos_style_sheets.h"
#include "dos_draw_fixture.h"
#include "formats/dos/dosfmt_pc98.h"
#include "support/dos_edition.h"

namespace {

// These tests turn frames of a loaded PC-98 set into drawable pieces and compare each piece with
// the same frame drawn straight from its sheet. The loaded set is shared by the whole process, not
// owned by an engine, so a test loads it first, then cuts pieces for an engine, and the teardown
// closes it even when an assertion ends the test early. The cut pieces belong to the engine and
// are read back through the set, the two lists or the style lookup. Other tests cover refused
// cuts, the fall back to the EGA set, and what a reset keeps or drops.
class DosBasePiecesTest : public DosDrawTest {
 protected:
  void TearDown() override { dos_pc98_close(); }
  // Loads the synthetic PC-98 set with the given sheets replaced.
  static bool load(const std::vector<std::pair<std::string, Bytes>>& replaced = {}) {
    // Static because the reader is handed its address, which must outlive this call. It is filled
    // afresh on every load, so one case's replaced sheets never reach the next.
    static Pc98Edition edition;
    edition = pc98_edition();
    for (const auto& [name, data] : replaced) {
      Bytes file = data;
      // The replacement takes the length of the file it stands in for: a shorter one is padded
      // with zeros, a longer one is cut.
      file.resize(edition.files[name].size(), 0);
      edition.files[name] = file;
    }
    return dos_pc98_load(pc98_edition_read, &edition, nullptr) == 1;
  }
};

// The piece against the sheet's frame drawn here: W x H bytes at scale 2, colours + 16.
void base_expect_frame(const DosPiece* piece, const char* sheet_name, int32_t frame, const std::string& what) {
  // A failed assertion leaves only this helper; the calling test goes on with its next piece.
  ASSERT_NE(piece, nullptr) << what;
  uint32_t size = 0;
  const uint8_t* data = dos_pc98_file(sheet_name, &size);
  DosSpriteSheet sheet{};
  ASSERT_EQ(dos_pc98_sheet_parse(data, size, &sheet), kDosSheetSound);
  int32_t w = 0, h = 0;
  dos_pc98_frame_size(&sheet, frame, &w, &h);
  // Odd sizes round up to even, since a piece's size counts pixels of 2 x 2 bytes: a 15 x 9 frame
  // is drawn into 16 x 10 bytes and makes an 8 x 5 piece.
  const int32_t pw = w + (w & 1), ph = h + (h & 1);
  std::vector<uint8_t> want(static_cast<size_t>(pw * ph), 0);
  dos_pc98_draw_frame(&sheet, frame, want.data(), pw, pw, ph, 0, 0);
  ASSERT_EQ(piece->width, pw / 2) << what;
  ASSERT_EQ(piece->height, ph / 2) << what;
  ASSERT_EQ(piece->scale, 2) << what;
  // Colour 0 stays 0 instead of becoming 16; colour 5, for example, becomes 21.
  for (int32_t i = 0; i < pw * ph; ++i)
    ASSERT_EQ(piece->pixels[i], want[i] ? want[i] + 16 : 0) << what << " byte " << i;
}

TEST_F(DosBasePiecesTest, SyntheticSetCutsEveryRowAndBothLists) {
  ASSERT_TRUE(load());
  DosDrawEngine pc98(2);
  // A start value the cut never gives, so the -1 below proves that success writes the row too.
  int32_t failing = 99;
  ASSERT_EQ(dos_base_pictures_cut(pc98, &failing), 0);
  EXPECT_EQ(failing, -1);
  const DosStyleSheetSet* set = dos_base_picture_set(pc98);
  ASSERT_NE(set, nullptr);
  static const char* const kNames[4] = {"BASE1.SPC", "BASE2.SPC", "ARMY1.SPC", "ARMY2.SPC"};
  int32_t rows = 0;
  const DosPc98PieceEntry* table = dos_pc98_piece_table(&rows);
  ASSERT_EQ(rows, 45);
  uint32_t filled = 0;
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t j = 0; j < table[r].count; ++j, ++filled) {
      const int32_t slot = dos_style_slot(table[r].kind, table[r].first_slot + j);
      // The modulus makes a row reuse its frames: with a modulus of 4, item 5 takes the row's
      // first frame + 1.
      base_expect_frame(set->slots[slot], kNames[table[r].sheet], table[r].first_frame + j % table[r].modulus,
                        "row " + std::to_string(r) + " item " + std::to_string(j));
      EXPECT_EQ(set->owners[slot], slot);
    }
  // Counts filled slots, not distinct pieces, so a piece shared by several slots counts once for
  // each.
  EXPECT_EQ(set->filled, filled);
  // Shared frames are one piece: rows 12 and 13, and the four frames over sixteen slots of row 1.
  for (int32_t j = 0; j < 16; ++j) {
    EXPECT_EQ(set->slots[dos_style_slot(7, j)], set->slots[dos_style_slot(7, 16 + j)]) << j;
    EXPECT_EQ(set->slots[dos_style_slot(1, 16 + j)], set->slots[dos_style_slot(1, 16 + j % 4)]) << j;
  }
  // The lists: pieces 21 and 25 are ARMY2 frames 76 and 77; 0, 22-24 and 46 none; 181-196 BASE2's.
  base_expect_frame(dos_base_picture(pc98, 21), "ARMY2.SPC", 76, "piece 21");
  base_expect_frame(dos_base_picture(pc98, 25), "ARMY2.SPC", 77, "piece 25");
  base_expect_frame(dos_base_picture(pc98, 1), "ARMY2.SPC", 56, "piece 1");
  base_expect_frame(dos_base_picture(pc98, 45), "ARMY2.SPC", 97, "piece 45");
  for (int32_t n : {0, 22, 23, 24, 46, -1}) EXPECT_EQ(dos_base_picture(pc98, n), nullptr) << n;
  for (int32_t n = 181; n <= 196; ++n)
    base_expect_frame(dos_base_picture_hi(pc98, n), "BASE2.SPC", n, "high " + std::to_string(n));
  EXPECT_EQ(dos_base_picture_hi(pc98, 180), nullptr);
  EXPECT_EQ(dos_base_picture_hi(pc98, 197), nullptr);
  // Cleared: no set, no lists, no override.
  const uint32_t generation = dos_style_sheets_generation(pc98);
  dos_base_pictures_clear(pc98);
  EXPECT_EQ(dos_base_picture_set(pc98), nullptr);
  EXPECT_EQ(dos_base_picture(pc98, 21), nullptr);
  EXPECT_EQ(dos_base_picture_hi(pc98, 181), nullptr);
  EXPECT_EQ(pc98.get()->sheets.override_slots, nullptr);
  // Clearing counts as a change of the sheets, so the generation must rise here as well.
  EXPECT_GT(dos_style_sheets_generation(pc98), generation);
}

TEST_F(DosBasePiecesTest, OverrideWinsWhereItHasAPieceAndTheEgaSetElsewhere) {
  ASSERT_TRUE(load());
  DosDrawEngine pc98(2);
  DosBinding binding{};
  uint16_t main_colours[8]{}, second_colours[8]{};
  ASSERT_EQ(dos_data_bind(&binding, main_colours, second_colours), 0);
  ASSERT_EQ(dos_style_sheets_build_ega(pc98, &binding, main_colours, second_colours, nullptr), 0);
  // Taken before the cut, so that the same pointer afterwards shows the override left this slot to
  // the EGA set.
  const DosPiece* ega160 = dos_style_picture(pc98, 1, 160);
  ASSERT_NE(ega160, nullptr);
  ASSERT_EQ(dos_base_pictures_cut(pc98, nullptr), 0);
  base_expect_frame(dos_style_picture(pc98, 1, 16), "BASE1.SPC", 16, "(1, 16)");
  EXPECT_EQ(dos_style_picture(pc98, 1, 160), ega160);
  EXPECT_EQ(dos_style_picture(pc98, 10, 7), dos_style_sheets_ega(pc98)->slots[dos_style_slot(10, 7)]);
  dos_base_pictures_clear(pc98);
  EXPECT_EQ(dos_style_picture(pc98, 1, 16), dos_style_sheets_ega(pc98)->slots[dos_style_slot(1, 16)]);
}

TEST_F(DosBasePiecesTest, RefusedCutsNameTheirRowAndLeaveNothing) {
  struct Case {
    const char* what;
    const char* sheet;
    std::vector<SpcFrameSpec> frames;  // empty: a sheet that does not parse
    int32_t row;
  };
  // An unparsed sheet is reported at the first row that uses it. A sheet that is too short is
  // reported at the first row it cannot fill: 196 frames are numbered 0 to 195, so only the high
  // list's frame 196 is lacking, and that list answers as row 45, one past the table's rows 0 to
  // 44.
  const Case kCases[] = {
      {"BASE2 of 196 frames", "BASE2.SPC", std::vector<SpcFrameSpec>(196), 45},
      {"BASE2 of 180 frames", "BASE2.SPC", std::vector<SpcFrameSpec>(180), 27},
      {"ARMY1 unparsed", "ARMY1.SPC", {}, 28},
      {"BASE1 unparsed", "BASE1.SPC", {}, 0},
      {"ARMY2 of 98 frames", "ARMY2.SPC", std::vector<SpcFrameSpec>(98), 34},
  };
  for (const Case& c : kCases) {
    // The load accepts even a sheet of zeros; the refusal comes only from the cut.
    ASSERT_TRUE(load({{c.sheet, c.frames.empty() ? Bytes{0, 0} : pc98_spc_build(c.frames)}})) << c.what;
    DosDrawEngine pc98(2);
    int32_t failing = 99;
    EXPECT_EQ(dos_base_pictures_cut(pc98, &failing), 9) << c.what;
    EXPECT_EQ(failing, c.row) << c.what;
    // All or nothing: even a refusal past the last table row leaves no set, override or list
    // behind.
    EXPECT_EQ(dos_base_picture_set(pc98), nullptr) << c.what;
    EXPECT_EQ(pc98.get()->sheets.override_slots, nullptr) << c.what;
    EXPECT_EQ(dos_base_picture(pc98, 21), nullptr) << c.what;
    dos_pc98_close();
  }
}

TEST_F(DosBasePiecesTest, OddFramesRoundUpToWholeDosPixels) {
  // The sheet needs enough frames for every BASE1 row, or the whole cut would be refused.
  std::vector<SpcFrameSpec> frames(119);
  frames[0] = SpcFrameSpec{15, 9, 5, {}};
  ASSERT_TRUE(load({{"BASE1.SPC", pc98_spc_build(frames)}}));
  DosDrawEngine pc98(2);
  ASSERT_EQ(dos_base_pictures_cut(pc98, nullptr), 0);
  const DosPiece* piece = dos_base_picture_set(pc98)->slots[dos_style_slot(1, 0)];
  ASSERT_NE(piece, nullptr);
  EXPECT_EQ(piece->width, 8);
  EXPECT_EQ(piece->height, 5);
  EXPECT_EQ(piece->scale, 2);
  // The frame's colour 5 reads as 21, while the added column 15 and row 9 stay 0.
  for (int32_t y = 0; y < 10; ++y)
    for (int32_t x = 0; x < 16; ++x)
      EXPECT_EQ(piece->pixels[y * 16 + x], x < 15 && y < 9 ? 21 : 0) << x << "," << y;
  // The next piece starts right after the 16 x 10 bytes.
  const DosPiece* next = dos_base_picture_set(pc98)->slots[dos_style_slot(1, 1)];
  EXPECT_EQ(next->pixels, piece->pixels + 160);
}

TEST_F(DosBasePiecesTest, ThePc98InstanceCutsAtResetWhileTheSetIsPresent) {
  ASSERT_TRUE(load());
  DosDrawEngine pc98(2);
  DosDrawEngine ega(1);
  // No test code cuts here: the reset does it, and only for the instance with the PC-98 style.
  dos_engine_reset(pc98);
  dos_engine_reset(ega);
  ASSERT_NE(dos_base_picture_set(pc98), nullptr);
  EXPECT_EQ(dos_base_picture_set(ega), nullptr);
  // Both 16-colour instances build their EGA sets at reset, never a VGA set.
  for (DosEngine* e : {pc98.get(), ega.get()}) {
    EXPECT_NE(dos_style_sheets_ega(e), nullptr) << e->style->index;
    EXPECT_EQ(dos_style_sheets_vga(e), nullptr) << e->style->index;
  }
  const DosStyleSheetSet* kept = dos_base_picture_set(pc98);
  const DosPiece* piece = kept->slots[0];
  dos_engine_reset(pc98);  // a set already cut is kept
  // The same piece pointer as before shows the second reset did not replace the pieces.
  EXPECT_EQ(dos_base_picture_set(pc98)->slots[0], piece);
  dos_pc98_close();
  // With the set closed, the reset drops the pieces an earlier reset had cut.
  dos_engine_reset(pc98);
  EXPECT_EQ(dos_base_picture_set(pc98), nullptr);
}

TEST(DosBasePieces, NationColoursAndFrameNumbers) {
  const int32_t kWant[8] = {20, 29, 23, 25, 21, 22, 30, 18};
  for (int32_t n = 0; n < 8; ++n) EXPECT_EQ(dos_nation_colour(nullptr, n), kWant[n]) << n;
  // Numbers on either side of 0 to 7 give 0 rather than reading past the table.
  EXPECT_EQ(dos_nation_colour(nullptr, 8), 0);
  EXPECT_EQ(dos_nation_colour(nullptr, -1), 0);
  EXPECT_EQ(dos_pc98_piece_frame(0), -1);
  // Pieces 22 to 24 use up no frames: piece 21 is 21 + 55 = 76, and piece 25 goes on at 25 + 52 =
  // 77.
  EXPECT_EQ(dos_pc98_piece_frame(21), 76);
  EXPECT_EQ(dos_pc98_piece_frame(22), -1);
  EXPECT_EQ(dos_pc98_piece_frame(24), -1);
  EXPECT_EQ(dos_pc98_piece_frame(25), 77);
  EXPECT_EQ(dos_pc98_piece_frame(46), -1);
  EXPECT_EQ(dos_pc98_first_entry_of_sheet(2), 28);
  // Sheet 4 is one past the last sheet and gives the row count, the same 45 a refused high list
  // reports.
  EXPECT_EQ(dos_pc98_first_entry_of_sheet(4), 45);
  // Halves round up: 15 gives 8, not 7.
  EXPECT_EQ(dos_pc98_half(15), 8);
}

}  // namespace
