// The leader screen's drawing in 320 x 200: the still court composed on page 1 and copied to the
// shown page 0, and the animation steps DrawLeaderAnimationFrame asks for drawn onto page 0. On a
// double-size front screen the PC-98 drawing (dos_leader_pc98.cpp) takes over.
#include <cstring>

#include "dos/core/dos_engine.h"
#include "dos/core/surface/dos_frame.h"
#include "dos/core/surface/dos_surface.h"
#include "dos/draw/dos_palette.h"
#include "dos/draw/dos_primitives.h"
#include "dos/leader/dos_leader_module.h"
#include "dos/reports/dos_conquest.h"
#include "formats/dos/dosfmt_picture.h"
#include "present/probe.h"

namespace {

// Builds a scene in layers and then keeps it moving by pasting small pieces over the result.
// Composing and animating both load the same set of pictures for the court, and both hand over to
// the PC-98 routines on a doubled screen. dos_leader_animate is the way in from the game: the
// return address of the call tells which piece moves, and the frame number is read from the
// caller's variables. The pieces assume a composed court is already on page 0, while e->leader
// carries the court and the last attendant frame between calls.
constexpr int32_t kLdFaceX = 79, kLdFaceY = 80, kLdAttendX = 81, kLdAttendY = 82, kLdSlotX = 84;
constexpr uint32_t kLdSiteAttendants = 0x11603061, kLdSiteUpper = 0x1160317F, kLdSiteLower = 0x11603246;
constexpr int32_t kLdBackPictures[7] = {5, 7, 9, 11, 6, 8, 10};

int16_t ld_word(const DosEngine* e, int32_t table, uint32_t element) {
  // The table words are read as signed, so positions and offsets can be negative.
  return static_cast<int16_t>(e->leader.readers.table_word(table, element));
}

// The face strips over the portrait: the upper one 2 rows above the face's place, the lower 18 below.
void ld_face(DosEngine* e, DosScreen* screen, const DosLeaderCourt* court, const DosPicture* leader, int32_t v,
             int32_t lower) {
  DosPieceRect rect{};
  // Frame -1 means this strip is not to be drawn, which is how a call for one piece leaves the
  // others alone.
  if (v == -1 || !dos_leader_face_rect(static_cast<uint32_t>(v), lower, &rect)) return;
  // Each picture has two words in the tables: picture 3 uses elements 6 and 7.
  const uint32_t p = 2u * static_cast<uint32_t>(court->picture);
  int16_t x = 0, y = 0;
  dos_leader_face_offset(ld_word(e, kLdFaceX, p), ld_word(e, kLdFaceX, p + 1), ld_word(e, kLdFaceY, p),
                         ld_word(e, kLdFaceY, p + 1), &x, &y);
  dos_leader_draw_piece(e, &screen->pages[0], x, lower ? y + 18 : y - 2, leader, &rect);
}

}  // namespace

int32_t dos_leader_govt_pictures(uint32_t n, int32_t* picture, int32_t* back, int32_t* back_palette) {
  static constexpr int32_t kGovt[7] = {44, 46, 48, 50, 45, 47, 49};
  // A negative number cast by the caller becomes a huge one and is refused here too. On 0 the
  // outputs are not written.
  if (n > 6) return 0;
  if (picture) *picture = kGovt[n];
  if (back) *back = kLdBackPictures[n];
  // The palette picture lies 104 past its backdrop: n = 2 gives pictures 48 and 9 and palette 113.
  if (back_palette) *back_palette = kLdBackPictures[n] + 104;
  return 1;
}

