// The leader screens' and the spaceship's picture rectangles, as the element hooks cut them.
#include "dos/dos_module_parts.h"
#include "formats/dos/dosfmt_data.h"

namespace {

// Most rectangles come from grid arithmetic on a picture, and the spaceship parts' from a data
// table. An index out of range answers 0, or -1 from the picture index, and leaves the output
// untouched.
constexpr int32_t kSpacePartsTable = 65;
constexpr uint32_t kSpacePartBytes = 26;

int16_t leader_rects_word_at(const uint8_t* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }

}  // namespace

int32_t dos_leader_attendant_rect(int32_t row, int32_t column, DosPieceRect* out) {
  // Row 2, column 1 starts at x 190, y 51.
  if (row < 0 || row > 3 || column < 0 || column > 2) return 0;
  *out = DosPieceRect{29 * column + 161, 25 * row + 1, 28, 24};
  return 1;
}

int32_t dos_leader_picture_index(uint32_t i) {
  if (i > 13) return -1;
  // The pictures lie five to a row with gaps: 0 to 7 keep their place, 8 to 10 go to 10 to 12, and
  // 11 to 13 to 15 to 17.
  return static_cast<int32_t>(i <= 7 ? i : i <= 10 ? i + 2 : i + 4);
}

int32_t dos_leader_face_rect(uint32_t i, int32_t lower, DosPieceRect* out) {
  if (i > 13) return 0;
  const int32_t k = dos_leader_picture_index(i);
  *out = DosPieceRect{60 * (k % 5) + 1, 50 * (k / 5) + (lower ? 21 : 1), 59, lower ? 29 : 20};
  return 1;
}

int32_t dos_leader_picture_ids(uint32_t n, int32_t* first, int32_t* second) {
  if (n > 13) return 0;
  if (first) *first = 70 + static_cast<int32_t>(n);
  if (second) *second = 130 + static_cast<int32_t>(n);
  return 1;
}

void dos_leader_face_offset(int32_t a, int32_t b, int32_t c, int32_t d, int16_t* x, int16_t* y) {
  if (x) *x = static_cast<int16_t>(a - b - 90);
  if (y) *y = static_cast<int16_t>(c - d - 64);
}

void dos_leader_portrait_rect(DosPieceRect* out) { *out = DosPieceRect{181, 67, 139, 133}; }

int32_t dos_space_part_rect(uint32_t kind, DosPieceRect* out) {
  if (kind > 9) return 0;
  uint32_t size = 0;
  const uint8_t* t = dos_data_table(kSpacePartsTable, &size);
  // The whole entry must be there: kind 2 needs 78 bytes.
  if (t == nullptr || size < (kind + 1) * kSpacePartBytes) return 0;
  // The rectangle is the entry's last four words, bytes 18 to 25.
  const uint8_t* r = t + kind * kSpacePartBytes + 18;
  *out = DosPieceRect{leader_rects_word_at(r), leader_rects_word_at(r + 2), leader_rects_word_at(r + 4), leader_rects_word_at(r + 6)};
  return out->w > 0 && out->h > 0 ? 1 : 0;
}
