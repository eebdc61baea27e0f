// The palace's section model: the snapshot of the game's twelve sections and the neighbour rules
// that decide each piece's shape, the key and click picks and the PC-98 sprite set. Only the two
// readers touch the game's memory; everything else is a plain function of a snapshot.
#include "dos/city/dos_palace.h"
#include "dos/dos_module_parts.h"
#include "game/game_globals.h"
#include "present/core_read.h"

namespace {

// Gives core_read_block the shape of a DosMemoryReader, to serve as the default when a caller
// passes null.
uint32_t palm_core_read(uint32_t address, void* buffer, uint32_t count) {
  return core_read_block(address, buffer, count);
}

// The game's 16-bit word at a far address; 0 and *ok cleared on a short read.
int16_t palm_word(DosMemoryReader read, uint32_t address, int32_t* ok) {
  // *ok is cleared on failure but never set, so one flag can gather the result of many reads. The
  // low byte comes first; two bytes of 0xFF give -1, the mark of an unbuilt section.
  uint8_t b[2]{};
  if ((read != nullptr ? read : palm_core_read)(address, b, 2) != 2) {
    *ok = 0;
    return 0;
  }
  return static_cast<int16_t>(b[0] | b[1] << 8);
}

// The part codes where the section's neighbours on both sides stand.
void palm_middle(const DosPalaceSections* s, int32_t n, int8_t* codes) {
  const int32_t v = dos_palace_level(s, n);
  // The left piece is part 1 beside a higher left neighbour, at section 5 beside the centre, or
  // when the left neighbour is itself the wing's end; otherwise it is part 2.
  codes[0] = dos_palace_level(s, n - 1) > v || n == 5 || !dos_palace_built(s, n - 2) ? 1 : 2;
  codes[1] = 2;
}

// Indexed by the identity word, 0 to 15; identity 10 gives set 3.
constexpr uint8_t kPalmSpriteSets[16] = {0, 1, 2, 0, 1, 1, 1, 2, 0, 0, 3, 0, 2, 3, 0, 3};

}  // namespace

// A word that can't be read is stored as 0, which counts as built at level 0, so the snapshot must
// be dropped when the result is 0.
int32_t dos_palace_read_sections(DosPalaceSections* out, DosMemoryReader read) {
  int32_t ok = 1;
  for (int32_t i = 0; i < kDosPalaceSections; ++i) {
    out->level[i] = palm_word(read, gg::g_palaceSectionLevel.base() + 2 * i, &ok);
    out->variant[i] = palm_word(read, gg::g_palaceSectionVariant.base() + 2 * i, &ok);
  }
  return ok;
}

// Gives -1 outside 0 to 11, the same as unbuilt, so the rules can ask for n - 1 and n + 1 without
// checking the range.
int32_t dos_palace_level(const DosPalaceSections* s, int32_t n) {
  return n >= 0 && n < kDosPalaceSections ? s->level[n] : -1;
}

// Level 0 counts as built; only -1 doesn't.
int32_t dos_palace_built(const DosPalaceSections* s, int32_t n) { return dos_palace_level(s, n) != -1 ? 1 : 0; }

// 0 is a left end, 1 a section between neighbours, 2 the centre and 3 a right end. Section 3 is a
// left end when section 2 is unbuilt.
int32_t dos_palace_edge_kind(const DosPalaceSections* s, int32_t n) {
  if (n < 4) return (n == 2 || n == 3) && dos_palace_built(s, n - 1) ? 1 : 0;
  if (n == 4) return 2;
  return n == 7 || n + 1 > 11 || !dos_palace_built(s, n + 1) ? 3 : 1;
}

// With keep set, a slot that this section doesn't use is left as the caller had it; with keep 0
// the wing ends fill both slots. The centre sets slot 0 alone in either case.
void dos_palace_piece_shape(const DosPalaceSections* s, int32_t n, int32_t keep, int8_t* codes) {
  const int32_t v = dos_palace_level(s, n);
  if (n < 4 && (n == 1 || !dos_palace_built(s, n - 1))) {
    codes[0] = 3;
    if (n == 3 || keep == 0) codes[1] = v == 0 ? 2 : 1;
  } else if (n < 4) {
    palm_middle(s, n, codes);
  } else if (n == 4) {
    codes[0] = 0;
  } else if ((n == 5 || n == 6) && dos_palace_built(s, n + 1)) {
    palm_middle(s, n, codes);
  } else if (n == 5) {
    codes[0] = 1;
    codes[1] = 4;
  } else {
    codes[1] = 4;
    if (keep == 0) codes[0] = dos_palace_level(s, n - 1) > v ? 1 : 2;
  }
}