int32_t dos_leader_load_pictures(DosEngine* e, const DosLeaderCourt* court, DosLeaderPictures* out) {
  // Checked before the casts to unsigned below, which rely on both numbers being in range.
  if (court->style < 0 || court->style > 6 || court->picture < 0 || court->picture > 13) return 0;
  int32_t govt = 0, back = 0, back_palette = 0, leader = 0, leader_palette = 0;
  dos_leader_govt_pictures(static_cast<uint32_t>(court->style), &govt, &back, &back_palette);
  dos_leader_picture_ids(static_cast<uint32_t>(court->picture), &leader, &leader_palette);
  // The 16-colour edition draws leaders 0 and 3 from pictures of their own; their palettes stay.
  const DosColourForm* colours = dos_colour_form(e);
  if (court->picture == 0 || court->picture == 3) {
    const int32_t own = colours->own_portraits[court->picture == 0 ? 0 : 1];
    // A zero entry means the edition has no portrait of its own, so the usual picture stays.
    if (own != 0) leader = own;
  }
  const auto read = e->leader.readers.picture;
  *out = DosLeaderPictures{read(govt), read(back), read(back_palette), read(leader), read(leader_palette)};
  // On 0 some pointers in out may still be set, so callers must give up and not draw with a
  // partial set.
  return out->govt && out->back && out->back_palette && out->leader && out->leader_palette ? 1 : 0;
}

int32_t dos_leader_draw_backdrop(DosEngine* e, DosSurface* surface, const DosPicture* picture) {
  if (picture == nullptr || picture->pixels == nullptr || picture->width != 320) return 0;
  dos_surface_put_picture(e, surface, picture, 0, 0);
  return 1;
}

void dos_leader_draw_piece(DosEngine* e, DosSurface* surface, int32_t x, int32_t y, const DosPicture* picture,
                           const DosPieceRect* rect) {
  dos_surface_put_picture_part(e, surface, x, y, picture, rect);
}

int32_t dos_leader_compose(DosEngine* e, DosScreen* screen, const DosLeaderCourt* court) {
  if (dos_screen_form(screen)->doubled) return dos_leader_pc98_compose(e, screen, court);
  DosLeaderPictures pictures{};
  if (!dos_leader_load_pictures(e, court, &pictures)) return 0;
  DosSurface* still = &screen->pages[1];
  // Both failure returns come before page 0 is touched, so the shown picture stays as it was.
  if (!dos_leader_draw_backdrop(e, still, pictures.back)) return 0;
  const int32_t count = dos_leader_attendants(court->rank);
  for (int32_t i = 0; i < count; ++i) {
    const int32_t m = dos_leader_variant(court->nation, i);
    // Figures sit in cells 80 wide with the first column skipped: variant 2 starts at x 161 and is
    // 78 wide.
    const DosPieceRect figure{m * 80 + 1, 101, 78, 99};
    dos_leader_draw_piece(e, still, ld_word(e, kLdSlotX, static_cast<uint32_t>(i)), 34, pictures.govt, &figure);
  }
  DosPieceRect portrait{};
  dos_leader_portrait_rect(&portrait);
  // Drawn after the attendants, so the leader stands in front where they overlap.
  dos_leader_draw_piece(e, still, 90, 0, pictures.leader, &portrait);
  DosPalette merged{};
  dos_palette_from_pictures(e, &merged, pictures.back_palette, pictures.leader_palette);
  // The shown page is blanked before the palette changes, so the old picture is not left there
  // under the new colours.
  dos_fill_rect(e, dos_screen_port(screen, 0), 0, 0, 320, 200, 0);
  // The back screen's palette is the base, and the merged colours then replace part of it.
  dos_palette_copy_range(e, &screen->palette, &dos_back_screen(e)->palette, 0, 255);
  const DosPicture* range = pictures.back_palette;
  // Only the backdrop palette's own range is taken from the merged palette; entries outside it
  // keep the back screen's colours.
  if (range->has_palette && screen->vga)
    dos_palette_copy_range(e, &screen->palette, &merged, range->palette_first, range->palette_last);
  dos_blit(e, dos_screen_port(screen, 1), 0, 0, 320, 200, dos_screen_port(screen, 0), 0, 0);
  return 1;
}

void dos_leader_draw_frames(DosEngine* e, DosScreen* screen, const DosLeaderCourt* court, int32_t upper,
                            int32_t lower, int32_t attendant, int8_t* last) {
  if (dos_screen_form(screen)->doubled) {
    dos_leader_pc98_frames(e, screen, court, upper, lower, attendant, last);
    return;
  }
  DosLeaderPictures pictures{};
  if (!dos_leader_load_pictures(e, court, &pictures)) return;
  const int32_t row = dos_leader_style_row(court->style);
  // The same frame as last time is not drawn again. The unsigned cast also refuses negative frames
  // other than -1, and a style without a row has no attendant animation.
  if (attendant != -1 && attendant != *last && static_cast<uint32_t>(attendant) <= 2 && row >= 0) {
    const int32_t count = dos_leader_attendants(court->rank);
    for (int32_t i = 0; i < count; ++i) {
      const int32_t m = dos_leader_variant(court->nation, i);
      // The offset tables hold two words for each of four variants per row: row 1, variant 2 is
      // entry 6, so elements 12 and 13.
      const uint32_t o = 2u * static_cast<uint32_t>(4 * row + m);
      DosPieceRect cell{};
      dos_leader_attendant_rect(m, attendant, &cell);
      // The variant shifts the place: variant 0 adds 160 to x and -66 to y, while variant 2 adds 0
      // and -16.
      const int16_t x = static_cast<int16_t>(ld_word(e, kLdSlotX, static_cast<uint32_t>(i)) + ld_word(e, kLdAttendX, o) -
                                             ld_word(e, kLdAttendX, o + 1) - m * 80 + 160);
      const int16_t y = static_cast<int16_t>(m * 25 + ld_word(e, kLdAttendY, o) - ld_word(e, kLdAttendY, o + 1) - 66);
      dos_leader_draw_piece(e, &screen->pages[0], x, y, pictures.govt, &cell);
    }
    // Remembered only if something was drawn, so a court without attendants does not use up the
    // frame.
    if (count > 0) *last = static_cast<int8_t>(attendant);
  }
  ld_face(e, screen, court, pictures.leader, upper, 0);
  ld_face(e, screen, court, pictures.leader, lower, 1);
}

void dos_leader_animate(DosEngine* e, const CallEvent* ev) {
  const uint32_t site = ev->return_address;
  uint32_t delta = 0;
  // Each of the three call sites has its frame number at a different offset in the caller's
  // variables; calls from elsewhere are ignored.
  if (site == kLdSiteAttendants) delta = 32;
  else if (site == kLdSiteUpper) delta = 28;
  else if (site == kLdSiteLower) delta = 30;
  else return;
  int32_t ok = 1;
  const uint16_t offset = dos_leader_word(e, ev->args, 8, &ok);
  const uint16_t segment = dos_leader_word(e, ev->args, 10, &ok);
  // The two argument words form a far pointer, segment in the high half: 0x1234 and 0x0010 give
  // 0x12340010.
  const uint32_t frame_vars = static_cast<uint32_t>(segment) << 16 | offset;
  if (!ok || frame_vars == 0) return;
  // The signed cast turns 0xFFFF into -1, which the drawing takes as nothing to draw.
  const int32_t frame = static_cast<int16_t>(dos_leader_word(e, frame_vars, delta, &ok));
  if (!ok) return;
  DosLeaderState& s = e->leader;
  DosScreen* front = dos_front_screen(e);
  // Only the piece that belongs to the call site gets a frame; the other two are passed as -1.
  if (site == kLdSiteAttendants) dos_leader_draw_frames(e, front, &s.court, -1, -1, frame, &s.last_frame);
  else if (site == kLdSiteUpper) dos_leader_draw_frames(e, front, &s.court, frame, -1, -1, &s.last_frame);
  else dos_leader_draw_frames(e, front, &s.court, -1, frame, -1, &s.last_frame);
  dos_mark_screen_dirty(e);
}