int32_t dos_palace_piece_rect(int32_t part, int32_t variant, int32_t wide, DosPieceRect* out) {
  // The picture is split in quarters: bit 1 of the variant picks the lower half, bit 0 the right
  // half. Variant 1 takes its wide ends from the lower right quarter, which variants 0 to 2 don't
  // use otherwise.
  const int32_t top = (variant & 2) ? 101 : 1;
  const int32_t a = (variant & 1) ? 160 : 0;
  switch (part) {
    case 0: *out = DosPieceRect{a, top, 52, 99}; return 1;
    case 1: *out = DosPieceRect{a + 53, top, 24, 99}; return 1;
    case 2: *out = DosPieceRect{a + 78, top, 24, 99}; return 1;
    case 3: *out = wide ? DosPieceRect{160, 101, 35, 99} : DosPieceRect{a + 103, top, 28, 99}; return 1;
    case 4: *out = wide ? DosPieceRect{196, 101, 35, 99} : DosPieceRect{a + 132, top, 27, 99}; return 1;
    default: return 0;
  }
}

int32_t dos_palace_piece_index(int32_t level, int32_t variant, int32_t part) {
  const int32_t index = part + 5 * variant + 15 * level;
  return part >= 0 && index >= 0 && index <= 74 ? index : -1;
}

int32_t dos_palace_can_extend(const DosPalaceSections* s, int32_t n) {
  if (dos_palace_level(s, n) >= 4) return 0;
  // A neighbour counts from level 1 up, while the section itself counts as soon as it is built,
  // even at level 0.
  return dos_palace_level(s, n - 1) > 0 || dos_palace_level(s, n + 1) > 0 || dos_palace_built(s, n) ? 1 : 0;
}

int32_t dos_palace_can_raise(const DosPalaceSections* s, int32_t t) {
  if (t < 0 || t > 2) return 1;
  return dos_palace_level(s, 9 + t) < 3 ? 1 : 0;
}

int32_t dos_palace_pick(const DosPalaceSections* s, int32_t key, int32_t is_click, int32_t x, int32_t y) {
  int32_t n;
  if (is_click) {
    const int16_t cx = static_cast<int16_t>(x);
    // Below row 154 the screen is split in three: x 106 gives section 9 and x 107 section 10.
    // Above it, x 35 gives section 1 and x 36 section 2.
    n = static_cast<int16_t>(y) >= 154 ? cx / 107 + 9 : static_cast<int16_t>(cx + 12) / 48 + 1;
  } else {
    int32_t k = static_cast<uint16_t>(key);
    if (k >= 'A' && k <= 'Z') k += 'a' - 'A';
    // Keys 1 to 7 give their own number, and a, b and c give 9, 10 and 11. The key 8 becomes -32
    // and is refused below.
    n = k >= '8' ? k - 88 : k - 48;
    if (n < 1 || n > 11) return -1;
  }
  if (n < 0 || n > 11 || dos_palace_level(s, n) >= 4) return -1;
  if (n >= 9) return dos_palace_level(s, n) < 3 ? n : -1;
  // An unbuilt choice slides towards the centre until it is built or its inner neighbour is above
  // level 0. With the centre at level 2 and sections 1 to 3 unbuilt, choosing 1 ends at 3.
  if (n >= 1 && n <= 3) {
    while (n < 4 && !dos_palace_built(s, n) && dos_palace_level(s, n + 1) <= 0) ++n;
  } else if (n >= 5) {
    while (n > 4 && !dos_palace_built(s, n) && dos_palace_level(s, n - 1) <= 0) --n;
  }
  return n;
}

int32_t dos_palace_variant_at(int32_t key, int32_t is_click, int32_t x) {
  if (is_click) return static_cast<int16_t>(x) / 107;
  return key >= '1' && key <= '3' ? key - '1' : -1;
}

int32_t dos_palace_arrival_fade(int32_t flag, int32_t n) { return flag != 0 && n > 7 ? 1 : 0; }

int32_t dos_palace_sprite_set(DosMemoryReader read) {
  int32_t ok = 1;
  // Taken as unsigned, so a negative word fails the range check as well. Any failure gives set 0.
  const uint16_t player = static_cast<uint16_t>(palm_word(read, gg::g_humanPlayer.base(), &ok));
  if (!ok || player > 7) return 0;
  const uint16_t identity = static_cast<uint16_t>(palm_word(read, gg::g_playerQorId.base() + 2 * player, &ok));
  if (!ok || identity > 15) return 0;
  return kPalmSpriteSets[identity];
}

int32_t dos_palace_next_level(const DosPalaceSections* s, int32_t n, int32_t cap) {
  // An unbuilt section goes to level 1, not 0, the same as one at level 0; with cap 4, level 3
  // goes to 4.
  const int32_t e = dos_palace_built(s, n) ? dos_palace_level(s, n) + 1 : 1;
  return e < cap ? e : cap;
}

void dos_install_palace_routines() {
  DosRoutines& r = dos_routines;
  r.palace_pick = dos_palace_pick;
  r.palace_variant_at = dos_palace_variant_at;
  r.palace_piece_rect = dos_palace_piece_rect;
  r.palace_can_extend = dos_palace_can_extend;
  r.palace_can_raise = dos_palace_can_raise;
  r.palace_edge_kind = dos_palace_edge_kind;
  r.palace_piece_shape = dos_palace_piece_shape;
  r.palace_piece_index = dos_palace_piece_index;
}
